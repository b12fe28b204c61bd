/*
 * Loads an adventure database into the engine. LoadScrivoGame resets the session and calls
 * loadAdventure, which opens the file and reads the single Sys settings row to set the font,
 * colours, carry limit, start location, title and caption. It then clears earlier content and
 * fills the status actions, events, locations, vocabulary, messages, system messages and objects
 * from their tables in that order. The helpers in the anonymous namespace turn a column value
 * (integer, real, text or Null) into a number, a yes/no, text or a colour, raising error 13, 6 or
 * 94. eachRow drives one table's read, and each row's stores run as steps of its StepRunner.
 */
#include "Engine/StoryEngine.h"

#include "Common/Format/AdventureFile.h"
#include "Common/ColourValue.h"
#include "Common/StepRunner.h"
#include "Common/Text.h"
#include "Engine/DesktopStore.h"
#include "Engine/Core/QtText.h"
#include "Engine/Numbers.h"
#include "Platform/Prompts.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using Core::Value;

// The whole number that a number column's value holds: an integer, a real without a
// fraction, or a text of nothing but digits after an optional minus. Anything else is
// error 13; a number beyond 64 bits is error 6.
qint64 wholeNumberOf(const Value& v)
{
    // An integer column's value is returned unchanged.
    if (const auto* n = std::get_if<long long>(&v))
        return *n;
    if (const auto* r = std::get_if<double>(&v)) {
        const double d = *r;
        // A real with a fraction, such as 2.5, or a NaN is a type mismatch, while 3.0 reads as 3.
        if (std::isnan(d) || d != std::trunc(d))
            throw VbError::typeMismatch();
        // The bounds are -2^63 inclusive and 2^63 exclusive, because 2^63 itself does not fit a
        // qint64. Infinities fail this test as well.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw VbError::overflow();
        return qint64(d);
    }
    if (const auto* t = std::get_if<Core::Text>(&v)) {
        const Core::Text& text = *t;
        // Empty text and "-" alone are mismatches, "-12" reads -12, and "+5" or " 5" fail the
        // digit scan below.
        const Core::Size first = text.startsWith(u'-') ? 1 : 0;
        if (text.size() == first)
            throw VbError::typeMismatch();
        for (Core::Size i = first; i < text.size(); ++i)
            if (text[i] < u'0' || text[i] > u'9')
                throw VbError::typeMismatch();
        bool ok = false;
        // For example, "9223372036854775808" passes the digit scan but is one past the qint64
        // maximum, so toLongLong reports failure.
        const qint64 n = text.toLongLong(&ok);
        if (!ok) // nothing but digits: only their size can fail
            throw VbError::overflow();
        return n;
    }
    // Any other kind of value is a type mismatch.
    throw VbError::typeMismatch();
}

// A number column's value; a Null is error 94, a value beyond 32 bits error 6.
qint32 numberOf(const Value& v)
{
    // The Null test comes first, so a Null gives error 94 whatever wholeNumberOf would make of it.
    if (Core::isNull(v))
        throw VbError::invalidUseOfNull();
    // The range is checked in two stages: 3000000000 passes wholeNumberOf, then longOf throws
    // error 6.
    return Numbers::longOf(wholeNumberOf(v));
}

// A yes/no column's value: any whole number but 0 is yes, and a Null is no.
bool yesNoOf(const Value& v)
{
    // The Null test short-circuits to false. 0, 0.0 and "0" read as no, "2" reads as yes, and a
    // text such as "yes" is error 13 from wholeNumberOf.
    return !Core::isNull(v) && wholeNumberOf(v) != 0;
}

// A value as text: a number in its shortest decimal form, a Null as nothing.
QString anyTextOf(const Value& v)
{
    if (const auto* t = std::get_if<Core::Text>(&v))
        return Core::toQString(*t);
    if (const auto* n = std::get_if<long long>(&v))
        return QString::number(*n);
    // QVariant's text of a double: 2.5 gives "2.5" and 3.0 gives "3".
    if (const auto* d = std::get_if<double>(&v))
        return QVariant(*d).toString();
    // A Null, and any other kind of value, reads as empty text.
    return QString();
}

QString textOf(const Value& v)
{
    // This is for columns that must hold text, so a Null is error 94 here rather than an empty
    // string.
    if (Core::isNull(v))
        throw VbError::invalidUseOfNull();
    return anyTextOf(v);
}

// A colour kept as decimal text: blue, green and red bytes, red lowest.
QColor colourOf(const QString& text)
{
    return ColourValue::toColour(ColourValue::ofText(text));
}

using Rows = Core::RowCursor;

// Reads a table's rows in one pass, each row's values as steps of the procedure; an abort
// ends this table only. Only the procedure's columns are read, and with a row limit no more
// rows than that.
template <typename Store>
void eachRow(Core::AdventureStore& source, QHash<QString, qint64>& fetched, const QString& procedure,
             const Core::TableRead& read, const Store& store)
{
    StepRunner steps(procedure);
    qint64 count = 0;
    std::unique_ptr<Rows> rows;
    // If opening the read fails as a step, no row is read, but a count of 0 is still recorded
    // below.
    if (steps.run([&] { rows = source.read(read); })) {
        // i is the row's position in the read order and is passed to store. The loop ends on an
        // abort, on a failing next(), or when next() reports no more rows.
        for (int i = 0; !steps.aborted(); ++i) {
            bool more = false;
            if (!steps.run([&] { more = rows->next(); }) || !more)
                break;
            // The count rises before store runs, so a row whose stores fail is still counted.
            ++count;
            store(*rows, i, steps);
        }
    }
    // This overwrites any earlier count for the procedure; loadAdventure clears the map before its
    // populates.
    fetched.insert(procedure, count);
}

} // namespace

void StoryEngine::LoadScrivoGame(const QString& sFilename)
{
    m_sessionEnded = false;
    m_history.clear();
    // Only in authoring mode is the file name kept and bDebugWindow cleared.
    if (m_settings.authoring) {
        sAdventureFile = sFilename;
        bDebugWindow = false;
    }
    // On a failed load nothing below runs: no location is drawn and the input line is left as it
    // was.
    if (!loadAdventure(sFilename))
        return;
    // The start location read from Sys is drawn and the status table processed before input is
    // cleared, enabled and focused.
    ReDrawLocation(lCurrentLocation);
    ProcessStatusTable();
    m_host.setInputText(QString());
    m_host.setInputEnabled(true);
    m_host.focusInput();
}

bool StoryEngine::loadAdventure(const QString& sFilename)
{
    StepRunner steps(QStringLiteral("LoadScrivoGame"));
    // A name of only blanks returns false before anything is opened or reset.
    if (trimBlanks(sFilename).isEmpty())
        return false;

    // The engine plays through a connection of its own, opened by path; the database
    // password comes from its setting.
    AdventureFile::Opened opened;
    if (steps.attempt([&] {
            if (m_settings.playsReadOnlyFiles)
                opened = AdventureFile::openForPlaying(sFilename);
            else
                opened.cn = AdventureFile::open(sFilename);
        }) != StepRunner::Outcome::Done)
        return false;
    // The connection, read-only mark, saved-games state and fingerprint change only after a
    // successful open, so a failed open keeps the previous adventure's connection.
    m_cn = opened.cn;
    m_readOnlyFile = opened.readOnly;
    m_savedGames.reset();
    m_fingerprint.clear();
    sConnect = AdventureFile::openText(sFilename);

    // The store is built over the new connection and reaches the saved games through a callback to
    // savedGames().
    m_store = std::make_unique<DesktopStore>(m_cn, [this]() -> SavedGameStore& { return savedGames(); });

    // These indexes follow the order of the column list in the read below.
    enum { SysFont, SysFontSize, SysFore, SysBack, SysCarried, SysStart, SysWrittenBy, SysName };
    std::unique_ptr<Core::RowCursor> sys;
    bool settingsRow = false;
    if (!steps.run([&] {
            // The read is ordered by rowid with a row limit of 1, so only the first settings row
            // is read.
            sys = m_store->read({"Sys",
                                 {"sys_defaultfont", "sys_fontsize", "sys_forecolor", "sys_backcolor", "sys_objcarried",
                                  "sys_startlocation", "sys_writtenby", "sys_advname"},
                                 "rowid",
                                 1});
            settingsRow = sys->next();
        }))
        return false;
    // An empty Sys table shows a message and returns false, leaving the content arrays untouched.
    if (!settingsRow) {
        Prompts::msgBox(QStringLiteral("Adventure has no system settings, please enter details before running the adventure"),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Information, QStringLiteral("Error"));
        return false;
    }
    const auto field = [&sys](int column) { return sys->value(column); };
    // The settings steps are chained with &&, so the first failing step stops the rest. For
    // example, a non-numeric font size leaves the colours, carry limit, start location, title and
    // caption unset.
    const bool go = steps.run([&] {
        const QString font = anyTextOf(field(SysFont));
        // An empty font name keeps the host's font and never reads the size, so a Null size only
        // matters when a font is named.
        if (!font.isEmpty())
            m_host.setTextFont(StoryHost::AllText, font, numberOf(field(SysFontSize)));
    }) && steps.run([&] {
        const QString fore = anyTextOf(field(SysFore));
        if (!fore.isEmpty())
            m_host.setForeColour(StoryHost::AllText, colourOf(fore));
    }) && steps.run([&] {
        const QString back = anyTextOf(field(SysBack));
        if (!back.isEmpty())
            m_host.setBackColour(StoryHost::AllText, colourOf(back));
    }) && steps.run([&] {
        // The carry limit is kept both in lConveyable and in its flag; "=" stores the value as it
        // is.
        lConveyable = numberOf(field(SysCarried));
        SetFlagValue(FLAG_CARRY_LIMIT, lConveyable, QStringLiteral("="));
    }) && steps.run([&] {
        lCurrentLocation = numberOf(field(SysStart));
        SetFlagValue(FLAG_LOCATION, lCurrentLocation, QStringLiteral("="));
    }) && steps.run([&] {
        // A Null writer or name reads as empty, so the line can be just " Presents ".
        WriteText(anyTextOf(field(SysWrittenBy)) + QStringLiteral(" Presents ") + anyTextOf(field(SysName))
                  + QStringLiteral("\r\n"));
    }) && steps.run([&] {
        m_host.setCaption(m_settings.windowCaption + QStringLiteral("   ") + anyTextOf(field(SysName)));
    });
    // The settings cursor is released before the table reads begin.
    sys.reset();
    if (!go)
        return false;

    m_host.setBusy(true);
    // A smaller adventure must not keep, and play, what an earlier one left behind.
    clearContent();
    // The counts are cleared so that each table's count comes from this load only.
    m_rowsFetched.clear();
    PopulateStatusArray();
    PopulateEventArray();
    PopulateLocations();
    PopulateWords();
    PopulateMessages();
    PopulateSysMsg();
    PopulateObjects();
    m_host.setBusy(false);
    return true;
}

void StoryEngine::PopulateStatusArray()
{
    eachRow(*m_store, m_rowsFetched, QStringLiteral("PopulateStatusArray"), {"Status", {"evt_action"}, "evt_id", -1},
            [this](const Rows& rs, int i, StepRunner& steps) {
                steps.run([&] {
                    // i is the row's position in evt_id order, so status actions fill from index 0
                    // whatever their ids are. Each row past TableSize is a separate
                    // subscript-out-of-range step.
                    if (i >= TableSize)
                        throw VbError::subscriptOutOfRange();
                    sStatusAction[i] = textOf(rs.value(0));
                });
            });
}

void StoryEngine::PopulateEventArray()
{
    eachRow(*m_store, m_rowsFetched, QStringLiteral("PopulateEventArray"),
            {"Events", {"evt_word1no", "evt_word2no", "evt_action"}, "evt_id", -1}, [this](const Rows& rs, int i, StepRunner& steps) {
                // Each column is its own step, so one bad value skips only its own entry. For
                // example, a word number of 40000 fails in shortOf with error 6, while the row's
                // other entries are still stored.
                const auto entry = [&](auto store) {
                    steps.run([&] {
                        if (i >= TableSize)
                            throw VbError::subscriptOutOfRange();
                        store();
                    });
                };
                entry([&] { iEvtWord1No[i] = Numbers::shortOf(numberOf(rs.value(0))); });
                entry([&] { iEvtWord2No[i] = Numbers::shortOf(numberOf(rs.value(1))); });
                entry([&] { sEvtAction[i] = textOf(rs.value(2)); });
            });
}

void StoryEngine::PopulateLocations()
{
    static const Core::TableRead read{"Locations",
                                      {"loc_id", "loc_desc", "loc_exit1", "loc_exit2", "loc_exit3", "loc_exit4",
                                       "loc_exit5", "loc_exit6", "loc_exit7", "loc_exit8", "loc_exit9", "loc_exit10",
                                       "loc_exit11", "loc_exit12"},
                                      "rowid",
                                      -1};
    eachRow(*m_store, m_rowsFetched, QStringLiteral("PopulateLocations"), read,
            [this](const Rows& rs, int, StepRunner& steps) {
                qint32 n = 0;
                // If the id cannot be read, the row is skipped and nothing of it is stored.
                if (steps.attempt([&] { n = numberOf(rs.value(0)); }) != StepRunner::Outcome::Done)
                    return;
                // A Null leaves the element as it was.
                const auto store = [&](QString& element, int column) {
                    steps.run([&] {
                        // An id outside 0 to 255 fails every store of the row as subscript out of
                        // range.
                        if (n < 0 || n > 255)
                            throw VbError::subscriptOutOfRange();
                        const Value v = rs.value(column);
                        if (!Core::isNull(v))
                            element = anyTextOf(v);
                    });
                };
                // qBound only keeps the index expression valid before the check inside the step
                // runs. Id 300 binds element 255, but the check throws before anything is written.
                store(sLocDesc[qBound(0, n, 255)], 1);
                // Exit columns 2 to 13 fill sLocExit[0] to sLocExit[11] for this location.
                for (int k = 1; k <= 12; ++k)
                    store(sLocExit[k - 1][qBound(0, n, 255)], 1 + k);
            });
}

void StoryEngine::PopulateWords()
{
    // At most 256 rows are read, and sVocab is indexed by read position, not by wrd_id.
    eachRow(*m_store, m_rowsFetched, QStringLiteral("PopulateWords"), {"Words", {"wrd_id", "wrd_text"}, "rowid", 256},
            [this](const Rows& rs, int i, StepRunner& steps) {
                steps.run([&] {
                    const Value id = rs.value(0);
                    const Value text = rs.value(1);
                    // "number text", built in one piece.
                    char digits[16];
                    // With id 12 and text "north" the entry is "12 north". A Null id writes no
                    // digits, giving " north". The 16-byte buffer holds any int's decimal text.
                    const int n = Core::isNull(id) ? 0 : std::snprintf(digits, sizeof digits, "%d", int(numberOf(id)));
                    const QString word = anyTextOf(text);
                    QString entry;
                    entry.reserve(n + 1 + word.size());
                    entry.append(QLatin1StringView(digits, n)).append(u' ').append(word);
                    sVocab[i] = std::move(entry);
                });
            });
}

void StoryEngine::PopulateMessages()
{
    // There is no row limit here, and each row lands at its own msg_id, so a later row with the
    // same id replaces an earlier one.
    eachRow(*m_store, m_rowsFetched, QStringLiteral("PopulateMessages"), {"Messages", {"msg_id", "msg_text"}, "rowid", -1},
            [this](const Rows& rs, int, StepRunner& steps) {
                steps.run([&] {
                    const qint32 n = numberOf(rs.value(0));
                    if (n < 0 || n > 255)
                        throw VbError::subscriptOutOfRange();
                    // A Null text is error 94 and leaves the previous message in place.
                    sMessages[n] = textOf(rs.value(1));
                });
            });
}

void StoryEngine::PopulateSysMsg()
{
    // This works like PopulateMessages, but at most 256 rows are read.
    eachRow(*m_store, m_rowsFetched, QStringLiteral("PopulateSysMsg"), {"SysMsg", {"sys_id", "sys_msg"}, "rowid", 256},
            [this](const Rows& rs, int, StepRunner& steps) {
                steps.run([&] {
                    const qint32 n = numberOf(rs.value(0));
                    if (n < 0 || n > 255)
                        throw VbError::subscriptOutOfRange();
                    sSysMsgs[n] = textOf(rs.value(1));
                });
            });
}

void StoryEngine::PopulateObjects()
{
    // In the order they are read.
    enum { ColId, ColDesc, ColStartLoc, ColCarried, ColWorn, ColName };
    static const Core::TableRead read{
        "Objects", {"obj_id", "obj_desc", "obj_startloc", "obj_carried", "obj_worn", "obj_name"}, "rowid", 256};
    eachRow(*m_store, m_rowsFetched, QStringLiteral("PopulateObjects"), read,
            [this](const Rows& rs, int, StepRunner& steps) {
                qint32 n = 0;
                // A row whose id cannot be read is skipped entirely.
                if (steps.attempt([&] { n = numberOf(rs.value(ColId)); }) != StepRunner::Outcome::Done)
                    return;
                const auto store = [&](auto body) {
                    steps.run([&] {
                        if (n < 0 || n > 255)
                            throw VbError::subscriptOutOfRange();
                        body(aObjects[n]);
                    });
                };
                // Every field is a separate step, so a bad description still lets the id, location
                // and marks be stored.
                store([n](ObjectInfo& o) { o.obj_id = n; });
                store([&](ObjectInfo& o) { o.obj_desc = textOf(rs.value(ColDesc)); });
                // The object's current location starts out at its start location.
                store([&](ObjectInfo& o) {
                    o.obj_startloc = numberOf(rs.value(ColStartLoc));
                    o.obj_location = o.obj_startloc;
                });
                store([&](ObjectInfo& o) { o.obj_carried = yesNoOf(rs.value(ColCarried)); });
                store([&](ObjectInfo& o) { o.obj_worn = yesNoOf(rs.value(ColWorn)); });
                // An empty or Null name keeps the name already held; any other name is stored in
                // lower case, so "Lamp" becomes "lamp".
                store([&](ObjectInfo& o) {
                    const QString name = anyTextOf(rs.value(ColName));
                    if (!name.isEmpty())
                        o.obj_name = name.toLower();
                });
                // The carried count is taken from the start location, not from the carried or worn
                // columns. Each object starting at Worn or Carried adds 1 to FLAG_CARRIED through
                // the overflow-checked "+".
                store([&](ObjectInfo& o) {
                    if (o.obj_startloc == Worn || o.obj_startloc == Carried)
                        SetFlagValue(FLAG_CARRIED, 1, QStringLiteral("+"));
                });
            });
}
