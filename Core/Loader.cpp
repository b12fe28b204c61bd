/*
 * Opens an adventure store through the settings' open callback and reads its single settings row.
 * That row sets fonts, colours, the carry limit, the start location and the title. The load then
 * clears earlier content and fills the engine's tables from the Status, Events, Locations, Words,
 * Messages, SysMsg and Objects tables in a fixed order. Each table is read by eachRow, which
 * records how many rows each procedure fetched in m_rowsFetched. Most column conversions run as
 * separate steps, so one bad value usually costs only that value. The helpers turn store values
 * into whole numbers, yes/no values, text and colours, and raise the numbered errors.
 */
#include "Core/StoryEngine.h"

#include "Core/Decimal.h"
#include "Core/Numbers.h"
#include "Core/ErrorSteps.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using Core::Value;

// The whole number that a number column's value holds: an integer, a real without a
// fraction, or a text of nothing but digits after an optional minus. Anything else is
// error 13; a number beyond 64 bits is error 6.
std::int64_t wholeNumberOf(const Value& v)
{
    // An integer value is returned as it is, with no range check here.
    if (const auto* n = std::get_if<long long>(&v))
        return *n;
    if (const auto* r = std::get_if<double>(&v)) {
        const double d = *r;
        // NaN or a real with a fraction is a type mismatch: 3.0 gives 3, while 3.5 throws.
        if (std::isnan(d) || d != std::trunc(d))
            throw VbError::typeMismatch();
        // The upper bound is exclusive because 2^63 itself does not fit in 64 bits, whereas -2^63
        // does.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw VbError::overflow();
        return std::int64_t(d);
    }
    if (const auto* t = std::get_if<Core::Text>(&v)) {
        const Core::Text& text = *t;
        // A leading minus is skipped for the digit check. An empty text, or "-" alone, leaves
        // nothing to check and is a type mismatch.
        const Core::Size first = text.startsWith(u'-') ? 1 : 0;
        if (text.size() == first)
            throw VbError::typeMismatch();
        for (Core::Size i = first; i < text.size(); ++i)
            if (text[i] < u'0' || text[i] > u'9')
                throw VbError::typeMismatch();
        bool ok = false;
        const std::int64_t n = text.toLongLong(&ok);
        if (!ok) // nothing but digits: only their size can fail
            throw VbError::overflow();
        return n;
    }
    // Any value that is not an integer, a real or text ends here as a type mismatch.
    throw VbError::typeMismatch();
}

// A number column's value; a Null is error 94, a value beyond 32 bits error 6.
std::int32_t numberOf(const Value& v)
{
    if (Core::isNull(v))
        throw VbError::invalidUseOfNull();
    return Numbers::longOf(wholeNumberOf(v));
}

// A yes/no column's value: any whole number but 0 is yes, and a Null is no.
bool yesNoOf(const Value& v)
{
    // Null is tested first, so wholeNumberOf never sees it: "-1" is yes, "0" is no, and "x" throws
    // a type mismatch.
    return !Core::isNull(v) && wholeNumberOf(v) != 0;
}

// A value as text: a number in its shortest decimal form, a Null as nothing.
Core::Text anyTextOf(const Value& v)
{
    if (const auto* t = std::get_if<Core::Text>(&v))
        return *t;
    if (const auto* n = std::get_if<long long>(&v))
        return Core::Text::number(*n);
    if (const auto* d = std::get_if<double>(&v))
        return Core::decimalText(*d);
    // Null or any other kind of value yields empty text.
    return Core::Text();
}

// Same as anyTextOf, except that a Null is raised as invalid use of Null instead of giving empty
// text.
Core::Text textOf(const Value& v)
{
    if (Core::isNull(v))
        throw VbError::invalidUseOfNull();
    return anyTextOf(v);
}

// A colour kept as decimal text: blue, green and red bytes, red lowest.
Core::Colour colourOf(const Core::Text& text)
{
    return Core::Colour::ofText(text);
}

using Rows = Core::RowCursor;

// Reads a table's rows in one pass, each row's values as steps of the procedure; an abort
// ends this table only. Only the procedure's columns are read, and with a row limit no more
// rows than that.
template <typename Store>
void eachRow(Core::StoryHost& host, Core::AdventureStore& source, std::unordered_map<Core::Text, std::int64_t>& fetched,
             const Core::Text& procedure, const Core::TableRead& read, const Store& store)
{
    Core::StepRunner steps(host, procedure);
    std::int64_t count = 0;
    std::unique_ptr<Rows> rows;
    // If opening the read fails, no row is stored and the count recorded for the procedure stays
    // 0.
    if (steps.run([&] { rows = source.read(read); })) {
        // i is the zero-based row index handed to store. The loop ends on an abort, on a failing
        // step or when the cursor has no more rows.
        for (int i = 0; !steps.aborted(); ++i) {
            bool more = false;
            if (!steps.run([&] { more = rows->next(); }) || !more)
                break;
            // A row is counted as soon as it is fetched, even if some of its store steps later
            // fail.
            ++count;
            store(*rows, i, steps);
        }
    }
    // insert_or_assign replaces any count left by an earlier run of the same procedure.
    fetched.insert_or_assign(procedure, count);
}

} // namespace

void StoryEngine::LoadScrivoGame(const Core::Text& sFilename)
{
    m_sessionEnded = false;
    m_history.clear();
    if (m_settings.authoring) {
        sAdventureFile = sFilename;
        bDebugWindow = false;
    }
    // When the load fails, the location is not redrawn and the input box is left as it was.
    if (!loadAdventure(sFilename))
        return;
    ReDrawLocation(lCurrentLocation);
    ProcessStatusTable();
    m_host.setInputText(Core::Text());
    m_host.setInputEnabled(true);
    m_host.focusInput();
}

bool StoryEngine::loadAdventure(const Core::Text& sFilename)
{
    Core::StepRunner steps(m_host, u"LoadScrivoGame");
    // A name that is blank after trimming ends the load before any store is opened.
    if (trimBlanks(sFilename).isEmpty())
        return false;

    // The engine plays through a store of its own, opened by path.
    Core::OpenedAdventure opened;
    // A missing open callback is thrown as an object-closed error inside the attempt, so it ends
    // the load the same way as a failed open.
    if (steps.attempt([&] {
            if (!m_settings.openAdventure)
                throw VbError::objectClosed();
            opened = m_settings.openAdventure(sFilename, m_settings.playsReadOnlyFiles);
        }) != Core::StepRunner::Outcome::Done)
        return false;
    // The previous store is replaced only once the open has succeeded.
    m_store = std::move(opened.store);
    m_storePath = sFilename;
    m_readOnlyFile = opened.readOnly;
    sConnect = opened.description;

    // Column indices match the order of the column list in the Sys read below.
    enum { SysFont, SysFontSize, SysFore, SysBack, SysCarried, SysStart, SysWrittenBy, SysName };
    std::unique_ptr<Core::RowCursor> sys;
    bool settingsRow = false;
    if (!steps.run([&] {
            // The read is ordered by rowid and limited to one row, so only the first settings row
            // counts.
            sys = m_store->read({"Sys",
                                 {"sys_defaultfont", "sys_fontsize", "sys_forecolor", "sys_backcolor", "sys_objcarried",
                                  "sys_startlocation", "sys_writtenby", "sys_advname"},
                                 "rowid",
                                 1});
            settingsRow = sys->next();
        }))
        return false;
    if (!settingsRow) {
        m_host.messageBox(u"Adventure has no system settings, please enter details before running the adventure",
                          Core::Buttons::OkOnly, Core::Icon::Information, u"Error");
        return false;
    }
    // Reads a column of the current Sys row, so sys must stay open until it is reset after the
    // steps.
    const auto field = [&sys](int column) { return sys->value(column); };
    // The steps are joined by &&, so each runs only if the one before returned true. For example,
    // a failed start-location step leaves the title unwritten and the caption unchanged.
    const bool go = steps.run([&] {
        const Core::Text font = anyTextOf(field(SysFont));
        // The font size is converted only when a font is named, so a Null size beside an empty
        // font is harmless.
        if (!font.isEmpty())
            m_host.setTextFont(Core::StoryHost::AllText, font, numberOf(field(SysFontSize)));
    }) && steps.run([&] {
        const Core::Text fore = anyTextOf(field(SysFore));
        if (!fore.isEmpty())
            m_host.setForeColour(Core::StoryHost::AllText, colourOf(fore));
    }) && steps.run([&] {
        const Core::Text back = anyTextOf(field(SysBack));
        if (!back.isEmpty())
            m_host.setBackColour(Core::StoryHost::AllText, colourOf(back));
    }) && steps.run([&] {
        lConveyable = numberOf(field(SysCarried));
        SetFlagValue(FLAG_CARRY_LIMIT, lConveyable, u"=");
    }) && steps.run([&] {
        lCurrentLocation = numberOf(field(SysStart));
        SetFlagValue(FLAG_LOCATION, lCurrentLocation, u"=");
    }) && steps.run([&] {
        WriteText(anyTextOf(field(SysWrittenBy)) + Core::Text(u" Presents ") + anyTextOf(field(SysName))
                  + u"\r\n");
    }) && steps.run([&] {
        m_host.setCaption(m_settings.windowCaption + Core::Text(u"   ") + anyTextOf(field(SysName)));
    });
    // The settings cursor is released before the tables are read from the same store.
    sys.reset();
    if (!go)
        return false;

    m_host.setBusy(true);
    // A smaller adventure must not keep, and play, what an earlier one left behind.
    clearContent();
    // Clearing the counts means each procedure's count afterwards reflects this adventure alone.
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
    eachRow(m_host, *m_store, m_rowsFetched, u"PopulateStatusArray", {"Status", {"evt_action"}, "evt_id", -1},
            [this](const Rows& rs, int i, Core::StepRunner& steps) {
                steps.run([&] {
                    // The row index is the slot, so rows are placed in evt_id order. Rows beyond
                    // TableSize fail their step as subscript out of range.
                    if (i >= TableSize)
                        throw VbError::subscriptOutOfRange();
                    sStatusAction[i] = textOf(rs.value(0));
                });
            });
}

void StoryEngine::PopulateEventArray()
{
    eachRow(m_host, *m_store, m_rowsFetched, u"PopulateEventArray",
            {"Events", {"evt_word1no", "evt_word2no", "evt_action"}, "evt_id", -1}, [this](const Rows& rs, int i, Core::StepRunner& steps) {
                // Each column gets its own bounds-checked step, so a bad value in one column skips
                // only that array entry.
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
    eachRow(m_host, *m_store, m_rowsFetched, u"PopulateLocations", read,
            [this](const Rows& rs, int, Core::StepRunner& steps) {
                std::int32_t n = 0;
                // The row's loc_id chooses the slot. If it cannot be read as a number, the whole
                // row is skipped.
                if (steps.attempt([&] { n = numberOf(rs.value(0)); }) != Core::StepRunner::Outcome::Done)
                    return;
                // A Null leaves the element as it was.
                const auto store = [&](Core::Text& element, int column) {
                    steps.run([&] {
                        // An id outside 0..255 fails every column step here. Clamping only keeps
                        // the reference formed below valid: id 300 refers to slot 255, but the
                        // check throws before anything is written.
                        if (n < 0 || n > 255)
                            throw VbError::subscriptOutOfRange();
                        const Value v = rs.value(column);
                        if (!Core::isNull(v))
                            element = anyTextOf(v);
                    });
                };
                store(sLocDesc[std::clamp(n, 0, 255)], 1);
                // Exits 1 to 12 come from columns 2 to 13 and go to sLocExit[0] to sLocExit[11].
                for (int k = 1; k <= 12; ++k)
                    store(sLocExit[k - 1][std::clamp(n, 0, 255)], 1 + k);
            });
}

void StoryEngine::PopulateWords()
{
    // At most 256 rows are read, and the row index, not wrd_id, picks the slot.
    eachRow(m_host, *m_store, m_rowsFetched, u"PopulateWords", {"Words", {"wrd_id", "wrd_text"}, "rowid", 256},
            [this](const Rows& rs, int i, Core::StepRunner& steps) {
                steps.run([&] {
                    const Value id = rs.value(0);
                    const Value text = rs.value(1);
                    // "number text", built in one piece.
                    char digits[16];
                    // A Null id gives no digits, so the entry starts with the space. Id 12 with
                    // text "north" gives "12 north". An id that fails numberOf fails the whole
                    // step, and sVocab[i] keeps its old value.
                    const int n = Core::isNull(id) ? 0 : std::snprintf(digits, sizeof digits, "%d", int(numberOf(id)));
                    const Core::Text word = anyTextOf(text);
                    Core::Text entry;
                    entry.reserve(n + 1 + word.size());
                    for (int k = 0; k < n; ++k)
                        entry.append(char16_t(digits[k]));
                    entry.append(u' ').append(word);
                    sVocab[i] = std::move(entry);
                });
            });
}

void StoryEngine::PopulateMessages()
{
    eachRow(m_host, *m_store, m_rowsFetched, u"PopulateMessages", {"Messages", {"msg_id", "msg_text"}, "rowid", -1},
            [this](const Rows& rs, int, Core::StepRunner& steps) {
                steps.run([&] {
                    // The slot is msg_id, not the row order, so a later row with the same id
                    // overwrites an earlier one.
                    const std::int32_t n = numberOf(rs.value(0));
                    if (n < 0 || n > 255)
                        throw VbError::subscriptOutOfRange();
                    sMessages[n] = textOf(rs.value(1));
                });
            });
}

void StoryEngine::PopulateSysMsg()
{
    eachRow(m_host, *m_store, m_rowsFetched, u"PopulateSysMsg", {"SysMsg", {"sys_id", "sys_msg"}, "rowid", 256},
            [this](const Rows& rs, int, Core::StepRunner& steps) {
                steps.run([&] {
                    // The slot is sys_id, as with messages. Only the first 256 rows are read.
                    const std::int32_t n = numberOf(rs.value(0));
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
    eachRow(m_host, *m_store, m_rowsFetched, u"PopulateObjects", read,
            [this](const Rows& rs, int, Core::StepRunner& steps) {
                std::int32_t n = 0;
                // As with locations, the obj_id picks the slot, and a row whose id fails is
                // skipped entirely.
                if (steps.attempt([&] { n = numberOf(rs.value(ColId)); }) != Core::StepRunner::Outcome::Done)
                    return;
                const auto store = [&](auto body) {
                    steps.run([&] {
                        if (n < 0 || n > 255)
                            throw VbError::subscriptOutOfRange();
                        body(aObjects[n]);
                    });
                };
                // Each field is stored in a separate bounds-checked step, so a failing column
                // leaves just that field unchanged.
                store([n](ObjectInfo& o) { o.obj_id = n; });
                store([&](ObjectInfo& o) { o.obj_desc = textOf(rs.value(ColDesc)); });
                store([&](ObjectInfo& o) {
                    o.obj_startloc = numberOf(rs.value(ColStartLoc));
                    // The current location begins at the start location.
                    o.obj_location = o.obj_startloc;
                });
                store([&](ObjectInfo& o) { o.obj_carried = yesNoOf(rs.value(ColCarried)); });
                store([&](ObjectInfo& o) { o.obj_worn = yesNoOf(rs.value(ColWorn)); });
                store([&](ObjectInfo& o) {
                    const Core::Text name = anyTextOf(rs.value(ColName));
                    // An empty name leaves the earlier name; a non-empty one is stored in lower
                    // case.
                    if (!name.isEmpty())
                        o.obj_name = name.toLower();
                });
                store([&](ObjectInfo& o) {
                    // Runs after the start location step, so it sees this row's value if that step
                    // succeeded. Each object starting as Worn or Carried calls SetFlagValue on
                    // FLAG_CARRIED with 1 and "+".
                    if (o.obj_startloc == Worn || o.obj_startloc == Carried)
                        SetFlagValue(FLAG_CARRIED, 1, u"+");
                });
            });
}
