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

frmLoadGame::frmLoadGame(const QStringList& names, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    build();
    list(names);
}

void frmLoadGame::build()
{
    setWindowTitle(QStringLiteral("Load Game"));
    lstGames = new QListWidget(this);
    lstGames->setObjectName(QStringLiteral("lstGames"));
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

void frmLoadGame::list(const QStringList& names)
{
    lstGames->addItems(names);
    // Nothing to choose: the chooser answers at once.
    if (lstGames->count() == 0)
        answer(QStringLiteral("Cancel"), false);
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

frmLoadGame* frmLoadGame::open(const QStringList& names, QWidget* parent)
{
    return shown(new frmLoadGame(names, parent));
}

frmLoadGame* frmLoadGame::shown(frmLoadGame* chooser)
{
    if (chooser->answered()) {
        delete chooser;
        return nullptr;
    }
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->show();
    return chooser;
}

void frmLoadGame::cmd_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    const QList<QListWidgetItem*> selected = lstGames->selectedItems();
    if (selected.isEmpty())
        return;
    answer(selected.first()->text(), true);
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
    answer(QStringLiteral("Cancel"), false);
    QDialog::done(result);
}
