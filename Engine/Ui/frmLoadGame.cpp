/*
 * Builds the saved-game chooser, fills it from a Saves query or from a given list, and writes the
 * player's answer into sSavedGameChoice and bSavedGameChosen. answer is the only writer and
 * ignores every call after the first. Load, Cancel, done, an empty list and the destructor can all
 * call it, and only the earliest call counts. Load writes the chosen name with true; every other
 * path writes "Cancel" with false. open builds the chooser through shown, which either deletes a
 * chooser that answered while it was being built or shows it non-modally with delete-on-close.
 */
#include "Engine/Ui/frmLoadGame.h"

#include "Common/Globals.h"
#include "Platform/Database/Connection.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmLoadGame::frmLoadGame(Connection* cn, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    build();
    if (!cn || !cn->isOpen())
        throw VbError::objectClosed();
    QStringList names;
    Recordset rs = cn->OpenRecordset(QStringLiteral("SELECT sav_name FROM Saves"));
    for (; !rs.isEOF(); rs.MoveNext())
        names << rs.value(0).toString();
    rs.Close();
    list(names);
}

frmLoadGame::frmLoadGame(const QStringList& names, QWidget* parent, const QStringList& notes)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    build();
    list(names, notes);
}

void frmLoadGame::build()
{
    setWindowTitle(QStringLiteral("Load Game"));
    lstGames = new QListWidget(this);
    lstGames->setObjectName(QStringLiteral("lstGames"));
    lstGames->setAccessibleName(QStringLiteral("Saved games"));
    // Return on a chosen game loads it, as Load does.
    connect(lstGames, &QListWidget::itemActivated, this, [this] { cmd_Click(0); });
    cmd[0] = new QPushButton(QStringLiteral("Load"), this);
    cmd[1] = new QPushButton(QStringLiteral("Cancel"), this);
    for (int i = 0; i < 2; ++i) {
        cmd[i]->setObjectName(QStringLiteral("cmd%1").arg(i));
        cmd[i]->setAutoDefault(false);
        connect(cmd[i], &QPushButton::clicked, this, [this, i] { cmd_Click(i); });
    }
    // Load needs an entry to load.
    cmd[0]->setEnabled(false);
    connect(lstGames, &QListWidget::itemSelectionChanged, this,
            [this] { cmd[0]->setEnabled(!lstGames->selectedItems().isEmpty()); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd[0]);
    buttons->addWidget(cmd[1]);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lstGames, 1);
    column->addLayout(buttons);
    setFixedSize(260, 220);
}

void frmLoadGame::list(const QStringList& names, const QStringList& notes)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        // notes may be shorter than names. A missing or empty note leaves the bare name; "Cave"
        // with the note "turn 12" shows as "Cave (turn 12)".
        const QString note = i < notes.size() ? notes.at(i) : QString();
        auto* item = new QListWidgetItem(note.isEmpty() ? names.at(i) : names.at(i) + QStringLiteral(" (") + note + u')',
                                         lstGames);
        // The bare name is kept under UserRole, so cmd_Click answers with the name even when the
        // shown text carries a note.
        item->setData(Qt::UserRole, names.at(i));
    }
    // Nothing to choose: the chooser answers at once.
    if (lstGames->count() == 0) {
        // This answers while the constructor is still running, so shown sees answered() and
        // deletes the chooser instead of showing it.
        answer(QStringLiteral("Cancel"), false);
        return;
    }
    // The first game is chosen and the list has the keys: Return loads it, the arrows move.
    lstGames->setCurrentRow(0);
    lstGames->setFocus();
}

frmLoadGame::~frmLoadGame()
{
    // A chooser that goes without answering (its parent closed) must not leave a restore
    // waiting for it.
    if (!m_answered)
        answer(QStringLiteral("Cancel"), false);
}

frmLoadGame* frmLoadGame::open(Connection* cn, QWidget* parent)
{
    return shown(new frmLoadGame(cn, parent));
}

frmLoadGame* frmLoadGame::open(const QStringList& names, QWidget* parent, const QStringList& notes)
{
    return shown(new frmLoadGame(names, parent, notes));
}

frmLoadGame* frmLoadGame::shown(frmLoadGame* chooser)
{
    if (chooser->answered()) {
        // WA_DeleteOnClose is not set yet, so the chooser is deleted directly. The caller gets
        // null, and the globals already hold "Cancel".
        delete chooser;
        return nullptr;
    }
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->show();
    // The keys go to the chooser as it opens, where no window manager hands them over.
    chooser->activateWindow();
    return chooser;
}

void frmLoadGame::cmd_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    const QList<QListWidgetItem*> selected = lstGames->selectedItems();
    // Load with no selection does nothing, and the chooser stays open.
    if (selected.isEmpty())
        return;
    // The chosen name is written before accept reaches done, so done's "Cancel" call finds the
    // chooser answered and is ignored.
    answer(selected.first()->data(Qt::UserRole).toString(), true);
    accept();
}

void frmLoadGame::answer(const QString& choice, bool chosen)
{
    if (m_answered)
        return;
    m_answered = true;
    sSavedGameChoice = choice;
    bSavedGameChosen = chosen;
}

void frmLoadGame::done(int result)
{
    // Cancel, Escape and the close button all end here too. After a Load, the answer is already
    // set and this call has no effect.
    answer(QStringLiteral("Cancel"), false);
    QDialog::done(result);
}
