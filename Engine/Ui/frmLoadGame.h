#pragma once
// The saved-game chooser: lists the saved positions of the adventure being played and hands
// the player's choice back through sSavedGameChoice.

#include "Common/Globals.h"

#include <QDialog>
#include <QStringList>
#include <array>

class Connection;
class QListWidget;
class QPushButton;


class frmLoadGame : public QDialog {
    Q_OBJECT
public:
    // Reads the saved names on `cn`; a failure is thrown to the restore that opens it.
    explicit frmLoadGame(Connection* cn, QWidget* parent = nullptr);
    // Lists the saved names given (those of the engine's saved-game store), each with the
    // note of the same place beside it, in brackets, where `notes` has one.
    explicit frmLoadGame(const QStringList& names, QWidget* parent = nullptr, const QStringList& notes = {});
    ~frmLoadGame() override;

    // Loads the chooser and shows it, not modally, deleting itself when it closes. With no
    // saved position it answers "Cancel" and closes at once: the result is then null.
    static frmLoadGame* open(Connection* cn, QWidget* parent);
    static frmLoadGame* open(const QStringList& names, QWidget* parent, const QStringList& notes = {});

    // The chooser has written its answer.
    bool answered() const { return m_answered; }

    QListWidget* lstGames;
    std::array<QPushButton*, 2> cmd{}; // 0 "Load", 1 "Cancel"

    // Every way the chooser closes ends here; a close without a choice is the cancel answer.
    void done(int result) override;

private:
    void build();
    static frmLoadGame* shown(frmLoadGame* chooser);
    void list(const QStringList& names, const QStringList& notes = {});
    void cmd_Click(int index);
    void answer(const QString& choice, bool chosen);

    bool m_answered = false;
};
