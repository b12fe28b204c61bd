#include "IDE/frmMain2.h"

#include "Common/Registry.h"
#include "Common/StepRunner.h"
#include "Platform/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr int TwipsPerPixel = 15;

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
        throw VbError::typeMismatch();
    return v.toInt();
}

} // namespace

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
            throw VbError::subscriptOutOfRange();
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
    if (path.isEmpty() || !releaseAdventureWindows())
        return;
    m_db.sAdventureFile = path;
    // A file that did not open leaves the open adventure and the commands as they were.
    if (!LoadAdventureDatabase())
        return;
    steps.run([&] {
        enableAdventureCommands();
    });
}

