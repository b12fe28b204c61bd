#include "Engine/StoryEngine.h"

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

qint32 longOf(const QVariant& v)
{
    if (v.isNull())
        throw VbError::invalidUseOfNull();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        throw VbError::typeMismatch();
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw VbError::overflow();
    return qint32(n);
}

// A saved flags entry as a box shows it: a damaged text can be long.
QString shownEntry(QStringView entry)
{
    constexpr qsizetype Shown = 40;
    return entry.size() <= Shown ? entry.toString() : entry.left(Shown).toString() + QStringLiteral("...");
}

// Reads a saved flags text from its start, one entry at a time as a step of `steps`, and hands
// every sound entry to `set(flag, value)`; a faulty entry goes to the error box, where Ignore
// skips it. Returns where the reading stopped: the end of the text, an entry without a colon,
// or the entry that was aborted. Each entry is read where it lies, so the work grows with the
// text's length only.
template <typename Set>
qsizetype readSavedFlags(QStringView text, StepRunner& steps, Set&& set)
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
        Connection& cn = *m_cn;
        Transaction trans(cn);

        qint32 id = 0;
        Recordset same = cn.OpenRecordset(QStringLiteral("SELECT sav_id FROM Saves WHERE sav_name = ?"), {name});
        if (!same.isEOF()) {
            id = longOf(same.value(0));
        } else {
            const QVariant largest = cn.scalar(QStringLiteral("SELECT MAX(sav_id) FROM Saves"));
            id = largest.isNull() ? 1 : Numbers::add(longOf(largest), 1);
        }
        same.Close();

        // Every row of the slot goes, whatever its number: one numbered 0 or below is saved
        // over like any other.
        cn.Execute(QStringLiteral("DELETE FROM Saves WHERE sav_name = ?"), {name});
        cn.Execute(QStringLiteral("DELETE FROM SavesObjects WHERE sav_id = ?"), {id});
        cn.Execute(QStringLiteral("DELETE FROM SavesFlags WHERE sav_id = ?"), {id});
        cn.Execute(QStringLiteral("INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (?, ?, ?)"),
                   {id, name, lCurrentLocation});
        for (const ObjectInfo& o : aObjects) {
            if (o.obj_desc.isEmpty())
                continue;
            cn.Execute(QStringLiteral("INSERT INTO SavesObjects (sav_id, obj_id, obj_desc, obj_name, obj_startloc, "
                                      "obj_location, obj_worn, obj_carried) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {id, o.obj_id, o.obj_desc, o.obj_name, o.obj_startloc, o.obj_location, o.obj_worn,
                        o.obj_carried});
        }
        const QString flags = savedFlagsText();
        if (!flags.isEmpty())
            cn.Execute(QStringLiteral("INSERT INTO SavesFlags (sav_id, sav_flags) VALUES (?, ?)"), {id, flags});
        trans.commit();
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

bool StoryEngine::readSavedGame(const QString& name, SavedPosition& saved)
{
    // A step that fails goes to the error box. Abort refuses the position; so does Ignore,
    // except on one object row or one flags entry, which it skips.
    StepRunner steps(QStringLiteral("LoadGame"));
    bool found = false;
    qint32 savId = 0;
    if (steps.attempt([&] {
            if (!m_cn || !m_cn->isOpen())
                throw VbError::objectClosed();
            Recordset save =
                m_cn->OpenRecordset(QStringLiteral("SELECT sav_id, sav_loc FROM Saves WHERE sav_name = ?"), {name});
            found = !save.isEOF();
            if (!found)
                return;
            savId = longOf(save.value(0));
            saved.location = longOf(save.value(1));
            // The restore enters the location as a move does: it must be one the adventure has.
            if (saved.location < 0 || saved.location > 255)
                throw VbError(VbError::SubscriptOutOfRange,
                              QStringLiteral("The saved location %1 is outside 0 to 255").arg(saved.location));
            if (sLocDesc[saved.location].isEmpty())
                throw VbError(VbError::SubscriptOutOfRange,
                              QStringLiteral("The saved location %1 does not exist").arg(saved.location));
        }) != StepRunner::Outcome::Done)
        return false;
    if (!found) {
        Prompts::msgBox(QStringLiteral("The saved game you have specified could not be found"),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Load"));
        return false;
    }

    std::vector<std::array<QVariant, 5>> rows;
    if (steps.attempt([&] {
            rows.clear();
            Recordset rs = m_cn->OpenRecordset(
                QStringLiteral("SELECT obj_id, obj_carried, obj_worn, obj_location, obj_startloc FROM SavesObjects "
                               "WHERE sav_id = ?"),
                {savId});
            for (; !rs.isEOF(); rs.MoveNext())
                rows.push_back({rs.value(0), rs.value(1), rs.value(2), rs.value(3), rs.value(4)});
        }) != StepRunner::Outcome::Done)
        return false;
    saved.objects.clear();
    saved.objects.reserve(rows.size());
    for (const auto& row : rows) {
        SavedPosition::Object o;
        const StepRunner::Outcome outcome = steps.attempt([&] {
            o.id = longOf(row[0]);
            if (o.id < 0 || o.id > 255)
                throw VbError(VbError::SubscriptOutOfRange,
                              QStringLiteral("The saved object %1 is outside 0 to 255").arg(o.id));
            o.carried = longOf(row[1]) != 0;
            o.worn = longOf(row[2]) != 0;
            o.location = longOf(row[3]);
            o.startloc = longOf(row[4]);
        });
        if (outcome == StepRunner::Outcome::Aborted)
            return false;
        if (outcome == StepRunner::Outcome::Done)
            saved.objects.push_back(o);
    }

    std::optional<QString> flags;
    if (steps.attempt([&] {
            flags.reset();
            Recordset row =
                m_cn->OpenRecordset(QStringLiteral("SELECT sav_flags FROM SavesFlags WHERE sav_id = ?"), {savId});
            if (!row.isEOF())
                flags = row.value(0).toString();
        }) != StepRunner::Outcome::Done)
        return false;
    saved.flags.fill(0);
    if (flags) {
        StepRunner flagSteps(QStringLiteral("RestoreSavedFlags"));
        readSavedFlags(*flags, flagSteps, [&](int flag, qint32 value) { saved.flags[flag] = value; });
        if (flagSteps.aborted())
            return false;
    }
    return true;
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
