/*
 * Keeps walkthroughs in two SQLite tables of the adventure file: Walkthroughs has one row per
 * walkthrough, and WalkthroughSteps holds its steps numbered by stp_no. Each turn's answer steps
 * come just before that turn's own start or line step. A turn is found by counting the non-answer
 * steps in step order, so turn 0 is the start step and turn k the k-th line. The list, idOf and
 * load functions give nothing back when the tables are missing. The writing functions mostly run
 * inside a Transaction and throw VbError for a missing turn or answer or a clashing name.
 */
#include "Walkthrough/WalkthroughStore.h"

#include "Platform/Database/QtVbError.h"

#include <QMap>

#include <limits>

namespace Walkthrough::Store {

namespace {
// The three stp_kind values; the CHECK constraint in ensureTables names the same words.
const QString kindStart = QStringLiteral("start");
const QString kindLine = QStringLiteral("line");
const QString kindAnswer = QStringLiteral("answer");

QString stamp(const QDateTime& when)
{
    // Times are stored as UTC ISO 8601 text with milliseconds; fromStamp reads them back and gives
    // an invalid QDateTime for text it cannot parse.
    return when.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime fromStamp(const QVariant& v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}

// The step number that a turn's own step (its line, or the opening) has.
std::optional<qint64> stepOfTurn(Connection& cn, qint64 id, int turn)
{
    // Returns the stp_no of the turn-th non-answer step, or none when there are fewer turns; with
    // steps 0 answer, 1 start, 2 answer, 3 line, turn 1 is step 3.
    RowReader rows = cn.read(QStringLiteral("SELECT stp_no, stp_kind FROM WalkthroughSteps WHERE wlk_id = ? "
                                            "AND stp_kind <> ? ORDER BY stp_no"),
                             {id, kindAnswer});
    int at = 0;
    while (rows.next()) {
        if (at++ == turn)
            return rows.value(0).toLongLong();
    }
    return std::nullopt;
}

// Drops the recorded answers of a turn at the given places among that turn's answers. A place
// the turn does not have throws, so a stale list changes nothing.
void dropTurnAnswers(Connection& cn, qint64 id, int turn, const QList<qsizetype>& places)
{
    // An empty list returns before any query, so it never throws, even for a turn that does not
    // exist.
    if (places.isEmpty())
        return;
    const std::optional<qint64> own = stepOfTurn(cn, id, turn);
    if (!own)
        throw VbError(VbError::RowNotFoundForUpdate, QStringLiteral("The walkthrough has no turn %1.").arg(turn));
    // A turn's answers are the answer steps strictly between the previous turn's step and its own;
    // turn 0 takes -1 as its lower bound. With steps 1 start, 2 answer, 3 answer, 4 line, turn 1
    // has answers 2 and 3, and place 1 is step 3.
    const std::optional<qint64> before = turn > 0 ? stepOfTurn(cn, id, turn - 1) : std::nullopt;
    QList<qint64> answers;
    {
        RowReader rows = cn.read(QStringLiteral("SELECT stp_no FROM WalkthroughSteps WHERE wlk_id = ? AND stp_kind = ? "
                                                "AND stp_no < ? AND stp_no > ? ORDER BY stp_no"),
                                 {id, kindAnswer, *own, before.value_or(-1)});
        while (rows.next())
            answers << rows.value(0).toLongLong();
    }
    // Every place is checked before any row is deleted, so a bad place throws with nothing deleted
    // by this call; a place named twice deletes its step once, and the second delete matches no
    // row.
    QList<qint64> doomed;
    for (const qsizetype place : places) {
        if (place < 0 || place >= answers.size())
            throw VbError(VbError::RowNotFoundForUpdate,
                          QStringLiteral("Turn %1 of the walkthrough has no answer %2.").arg(turn).arg(place + 1));
        doomed << answers[place];
    }
    QSqlQuery remove = cn.prepare(QStringLiteral("DELETE FROM WalkthroughSteps WHERE wlk_id = ? AND stp_no = ?"));
    for (const qint64 step : std::as_const(doomed))
        cn.Execute(remove, {id, step});
}

void touchApproved(Connection& cn, qint64 id)
{
    // Stamps the walkthrough as approved now; both approve functions call this inside their own
    // transactions.
    cn.Execute(QStringLiteral("UPDATE Walkthroughs SET wlk_approved = ? WHERE wlk_id = ?"),
               {stamp(QDateTime::currentDateTimeUtc()), id});
}
} // namespace

bool hasTables(Connection& cn)
{
    // Matched ignoring case, as SQLite table names are.
    const QStringList tables = cn.tableNames();
    return tables.contains(QStringLiteral("Walkthroughs"), Qt::CaseInsensitive)
        && tables.contains(QStringLiteral("WalkthroughSteps"), Qt::CaseInsensitive);
}

QString storageProblem(Connection& cn)
{
    // Reads the kind of schema object of that name, such as table or view, ignoring case; an empty
    // string means no such object.
    const auto typeOf = [&](const char* name) {
        return cn.scalar(QStringLiteral("SELECT type FROM sqlite_schema WHERE name = ? COLLATE NOCASE"), {QLatin1String(name)})
            .toString();
    };
    const QString walkthroughs = typeOf("Walkthroughs");
    if (walkthroughs.isEmpty())
        return QString();
    // The count runs before the type checks, so an empty Walkthroughs object yields no message
    // whatever its kind.
    const qint64 named = cn.scalar(QStringLiteral("SELECT count(*) FROM Walkthroughs")).toLongLong();
    if (named == 0)
        return QString();
    const QString steps = typeOf("WalkthroughSteps");
    const QString held = QStringLiteral("The file names %1 walkthrough(s), but ").arg(named);
    if (walkthroughs != QLatin1String("table"))
        return held + QStringLiteral("their table Walkthroughs is a %1, not a table.").arg(walkthroughs);
    if (steps.isEmpty())
        return held + QStringLiteral("their steps table WalkthroughSteps is missing.");
    if (steps != QLatin1String("table"))
        return held + QStringLiteral("their steps table WalkthroughSteps is a %1, not a table.").arg(steps);
    return QString();
}

const QList<Table>& tables()
{
    // The columns as the statements of ensureTables define them.
    static const QList<Table> all = [] {
        // Built once, on first call. The columns agree with the CREATE statements: wlk_seed is
        // bounded to 0..4294967295, the largest quint32; stp_kind is limited to the three kind
        // words; stp_text is the only text column built with notNull false.
        constexpr qint64 Least = std::numeric_limits<qint64>::min();
        constexpr qint64 Most = std::numeric_limits<qint64>::max();
        const auto number = [](const char* name, qint64 min, qint64 max) {
            return Column{QString::fromLatin1(name), true, min, max, true, {}};
        };
        const auto text = [](const char* name, bool notNull, QStringList oneOf = {}) {
            return Column{QString::fromLatin1(name), false, 0, 0, notNull, std::move(oneOf)};
        };
        return QList<Table>{
            {QStringLiteral("Walkthroughs"),
             {number("wlk_id", Least, Most), text("wlk_name", true), number("wlk_seed", 0, 4294967295LL),
              text("wlk_recorded", true), text("wlk_approved", true)}},
            {QStringLiteral("WalkthroughSteps"),
             {number("wlk_id", Least, Most), number("stp_no", Least, Most), text("stp_kind", true, {kindStart, kindLine, kindAnswer}),
              text("stp_command", true), text("stp_text", false)}},
        };
    }();
    return all;
}

void ensureTables(Connection& cn)
{
    Transaction t(cn);
    // IF NOT EXISTS makes later calls change nothing. wlk_name is unique ignoring case, the key
    // (wlk_id, stp_no) keeps step numbers unique within a walkthrough, and STRICT makes SQLite
    // refuse values of the wrong type.
    cn.Execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Walkthroughs(wlk_id INTEGER PRIMARY KEY, wlk_name TEXT NOT NULL COLLATE NOCASE "
        "UNIQUE, wlk_seed INTEGER NOT NULL CHECK(wlk_seed BETWEEN 0 AND 4294967295), wlk_recorded TEXT NOT NULL, "
        "wlk_approved TEXT NOT NULL) STRICT"));
    cn.Execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS WalkthroughSteps(wlk_id INTEGER NOT NULL, stp_no INTEGER NOT NULL, stp_kind TEXT "
        "NOT NULL CHECK(stp_kind IN ('start','line','answer')), stp_command TEXT NOT NULL, stp_text TEXT, "
        "PRIMARY KEY(wlk_id, stp_no)) STRICT"));
    t.commit();
}

QList<Summary> list(Connection& cn)
{
    QList<Summary> all;
    if (!hasTables(cn))
        return all;
    // typedTurns counts only line steps, leaving out the opening and the answers.
    RowReader rows = cn.read(QStringLiteral(
        "SELECT w.wlk_id, w.wlk_name, w.wlk_seed, w.wlk_recorded, w.wlk_approved, "
        "(SELECT count(*) FROM WalkthroughSteps s WHERE s.wlk_id = w.wlk_id AND s.stp_kind = 'line') "
        "FROM Walkthroughs w ORDER BY w.wlk_name COLLATE NOCASE, w.wlk_id"));
    while (rows.next()) {
        Summary s;
        s.id = rows.value(0).toLongLong();
        s.name = rows.value(1).toString();
        // A stored seed outside quint32's range is clamped here, whereas load reports such a seed
        // as damage.
        s.seed = quint32(qBound<qint64>(0, rows.value(2).toLongLong(), 4294967295LL));
        s.recorded = fromStamp(rows.value(3));
        s.approved = fromStamp(rows.value(4));
        s.typedTurns = rows.value(5).toInt();
        all << s;
    }
    return all;
}

std::optional<qint64> idOf(Connection& cn, const QString& name)
{
    if (!hasTables(cn))
        return std::nullopt;
    // The column's NOCASE collation makes this match ignoring case, so nameProblem catches names
    // that differ only in case.
    const QVariant id = cn.scalar(QStringLiteral("SELECT wlk_id FROM Walkthroughs WHERE wlk_name = ?"), {name});
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

Loaded load(Connection& cn, qint64 id)
{
    const auto refuse = [](Outcome why, const QString& text) {
        Loaded refused;
        refused.outcome = why;
        refused.reason = text;
        return refused;
    };
    if (!hasTables(cn))
        return refuse(Outcome::NoTables, QStringLiteral("This adventure has no walkthroughs."));
    Loaded loaded;
    Walkthrough& w = loaded.walkthrough;
    {
        RowReader head = cn.read(QStringLiteral("SELECT wlk_id, wlk_name, wlk_seed, wlk_recorded, wlk_approved "
                                                "FROM Walkthroughs WHERE wlk_id = ?"),
                                 {id});
        if (!head.next())
            return refuse(Outcome::Gone, QStringLiteral("The walkthrough no longer exists."));
        w.id = head.value(0).toLongLong();
        w.name = head.value(1).toString();
        const qint64 seed = head.value(2).toLongLong();
        if (seed < 0 || seed > 4294967295LL)
            return refuse(Outcome::Damaged,
                          QStringLiteral("Walkthrough \"%1\" has a random seed out of range.").arg(w.name));
        w.seed = quint32(seed);
        w.recorded = fromStamp(head.value(3));
        w.approved = fromStamp(head.value(4));
    }
    const auto damaged = [&](const QString& why) {
        return refuse(Outcome::Damaged, QStringLiteral("Walkthrough \"%1\" is damaged: %2").arg(w.name, why));
    };
    RowReader steps = cn.read(QStringLiteral("SELECT stp_no, stp_kind, stp_command, stp_text FROM WalkthroughSteps "
                                             "WHERE wlk_id = ? ORDER BY stp_no"),
                              {id});
    // Answer steps gather in pending until the next start or line step takes them as its turn's
    // answers; the steps answer, start, answer, answer, line give turn 0 one answer and turn 1
    // two.
    Turn pending;
    while (steps.next()) {
        const QString kind = steps.value(1).toString();
        const QString command = steps.value(2).toString();
        if (kind == kindAnswer) {
            if (!command.startsWith(u'?'))
                return damaged(QStringLiteral("step %1 is an answer that is not a \"?\" line.").arg(steps.value(0).toLongLong()));
            pending.answers << command;
            continue;
        }
        if (kind != kindStart && kind != kindLine)
            return damaged(QStringLiteral("step %1 is of an unknown kind.").arg(steps.value(0).toLongLong()));
        // A start step is accepted only as the first turn, and the first turn only as a start
        // step; a second start, or a line before any start, is damage.
        if ((kind == kindStart) != w.turns.isEmpty())
            return damaged(QStringLiteral("its opening is not its first turn."));
        // The opening's command is read as a null string whatever is stored; add writes it as an
        // empty string.
        pending.command = kind == kindStart ? QString() : command;
        pending.approved = steps.value(3).toString();
        w.turns << pending;
        pending = Turn{};
    }
    if (w.turns.isEmpty())
        return damaged(QStringLiteral("it has no opening."));
    // Answers after the last turn's step belong to no turn; add never writes any there.
    if (!pending.answers.isEmpty())
        return damaged(QStringLiteral("its last answers belong to no turn."));
    return loaded;
}

QString nameProblem(Connection& cn, const QString& name, qint64 except)
{
    // A name made only of spaces is refused, though a name that is accepted is stored untrimmed.
    if (name.trimmed().isEmpty())
        return QStringLiteral("A walkthrough needs a name.");
    // except lets a walkthrough keep its own name, so renaming it to its name, or to the same name
    // in another case, passes.
    if (const auto other = idOf(cn, name); other && *other != except)
        return QStringLiteral("A walkthrough named \"%1\" already exists.").arg(name);
    return QString();
}

qint64 add(Connection& cn, const Walkthrough& w)
{
    // Checked before the transaction opens, so nothing is written.
    if (w.turns.isEmpty())
        throw VbError(VbError::InvalidProcedureCall, QStringLiteral("A walkthrough needs its opening."));
    Transaction t(cn);
    // The tables are created inside the same transaction as the rows.
    ensureTables(cn);
    if (const QString problem = nameProblem(cn, w.name); !problem.isEmpty())
        throw VbError(VbError::FileAlreadyExists, problem);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A recorded or approved time that is invalid is stored as now.
    cn.Execute(QStringLiteral("INSERT INTO Walkthroughs(wlk_name, wlk_seed, wlk_recorded, wlk_approved) VALUES (?, ?, ?, ?)"),
               {w.name, qint64(w.seed), stamp(w.recorded.isValid() ? w.recorded : now),
                stamp(w.approved.isValid() ? w.approved : now)});
    // last_insert_rowid gives the wlk_id that SQLite assigned to the row just inserted, since it
    // is the INTEGER PRIMARY KEY.
    const qint64 id = cn.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    QSqlQuery insert = cn.prepare(QStringLiteral(
        "INSERT INTO WalkthroughSteps(wlk_id, stp_no, stp_kind, stp_command, stp_text) VALUES (?, ?, ?, ?, ?)"));
    // Steps are numbered from 0 across the whole walkthrough, each turn's answers before its own
    // step; an opening with one answer followed by a line with none gives 0 answer, 1 start, 2
    // line. Answer steps get a NULL text, while a null approved text on a turn step is stored as
    // an empty string.
    qint64 step = 0;
    for (qsizetype i = 0; i < w.turns.size(); ++i) {
        const Turn& turn = w.turns[i];
        for (const QString& answer : turn.answers)
            cn.Execute(insert, {id, step++, kindAnswer, answer, QVariant(QMetaType::fromType<QString>())});
        cn.Execute(insert, {id, step++, i == 0 ? kindStart : kindLine, i == 0 ? QStringLiteral("") : turn.command,
                            turn.approved.isNull() ? QStringLiteral("") : turn.approved});
    }
    t.commit();
    return id;
}

void rename(Connection& cn, qint64 id, const QString& name)
{
    if (const QString problem = nameProblem(cn, name, id); !problem.isEmpty())
        throw VbError(VbError::FileAlreadyExists, problem);
    // The count of changed rows tells whether the id exists; the name check runs first, so a clash
    // is reported even for an id that is gone.
    if (cn.Execute(QStringLiteral("UPDATE Walkthroughs SET wlk_name = ? WHERE wlk_id = ?"), {name, id}) != 1)
        throw VbError(VbError::RowNotFoundForUpdate, QStringLiteral("The walkthrough no longer exists."));
}

void remove(Connection& cn, qint64 id)
{
    Transaction t(cn);
    // Steps are deleted first, then the walkthrough; an unknown id deletes nothing and does not
    // throw.
    cn.Execute(QStringLiteral("DELETE FROM WalkthroughSteps WHERE wlk_id = ?"), {id});
    cn.Execute(QStringLiteral("DELETE FROM Walkthroughs WHERE wlk_id = ?"), {id});
    t.commit();
}

void approveTurn(Connection& cn, qint64 id, int turn, const QString& text, const QList<qsizetype>& dropAnswers)
{
    Transaction t(cn);
    const std::optional<qint64> step = stepOfTurn(cn, id, turn);
    if (!step)
        throw VbError(VbError::RowNotFoundForUpdate, QStringLiteral("The walkthrough has no turn %1.").arg(turn));
    cn.Execute(QStringLiteral("UPDATE WalkthroughSteps SET stp_text = ? WHERE wlk_id = ? AND stp_no = ?"),
               {text, id, *step});
    dropTurnAnswers(cn, id, turn, dropAnswers);
    touchApproved(cn, id);
    t.commit();
}

void approveAll(Connection& cn, qint64 id, const QStringList& texts, const QList<std::pair<int, qsizetype>>& dropAnswers)
{
    Transaction t(cn);
    QList<qint64> stepsOfTurns;
    {
        RowReader rows = cn.read(QStringLiteral("SELECT stp_no FROM WalkthroughSteps WHERE wlk_id = ? AND stp_kind <> ? "
                                                "ORDER BY stp_no"),
                                 {id, kindAnswer});
        while (rows.next())
            stepsOfTurns << rows.value(0).toLongLong();
    }
    QSqlQuery update = cn.prepare(QStringLiteral("UPDATE WalkthroughSteps SET stp_text = ? WHERE wlk_id = ? AND stp_no = ?"));
    // texts[i] goes to turn i; surplus texts, or turns beyond the texts, are left alone without an
    // error.
    for (qsizetype i = 0; i < texts.size() && i < stepsOfTurns.size(); ++i)
        cn.Execute(update, {texts[i], id, stepsOfTurns[i]});
    // Turn by turn: the steps keep their numbers, so each turn's answers are found as before.
    QMap<int, QList<qsizetype>> byTurn;
    // Grouping by turn lets dropTurnAnswers list a turn's answers once and resolve all of its
    // places against that list; dropping them one call at a time would shift the later places of
    // the same turn.
    for (const auto& [turn, place] : dropAnswers)
        byTurn[turn] << place;
    for (auto it = byTurn.cbegin(); it != byTurn.cend(); ++it)
        dropTurnAnswers(cn, id, it.key(), it.value());
    touchApproved(cn, id);
    t.commit();
}

} // namespace Walkthrough::Store
