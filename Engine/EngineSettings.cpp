// The two programs' engine settings, with the desktop's way of opening an adventure file.

#include "Core/StoryEngine.h"

#include "Common/Format/AdventureFile.h"
#include "Platform/QtText.h"
#include "Engine/DesktopStore.h"

#include <QCoreApplication>

namespace {

// Opens the file by path through a connection of the engine's own (the database password
// comes from its setting). A file that cannot be written is played read-only when the
// settings allow it, its saved games then kept in the per-user file.
Core::OpenedAdventure openDesktopAdventure(const Core::Text& path, bool playsReadOnlyFiles)
{
    const QString file = Core::toQString(path);
    AdventureFile::Opened opened;
    if (playsReadOnlyFiles)
        opened = AdventureFile::openForPlaying(file);
    else
        opened.cn = AdventureFile::open(file);
    Core::OpenedAdventure out;
    out.readOnly = opened.readOnly;
    out.store = std::make_unique<DesktopStore>(opened.cn, opened.readOnly ? DesktopStore::Saves::PerUser
                                                                          : DesktopStore::Saves::InAdventure);
    out.description = Core::fromQString(AdventureFile::openText(file));
    return out;
}

} // namespace

EngineSettings EngineSettings::ide()
{
    EngineSettings s = ideValues();
    s.programName = Core::fromQString(QCoreApplication::applicationName());
    s.openAdventure = openDesktopAdventure;
    return s;
}

EngineSettings EngineSettings::player()
{
    EngineSettings s = playerValues();
    s.programName = Core::fromQString(QCoreApplication::applicationName());
    s.openAdventure = openDesktopAdventure;
    return s;
}
