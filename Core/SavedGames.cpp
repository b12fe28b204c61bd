#include "Core/StoryEngine.h"

#include "Core/Numbers.h"

#include <limits>
#include <vector>

namespace {

const Core::Text CRLF = u"\r\n";

// The width of sav_name, in characters as the database counts them.
constexpr Core::Size SavedNameWidth = 50;

// Only one restore at a time waits for the chooser: the answer is one shared text.
bool restoreWaiting = false;

struct RestoreWait {
    RestoreWait() { restoreWaiting = true; }
    ~RestoreWait() { restoreWaiting = false; }
    RestoreWait(const RestoreWait&) = delete;
    RestoreWait& operator=(const RestoreWait&) = delete;
};


// A saved flags entry as a box shows it: a damaged text can be long.
Core::Text shownEntry(Core::TextView entry)
{
    constexpr Core::Size Shown = 40;
    return entry.size() <= Shown ? entry.toString() : entry.left(Shown).toString() + u"...";
}

// Reads a saved flags text from its start, one entry at a time as a step of `steps` (a
// Core::StepRunner, or a runner that lets the first fault through), and hands every sound entry to
// `set(flag, value)`; a faulty entry goes to the error box, where Ignore skips it. Returns where the reading stopped: the end of the text, an entry without a colon,
// or the entry that was aborted. Each entry is read where it lies, so the work grows with the
// text's length only.
template <typename Steps, typename Set>
Core::Size readSavedFlags(Core::TextView text, Steps& steps, Set&& set)
{
    Core::Size pos = 0;
    while (pos < text.size()) {
        const Core::Size colon = text.indexOf(u':', pos);
        if (colon < 0)
            return pos;
        const Core::Size blank = text.indexOf(u' ', colon + 1);
        const Core::Size end = blank < 0 ? text.size() : blank;
        const bool go = steps.run([&] {
            const auto mismatch = [&] {
                return VbError(VbError::TypeMismatch,
                               Core::Text(u"The saved flags entry \"%1\" is not two whole numbers")
                                   .arg(shownEntry(text.mid(pos, end - pos))));
            };
            bool ok = false;
            const long long flag = text.mid(pos, colon - pos).trimmed().toLongLong(&ok);
            if (!ok)
                throw mismatch();
            if (flag < 0 || flag >= StoryEngine::FlagCount)
                throw VbError(VbError::SubscriptOutOfRange,
                              Core::Text(u"The saved flags text names flag %1, outside 0 to %2")
                                  .arg(flag)
                                  .arg(StoryEngine::FlagCount - 1));
            const long long value = text.mid(colon + 1, end - colon - 1).trimmed().toLongLong(&ok);
            if (!ok)
                throw mismatch();
            if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
                throw VbError(VbError::Overflow,
                              Core::Text(u"The saved value of flag %1 does not fit in 32 bits").arg(flag));
            set(int(flag), std::int32_t(value));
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

Core::Text StoryEngine::savedFlagsText() const
{
    Core::Text text;
    for (int i = 0; i < FlagCount; ++i) {
        if (lFlags[i] == 0)
            continue;
        if (!text.isEmpty())
            text += u"  ";
        text += Core::Text::number(i);
        text += u':';
        text += Core::Text::number(lFlags[i]);
    }
    return text;
}

void StoryEngine::SaveGame()
{
    Core::StepRunner steps(m_host, u"SaveGame");
    const std::optional<Core::Text> answer = m_host.inputBox(
        u"Please type the name of your saved game, type Quit if you do not want to save your game now", u"Taleweave",
        u"Save Game 1");
    // Cancel in the name box is no name: nothing is saved.
    if (!answer)
        return;
    const Core::Text name = *answer;
    if (name.toLower() == u"quit")
        return;
    // A name the column cannot hold is refused before anything of the old position goes.
    if (steps.attempt([&] {
            if (name.toUcs4().size() > SavedNameWidth)
                throw VbError(VbError::ProviderError,
                              Core::Text(u"The name of a saved game can be at most %1 characters long.")
                                  .arg(SavedNameWidth));
        }) != Core::StepRunner::Outcome::Done)
        return;

    // The old rows go and the new ones come in one transaction: a failure keeps the position
    // saved before under this name as it was. Retry runs the whole save again; Ignore or
    // Abort leave it unsaved, and then nothing claims that it was saved.
    const Core::StepRunner::Outcome saved = steps.attempt([&] {
        Core::AdventureStore& adventure = store();
        Core::SavedGame record;
        record.name = name;
        record.location = lCurrentLocation;
        for (const ObjectInfo& o : aObjects) {
            if (o.obj_desc.isEmpty())
                continue;
            // An object without a word keeps a Null word, as it has none.
            const Core::Value word = o.obj_name.isEmpty() ? Core::Value() : Core::Value(o.obj_name);
            record.objects.push_back({(long long)o.obj_id, o.obj_desc, word, (long long)o.obj_location,
                                      (long long)o.obj_startloc, (long long)o.obj_carried, (long long)o.obj_worn});
        }
        record.flags = savedFlagsText();
        adventure.writeSave(record);
    });
    if (saved != Core::StepRunner::Outcome::Done)
        return;
    WriteText(Core::Text(u"Game has been saved as ") + name + CRLF);
}

// A saved position as read and checked, ready to be applied.
struct StoryEngine::SavedPosition {
    struct Object {
        std::int32_t id = 0;
        bool carried = false, worn = false;
        std::int32_t location = 0, startloc = 0;
    };
    std::int32_t location = 0;
    std::vector<Object> objects;
    // The flags after the restore: the saved text holds only the flags that were not 0, so
    // every other flag was 0 then.
    std::array<std::int32_t, FlagCount> flags{};
};

void StoryEngine::LoadGame()
{
    const std::optional<Core::Text> name = chooseSavedGame();
    if (!name)
        return;
    // Everything is read and checked before anything changes: a damaged position is refused
    // whole, and the play stays as it was.
    SavedPosition saved;
    if (!readSavedGame(*name, saved))
        return;
    applySavedGame(saved, *name);
}

std::optional<Core::Text> StoryEngine::chooseSavedGame()
{
    // A restore started while another waits for its chooser (a command typed meanwhile) has
    // no chooser of its own to wait for.
    if (restoreWaiting)
        return std::nullopt;
    Core::StepRunner steps(m_host, u"LoadGame");
    // The adventure file whose saved names the chooser lists.
    const Core::Text listedPath = m_storePath;
    RestoreWait waiting;
    // The chooser lists the saved names read here; a failure there is this restore's, and
    // without a chooser there is nothing to wait for.
    std::vector<Core::Text> names;
    if (steps.attempt([&] { names = store().savedNames(); }) != Core::StepRunner::Outcome::Done)
        return std::nullopt;
    std::optional<Core::Text> chosen = m_host.chooseSavedGame(names);
    if (m_host.windowClosed())
        throw SessionEnded{};
    // Another adventure loaded while the chooser was open has other saved games: a name
    // picked from the earlier list is not looked for in it.
    if (!m_store || m_storePath != listedPath)
        return std::nullopt;
    return chosen;
}

namespace {

// The checks of a saved game's values, each throwing what the error box shows.
// A saved number as a 32-bit whole number: a Null is error 94, a text that holds no whole
// number error 13, a value beyond 32 bits error 6.
std::int32_t savedNumberOf(const Core::Value& v)
{
    if (Core::isNull(v))
        throw VbError::invalidUseOfNull();
    long long n = 0;
    if (const auto* i = std::get_if<long long>(&v)) {
        n = *i;
    } else if (const auto* d = std::get_if<double>(&v)) {
        // Rounded to the nearest, a half away from zero.
        if (!(*d > -9223372036854775808.0 && *d < 9223372036854775808.0))
            throw VbError::overflow();
        n = *d >= 0 ? (long long)(*d + 0.5) : (long long)(*d - 0.5);
    } else {
        bool ok = false;
        n = std::get<Core::Text>(v).toLongLong(&ok);
        if (!ok)
            throw VbError::typeMismatch();
    }
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        throw VbError::overflow();
    return std::int32_t(n);
}

std::int32_t savedLocationOf(const Core::Value& value, const std::array<Core::Text, StoryEngine::RecordCount>& described)
{
    const std::int32_t location = savedNumberOf(value);
    // The restore enters the location as a move does: it must be one the adventure has.
    if (location < 0 || location > 255)
        throw VbError(VbError::SubscriptOutOfRange,
                      Core::Text(u"The saved location %1 is outside 0 to 255").arg(location));
    if (described[location].isEmpty())
        throw VbError(VbError::SubscriptOutOfRange, Core::Text(u"The saved location %1 does not exist").arg(location));
    return location;
}

} // namespace

Core::AdventureStore& StoryEngine::store()
{
    if (!m_store)
        throw VbError::objectClosed();
    return *m_store;
}

template <typename Step, typename FlagSteps>
bool StoryEngine::checkSavedGame(const Core::SavedGame& record, SavedPosition& saved, Step&& step,
                                 FlagSteps& flagSteps)
{
    if (step([&] { saved.location = savedLocationOf(record.location, sLocDesc); }) != Core::StepRunner::Outcome::Done)
        return false;
    saved.objects.clear();
    saved.objects.reserve(record.objects.size());
    for (const Core::SavedObject& row : record.objects) {
        SavedPosition::Object o;
        const Core::StepRunner::Outcome outcome = step([&] {
            o.id = savedNumberOf(row.id);
            if (o.id < 0 || o.id > 255)
                throw VbError(VbError::SubscriptOutOfRange,
                              Core::Text(u"The saved object %1 is outside 0 to 255").arg(o.id));
            o.carried = savedNumberOf(row.carried) != 0;
            o.worn = savedNumberOf(row.worn) != 0;
            o.location = savedNumberOf(row.location);
            o.startloc = savedNumberOf(row.startloc);
        });
        if (outcome == Core::StepRunner::Outcome::Aborted)
            return false;
        if (outcome == Core::StepRunner::Outcome::Done)
            saved.objects.push_back(o);
    }
    saved.flags.fill(0);
    if (record.flags) {
        readSavedFlags(*record.flags, flagSteps, [&](int flag, std::int32_t value) { saved.flags[flag] = value; });
        if (flagSteps.aborted())
            return false;
    }
    return true;
}

bool StoryEngine::readSavedGame(const Core::Text& name, SavedPosition& saved)
{
    // A step that fails goes to the error box. Abort refuses the position; so does Ignore,
    // except on one object row or one flags entry, which it skips.
    Core::StepRunner steps(m_host, u"LoadGame");
    std::optional<Core::SavedGame> record;
    if (steps.attempt([&] {
            record = store().readSave(name);
        }) != Core::StepRunner::Outcome::Done)
        return false;
    if (!record) {
        m_host.messageBox(u"The saved game you have specified could not be found", Core::Buttons::OkOnly,
                          Core::Icon::Exclamation, u"Load");
        return false;
    }
    Core::StepRunner flagSteps(m_host, u"RestoreSavedFlags");
    if (!checkSavedGame(*record, saved, [&](auto&& check) { return steps.attempt(check); }, flagSteps))
        return false;
    // A position made with another version is the player's to take or leave.
    std::optional<Core::Text> warning;
    if (steps.attempt([&] { warning = store().restoreWarning(name); }) != Core::StepRunner::Outcome::Done)
        return false;
    return !warning
        || m_host.messageBox(*warning + u"\n\nLoad it anyway?", Core::Buttons::YesNo, Core::Icon::Exclamation,
                             u"Load", 2)
               == Core::Yes;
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
    Core::StepRunner::Outcome operator()(F&& check)
    {
        check();
        return Core::StepRunner::Outcome::Done;
    }
    bool aborted() const { return false; }
};

} // namespace

std::optional<Core::Text> StoryEngine::savedGameFault(const Core::SavedGame& record)
{
    SavedPosition saved;
    FirstFault steps;
    try {
        checkSavedGame(record, saved, steps, steps);
    } catch (const VbError& e) {
        return e.description;
    }
    // A position for objects this adventure does not have would be taken in and then leave
    // the adventure's own objects where they are: it is not this adventure's.
    for (const SavedPosition::Object& o : saved.objects)
        if (aObjects[o.id].obj_desc.isEmpty())
            return Core::Text(u"The saved object %1 does not exist").arg(o.id);
    return std::nullopt;
}

void StoryEngine::applySavedGame(const SavedPosition& saved, const Core::Text& name)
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
    WriteText(Core::Text(u"Game ") + name + u" loaded");
}

void StoryEngine::RestoreSavedFlags(Core::Text& sFlagstr)
{
    Core::StepRunner steps(m_host, u"RestoreSavedFlags");
    const Core::Size read = readSavedFlags(sFlagstr, steps, [&](int flag, std::int32_t value) { lFlags[flag] = value; });
    // The text loses what was read, in one go.
    sFlagstr.remove(0, read);
}
