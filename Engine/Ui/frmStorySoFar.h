#pragma once
// The story so far: the whole session's text, which a "cls" or a restart takes from the
// story window, read-only and searchable. It follows the session as it grows while open.

#include "Core/SessionText.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmStorySoFar final : public QWidget, public SessionText::Listener {
    Q_OBJECT
public:
    frmStorySoFar(SessionText& session, QWidget* parent);
    ~frmStorySoFar() override;

    static QString caption() { return QStringLiteral("Story So Far"); }

    QPlainTextEdit* txtStory;
    QLineEdit* txtFind;
    QPushButton* cmdFindNext;
    QPushButton* cmdFindPrevious;
    QLabel* lblFound;

    // Selects the next (or previous) place the find field's text stands, from the selection
    // on, going round at the end; false when the text stands nowhere.
    bool findNext();
    bool findPrevious();

    // SessionText::Listener
    void sessionAppended(Core::TextView added) override;
    void sessionChopped(Core::TextView removed) override;
    void sessionRolledBack(const Core::Text& whole) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool find(bool backward);
    void showWhole(const QString& whole);

    SessionText& m_session;
};
