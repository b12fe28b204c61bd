/*
 * Lists every record that refers to a given message, location, object, flag or word, scanning the
 * tables one after another and returning the matches in that order. A location is first looked up
 * in each location's twelve exits and in the objects' starting places. A word is matched by its
 * folded texts against exits, event word numbers, status words and object names, and its search
 * ends there. Every kind but a word then reads the Events and Status actions into steps, and
 * stepRefers decides for each step whether it names the record and how to describe it.
 */
#include "Authoring/UsedBy.h"

#include "Common/ClassicText.h"
#include "Platform/QtText.h"

#include "Core/ActionSteps.h"
#include "Core/ExitText.h"
#include "Core/StoryEngine.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <vector>

namespace UsedBy {

namespace {

using ActionSteps::Op;

// How a step refers to the record, or an empty text when it does not.
QString stepRefers(const ActionSteps::Step& s, Kind kind, qint64 n)
{
    // A number that did not fit when the step was read never matches, even if its value happens to
    // equal n.
    const auto is = [n](const Numbers::Whole& w) { return w.fits && w.value == n; };
    bool refers = false;
    QString role;
    switch (kind) {
    // Only the step's own number is checked here, so a message step refers to message n only when
    // its number is n.
    case Kind::Message: refers = s.op == Op::Message && is(s.number); break;
    case Kind::Location: refers = s.op == Op::Goto && is(s.number); break;
    case Kind::Object:
        // For the place tests only the pair's first number is the object, while a swap names an
        // object in both halves.
        refers = (ActionSteps::takesObject(s.op) && is(s.number))
                 || ((s.op == Op::IsAt || s.op == Op::IsNotAt || s.op == Op::Place) && s.pair.present && is(s.pair.first))
                 || (s.op == Op::Swap && s.pair.present && (is(s.pair.first) || is(s.pair.second)));
        break;
    case Kind::Flag:
        // Each flag test or change gets a role suffix, so the description shows whether the flag
        // is read or written.
        if ((s.op == Op::Zero || s.op == Op::NotZero) && is(s.number)) {
            refers = true;
            role = QStringLiteral(" (tests)");
        } else if ((s.op == Op::Clear || s.op == Op::Set) && is(s.number)) {
            refers = true;
            role = QStringLiteral(" (sets)");
        } else if ((s.op == Op::Eq || s.op == Op::Gt || s.op == Op::Lt) && s.pair.present && is(s.pair.first)) {
            refers = true;
            role = QStringLiteral(" (tests)");
        } else if ((s.op == Op::Let || s.op == Op::Minus || s.op == Op::Plus) && s.pair.present && is(s.pair.first)) {
            refers = true;
            role = QStringLiteral(" (sets)");
        }
        break;
    // Words never refer through action steps; find handles them separately and returns before it
    // reads any actions.
    case Kind::Word: break;
    }
    if (!refers)
        return {};
    // The description is the lowered keyword, a space, the argument as written and the flag role,
    // if there is one.
    return Core::toQString(s.keyword.toString().toLower() + u' ' + s.argument.toString() + role);
}

} // namespace

// The names are compared exactly, with case counted, and no table ever yields Kind::Flag.
std::optional<Kind> kindOfTable(const QString& table)
{
    if (table == QLatin1String("Messages"))
        return Kind::Message;
    if (table == QLatin1String("Locations"))
        return Kind::Location;
    if (table == QLatin1String("Objects"))
        return Kind::Object;
    if (table == QLatin1String("Words"))
        return Kind::Word;
    return std::nullopt;
}

QString engineChange(qint64 flag)
{
    // As the turn begins (StoryEngine::ProcessRequest): the turns counted, the four
    // count-downs, then the two that count down only while it is not dark.
    if (flag == StoryEngine::FLAG_TURNS)
        return QStringLiteral("the engine adds 1 to it every turn (it counts the turns taken)");
    // The bounds are inclusive, so both FirstTurnCountdown and LastTurnCountdown count down.
    if (flag >= FixedFlags::FirstTurnCountdown && flag <= FixedFlags::LastTurnCountdown)
        return QStringLiteral("the engine counts it down by 1 every turn while it is above 0");
    if (flag == FixedFlags::LitCountdown)
        return QStringLiteral("the engine counts it down by 1 every turn while it is above 0 and flag 0 is 0");
    if (flag == FixedFlags::NoLightCountdown)
        return QStringLiteral("the engine counts it down by 1 every turn while it is above 0, flag 0 is 0 and object "
                              "0 is neither here, carried nor worn");
    return {};
}

QString engineChangeLine(qint64 flag)
{
    const QString change = engineChange(flag);
    // Flags the engine leaves alone give an empty line, so a caller can skip them with isEmpty.
    return change.isEmpty() ? QString()
                            : QStringLiteral("Flag %1 does not keep what an action sets: %2.").arg(flag).arg(change);
}

QList<Reference> find(Connection& cn, Kind kind, qint64 number)
{
    QList<Reference> out;

    // A location does not return after this block, so Goto steps found later in the actions are
    // added after its exits and objects.
    if (kind == Kind::Location) {
        QString exits;
        for (int i = 1; i <= 12; ++i)
            exits += QStringLiteral(", loc_exit%1").arg(i);
        // Columns 0 and 1 are the rowid and the location's number, and the twelve exits follow
        // from column 2.
        QSqlQuery q = cn.run(QStringLiteral("SELECT rowid, loc_id%1 FROM Locations ORDER BY rowid").arg(exits));
        while (q.next()) {
            for (int i = 0; i < 12; ++i) {
                const QString exit = q.value(2 + i).toString();
                const std::optional<qint32> dest = ExitText::destination(exit);
                // Each exit is checked on its own, so a location with two exits to the same place
                // gives two references.
                if (dest && *dest == number)
                    out.append({QStringLiteral("Locations"), QStringLiteral("Locations"), q.value(0).toLongLong(),
                                q.value(1).toString(), QStringLiteral("exit ") + exit.trimmed()});
            }
        }
        QSqlQuery o = cn.run(QStringLiteral("SELECT rowid, obj_id FROM Objects WHERE obj_startloc = ? ORDER BY rowid"), {number});
        while (o.next())
            out.append({QStringLiteral("Objects"), QStringLiteral("Objects"), o.value(0).toLongLong(), o.value(1).toString(),
                        QStringLiteral("starts there")});
    }

    QSet<QString> texts; // a word's texts, folded
    // Every Words row with this number adds its text, so synonyms that share a number are all
    // searched; null texts are skipped.
    if (kind == Kind::Word) {
        QSqlQuery w = cn.run(QStringLiteral("SELECT wrd_text FROM Words WHERE wrd_id = ?"), {number});
        while (w.next())
            if (!w.value(0).isNull())
                texts.insert(asciiLower(w.value(0).toString()));
        // The exits the word takes, as a move reads them: a word is a move where it is one of
        // the twelve directions or where one of the location's exits has it as its own word,
        // and then it takes every exit one of whose readings has a direction it matches.
        QString exitColumns;
        for (int i = 1; i <= 12; ++i)
            exitColumns += QStringLiteral(", loc_exit%1").arg(i);
        QSqlQuery l = cn.run(QStringLiteral("SELECT rowid, loc_id%1 FROM Locations ORDER BY rowid").arg(exitColumns));
        while (l.next()) {
            QStringList exits;
            QSet<QString> ownWords;
            for (int i = 0; i < 12; ++i) {
                exits << l.value(2 + i).toString();
                ownWords.insert(Core::toQString(ExitText::direction(Core::Text(exits.last()))));
            }
            for (const QString& exit : exits) {
                const Core::Text text = exit;
                bool takes = false;
                for (const QString& word : std::as_const(texts)) {
                    // Words 1 to 12 are the directions and are tried against every exit, while any
                    // other word counts only in a location where some exit's own word is that
                    // word.
                    if (!(number >= 1 && number <= 12) && !ownWords.contains(word))
                        continue;
                    const Core::Text typed = word;
                    // takes is what eachReading returns when each reading of the exit is checked
                    // for a direction the typed word matches; the first word that takes the exit
                    // ends the loop.
                    takes = ExitText::eachReading(text, [&](const ExitText::Reading& r) {
                        return ExitText::matchesDirection(typed, r.direction);
                    });
                    if (takes)
                        break;
                }
                if (takes)
                    out.append({QStringLiteral("Locations"), QStringLiteral("Locations"), l.value(0).toLongLong(),
                                l.value(1).toString(), QStringLiteral("exit ") + exit.trimmed()});
            }
        }
        // Events refer to a word by number; k = 0 reads evt_word1no and is reported as "word 1",
        // and k = 1 reads evt_word2no as "word 2".
        QSqlQuery e = cn.run(QStringLiteral("SELECT rowid, evt_id, evt_word1no, evt_word2no FROM Events ORDER BY rowid"));
        while (e.next()) {
            for (int k = 0; k < 2; ++k)
                if (!e.value(2 + k).isNull() && e.value(2 + k).toLongLong() == number)
                    out.append({QStringLiteral("Events"), QStringLiteral("Events"), e.value(0).toLongLong(),
                                e.value(1).toString(), QStringLiteral("word %1").arg(k + 1)});
        }
        // Status rows hold the word as text, so it is trimmed and folded before it is compared
        // with the word's texts.
        QSqlQuery s = cn.run(QStringLiteral("SELECT rowid, evt_id, evt_word FROM Status ORDER BY rowid"));
        while (s.next())
            if (!s.value(2).isNull() && texts.contains(asciiLower(s.value(2).toString().trimmed())))
                out.append({QStringLiteral("Status"), QStringLiteral("Status"), s.value(0).toLongLong(),
                            s.value(1).toString(), QStringLiteral("word ") + s.value(2).toString().trimmed()});
        QSqlQuery o = cn.run(QStringLiteral("SELECT rowid, obj_id, obj_name FROM Objects ORDER BY rowid"));
        while (o.next())
            if (!o.value(2).isNull() && texts.contains(asciiLower(o.value(2).toString())))
                out.append({QStringLiteral("Objects"), QStringLiteral("Objects"), o.value(0).toLongLong(),
                            o.value(1).toString(), QStringLiteral("word ") + o.value(2).toString()});
        // Returning here keeps word searches away from the action scan below.
        return out;
    }

    // The action texts of both tables, each read as the engine reads it.
    std::vector<ActionSteps::Step> steps;
    // Events are scanned before Status, so the results keep the table-by-table order the header
    // promises.
    const struct {
        const char* kind;
        const char* sql;
    } tables[] = {
        {"Events", "SELECT rowid, evt_id, evt_action FROM Events ORDER BY rowid"},
        {"Status", "SELECT rowid, evt_id, evt_action FROM Status ORDER BY rowid"},
    };
    for (const auto& t : tables) {
        QSqlQuery q = cn.run(QString::fromLatin1(t.sql));
        while (q.next()) {
            const Core::Text action = q.value(2).toString();
            ActionSteps::read(action, steps);
            for (const ActionSteps::Step& s : steps) {
                // Each step that refers adds its own entry, so an action that names the record
                // twice is listed twice.
                const QString how = stepRefers(s, kind, number);
                if (!how.isEmpty())
                    out.append({QString::fromLatin1(t.kind), QString::fromLatin1(t.kind), q.value(0).toLongLong(),
                                q.value(1).toString(), how});
            }
        }
    }
    return out;
}

} // namespace UsedBy
