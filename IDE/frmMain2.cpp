#include "IDE/frmMain2.h"

#include "Common/AdventureFile.h"
#include "Common/Globals.h"
#include "Common/Registry.h"
#include "Common/StepRunner.h"
#include "IDE/frmPassword.h"
#include "Platform/ProgramEnd.h"
#include "Platform/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace {

constexpr int TwipsPerPixel = 15;
const QString MainCaption = QStringLiteral("Taleweave IDE - Release Candidate 1 (Aug 2000)");

// A rectangle that lies on a screen: on the one it mostly covers, else on the primary one,
// and no larger than it, so a window never comes back out of sight.
QRect ontoScreen(QRect r)
{
    const QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(r);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    if (!best)
        return r;
    const QRect avail = best->availableGeometry();
    r.setWidth(qMin(r.width(), avail.width()));
    r.setHeight(qMin(r.height(), avail.height()));
    r.moveLeft(qBound(avail.left(), r.left(), avail.right() - r.width() + 1));
    r.moveTop(qBound(avail.top(), r.top(), avail.bottom() - r.height() + 1));
    return r;
}

bool isEmptyText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

qint32 numberOf(const QVariant& v)
{
    if (v.typeId() != QMetaType::Int)
        throw VbError(VbError::TypeMismatch, QStringLiteral("Type mismatch"));
    return v.toInt();
}

} // namespace

frmMain2::frmMain2(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(MainCaption);
    resize(9945 / TwipsPerPixel, 6570 / TwipsPerPixel);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuVerify = mnuFile->addAction(QStringLiteral("&Verify Adventure"));
    mnuVerify->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuVerify->setEnabled(false);
    mnuRunAdventure = mnuFile->addAction(QStringLiteral("&Run and Test Adventure"));
    mnuRunAdventure->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuRunAdventure->setEnabled(false);
    mnuFile->addSeparator();
    mnuMRU1 = mnuFile->addAction(QString());
    mnuMRU2 = mnuFile->addAction(QString());
    mnuMRU3 = mnuFile->addAction(QString());
    mnugap6 = mnuFile->addSeparator();
    for (QAction* a : {mnuMRU1, mnuMRU2, mnuMRU3, mnugap6})
        a->setVisible(false);
    connect(mnuMRU1, &QAction::triggered, this, &frmMain2::mnuMRU1_Click);
    connect(mnuMRU2, &QAction::triggered, this, &frmMain2::mnuMRU2_Click);
    connect(mnuMRU3, &QAction::triggered, this, &frmMain2::mnuMRU3_Click);

    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuFoldersList = mnuEdit->addAction(QStringLiteral("Folders List"));
    mnuFoldersList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuButtonBar = mnuEdit->addAction(QStringLiteral("Taleweave Bar"));
    for (QAction* a : {mnuFoldersList, mnuButtonBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));

    iNextMRU = 1;
    LoadTaleweaveSettings();
}

QAction* frmMain2::mruItem(int slot) const
{
    switch (slot) {
    case 1: return mnuMRU1;
    case 2: return mnuMRU2;
    case 3: return mnuMRU3;
    }
    return nullptr;
}

void frmMain2::showRecent(QAction* item, const QString& path)
{
    // The path itself is kept apart from the caption, where "&" would mark a shortcut key.
    item->setData(path);
    item->setText(QString(path).replace(u'&', QStringLiteral("&&")));
    item->setVisible(true);
    mnugap6->setVisible(true);
}

void frmMain2::SaveTaleweaveSettings()
{
    StepRunner steps(QStringLiteral("SaveTaleweaveSettings"));
    // The normal geometry, so a minimised or maximised window comes back as it was before.
    const QRect g = (isMinimized() || isMaximized() || isFullScreen()) ? normalGeometry() : geometry();
    const QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("Top"), g.top() * TwipsPerPixel},
        {QStringLiteral("Left"), g.left() * TwipsPerPixel},
        {QStringLiteral("Width"), g.width() * TwipsPerPixel},
        {QStringLiteral("Height"), g.height() * TwipsPerPixel},
        {QStringLiteral("ButtonBar"), mnuButtonBar->isChecked()},
        {QStringLiteral("FoldersList"), mnuFoldersList->isChecked()},
    };
    for (const auto& [name, value] : values)
        if (!steps.run([&] { SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, name, value); }))
            return;
}

void frmMain2::LoadTaleweaveSettings()
{
    StepRunner steps(QStringLiteral("LoadTaleweaveSettings"));
    QRect g = geometry();
    const QList<QPair<QString, std::function<void(int)>>> sizes = {
        {QStringLiteral("Top"), [&](int twips) { g.moveTop(twips / TwipsPerPixel); }},
        {QStringLiteral("Left"), [&](int twips) { g.moveLeft(twips / TwipsPerPixel); }},
        {QStringLiteral("Width"), [&](int twips) { g.setWidth(qMax(1, twips / TwipsPerPixel)); }},
        {QStringLiteral("Height"), [&](int twips) { g.setHeight(qMax(1, twips / TwipsPerPixel)); }},
    };
    for (const auto& [name, apply] : sizes) {
        if (!steps.run([&] {
                const QVariant v = GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, name);
                if (!isEmptyText(v))
                    apply(numberOf(v));
            }))
            return;
    }
    if (g != geometry())
        setGeometry(ontoScreen(g));

    for (QAction* item : {mnuButtonBar, mnuFoldersList}) {
        const QString name = item == mnuButtonBar ? QStringLiteral("ButtonBar") : QStringLiteral("FoldersList");
        if (!steps.run([&] {
                const QVariant v = GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, name);
                if (!isEmptyText(v))
                    item->setChecked(numberOf(v) != 0);
            }))
            return;
    }
    for (short slot = 1; slot <= 3; ++slot) {
        if (!steps.run([&] {
                const QString path = GetFromMRUList(slot).toString();
                if (!path.isEmpty())
                    showRecent(mruItem(slot), path);
            }))
            return;
    }
}

void frmMain2::AddRecent(const QVariant& sAddName, bool bAllowSame, short& iMRUPos)
{
    StepRunner steps(QStringLiteral("AddRecent"));
    const QString name = sAddName.toString();
    bool listed = false;
    if (!steps.run([&] {
            for (int slot = 1; slot <= 3 && !bAllowSame && !listed; ++slot) {
                const QVariant v = GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("MRU%1").arg(slot));
                listed = v.typeId() == QMetaType::QString && v.toString() == name;
            }
        })
        || listed)
        return;
    steps.run([&] {
        QAction* item = mruItem(iMRUPos);
        if (!item)
            throw VbError(VbError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        showRecent(item, name);
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("MRU%1").arg(iMRUPos), name);
        iMRUPos = iMRUPos == 3 ? 1 : iMRUPos + 1;
    });
}

QVariant frmMain2::GetFromMRUList(short iIndex)
{
    if (iIndex > 3) {
        Prompts::msgBox(QStringLiteral("Index To High"), Prompts::Buttons::OkOnly, Prompts::Icon::None,
                        QApplication::applicationName());
        return {};
    }
    return GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("MRU%1").arg(iIndex));
}

void frmMain2::openRecent(QAction* item, const QString& procedure)
{
    StepRunner steps(procedure);
    const QString path = item->data().toString();
    if (path.isEmpty())
        return;
    m_db.sAdventureFile = path;
    LoadAdventureDatabase();
    steps.run([&] {
        mnuVerify->setEnabled(true);
        mnuRunAdventure->setEnabled(true);
    });
}

void frmMain2::LoadAdventureDatabase()
{
    StepRunner steps(QStringLiteral("LoadAdventureDatabase"));
    const QString path = m_db.sAdventureFile;
    ConnectionPtr cn;
    if (steps.attempt([&] { cn = AdventureFile::open(path); }) != StepRunner::Outcome::Done) {
        // Nothing was opened: the window goes on naming the adventure that is still open.
        m_db.sAdventureFile = (m_db.bConnectionOpen && cnAdventure && cnAdventure->isOpen()) ? cnAdventure->path() : QString();
        return;
    }

    QString password;
    if (!steps.run([&] {
            Recordset rs = cn->OpenRecordset(QStringLiteral("SELECT sys_password FROM Sys ORDER BY rowid LIMIT 1"));
            if (!rs.isEOF())
                password = rs.value(0).toString();
        }))
        return;
    if (!password.isEmpty()) {
        bPasswordOK = false;
        frmPassword prompt(this);
        prompt.CheckPassword(password);
        Prompts::host().exec(prompt);
        if (!bPasswordOK) {
            Prompts::msgBox(QStringLiteral("Invalid Password"), Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation,
                            QStringLiteral("Invalid Password"));
            cn->Close();
            ProgramEnd::endProgram();
            return;
        }
    }

    cnAdventure = cn;
    m_db.bConnectionOpen = true;
    m_db.sConnect = AdventureFile::openText(path);
    setWindowTitle(QStringLiteral("Taleweave IDE - ") + path);
}
