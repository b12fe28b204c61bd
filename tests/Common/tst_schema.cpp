/*
 * Exercises AdventureSchema::createAdventure, which makes a new adventure file and returns an open
 * connection, or nothing when creation fails. Most tests build at a new path from freshPath, with
 * a ScriptedPrompts in scope that records any prompt shown and answers it from a queue. rules and
 * emptyTextAccepted probe the table constraints with raw SQL, counterKeepsExplicitNumbers the
 * evt_id counter through a Recordset, and failures injects a failing statement through a
 * StatementFault hooked into Connection. cleanup clears that hook after every test.
 */
#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventureSchema.h"
#include "Platform/Database/Recordset.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/StatementFaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTest>

using namespace Prompts;

namespace {

// Listed in the order tableNames returns them once the two bookkeeping tables are removed; whole
// lists are compared, so order counts.
const QStringList elevenTables = {"Locations", "Objects",  "Messages", "Events",       "Status", "SysMsg",
                                  "Words",     "Saves",    "SavesFlags", "SavesObjects", "Sys"};

// Returns the SHA-256 of the file's bytes, or an empty array when it cannot be opened; used to
// show a file's bytes did not change.
QByteArray digest(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Columns a row needs besides the one under test: the keys that take no Null.
QString keyColumns(const QString& table)
{
    // Tables not listed, such as Words, Events or Status, get an empty string from value(), which
    // callers take as no key needed. Only Locations needs two columns, which callers detect by the
    // comma.
    static const QHash<QString, QString> keys = {
        {"Locations", "loc_id, loc_desc"}, {"Objects", "obj_id"}, {"Messages", "msg_id"},
        {"SysMsg", "sys_id"},              {"Saves", "sav_id"},   {"SavesFlags", "sav_id"},
    };
    return keys.value(table);
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int serial = 0;

    // Gives adv1.sk, adv2.sk and so on; a new name is needed because creation refuses a path that
    // already exists.
    QString freshPath() { return dir.filePath(QStringLiteral("adv%1.sk").arg(++serial)); }

private slots:
    // Runs after each test and data row, so a fault hook left active by a failures row that
    // stopped early on a failed check cannot break the next one.
    void cleanup() { Connection::setStatementHook({}); }

    void newFileHoldsElevenEmptyTables()
    {
        ScriptedPrompts prompts;
        const QString path = freshPath();
        ConnectionPtr cn = AdventureSchema::createAdventure(path);
        QVERIFY(cn);
        QCOMPARE(cn->path(), path);
        // A depth of 0 shows creation's transaction was closed before the connection was handed
        // back.
        QCOMPARE(cn->transactionDepth(), 0);
        QVERIFY(prompts.shown().isEmpty());

        QStringList tables = cn->tableNames();
        // sqlite_sequence is SQLite's own table, made because a table uses AUTOINCREMENT; see the
        // counter test below.
        tables.removeAll(QStringLiteral("TaleweaveFile"));
        tables.removeAll(QStringLiteral("sqlite_sequence"));
        QCOMPARE(tables, elevenTables);
        for (const QString& t : elevenTables)
            QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM ") + t).toInt(), 0);

        QStringList indexes;
        // Automatic indexes SQLite makes for UNIQUE and PRIMARY KEY constraints have a Null sql,
        // so only explicitly created ones count; rowid order follows creation, which the first and
        // last names pin.
        QSqlQuery q = cn->run(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid"));
        while (q.next())
            indexes << q.value(0).toString();
        QCOMPARE(indexes.size(), 24);
        QCOMPARE(indexes.first(), QStringLiteral("LocationsIDX"));
        QCOMPARE(indexes.last(), QStringLiteral("SavesObjectIDXworn"));

        // A later session opens it again like any adventure.
        cn->Close();
        QVERIFY(AdventureFile::open(path)->isOpen());
    }

    // The key rules: each row runs its statements; the last one is accepted or refused.
    void rules_data()
    {
        // Every statement but the last must succeed, as rules runs those outside its try.
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("accepted");
        const auto row = [](const char* name, QStringList sql, bool ok) { QTest::newRow(name) << sql << ok; };
        row("words share a number", {"INSERT INTO Words VALUES (1, 'n')", "INSERT INTO Words VALUES (1, 'nort')"}, true);
        // Two rows per table. For Locations, ins is INSERT INTO Locations (loc_id, loc_desc)
        // VALUES (7, 'x') and the Null row uses (NULL, 'x'); for Objects they are VALUES (7) and
        // VALUES (NULL).
        for (const char* t : {"Locations", "Objects", "Messages", "SysMsg", "Saves", "SavesFlags"}) {
            const QString table = QString::fromLatin1(t);
            const QString cols = keyColumns(table);
            // The 'x' fills loc_desc, which refuses empty text, as a row further down shows.
            const QString values = cols.contains(u',') ? QStringLiteral("7, 'x'") : QStringLiteral("7");
            const QString ins = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, values);
            QTest::newRow(qPrintable(table + QStringLiteral(" refuses a repeated number"))) << QStringList{ins, ins} << false;
            QTest::newRow(qPrintable(table + QStringLiteral(" refuses a Null number")))
                << QStringList{QStringLiteral("INSERT INTO %1 (%2) VALUES (NULL%3)")
                                   .arg(table, cols, cols.contains(u',') ? QStringLiteral(", 'x'") : QString())}
                << false;
        }
        row("saved objects share a game", {"INSERT INTO SavesObjects (sav_id, obj_id) VALUES (1, 1)",
                                           "INSERT INTO SavesObjects (sav_id, obj_id) VALUES (1, 2)"}, true);
        row("object word of 4", {"INSERT INTO Objects (obj_id, obj_name) VALUES (1, 'lamp')"}, true);
        row("object word of 5", {"INSERT INTO Objects (obj_id, obj_name) VALUES (1, 'lamps')"}, false);
        row("exit of 9", {"INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'x', 'n 1234567')"}, false);
        row("name of 51", {QStringLiteral("INSERT INTO Saves (sav_id, sav_name) VALUES (1, '%1')").arg(QString(51, u'a'))}, false);
        row("status words of 255", {QStringLiteral("INSERT INTO Status (evt_word) VALUES ('%1')").arg(QString(255, u'w'))}, true);
        row("empty description refused", {"INSERT INTO Locations (loc_id, loc_desc) VALUES (1, '')"}, false);
        row("empty adventure password refused", {"INSERT INTO Sys (sys_password) VALUES ('')"}, false);
        row("Null adventure password", {"INSERT INTO Sys (sys_advname) VALUES ('a')"}, true);
        // 2147483648 is one past the largest 32-bit integer; the next row takes the smallest.
        row("number past 32 bits", {"INSERT INTO Messages (msg_id) VALUES (2147483648)"}, false);
        row("lowest 32-bit number", {"INSERT INTO Messages (msg_id) VALUES (-2147483648)"}, true);
        // SQLite's type affinity alone would store 'seven' in a number column, so this refusal
        // comes from the schema's own checks.
        row("text in a number column", {"INSERT INTO Messages (msg_id) VALUES ('seven')"}, false);
        row("yes/no of 2", {"INSERT INTO Objects (obj_id, obj_carried) VALUES (1, 2)"}, false);
        row("date", {"INSERT INTO Sys (sys_date) VALUES ('2000-08-01 12:00:00')"}, true);
        row("not a date", {"INSERT INTO Sys (sys_date) VALUES ('someday')"}, false);
    }

    void rules()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, accepted);
        ScriptedPrompts prompts;
        ConnectionPtr cn = AdventureSchema::createAdventure(freshPath());
        QVERIFY(cn);
        for (int i = 0; i < statements.size() - 1; ++i)
            cn->Execute(statements.at(i));
        bool ok = true;
        try {
            cn->Execute(statements.last());
        } catch (const VbError& e) {
            ok = false;
            // A refusal must surface as ProviderError; any other error number fails the row even
            // where rejection was expected.
            QCOMPARE(e.number, qint32(VbError::ProviderError));
        }
        QCOMPARE(ok, accepted);
    }

    void textStaysText()
    {
        ScriptedPrompts prompts;
        ConnectionPtr cn = AdventureSchema::createAdventure(freshPath());
        // '0123' would become the integer 123 in a column with numeric affinity, so the column
        // must keep text as text; both type and leading zero are checked.
        cn->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (?, ?)"), {1, QStringLiteral("0123")});
        cn->Execute(QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (?, ?)"), {2, QStringLiteral("007")});
        const QVariant msg = cn->scalar(QStringLiteral("SELECT msg_text FROM Messages"));
        QCOMPARE(msg.typeId(), QMetaType::QString);
        QCOMPARE(msg.toString(), QStringLiteral("0123"));
        // typeof and the value are joined so one comparison checks the storage class and the text:
        // "text" plus "007".
        QCOMPARE(cn->scalar(QStringLiteral("SELECT typeof(wrd_text) || wrd_text FROM Words")).toString(),
                 QStringLiteral("text007"));
        // Yes/no values left out of an insert are false.
        cn->Execute(QStringLiteral("INSERT INTO Objects (obj_id) VALUES (0)"));
        QCOMPARE(cn->scalar(QStringLiteral("SELECT obj_carried + obj_worn FROM Objects")).toInt(), 0);
    }

    void counterKeepsExplicitNumbers_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("events") << "Events" << "evt_action";
        QTest::newRow("status") << "Status" << "evt_action";
    }

    void counterKeepsExplicitNumbers()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        ScriptedPrompts prompts;
        ConnectionPtr cn = AdventureSchema::createAdventure(freshPath());
        Recordset rs = cn->OpenTable(table);
        rs.AddNew();
        rs.setValue(QStringLiteral("evt_id"), 50);
        rs.setValue(column, QStringLiteral("first"));
        rs.Update();
        // An explicit 50 is kept as given, and the next row saved without a number gets 51, one
        // past it.
        QCOMPARE(rs.value(QStringLiteral("evt_id")).toInt(), 50);
        rs.AddNew();
        rs.setValue(column, QStringLiteral("second"));
        rs.Update();
        QCOMPARE(rs.value(QStringLiteral("evt_id")).toInt(), 51);
        // A number once given is not given again, even after its row has gone.
        rs.Delete();
        rs.AddNew();
        rs.Update();
        QCOMPARE(rs.value(QStringLiteral("evt_id")).toInt(), 52);
    }

    void emptyTextAccepted_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        for (const auto& [t, c] : AdventureSchema::zeroLengthColumns())
            QTest::newRow(qPrintable(t + u'.' + c)) << t << c;
        // Pinned at 31 so a column added to or dropped from the list shows up here.
        QCOMPARE(AdventureSchema::zeroLengthColumns().size(), 31);
    }

    void emptyTextAccepted()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        ScriptedPrompts prompts;
        ConnectionPtr cn = AdventureSchema::createAdventure(freshPath());
        const QString keys = keyColumns(table);
        QString sql;
        // Tables without key columns take the empty text alone; others get key values too, e.g.
        // INSERT INTO Locations (loc_id, loc_desc, col) VALUES (1, 'x', '').
        if (keys.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ('')").arg(table, column);
        else
            sql = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, '')")
                      .arg(table, keys, column, keys.contains(u',') ? QStringLiteral("1, 'x'") : QStringLiteral("1"));
        cn->Execute(sql);
        // A count of 1 shows the empty text was stored as empty rather than turned into Null,
        // which = '' would not match.
        QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ''").arg(table, column)).toInt(), 1);
    }

    // Failures while making the file: nothing is returned and no half-made file is left
    // behind; Retry makes the file whole.
    void failures_data()
    {
        // kind picks the step that fails, answers are the replies queued for error prompts in
        // order, created says whether a connection comes back, and procedure is the name expected
        // in brackets at the end of the last prompt.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("no such folder, retry then abort") << "folder" << QList<int>{Retry, Abort} << false << "CreateNewMDB";
        QTest::newRow("no such folder, ignore") << "folder" << QList<int>{Ignore} << false << "CreateNewMDB";
        QTest::newRow("mark fails, abort") << "stamp" << QList<int>{Abort} << false << "CreateNewMDB";
        // Here the statement fails a single time, so after Retry creation completes and a
        // connection is returned.
        QTest::newRow("mark fails once, retry") << "stamp" << QList<int>{Retry} << true << "CreateNewMDB";
        QTest::newRow("table fails, abort") << "table" << QList<int>{Abort} << false << "CreateNewTables";
        QTest::newRow("table fails once, retry") << "table" << QList<int>{Retry} << true << "CreateNewTables";
        QTest::newRow("commit fails, abort") << "commit" << QList<int>{Abort} << false << "CreateNewMDB";
        QTest::newRow("first rows abandoned") << "fill" << QList<int>{} << false << "";
    }

    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, answers);
        QFETCH(bool, created);
        QFETCH(QString, procedure);
        ScriptedPrompts prompts;
        QString target = freshPath();
        if (kind == QLatin1String("folder"))
            target = dir.filePath(QStringLiteral("no/such/folder/x.sk"));
        // Maps each kind to the statement text the fault looks for; folder and fill need no fault,
        // so the optional stays empty for them.
        static const QHash<QString, QString> failing = {
            {QStringLiteral("stamp"), QStringLiteral("INSERT INTO TaleweaveFile")},
            {QStringLiteral("table"), QStringLiteral("CREATE TABLE \"Events\"")},
            {QStringLiteral("commit"), QStringLiteral("COMMIT")},
        };
        std::optional<TestSupport::StatementFault> fault;
        if (failing.contains(kind))
            fault.emplace(failing.value(kind), 1, 1);
        for (int a : answers)
            prompts.queueAnswer(Answer(a));
        bool filled = false;
        // The callback runs on the new connection during creation; filled shows it was reached,
        // and its return value says whether to keep the file.
        const ConnectionPtr cn = AdventureSchema::createAdventure(target, [&](Connection& c) {
            filled = true;
            c.Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'first')"));
            return kind != QLatin1String("fill");
        });
        Connection::setStatementHook({});

        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.shown().size(), answers.size());
        if (!answers.isEmpty()) {
            QCOMPARE(prompts.shown().last().title, QStringLiteral("Error"));
            // Prompt text must end with two spaces and the procedure in brackets, e.g. "
            // [CreateNewTables]".
            QVERIFY2(prompts.shown().last().text.endsWith(QStringLiteral("  [") + procedure + u']'),
                     qPrintable(prompts.shown().last().text));
        }
        QCOMPARE(bool(cn), created);
        if (created) {
            QVERIFY(filled);
            QCOMPARE(cn->transactionDepth(), 0);
            cn->Close();
            // Complete and committed: another session opens it as an adventure, first rows and all.
            const ConnectionPtr again = AdventureFile::open(target);
            QCOMPARE(again->tableNames().count(QStringLiteral("Events")), 1);
            QCOMPARE(again->scalar(QStringLiteral("SELECT msg_text FROM Messages")).toString(), QStringLiteral("first"));
            return;
        }
        // SQLite's rollback journal sits beside the database as the path plus -journal; neither
        // may remain.
        QVERIFY(!AdventureFile::exists(target));
        QVERIFY(!AdventureFile::exists(target + QStringLiteral("-journal")));
    }

    // Creation is exclusive: whatever stands at the path is left as it was.
    void existingPathUntouched()
    {
        ScriptedPrompts prompts;
        const QString target = dir.filePath(QStringLiteral(".hidden%1.sk").arg(++serial));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        // Taken before the attempt; an equal digest afterwards proves the bytes were not touched.
        const QByteArray before = digest(target);
        prompts.queueAnswer(Abort);
        QVERIFY(!AdventureSchema::createAdventure(target));
        QCOMPARE(prompts.shown().size(), 1);
        QVERIFY2(prompts.shown().first().text.startsWith(QStringLiteral("Error: [58]")), qPrintable(prompts.shown().first().text));
        QCOMPARE(digest(target), before);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
