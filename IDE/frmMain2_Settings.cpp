/*
 * Saves and restores the main window's placement and two menu toggles in the per-user registry,
 * and opens a recently used adventure file. Geometry is stored in twips and divided back into
 * pixels on load, then pulled onto a screen before it is applied. Each registry read or write runs
 * as a step, and the first step that fails ends the save or load. Opening a recent file releases
 * the adventure windows and loads the database, and only then enables the adventure commands.
 */
#include "IDE/frmMain2.h"

#include "Common/Registry.h"
#include "Common/StepRunner.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

namespace {

// A pixel counts as 15 twips, so a width of 1024 pixels is stored as 15360.
constexpr int TwipsPerPixel = 15;

// A rectangle that lies on a screen: on the one it mostly covers, else on the primary one,
// and no larger than it, so a window never comes back out of sight.
QRect ontoScreen(QRect r)
{
    // The search starts at the primary screen with zero area, so a rectangle that meets no screen
    // lands on the primary one.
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
    // The bound keeps the whole width inside the available area: with an area from 0 to 1919 and
    // an 800-wide rectangle at left 1500, the left moves to 1120.
    r.moveLeft(qBound(avail.left(), r.left(), avail.right() - r.width() + 1));
    r.moveTop(qBound(avail.top(), r.top(), avail.bottom() - r.height() + 1));
    return r;
}

bool isEmptyText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

// Any value that is not an int fails its step as a type mismatch, which ends the load.
qint32 numberOf(const QVariant& v)
{
    if (v.typeId() != QMetaType::Int)
        throw VbError::typeMismatch();
    return v.toInt();
}

} // namespace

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
    // The first value that cannot be written ends the save, so the values after it are not
    // written.
    for (const auto& entry : values)
        if (!steps.run([&] { SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, entry.first, entry.second); }))
            return;
}

void frmMain2::LoadTaleweaveSettings()
{
    StepRunner steps(QStringLiteral("LoadTaleweaveSettings"));
    QRect g = geometry();
    // Each entry applies one stored twips value to g; width and height stay at least one pixel, so
    // 10 twips gives 1 rather than 0.
    const QList<QPair<QString, std::function<void(int)>>> sizes = {
        {QStringLiteral("Top"), [&](int twips) { g.moveTop(twips / TwipsPerPixel); }},
        {QStringLiteral("Left"), [&](int twips) { g.moveLeft(twips / TwipsPerPixel); }},
        {QStringLiteral("Width"), [&](int twips) { g.setWidth(qMax(1, twips / TwipsPerPixel)); }},
        {QStringLiteral("Height"), [&](int twips) { g.setHeight(qMax(1, twips / TwipsPerPixel)); }},
    };
    for (const auto& size : sizes) {
        if (!steps.run([&] {
                const QVariant v = GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, size.first);
                // A read that gives empty text leaves that part of the geometry as it is.
                if (!isEmptyText(v))
                    size.second(numberOf(v));
            }))
            return;
    }
    // Only a changed rectangle is applied, and it is first fitted onto a screen so the window
    // stays in sight.
    if (g != geometry())
        setGeometry(ontoScreen(g));

    for (QAction* item : {mnuButtonBar, mnuFoldersList}) {
        const QString name = item == mnuButtonBar ? QStringLiteral("ButtonBar") : QStringLiteral("FoldersList");
        if (!steps.run([&] {
                const QVariant v = GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, name);
                // A stored nonzero number checks the menu item and zero clears it.
                if (!isEmptyText(v))
                    item->setChecked(numberOf(v) != 0);
            }))
            return;
    }
    m_recent.load(steps);
}

void frmMain2::openRecent(QAction* item, const QString& procedure)
{
    StepRunner steps(procedure);
    const QString path = item->data().toString();
    // An empty path, or windows that are not released, leave the open adventure in place.
    if (path.isEmpty() || !releaseAdventureWindows())
        return;
    m_adventure.sAdventureFile = path;
    // A file that did not open leaves the open adventure and the commands as they were.
    if (!LoadAdventureDatabase())
        return;
    steps.run([&] {
        enableAdventureCommands();
    });
}

