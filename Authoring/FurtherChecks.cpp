#include "Authoring/FurtherChecks.h"
#include "Platform/QtText.h"

#include "Common/Format/StandardContent.h"
#include "Common/StepRunner.h"
#include "Core/ActionSteps.h"
#include "Core/ExitText.h"
#include "Core/StoryEngine.h"
#include "Authoring/UsedBy.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace FurtherChecks {

namespace {

using ActionSteps::Op;

const QString kBreak = QStringLiteral("\r\n");

// Special object places: not created, worn, carried.
constexpr qint64 NotCreated = StoryEngine::NotCreated, Worn = StoryEngine::Worn, Carried = StoryEngine::Carried;

// The flags the engine sets or reads itself (the dark, the objects carried, the per-turn
// and per-move counters, the score, the turns, the carry limit and the location): an author
// may set one without testing it, or test one without setting it.
bool ownMeaning(qint64 flag)
{
    return FixedFlags::isFixed(flag);
}

bool hasCapitals(const QString& word)
{
    return std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isUpper(); });
}

QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

struct Word {
    qint64 rowid;
    QVariant id;
    QString text;
};
struct Object {
    qint64 rowid;
    QVariant id;
    QString name;
    QVariant start;
    bool carried, worn;
    QVariant description;
};

bool isStandardLightSource(const Object& o)
{
    return StandardContent::isUntouchedLightSource(o.id, o.name, o.start, o.carried, o.worn, o.description);
}
struct Location {
    qint64 rowid;
    qint64 id;
    std::array<QString, 12> exits;
};
struct Message {
    qint64 rowid;
    qint64 id;
};
// An event or status entry as a finding names it.
struct EntryName {
    bool status = false;
    qint64 rowid = 0;
    QString id;

    QString table() const { return status ? QStringLiteral("Status") : QStringLiteral("Events"); }
    QString text() const
    {
        return status ? QStringLiteral("[Status] - Status [%1]").arg(id) : QStringLiteral("[Events] - Event [%1]").arg(id);
    }
};

} // namespace

const QStringList& queries()
{
    static const QStringList list = [] {
        QString exits;
        for (int i = 1; i <= 12; ++i)
            exits += QStringLiteral(", loc_exit%1").arg(i);
        return QStringList{
            QStringLiteral("SELECT rowid, wrd_id, wrd_text FROM Words ORDER BY rowid"),
            QStringLiteral("SELECT rowid, obj_id, obj_name, obj_startloc, obj_carried, obj_worn, obj_desc FROM Objects "
                           "ORDER BY obj_id"),
            QStringLiteral("SELECT rowid, loc_id%1 FROM Locations WHERE loc_id IS NOT NULL ORDER BY loc_id").arg(exits),
            QStringLiteral("SELECT rowid, msg_id FROM Messages WHERE msg_id IS NOT NULL ORDER BY msg_id"),
            QStringLiteral("SELECT rowid, sys_startlocation FROM Sys ORDER BY rowid LIMIT 1"),
            QStringLiteral("SELECT rowid, evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no FROM Events "
                           "ORDER BY evt_id"),
            QStringLiteral("SELECT rowid, evt_id, evt_action FROM Status ORDER BY evt_id"),
        };
    }();
    return list;
}

QString heading()
{
    return QStringLiteral("Further checks");
}

namespace {

// An entry's name as a finding shows it: made once, and only for an entry that has a finding.
class NameOnce {
public:
    explicit NameOnce(const EntryName& e) : m_entry(e) {}
    const QString& operator()()
    {
        if (m_named.isEmpty())
            m_named = m_entry.text();
        return m_named;
    }

private:
    const EntryName& m_entry;
    QString m_named;
};

// One run of the further checks over an open adventure.
class Checker {
public:
    Checker(Connection& cn, const AdventureVerify::Hooks& hooks, QList<Finding>* out)
        : m_cn(cn), m_hooks(hooks), m_out(out), m_steps(QStringLiteral("FurtherChecks"))
    {
    }

    qint32 run()
    {
        append(kBreak + kBreak + heading() + kBreak + kBreak);
        // The small tables are read whole first; the event and status entries are then read one
        // at a time, each checked as it comes, and only what the later checks need is kept.
        if (!readTables())
            return -1;
        index();
        if (!readEntries())
            return -1;
        writeFindings();
        append(kBreak + QStringLiteral("Further checks complete...") + kBreak
               + QStringLiteral("There were %1 further finding(s)").arg(m_count));
        return m_count;
    }

private:
    struct FlagUse {
        EntryName first;
        bool set = false, tested = false;
    };

    // Passes text on to the caller's report.
    void append(const QString& s)
    {
        if (m_hooks.append)
            m_hooks.append(s);
    }

    // Lets the caller stop the run; true to go on.
    bool yield() { return !m_hooks.yield || m_hooks.yield(); }

    // Counts and writes one finding.
    void find(const QString& table, qint64 rowid, const QString& text)
    {
        // Listed before its line is written, so that the writer can tell the line's record.
        if (m_out)
            m_out->append({table, rowid, text});
        ++m_count;
        append(text + kBreak);
    }

    // Writes the findings of a list in order.
    void findAll(const QList<Finding>& list)
    {
        for (const Finding& f : list)
            find(f.table, f.rowid, f.text);
    }

    // Reads each row of a query into `row`; false when the read failed or the caller stopped.
    template <typename Row>
    bool read(const QString& sql, Row row)
    {
        return m_steps.run([&] {
            QSqlQuery q = m_cn.run(sql);
            while (!m_stopped && q.next()) {
                row(q);
                m_stopped = !yield();
            }
        }) && !m_stopped;
    }

    // Reads the vocabulary, the objects, the locations, the messages and the start location.
    bool readTables()
    {
        return read(queries()[0],
                    [&](QSqlQuery& q) { m_words.push_back({q.value(0).toLongLong(), q.value(1), textOf(q.value(2))}); })
               && read(queries()[1],
                       [&](QSqlQuery& q) {
                           m_objects.push_back({q.value(0).toLongLong(), q.value(1), textOf(q.value(2)), q.value(3),
                                                q.value(4).toLongLong() != 0, q.value(5).toLongLong() != 0, q.value(6)});
                       })
               && read(queries()[2],
                       [&](QSqlQuery& q) {
                           Location l{q.value(0).toLongLong(), q.value(1).toLongLong(), {}};
                           for (int i = 0; i < 12; ++i)
                               l.exits[std::size_t(i)] = textOf(q.value(2 + i));
                           m_locations.push_back(std::move(l));
                       })
               && read(queries()[3],
                       [&](QSqlQuery& q) { m_messages.push_back({q.value(0).toLongLong(), q.value(1).toLongLong()}); })
               && read(queries()[4], [&](QSqlQuery& q) {
                      m_sysRowid = q.value(0).toLongLong();
                      m_start = q.value(1);
                  });
    }

    // What the checks look up.
    void index()
    {
        m_locationById.reserve(qsizetype(m_locations.size()));
        for (const Location& l : m_locations)
            if (!m_locationById.contains(l.id))
                m_locationById.insert(l.id, &l);
        for (const Object& o : m_objects)
            if (!o.id.isNull())
                m_objectIds.insert(o.id.toLongLong());
        for (const Message& m : m_messages)
            m_messageIds.insert(m.id);
        // A typed word's number, as the game finds it: the first vocabulary entry of exactly that text.
        for (const Word& w : m_words)
            if (!m_wordNumber.contains(w.text))
                m_wordNumber.insert(w.text, w.id.toLongLong());
    }

    bool isLocation(const Numbers::Whole& n) const { return n.fits && m_locationById.contains(n.value); }
    bool isPlace(const Numbers::Whole& n) const
    {
        return isLocation(n) || (n.fits && (n.value == NotCreated || n.value == Worn || n.value == Carried));
    }
    bool isObject(const Numbers::Whole& n) const { return n.fits && m_objectIds.contains(n.value); }
    static bool isFlag(const Numbers::Whole& n) { return n.fits && n.value >= 0 && n.value < StoryEngine::FlagCount; }

    // Reads the event and status entries, checking each as it comes.
    bool readEntries()
    {
        return read(queries()[5],
                    [&](QSqlQuery& q) {
                        const EntryName e{false, q.value(0).toLongLong(), q.value(1).toString()};
                        checkEntry(e, textOf(q.value(2)), textOf(q.value(3)), textOf(q.value(4)));
                        checkShadowed(e, q.value(4), q.value(5), q.value(6));
                    })
               && read(queries()[6], [&](QSqlQuery& q) {
                      checkEntry({true, q.value(0).toLongLong(), q.value(1).toString()}, {}, {}, textOf(q.value(2)));
                  });
    }

    // Checks one entry's words and steps, and notes what it tells the later checks.
    void checkEntry(const EntryName& e, const QString& word1, const QString& word2, const QString& action)
    {
        m_entryText = action;
        ActionSteps::read(m_entryText, m_entrySteps);
        NameOnce name(e);
        checkBehindExits(e, name, word1, word2);
        if (!e.status && (word1.trimmed().isEmpty() || word2.trimmed().isEmpty()))
            m_emptyWords.append({e.table(), e.rowid, name() + QStringLiteral(" - has an empty word")});
        for (const ActionSteps::Step& s : m_entrySteps)
            checkStep(e, name, s);
    }

    // An event of one word that an exit of its location takes: the line moves the player,
    // and the events are never tried.
    void checkBehindExits(const EntryName& e, NameOnce& name, const QString& word1, const QString& word2)
    {
        const QStringView second = QStringView(word2).trimmed();
        const QString typed = e.status || !(second.isEmpty() || second == u'_') ? QString() : word1.trimmed().toLower();
        if (typed.isEmpty() || typed == u'_')
            return;
        const qint64 number = m_wordNumber.value(typed, -1);
        QSet<qint64> reported;
        for (const ActionSteps::Step& s : m_entrySteps) {
            if (s.op != Op::At || !s.number.fits || reported.contains(s.number.value))
                continue;
            const Location* at = m_locationById.value(s.number.value);
            if (!at)
                continue;
            bool movement = number >= 1 && number <= 12;
            for (const QString& exit : at->exits)
                movement = movement || ExitText::direction(exit).trimmed() == typed;
            if (!movement)
                continue;
            for (const QString& exit : at->exits) {
                if (ExitText::destinationFor(exit, typed)) {
                    reported.insert(s.number.value);
                    m_behindExits.append({e.table(), e.rowid,
                                          QStringLiteral("%1 - verb [%2] is taken first by the exit [%3] of location "
                                                         "[%4]; the event never runs there")
                                              .arg(name(), word1.trimmed(), exit.trimmed(),
                                                   QString::number(s.number.value))});
                    break;
                }
            }
        }
    }

    // Whether an entry's walk always ends in it, whatever the state: each step up to one that
    // ends the walk either cannot fail, or ends the walk when it fails. A condition, or a step
    // whose outcome is not known ahead, leaves it open.
    bool alwaysEndsWalk() const
    {
        for (const ActionSteps::Step& s : m_entrySteps) {
            switch (s.op) {
            case Op::Desc:
            case Op::Ok:
            case Op::Done: return true;
            case Op::Destroy:
            case Op::Create:
            case Op::Get:
            case Op::Drop:
            case Op::Wear:
            case Op::Remove:
                // Its failure ends the walk; an object that does not exist would bring the error box.
                if (!isObject(s.number))
                    return false;
                break;
            case Op::Message:
                if (!s.number.fits || !m_messageIds.contains(s.number.value))
                    return false;
                break;
            case Op::Quit: // No ends the walk, Yes goes on
            case Op::Inven:
            case Op::End:
            case Op::Cls:
            case Op::AnyKey: break;
            default: return false;
            }
        }
        return false;
    }

    // An event that an earlier one with the same word numbers always ends the walk before:
    // the engine's search of the table finds the earlier one first, for every walk.
    void checkShadowed(const EntryName& e, const QVariant& action, const QVariant& word1, const QVariant& word2)
    {
        if (m_eventTableEnded)
            return;
        // The engine's table ends at its size, or at the first entry without an action.
        if (++m_events > StoryEngine::TableSize || textOf(action).isEmpty()) {
            m_eventTableEnded = true;
            return;
        }
        // The engine keeps word numbers in 16 bits: only numbers it keeps as they are are compared.
        const auto kept = [](const QVariant& v) { return !v.isNull() && v.toLongLong() >= INT16_MIN && v.toLongLong() <= INT16_MAX; };
        if (!kept(word1) || !kept(word2))
            return;
        const std::pair<qint64, qint64> words{word1.toLongLong(), word2.toLongLong()};
        if (const auto first = m_walkEnders.constFind(words); first != m_walkEnders.cend()) {
            m_shadowed.append({e.table(), e.rowid,
                               QStringLiteral("%1 - never runs: event [%2] has the same words, comes before it and "
                                              "always ends the walk of the events")
                                   .arg(e.text(), first->id)});
            return;
        }
        if (alwaysEndsWalk())
            m_walkEnders.insert(words, e);
    }

    // Notes a flag an entry sets or tests.
    void useFlag(const EntryName& e, const Numbers::Whole& flag, bool sets)
    {
        if (!isFlag(flag))
            return;
        // A flag that is only tested loses nothing to the engine's change: the turns, say, are
        // there to be tested.
        if (sets && !m_engineFlags.contains(flag.value) && !UsedBy::engineChange(flag.value).isEmpty()) {
            m_engineFlags.insert(flag.value, e);
            m_engineFlagOrder.push_back(flag.value);
        }
        if (ownMeaning(flag.value))
            return;
        auto it = m_flags.find(flag.value);
        if (it == m_flags.end()) {
            it = m_flags.insert(flag.value, FlagUse{e});
            m_flagOrder.push_back(flag.value);
        }
        (sets ? it->set : it->tested) = true;
    }

    // Checks one step's numbers and keyword, and notes what it prints, brings, leads to and uses.
    void checkStep(const EntryName& e, NameOnce& name, const ActionSteps::Step& s)
    {
        QString what;
        const auto expect = [&](bool ok, const char* kind, const Numbers::Whole& n) {
            if (!ok && what.isEmpty())
                what = QStringLiteral("%1 [%2] does not exist")
                           .arg(QLatin1String(kind), n.fits ? QString::number(n.value) : Core::toQString(s.argument));
        };
        switch (s.op) {
        case Op::Message:
            if (s.number.fits)
                m_printed.insert(s.number.value);
            expect(s.number.fits && m_messageIds.contains(s.number.value), "message", s.number);
            break;
        case Op::Goto:
            if (s.number.fits)
                m_gotos.insert(s.number.value);
            expect(isLocation(s.number), "location", s.number);
            break;
        case Op::At:
        case Op::NotAt: expect(isLocation(s.number), "location", s.number); break;
        case Op::Create:
            if (s.number.fits)
                m_brought.insert(s.number.value);
            expect(isObject(s.number), "object", s.number);
            break;
        case Op::IsAt:
        case Op::IsNotAt:
        case Op::Place:
            if (s.pair.present) {
                if (s.op == Op::Place && s.pair.first.fits)
                    m_brought.insert(s.pair.first.value);
                expect(isObject(s.pair.first), "object", s.pair.first);
                expect(isPlace(s.pair.second), "location", s.pair.second);
            }
            break;
        case Op::Swap:
            if (s.pair.present) {
                if (s.pair.first.fits)
                    m_brought.insert(s.pair.first.value);
                if (s.pair.second.fits)
                    m_brought.insert(s.pair.second.value);
                expect(isObject(s.pair.first), "object", s.pair.first);
                expect(isObject(s.pair.second), "object", s.pair.second);
            }
            break;
        case Op::Zero:
        case Op::NotZero:
            useFlag(e, s.number, false);
            expect(isFlag(s.number), "flag", s.number);
            break;
        case Op::Clear:
        case Op::Set:
            useFlag(e, s.number, true);
            expect(isFlag(s.number), "flag", s.number);
            break;
        case Op::Eq:
        case Op::Gt:
        case Op::Lt:
        case Op::Let:
        case Op::Minus:
        case Op::Plus:
            if (s.pair.present) {
                useFlag(e, s.pair.first, s.op == Op::Let || s.op == Op::Minus || s.op == Op::Plus);
                expect(isFlag(s.pair.first), "flag", s.pair.first);
            }
            break;
        case Op::Unknown:
            m_unknownKeywords.append({e.table(), e.rowid,
                                      QStringLiteral("%1 - action keyword [%2] is not known to the interpreter; "
                                                     "play shows \"Fallen Through Case\"")
                                          .arg(name(), Core::toQString(s.keyword.toString().toLower()))});
            break;
        default:
            if (ActionSteps::takesObject(s.op))
                expect(isObject(s.number), "object", s.number);
            break;
        }
        if (!what.isEmpty())
            m_badNumbers.append({e.table(), e.rowid,
                                 QStringLiteral("%1 - [%2 %3]: %4")
                                     .arg(name(), Core::toQString(s.keyword.toString().toLower()),
                                          Core::toQString(s.argument), what)});
    }

    // Writes every finding, in the checks' order.
    void writeFindings()
    {
        findCapitals();
        findAll(m_behindExits);
        findAll(m_shadowed);
        findAll(m_emptyWords);
        findStart();
        findUnreached();
        findUnused();
        findAll(m_unknownKeywords);
        findOneWayFlags();
        findEngineFlags();
        findAll(m_badNumbers);
    }

    // Vocabulary words with capitals. An object's word is not one of them: the engine
    // lower-cases it as it loads the object.
    void findCapitals()
    {
        for (const Word& w : m_words)
            if (hasCapitals(w.text))
                find(QStringLiteral("Words"), w.rowid,
                     QStringLiteral("[Vocab] - Word [%1] - [%2] has capitals; a word typed in lower case never matches it")
                         .arg(w.id.toString(), w.text));
    }

    bool startKnown() const { return !m_start.isNull() && m_locationById.contains(m_start.toLongLong()); }

    // The start location.
    void findStart()
    {
        if (m_sysRowid && !m_start.isNull() && !startKnown())
            find(QStringLiteral("Sys"), *m_sysRowid,
                 QStringLiteral("[System] - Start location [%1] has no Locations row; Run ends with \"Due To Errors, "
                                "Session Has Terminated\"")
                     .arg(m_start.toString()));
    }

    // Locations that nothing reaches from the start: a goto leads to its location from
    // wherever it runs.
    void findUnreached()
    {
        if (!startKnown())
            return;
        QSet<qint64> reached;
        std::vector<qint64> todo;
        const auto reach = [&](qint64 id) {
            if (m_locationById.contains(id) && !reached.contains(id)) {
                reached.insert(id);
                todo.push_back(id);
            }
        };
        reach(m_start.toLongLong());
        for (const qint64 id : std::as_const(m_gotos))
            reach(id);
        while (!todo.empty()) {
            const Location* l = m_locationById.value(todo.back());
            todo.pop_back();
            for (const QString& exit : l->exits)
                if (const std::optional<qint32> dest = ExitText::destination(exit))
                    reach(*dest);
        }
        for (const Location& l : m_locations)
            if (!reached.contains(l.id) && m_locationById.value(l.id) == &l)
                find(QStringLiteral("Locations"), l.rowid,
                     QStringLiteral("[Locations] - Location [%1] - no exit and no goto reaches it from the start "
                                    "location")
                         .arg(l.id));
    }

    // Messages that no action prints; objects that never come into play.
    void findUnused()
    {
        for (const Message& m : m_messages)
            if (!m_printed.contains(m.id))
                find(QStringLiteral("Messages"), m.rowid,
                     QStringLiteral("[Messages] - Message [%1] - no action prints it").arg(m.id));
        for (const Object& o : m_objects) {
            const bool placed = !o.start.isNull() && o.start.toLongLong() != NotCreated;
            if (!o.id.isNull() && !placed && !o.carried && !o.worn && !m_brought.contains(o.id.toLongLong())
                && !isStandardLightSource(o))
                find(QStringLiteral("Objects"), o.rowid,
                     QStringLiteral("[Objects] - Object [%1] - never at a location, never carried and never created by "
                                    "an action")
                         .arg(o.id.toString()));
        }
    }

    // Flags used one way only, each named once, at the first entry that uses it.
    void findOneWayFlags()
    {
        for (const qint64 flag : m_flagOrder) {
            const FlagUse& u = m_flags[flag];
            if (u.set != u.tested)
                find(u.first.table(), u.first.rowid,
                     QStringLiteral("%1 - flag [%2] is %3")
                         .arg(u.first.text(), QString::number(flag),
                              u.set ? QStringLiteral("set but never tested") : QStringLiteral("tested but never set")));
        }
    }

    // Flags the engine changes every turn, each named once, at the first entry that uses it.
    void findEngineFlags()
    {
        for (const qint64 flag : m_engineFlagOrder) {
            const EntryName& first = m_engineFlags[flag];
            find(first.table(), first.rowid,
                 QStringLiteral("%1 - flag [%2] does not keep what an action sets: %3")
                     .arg(first.text(), QString::number(flag), UsedBy::engineChange(flag)));
        }
    }

    Connection& m_cn;
    const AdventureVerify::Hooks& m_hooks;
    QList<Finding>* m_out;
    StepRunner m_steps;
    qint32 m_count = 0;
    bool m_stopped = false;

    // The small tables, read whole.
    std::vector<Word> m_words;
    std::vector<Object> m_objects;
    std::vector<Location> m_locations;
    std::vector<Message> m_messages;
    std::optional<qint64> m_sysRowid;
    QVariant m_start;

    // What the checks look up.
    QHash<qint64, const Location*> m_locationById;
    QSet<qint64> m_objectIds, m_messageIds;
    QHash<QString, qint64> m_wordNumber;

    // The entry being checked; its steps' words are views of its text.
    std::vector<ActionSteps::Step> m_entrySteps;
    Core::Text m_entryText;

    // What the entries tell the later checks: the messages printed, the objects brought into
    // play, the locations a goto leads to, and each flag's uses with the first entry using it.
    QSet<qint64> m_printed, m_brought, m_gotos;
    QHash<qint64, FlagUse> m_flags;
    std::vector<qint64> m_flagOrder;
    // The flags the engine changes every turn that an action uses, with the first entry using it.
    QHash<qint64, EntryName> m_engineFlags;
    std::vector<qint64> m_engineFlagOrder;
    // The entries' own findings, by check, written in the checks' order.
    QList<Finding> m_behindExits, m_shadowed, m_emptyWords, m_unknownKeywords, m_badNumbers;
    // The events read so far, whether the engine's table ended among them, and the first
    // event of each pair of word numbers that always ends the walk.
    int m_events = 0;
    bool m_eventTableEnded = false;
    QHash<std::pair<qint64, qint64>, EntryName> m_walkEnders;
};

} // namespace

qint32 check(Connection& cn, const AdventureVerify::Hooks& hooks, QList<Finding>* out)
{
    return Checker(cn, hooks, out).run();
}

qint32 verifyAll(Connection& cn, const AdventureVerify::Hooks& hooks, QList<Finding>* findings)
{
    if (AdventureVerify::verify(cn, hooks) < 0)
        return -1;
    return check(cn, hooks, findings);
}

} // namespace FurtherChecks
