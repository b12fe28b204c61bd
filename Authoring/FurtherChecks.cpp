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
    return (flag >= 0 && flag <= 10) || flag == StoryEngine::FLAG_SCORE || flag == StoryEngine::FLAG_TURNS
           || flag == StoryEngine::FLAG_CARRY_LIMIT || flag == StoryEngine::FLAG_LOCATION;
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

// The light source as a new adventure has it, before the author has given it a word or a place
// or changed its text: it waits for the author, and a finding about it on every new adventure
// would only be noise.
bool isStandardLightSource(const Object& o)
{
    return !o.id.isNull() && o.id.toLongLong() == StandardContent::LightSourceId && o.name.isEmpty()
           && !o.start.isNull() && o.start.toLongLong() == StandardContent::LightSourceStart && !o.carried && !o.worn
           && !o.description.isNull() && o.description.toString() == StandardContent::lightSourceDescription();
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
            QStringLiteral("SELECT rowid, evt_id, evt_word1, evt_word2, evt_action FROM Events ORDER BY evt_id"),
            QStringLiteral("SELECT rowid, evt_id, evt_action FROM Status ORDER BY evt_id"),
        };
    }();
    return list;
}

QString heading()
{
    return QStringLiteral("Further checks");
}

qint32 check(Connection& cn, const AdventureVerify::Hooks& hooks, QList<Finding>* out)
{
    const auto append = [&](const QString& s) {
        if (hooks.append)
            hooks.append(s);
    };
    const auto yield = [&] { return !hooks.yield || hooks.yield(); };
    StepRunner steps(QStringLiteral("FurtherChecks"));
    qint32 count = 0;
    const auto find = [&](const QString& table, qint64 rowid, const QString& text) {
        // Listed before its line is written, so that the writer can tell the line's record.
        if (out)
            out->append({table, rowid, text});
        ++count;
        append(text + kBreak);
    };

    append(kBreak + kBreak + heading() + kBreak + kBreak);

    // The small tables are read whole first; the event and status entries are then read one
    // at a time, each checked as it comes, and only what the later checks need is kept.
    std::vector<Word> words;
    std::vector<Object> objects;
    std::vector<Location> locations;
    std::vector<Message> messages;
    std::optional<qint64> sysRowid;
    QVariant start;
    bool stopped = false;
    const auto read = [&](const QString& sql, auto row) {
        return steps.run([&] {
            QSqlQuery q = cn.run(sql);
            while (!stopped && q.next()) {
                row(q);
                stopped = !yield();
            }
        }) && !stopped;
    };
    if (!read(queries()[0],
              [&](QSqlQuery& q) { words.push_back({q.value(0).toLongLong(), q.value(1), textOf(q.value(2))}); })
        || !read(queries()[1],
                 [&](QSqlQuery& q) {
                     objects.push_back({q.value(0).toLongLong(), q.value(1), textOf(q.value(2)), q.value(3),
                                        q.value(4).toLongLong() != 0, q.value(5).toLongLong() != 0, q.value(6)});
                 })
        || !read(queries()[2],
                 [&](QSqlQuery& q) {
                     Location l{q.value(0).toLongLong(), q.value(1).toLongLong(), {}};
                     for (int i = 0; i < 12; ++i)
                         l.exits[std::size_t(i)] = textOf(q.value(2 + i));
                     locations.push_back(std::move(l));
                 })
        || !read(queries()[3],
                 [&](QSqlQuery& q) { messages.push_back({q.value(0).toLongLong(), q.value(1).toLongLong()}); })
        || !read(queries()[4], [&](QSqlQuery& q) {
               sysRowid = q.value(0).toLongLong();
               start = q.value(1);
           }))
        return -1;

    // What the checks look up.
    QHash<qint64, const Location*> locationById;
    locationById.reserve(qsizetype(locations.size()));
    for (const Location& l : locations)
        if (!locationById.contains(l.id))
            locationById.insert(l.id, &l);
    QSet<qint64> objectIds, messageIds;
    for (const Object& o : objects)
        if (!o.id.isNull())
            objectIds.insert(o.id.toLongLong());
    for (const Message& m : messages)
        messageIds.insert(m.id);
    // A typed word's number, as the game finds it: the first vocabulary entry of exactly that text.
    QHash<QString, qint64> wordNumber;
    for (const Word& w : words)
        if (!wordNumber.contains(w.text))
            wordNumber.insert(w.text, w.id.toLongLong());

    // What the entries tell the later checks: the messages printed, the objects brought into
    // play, the locations a goto leads to, and each flag's uses with the first entry using it.
    QSet<qint64> printed, brought, gotos;
    struct FlagUse {
        EntryName first;
        bool set = false, tested = false;
    };
    QHash<qint64, FlagUse> flags;
    std::vector<qint64> flagOrder;
    // The flags the engine changes every turn that an action uses, with the first entry using it.
    QHash<qint64, EntryName> engineFlags;
    std::vector<qint64> engineFlagOrder;
    // The entries' own findings, by check, written in the checks' order.
    QList<Finding> behindExits, emptyWords, unknownKeywords, badNumbers;

    const auto isLocation = [&](const Numbers::Whole& n) { return n.fits && locationById.contains(n.value); };
    const auto isPlace = [&](const Numbers::Whole& n) {
        return isLocation(n) || (n.fits && (n.value == NotCreated || n.value == Worn || n.value == Carried));
    };
    const auto isObject = [&](const Numbers::Whole& n) { return n.fits && objectIds.contains(n.value); };
    const auto isFlag = [](const Numbers::Whole& n) { return n.fits && n.value >= 0 && n.value < StoryEngine::FlagCount; };

    std::vector<ActionSteps::Step> entrySteps;
    Core::Text entryText; // the steps' words are views of it
    const auto checkEntry = [&](const EntryName& e, const QString& word1, const QString& word2, const QString& action) {
        entryText = action;
        ActionSteps::read(entryText, entrySteps);
        // Made once, and only for an entry that has a finding.
        QString named;
        const auto name = [&]() -> const QString& {
            if (named.isEmpty())
                named = e.text();
            return named;
        };

        // An event of one word that an exit of its location takes: the line moves the player,
        // and the events are never tried.
        const QStringView second = QStringView(word2).trimmed();
        const QString typed = e.status || !(second.isEmpty() || second == u'_') ? QString() : word1.trimmed().toLower();
        if (!typed.isEmpty() && typed != u'_') {
            const qint64 number = wordNumber.value(typed, -1);
            QSet<qint64> reported;
            for (const ActionSteps::Step& s : entrySteps) {
                if (s.op != Op::At || !s.number.fits || reported.contains(s.number.value))
                    continue;
                const Location* at = locationById.value(s.number.value);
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
                        behindExits.append({e.table(), e.rowid,
                                            QStringLiteral("%1 - verb [%2] is taken first by the exit [%3] of location "
                                                           "[%4]; the event never runs there")
                                                .arg(name(), word1.trimmed(), exit.trimmed(),
                                                     QString::number(s.number.value))});
                        break;
                    }
                }
            }
        }
        if (!e.status && (word1.trimmed().isEmpty() || word2.trimmed().isEmpty()))
            emptyWords.append({e.table(), e.rowid, name() + QStringLiteral(" - has an empty word")});

        const auto useFlag = [&](const Numbers::Whole& flag, bool sets) {
            if (!isFlag(flag))
                return;
            if (!engineFlags.contains(flag.value) && !UsedBy::engineChange(flag.value).isEmpty()) {
                engineFlags.insert(flag.value, e);
                engineFlagOrder.push_back(flag.value);
            }
            if (ownMeaning(flag.value))
                return;
            auto it = flags.find(flag.value);
            if (it == flags.end()) {
                it = flags.insert(flag.value, FlagUse{e});
                flagOrder.push_back(flag.value);
            }
            (sets ? it->set : it->tested) = true;
        };
        for (const ActionSteps::Step& s : entrySteps) {
            QString what;
            const auto expect = [&](bool ok, const char* kind, const Numbers::Whole& n) {
                if (!ok && what.isEmpty())
                    what = QStringLiteral("%1 [%2] does not exist")
                               .arg(QLatin1String(kind), n.fits ? QString::number(n.value) : Core::toQString(s.argument));
            };
            switch (s.op) {
            case Op::Message:
                if (s.number.fits)
                    printed.insert(s.number.value);
                expect(s.number.fits && messageIds.contains(s.number.value), "message", s.number);
                break;
            case Op::Goto:
                if (s.number.fits)
                    gotos.insert(s.number.value);
                expect(isLocation(s.number), "location", s.number);
                break;
            case Op::At:
            case Op::NotAt: expect(isLocation(s.number), "location", s.number); break;
            case Op::Create:
                if (s.number.fits)
                    brought.insert(s.number.value);
                expect(isObject(s.number), "object", s.number);
                break;
            case Op::IsAt:
            case Op::IsNotAt:
            case Op::Place:
                if (s.pair.present) {
                    if (s.op == Op::Place && s.pair.first.fits)
                        brought.insert(s.pair.first.value);
                    expect(isObject(s.pair.first), "object", s.pair.first);
                    expect(isPlace(s.pair.second), "location", s.pair.second);
                }
                break;
            case Op::Swap:
                if (s.pair.present) {
                    if (s.pair.first.fits)
                        brought.insert(s.pair.first.value);
                    if (s.pair.second.fits)
                        brought.insert(s.pair.second.value);
                    expect(isObject(s.pair.first), "object", s.pair.first);
                    expect(isObject(s.pair.second), "object", s.pair.second);
                }
                break;
            case Op::Zero:
            case Op::NotZero:
                useFlag(s.number, false);
                expect(isFlag(s.number), "flag", s.number);
                break;
            case Op::Clear:
            case Op::Set:
                useFlag(s.number, true);
                expect(isFlag(s.number), "flag", s.number);
                break;
            case Op::Eq:
            case Op::Gt:
            case Op::Lt:
            case Op::Let:
            case Op::Minus:
            case Op::Plus:
                if (s.pair.present) {
                    useFlag(s.pair.first, s.op == Op::Let || s.op == Op::Minus || s.op == Op::Plus);
                    expect(isFlag(s.pair.first), "flag", s.pair.first);
                }
                break;
            case Op::Unknown:
                unknownKeywords.append({e.table(), e.rowid,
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
                badNumbers.append({e.table(), e.rowid,
                                   QStringLiteral("%1 - [%2 %3]: %4")
                                       .arg(name(), Core::toQString(s.keyword.toString().toLower()), Core::toQString(s.argument), what)});
        }
    };
    if (!read(queries()[5],
              [&](QSqlQuery& q) {
                  checkEntry({false, q.value(0).toLongLong(), q.value(1).toString()}, textOf(q.value(2)),
                             textOf(q.value(3)), textOf(q.value(4)));
              })
        || !read(queries()[6], [&](QSqlQuery& q) {
               checkEntry({true, q.value(0).toLongLong(), q.value(1).toString()}, {}, {}, textOf(q.value(2)));
           }))
        return -1;

    const auto findAll = [&](const QList<Finding>& list) {
        for (const Finding& f : list)
            find(f.table, f.rowid, f.text);
    };

    // Vocabulary words with capitals. An object's word is not one of them: the engine
    // lower-cases it as it loads the object.
    for (const Word& w : words)
        if (hasCapitals(w.text))
            find(QStringLiteral("Words"), w.rowid,
                 QStringLiteral("[Vocab] - Word [%1] - [%2] has capitals; a word typed in lower case never matches it")
                     .arg(w.id.toString(), w.text));
    findAll(behindExits);
    findAll(emptyWords);

    // The start location.
    const bool startKnown = !start.isNull() && locationById.contains(start.toLongLong());
    if (sysRowid && !start.isNull() && !startKnown)
        find(QStringLiteral("Sys"), *sysRowid,
             QStringLiteral("[System] - Start location [%1] has no Locations row; Run ends with \"Due To Errors, "
                            "Session Has Terminated\"")
                 .arg(start.toString()));

    // Locations that nothing reaches from the start: a goto leads to its location from
    // wherever it runs.
    if (startKnown) {
        QSet<qint64> reached;
        std::vector<qint64> todo;
        const auto reach = [&](qint64 id) {
            if (locationById.contains(id) && !reached.contains(id)) {
                reached.insert(id);
                todo.push_back(id);
            }
        };
        reach(start.toLongLong());
        for (const qint64 id : std::as_const(gotos))
            reach(id);
        while (!todo.empty()) {
            const Location* l = locationById.value(todo.back());
            todo.pop_back();
            for (const QString& exit : l->exits)
                if (const std::optional<qint32> dest = ExitText::destination(exit))
                    reach(*dest);
        }
        for (const Location& l : locations)
            if (!reached.contains(l.id) && locationById.value(l.id) == &l)
                find(QStringLiteral("Locations"), l.rowid,
                     QStringLiteral("[Locations] - Location [%1] - no exit and no goto reaches it from the start "
                                    "location")
                         .arg(l.id));
    }

    // Messages that no action prints; objects that never come into play.
    for (const Message& m : messages)
        if (!printed.contains(m.id))
            find(QStringLiteral("Messages"), m.rowid,
                 QStringLiteral("[Messages] - Message [%1] - no action prints it").arg(m.id));
    for (const Object& o : objects) {
        const bool placed = !o.start.isNull() && o.start.toLongLong() != NotCreated;
        if (!o.id.isNull() && !placed && !o.carried && !o.worn && !brought.contains(o.id.toLongLong())
            && !isStandardLightSource(o))
            find(QStringLiteral("Objects"), o.rowid,
                 QStringLiteral("[Objects] - Object [%1] - never at a location, never carried and never created by "
                                "an action")
                     .arg(o.id.toString()));
    }

    findAll(unknownKeywords);

    // Flags used one way only, each named once, at the first entry that uses it.
    for (const qint64 flag : flagOrder) {
        const FlagUse& u = flags[flag];
        if (u.set != u.tested)
            find(u.first.table(), u.first.rowid,
                 QStringLiteral("%1 - flag [%2] is %3")
                     .arg(u.first.text(), QString::number(flag),
                          u.set ? QStringLiteral("set but never tested") : QStringLiteral("tested but never set")));
    }

    // Flags the engine changes every turn, each named once, at the first entry that uses it.
    for (const qint64 flag : engineFlagOrder) {
        const EntryName& first = engineFlags[flag];
        find(first.table(), first.rowid,
             QStringLiteral("%1 - flag [%2] does not keep what an action sets: %3")
                 .arg(first.text(), QString::number(flag), UsedBy::engineChange(flag)));
    }

    findAll(badNumbers);

    append(kBreak + QStringLiteral("Further checks complete...") + kBreak
           + QStringLiteral("There were %1 further finding(s)").arg(count));
    return count;
}

qint32 verifyAll(Connection& cn, const AdventureVerify::Hooks& hooks, QList<Finding>* findings)
{
    if (AdventureVerify::verify(cn, hooks) < 0)
        return -1;
    return check(cn, hooks, findings);
}

} // namespace FurtherChecks
