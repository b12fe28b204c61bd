#include "Engine/StoryEngine.h"

#include "Common/Format/AdventureFingerprint.h"
#include "Common/Globals.h"
#include "Engine/Numbers.h"
#include "Platform/Prompts.h"

#include <limits>
#include <vector>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The width of sav_name, in characters as the database counts them.
constexpr qsizetype SavedNameWidth = 50;

// Only one restore at a time waits for the chooser: the answer is one shared text.
bool restoreWaiting = false;

struct RestoreWait {
    RestoreWait() { restoreWaiting = true; }
    ~RestoreWait() { restoreWaiting = false; }
    RestoreWait(const RestoreWait&) = delete;
    RestoreWait& operator=(const RestoreWait&) = delete;
};


// A saved flags entry as a box shows it: a damaged text can be long.
QString shownEntry(QStringView entry)
{
    constexpr qsizetype Shown = 40;
    return entry.size() <= Shown ? entry.toString() : entry.left(Shown).toString() + QStringLiteral("...");
}

// Reads a saved flags text from its start, one entry at a time as a step of `steps` (a
// StepRunner, or a runner that lets the first fault through), and hands every sound entry to
// `set(flag, value)`; a faulty entry goes to the error box, where Ignore skips it. Returns where the reading stopped: the end of the text, an entry without a colon,
// or the entry that was aborted. Each entry is read where it lies, so the work grows with the
// text's length only.
template <typename Steps, typename Set>
qsizetype readSavedFlags(QStringView text, Steps& steps, Set&& set)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype colon = text.indexOf(u':', pos);
        if (colon < 0)
            return pos;
        const qsizetype blank = text.indexOf(u' ', colon + 1);
        const qsizetype end = blank < 0 ? text.size() : blank;
        const bool go = steps.run([&] {
            const auto mismatch = [&] {
                return VbError(VbError::TypeMismatch,
                               QStringLiteral("The saved flags entry \"%1\" is not two whole numbers")
                                   .arg(shownEntry(text.mid(pos, end - pos))));
            };
            bool ok = false;
            const qlonglong flag = text.mid(pos, colon - pos).trimmed().toLongLong(&ok);
            if (!ok)
                throw mismatch();
            if (flag < 0 || flag >= StoryEngine::FlagCount)
                throw VbError(VbError::SubscriptOutOfRange,
                              QStringLiteral("The saved flags text names flag %1, outside 0 to %2")
                                  .arg(flag)
                                  .arg(StoryEngine::FlagCount - 1));
            const qlonglong value = text.mid(colon + 1, end - colon - 1).trimmed().toLongLong(&ok);
            if (!ok)
                throw mismatch();
            if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
                throw VbError(VbError::Overflow,
                              QStringLiteral("The saved value of flag %1 does not fit in 32 bits").arg(flag));
            set(int(flag), qint32(value));
        });
        if (!go)
            return pos;
        if (blank < 0)
            return text.size();
        pos = blank;
        while (pos < text.size() && text.at(pos) == u' ')
            ++pos;
    }
    return pos;
}

} // namespace

QString StoryEngine::savedFlagsText() const
{
    QStringList entries;
    for (int i = 0; i < FlagCount; ++i)
        if (lFlags[i] != 0)
            entries << QString::number(i) + u':' + QString::number(lFlags[i]);
    return entries.join(QStringLiteral("  "));
}

void StoryEngine::SaveGame()
{
    StepRunner steps(QStringLiteral("SaveGame"));
    const std::optional<QString> answer = Prompts::host().input(
        {QStringLiteral("Please type the name of your saved game, type Quit if you do not want to save your game now"),
         QStringLiteral("Taleweave"), QStringLiteral("Save Game 1")});
    // Cancel in the name box is no name: nothing is saved.
    if (!answer)
        return;
    const QString name = *answer;
    if (name.toLower() == QStringLiteral("quit"))
        return;
    // A name the column cannot hold is refused before anything of the old position goes.
    if (steps.attempt([&] {
            if (name.toUcs4().size() > SavedNameWidth)
                throw VbError(VbError::ProviderError,
                              QStringLiteral("The name of a saved game can be at most %1 characters long.")
                                  .arg(SavedNameWidth));
        }) != StepRunner::Outcome::Done)
        return;

    // The old rows go and the new ones come in one transaction: a failure keeps the position
    // saved before under this name as it was. Retry runs the whole save again; Ignore or
    // Abort leave it unsaved, and then nothing claims that it was saved.
    const StepRunner::Outcome saved = steps.attempt([&] {
        if (!m_cn || !m_cn->isOpen())
            throw VbError::objectClosed();
        SavedGameStore::Record record;
        record.name = name;
        record.location = lCurrentLocation;
        for (const ObjectInfo& o : aObjects) {
            if (o.obj_desc.isEmpty())
                continue;
            record.objects.push_back({o.obj_id, o.obj_desc, o.obj_name, o.obj_location, o.obj_startloc,
                                      o.obj_carried, o.obj_worn});
        }
        record.flags = savedFlagsText();
        savedGames().write(record);
    });
    if (saved != StepRunner::Outcome::Done)
        return;
    WriteText(QStringLiteral("Game has been saved as ") + name + CRLF);
}

// A saved position as read and checked, ready to be applied.
struct StoryEngine::SavedPosition {
    struct Object {
        qint32 id = 0;
        bool carried = false, worn = false;
        qint32 location = 0, startloc = 0;
    };
    qint32 location = 0;
    std::vector<Object> objects;
    // The flags after the restore: the saved text holds only the flags that were not 0, so
    // every other flag was 0 then.
    std::array<qint32, FlagCount> flags{};
};

void StoryEngine::LoadGame()
{
    const std::optional<QString> name = chooseSavedGame();
    if (!name)
        return;
    // Everything is read and checked before anything changes: a damaged position is refused
    // whole, and the play stays as it was.
    SavedPosition saved;
    if (!readSavedGame(*name, saved))
        return;
    applySavedGame(saved, *name);
}

std::optional<QString> StoryEngine::chooseSavedGame()
{
    // A restore started while another waits for its chooser (a command typed meanwhile) has
    // no chooser of its own to wait for.
    if (restoreWaiting)
        return std::nullopt;
    StepRunner steps(QStringLiteral("LoadGame"));
    // The adventure file whose saved names the chooser lists.
    const QString listed = m_cn ? m_cn->path() : QString();
    RestoreWait waiting;
    sSavedGameChoice.clear();
    bSavedGameChosen = false;
    // The chooser reads the saved names as it loads; a failure there is this restore's,
    // and without a chooser there is nothing to wait for.
    if (steps.attempt([&] {
            if (!m_cn || !m_cn->isOpen())
                throw VbError::objectClosed();
            m_host.showSavedGameChooser();
        }) != StepRunner::Outcome::Done)
        return std::nullopt;
    while (sSavedGameChoice.isEmpty() && !bSavedGameChosen) {
        if (m_host.windowClosed())
            throw SessionEnded{};
        m_host.waitForEvents();
    }
    if (m_host.windowClosed())
        throw SessionEnded{};
    // Another adventure loaded while the chooser was open has other saved games: a name
    // picked from the earlier list is not looked for in it.
    if (!m_cn || m_cn->path() != listed)
        return std::nullopt;
    // Only the cancel answer stops here; a position that is itself named "Cancel" was
    // picked in the chooser, which marks its answer as a chosen name.
    if (!bSavedGameChosen && sSavedGameChoice.compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return sSavedGameChoice;
}

namespace {

// The checks of a saved game's values, each throwing what the error box shows.
qint32 savedLocationOf(const QVariant& value, const std::array<QString, StoryEngine::RecordCount>& described)
{
    const qint32 location = SavedGameStore::numberOf(value);
    // The restore enters the location as a move does: it must be one the adventure has.
    if (location < 0 || location > 255)
        throw VbError(VbError::SubscriptOutOfRange,
                      QStringLiteral("The saved location %1 is outside 0 to 255").arg(location));
    if (described[location].isEmpty())
        throw VbError(VbError::SubscriptOutOfRange, QStringLiteral("The saved location %1 does not exist").arg(location));
    return location;
}

} // namespace

SavedGameStore& StoryEngine::savedGames()
{
    if (!m_cn || !m_cn->isOpen())
        throw VbError::objectClosed();
    if (!m_savedGames) {
        if (m_readOnlyFile)
            m_savedGames = SavedGameStore::perUser(SavedGameStore::perUserFile(), adventureFingerprint());
        else
            m_savedGames = SavedGameStore::inAdventure(m_cn);
    }
    return *m_savedGames;
}

template <typename Step, typename FlagSteps>
bool StoryEngine::checkSavedGame(const SavedGameStore::Record& record, SavedPosition& saved, Step&& step,
                                 FlagSteps& flagSteps)
{
    if (step([&] { saved.location = savedLocationOf(record.location, sLocDesc); }) != StepRunner::Outcome::Done)
        return false;
    saved.objects.clear();
    saved.objects.reserve(record.objects.size());
    for (const SavedGameStore::Object& row : record.objects) {
        SavedPosition::Object o;
        const StepRunner::Outcome outcome = step([&] {
            o.id = SavedGameStore::numberOf(row.id);
            if (o.id < 0 || o.id > 255)
                throw VbError(VbError::SubscriptOutOfRange,
                              QStringLiteral("The saved object %1 is outside 0 to 255").arg(o.id));
            o.carried = SavedGameStore::numberOf(row.carried) != 0;
            o.worn = SavedGameStore::numberOf(row.worn) != 0;
            o.location = SavedGameStore::numberOf(row.location);
            o.startloc = SavedGameStore::numberOf(row.startloc);
        });
        if (outcome == StepRunner::Outcome::Aborted)
            return false;
        if (outcome == StepRunner::Outcome::Done)
            saved.objects.push_back(o);
    }
    saved.flags.fill(0);
    if (record.flags) {
        readSavedFlags(*record.flags, flagSteps, [&](int flag, qint32 value) { saved.flags[flag] = value; });
        if (flagSteps.aborted())
            return false;
    }
    return true;
}

bool StoryEngine::readSavedGame(const QString& name, SavedPosition& saved)
{
    // A step that fails goes to the error box. Abort refuses the position; so does Ignore,
    // except on one object row or one flags entry, which it skips.
    StepRunner steps(QStringLiteral("LoadGame"));
    std::optional<SavedGameStore::Record> record;
    if (steps.attempt([&] {
            if (!m_cn || !m_cn->isOpen())
                throw VbError::objectClosed();
            record = savedGames().read(name);
        }) != StepRunner::Outcome::Done)
        return false;
    if (!record) {
        Prompts::msgBox(QStringLiteral("The saved game you have specified could not be found"),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Load"));
        return false;
    }
    StepRunner flagSteps(QStringLiteral("RestoreSavedFlags"));
    return checkSavedGame(*record, saved, [&](auto&& check) { return steps.attempt(check); }, flagSteps);
}

namespace {

// Runs each check of an imported saved game: the first fault is thrown to the import, which
// refuses the file whole.
struct FirstFault {
    template <typename F>
    bool run(F&& check)
    {
        check();
        return true;
    }
    template <typename F>
    StepRunner::Outcome operator()(F&& check)
    {
        check();
        return StepRunner::Outcome::Done;
    }
    bool aborted() const { return false; }
};

} // namespace

std::optional<QString> StoryEngine::savedGameFault(const SavedGameStore::Record& record)
{
    SavedPosition saved;
    FirstFault steps;
    try {
        checkSavedGame(record, saved, steps, steps);
    } catch (const VbError& e) {
        return descriptionOf(e);
    }
    return std::nullopt;
}

void StoryEngine::applySavedGame(const SavedPosition& saved, const QString& name)
{
    for (const SavedPosition::Object& o : saved.objects) {
        ObjectInfo& target = aObjects[o.id];
        target.obj_carried = o.carried;
        target.obj_worn = o.worn;
        target.obj_location = o.location;
        target.obj_startloc = o.startloc;
    }
    // The location is described with the flags of the moment; the saved flags then replace
    // them all, flag 38 that the move set included.
    if (!MoveToLocation(saved.location, true))
        return;
    lFlags = saved.flags;
    // The restored game starts afresh: no undo leads back to the play it replaced.
    m_history.clear();
    WriteText(QStringLiteral("Game ") + name + QStringLiteral(" loaded"));
}

void StoryEngine::RestoreSavedFlags(QString& sFlagstr)
{
    StepRunner steps(QStringLiteral("RestoreSavedFlags"));
    const qsizetype read = readSavedFlags(sFlagstr, steps, [&](int flag, qint32 value) { lFlags[flag] = value; });
    // The text loses what was read, in one go.
    sFlagstr.remove(0, read);
}
