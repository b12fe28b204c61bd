#include "Core/StoryEngine.h"

#include "Common/Format/AdventureFingerprint.h"
#include "Common/Format/FileReplacing.h"
#include "Common/StepRunner.h"
#include "Platform/QtText.h"
#include "Engine/DesktopStore.h"
#include "Engine/SavedGameFormat.h"
#include "Engine/SavedGameCommands.h"
#include "Platform/Prompts.h"

#include <QDir>
#include <QFile>

namespace {

const QString ExportTitle = QStringLiteral("Export Saved Game");
const QString ImportTitle = QStringLiteral("Import Saved Game");
const QString FileFilter = QStringLiteral("Taleweave saved games (*.twsave);;All files (*)");

constexpr qsizetype SavedNameWidth = 50; // sav_name

void tell(const QString& text, Prompts::Icon icon, const QString& title)
{
    Prompts::msgBox(text, Prompts::Buttons::OkOnly, icon, title);
}

// A file name offered for a saved game: its name without what a file name cannot hold.
QString offeredFileName(const QString& name)
{
    QString base;
    for (const QChar c : name)
        base += (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_') ? c : u'_';
    base = base.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Saved game");
    return QDir::home().filePath(base + QStringLiteral(".twsave"));
}

// The engine's adventure as the desktop keeps it, for its file's name and a saved game's
// version, which only the desktop keeps; error 3704 when none is open.
DesktopStore& desktopStore(StoryEngine& engine)
{
    auto* store = dynamic_cast<DesktopStore*>(&engine.store());
    if (!store || !store->connection() || !store->connection()->isOpen())
        throw VbError::objectClosed();
    return *store;
}

// The engine's adventure, for what every store offers; error 3704 when none is open.
Core::AdventureStore& openStore(StoryEngine& engine)
{
    const ConnectionPtr cn = DesktopStore::connectionOf(engine);
    if (!cn || !cn->isOpen())
        throw VbError::objectClosed();
    return engine.store();
}

} // namespace

namespace SavedGameCommands {

bool exportSavedGame(StoryEngine& engine, const QString& name)
{
    StepRunner steps(QStringLiteral("ExportSavedGame"));
    std::optional<Core::SavedGame> record;
    SavedGameFormat::Contents contents;
    if (!steps.run([&] {
            DesktopStore& store = desktopStore(engine);
            record = store.readSave(Core::fromQString(name));
            contents.adventureName = AdventureFingerprint::nameOf(*store.connection());
            // One made with another version goes out as that version's, so that it is
            // imported with the same warning.
            contents.fingerprint = store.savedGames().fingerprintOf(name);
            if (contents.fingerprint.isEmpty())
                contents.fingerprint = Core::toQString(store.fingerprint());
        }))
        return false;
    if (!record) {
        tell(QStringLiteral("The saved game you have specified could not be found"), Prompts::Icon::Exclamation,
             ExportTitle);
        return false;
    }
    // Only what a restore would take goes into a file: a damaged position stays where it is.
    const QString recordName = Core::toQString(record->name);
    if (const std::optional<Core::Text> fault = engine.savedGameFault(*record)) {
        tell(QStringLiteral("The saved game \"%1\" is damaged and cannot be exported: %2.").arg(recordName, Core::toQString(*fault)),
             Prompts::Icon::Exclamation, ExportTitle);
        return false;
    }
    contents.game = *record;
    const std::optional<QString> path =
        Prompts::host().file({Prompts::FileDialog::Save, ExportTitle, FileFilter, offeredFileName(recordName)});
    const ConnectionPtr cn = DesktopStore::connectionOf(engine);
    if (!path || path->isEmpty() || !FileReplacing::mayWriteOver(*path, cn ? cn->path() : QString(), ExportTitle))
        return false;
    const QByteArray text = SavedGameFormat::write(contents);
    // The file takes its place only when it is complete.
    if (!steps.run([&] {
            if (const FileReplacing::Report written = FileReplacing::replace(*path, text); !written.ok())
                throw VbError(VbError::PathFileAccessError,
                              QStringLiteral("Path/File access error: '%1' (%2)").arg(*path, written.cause));
        }))
        return false;
    tell(QStringLiteral("The saved game \"%1\" has been exported to '%2'.").arg(recordName, *path),
         Prompts::Icon::Information, ExportTitle);
    return true;
}

bool importSavedGame(StoryEngine& engine)
{
    const ConnectionPtr cn = DesktopStore::connectionOf(engine);
    if (!cn || !cn->isOpen()) {
        tell(QStringLiteral("Please load an adventure before importing a saved game."), Prompts::Icon::Information,
             ImportTitle);
        return false;
    }
    const std::optional<QString> path =
        Prompts::host().file({Prompts::FileDialog::Open, ImportTitle, FileFilter, QDir::homePath()});
    if (!path || path->isEmpty())
        return false;
    const auto refuse = [&](const QString& why) {
        tell(QStringLiteral("'%1' cannot be imported: %2. Nothing has been changed.").arg(*path, why),
             Prompts::Icon::Exclamation, ImportTitle);
        return false;
    };

    StepRunner steps(QStringLiteral("ImportSavedGame"));
    QByteArray text;
    if (!steps.run([&] {
            QFile file(*path);
            if (!file.open(QIODevice::ReadOnly))
                throw VbError(VbError::PathFileAccessError,
                              QStringLiteral("Path/File access error: '%1' (%2)").arg(*path, file.errorString()));
            // One byte past the bound is enough to refuse a file that is too large.
            text = file.read(SavedGameFormat::MaxBytes + 1);
            if (file.error() != QFileDevice::NoError)
                throw VbError(VbError::PathFileAccessError,
                              QStringLiteral("Path/File access error: '%1' (%2)").arg(*path, file.errorString()));
        }))
        return false;
    SavedGameFormat::Contents contents;
    try {
        contents = SavedGameFormat::read(text);
    } catch (const VbError& e) {
        return refuse(descriptionOf(e));
    }

    QString name, fingerprint;
    if (!steps.run([&] {
            DesktopStore& store = desktopStore(engine);
            name = AdventureFingerprint::nameOf(*store.connection());
            fingerprint = Core::toQString(store.fingerprint());
        }))
        return false;
    if (contents.fingerprint != fingerprint) {
        if (contents.adventureName.compare(name, Qt::CaseInsensitive) != 0) {
            tell(QStringLiteral("This saved game belongs to the adventure \"%1\", not to \"%2\". It cannot be "
                                "imported here.")
                     .arg(contents.adventureName, name),
                 Prompts::Icon::Exclamation, ImportTitle);
            return false;
        }
        if (Prompts::msgBox(SavedGameStore::otherVersionWarning(name) + QStringLiteral("\n\nImport it anyway?"),
                            Prompts::Buttons::YesNo, Prompts::Icon::Exclamation, ImportTitle, 2)
            != Prompts::Yes)
            return false;
    }
    // Checked as a restore checks it, against this adventure: what a restore would refuse is
    // not taken in.
    if (const std::optional<Core::Text> found = engine.savedGameFault(contents.game)) {
        const QString fault = Core::toQString(*found);
        return refuse(fault.endsWith(u'.') ? fault.chopped(1) : fault);
    }

    // A name already kept is not saved over, and a blank one would be a blank row in the
    // chooser: the player names the imported one anew, as a name typed here is checked.
    QString gameName = Core::toQString(contents.game.name);
    bool inUse = false;
    QString why;
    if (gameName.trimmed().isEmpty())
        why = QStringLiteral("A saved game needs a name.");
    else if (!steps.run([&] { inUse = openStore(engine).containsSave(Core::fromQString(gameName)); }))
        return false;
    while (inUse || !why.isEmpty()) {
        if (inUse)
            why = QStringLiteral("A saved game named \"%1\" is already kept for this adventure.").arg(gameName);
        const QString offered = gameName.trimmed().isEmpty() ? QString() : gameName.left(SavedNameWidth - 4) + QStringLiteral(" (2)");
        const std::optional<QString> answer = Prompts::host().input(
            {why + QStringLiteral(" Please type another name for the imported saved game"), ImportTitle, offered});
        if (!answer)
            return false;
        gameName = *answer;
        why.clear();
        inUse = false;
        if (gameName.trimmed().isEmpty())
            why = QStringLiteral("A saved game needs a name.");
        else if (gameName.toUcs4().size() > SavedNameWidth)
            why = QStringLiteral("The name of a saved game can be at most %1 characters long.").arg(SavedNameWidth);
        else if (!steps.run([&] { inUse = openStore(engine).containsSave(Core::fromQString(gameName)); }))
            return false;
    }
    contents.game.name = Core::fromQString(gameName);
    if (!steps.run([&] { openStore(engine).writeSave(contents.game); }))
        return false;
    engine.WriteText(Core::fromQString(QStringLiteral("Game has been imported as ") + gameName + QStringLiteral("\r\n")));
    return true;
}

} // namespace SavedGameCommands
