// The importer's writer: both layouts into the tables, saved games kept, the summary, and an
// adventure left byte for byte as it was when any write fails or the listing cannot be read.

#include "Common/AdventureSchema.h"
#include "Common/StandardContent.h"
#include "IDE/Tools/ListingImporter.h"
#include "Platform/Database/VbError.h"
#include "Platform/ScriptedPrompts.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace ListingImport;
using Prompts::ScriptedPrompts;

namespace {

// TW_FIXTURES is a string literal supplied by the build, so the folder and "/" join at compile
// time and only the file name is appended at run time.
QString fixture(const char* name) { return QStringLiteral(TW_FIXTURES "/") + QLatin1String(name); }

// A table's rows in key order, one line each, values joined by "|" (null as "~").
QString dump(Connection& cn, const QString& sql)
{
    QStringList rows;
    // The column count is read once from the record, so every row gives the same number of fields
    // even where values are null.
    QSqlQuery q = cn.run(sql);
    const int n = q.record().count();
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < n; ++i)
            cols << (q.value(i).isNull() ? QStringLiteral("~") : q.value(i).toString());
        // CRLF pairs inside stored text become the two characters backslash and n, so text spread
        // over several lines stays on one dump line: "A\r\nB" dumps as A\nB, which the expected
        // strings write as "\\n".
        rows << cols.join(u'|').replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    }
    // Rows are joined by a real newline, so an empty result dumps as "" and the last row has no
    // trailing newline.
    return rows.join(u'\n');
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a comparison of two failed reads
    // would still match.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestListingImporter : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Incremented before use by both file makers, so every adventure and listing in one run gets
    // its own name in the same folder, starting at 1.
    int serial = 0;

    // A new standard adventure with one saved game, closed; its path.
    QString adventure()
    {
        const QString path = dir.filePath(QStringLiteral("a%1.sk").arg(++serial));
        // Prompts are in scripted form while the standard content loads, apart from the prompts
        // objects that the tests inspect.
        ScriptedPrompts prompts;
        ConnectionPtr cn = AdventureSchema::createAdventure(path, &StandardContent::LoadStandardContent);
        // The saved game is spread over three tables so that bothLayouts can check that importing
        // leaves each of them alone.
        cn->Execute(QStringLiteral("INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (1, 'kept', 3)"));
        cn->Execute(QStringLiteral("INSERT INTO SavesFlags (sav_id, sav_flags) VALUES (1, 'flags')"));
        cn->Execute(QStringLiteral("INSERT INTO SavesObjects (sav_id, obj_id, obj_desc) VALUES (1, 7, 'a saved rock')"));
        // Closed before returning, so the bytes read from the file are those of a finished
        // adventure before any test opens it again.
        cn->Close();
        return path;
    }

    QString listingFile(const QString& text)
    {
        const QString path = dir.filePath(QStringLiteral("l%1.txt").arg(++serial));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return path;
    }

private slots:
    // Runs after every test function, even one that a failed QVERIFY left early, so a throwing
    // hook never reaches the next test.
    void cleanup() { Connection::setStatementHook({}); }

    void bothLayouts_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::newRow("old") << fixture("listing-old-layout.txt");
        QTest::newRow("today") << fixture("listing-today-layout.txt");
    }
    void bothLayouts()
    {
        QFETCH(QString, listing);
        const QString path = adventure();
        ScriptedPrompts prompts;
        ConnectionPtr cn = Connection::open(path);
        // lastTotal starts at -2 so that if the callback is never called, -1 and -2 differ and the
        // completion check below fails.
        qsizetype lastDone = -1, lastTotal = -2;
        const Report r = importListing(*cn, listing, [&](qsizetype done, qsizetype total) {
            // After the first call, done must rise by exactly one. The first call, made while
            // lastDone is still -1, may start at any value.
            QVERIFY(done == lastDone + 1 || lastDone < 0);
            lastDone = done;
            lastTotal = total;
        });
        QCOMPARE(r.outcome, Outcome::Imported);
        // The last report must equal the total, so the bar ends full.
        QCOMPARE(lastDone, lastTotal);
        // A clean import raises no box.
        QCOMPARE(prompts.shown().size(), 0);

        // Both layouts must fill the tables identically, so one set of expected dumps serves both
        // data rows.
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Sys")),
                 QStringLiteral("Your Adventure Name|~|~|0|4|Courier New|10|10485760|16777215|~"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT loc_id, loc_desc, loc_exit1, loc_exit2, loc_exit3 FROM Locations "
                                          "ORDER BY loc_id")),
                 QStringLiteral("1|You are in a dark cave.\\nWater drips.\\nA tunnel leads north.\\n|nort 2|up 2|~\n"
                                "2|You stand in a sunny meadow.\\n|sout 1|~|~"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Objects ORDER BY obj_id")), QStringLiteral("1|A brass lamp.|LAMP|1|0|0\n2|A rusty spade|SPAD|254|1|0\n3|A woolly hat|~|253|0|1\n"
                                "4|A hidden key|~|252|0|0"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Messages ORDER BY msg_id")), QStringLiteral("1|Fish & chips.\n2|You dig <hard>.\\nNothing.\\n"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Words ORDER BY wrd_id, wrd_text")), QStringLiteral("1|nort\n2|sout\n5|up\n20|get\n20|take\n21|lamp\n22|dig\n100|scor"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM SysMsg ORDER BY sys_id")), QStringLiteral("0|It is too dark to see.\n1|I can also see:\\n\\nReally."));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Events ORDER BY evt_id")), QStringLiteral("1|get|lamp|present 1 eq 5-3 plus 7-2 let 9-1 get 1 ok|20|21\n"
                                "2|dig|_|at 2 message 2 place 2-252 done|22|255"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Status ORDER BY evt_id")), QStringLiteral("1|_ _|at 1 gt 10-200 minus 10-1 swap 1-2"));

        // The saved games stay.
        QCOMPARE(dump(*cn, QStringLiteral("SELECT sav_name FROM Saves")), QStringLiteral("kept"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT sav_flags FROM SavesFlags")), QStringLiteral("flags"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT obj_desc FROM SavesObjects")), QStringLiteral("a saved rock"));

        // The summary lines are joined by CRLF, and every table count appears even when it is
        // small.
        QCOMPARE(summaryText(r), QStringLiteral("Import Complete\r\n\r\nLocations Imported: 2\r\nObjects Imported: 4\r\n"
                                                "Events Imported: 2\r\nStatus Imported: 1\r\nMessages Imported: 2"));
        QCOMPARE(noticeTitle(), QStringLiteral("Important Information"));
        // The notice is checked only by its opening words.
        QVERIFY(noticeText().startsWith(QStringLiteral("Important. Please be aware that importing Descrivo")));
    }

    // Whatever write fails, Abort leaves the file exactly as it was: every statement the
    // import runs is failed in turn.
    void failureAtEveryStatementChangesNothing()
    {
        const QString listing = fixture("listing-today-layout.txt");
        int statements = 0;
        {
            const QString path = adventure();
            ScriptedPrompts prompts;
            ConnectionPtr cn = Connection::open(path);
            // The first run only counts statements. Each counted statement is a point at which the
            // loop below makes the import fail.
            Connection::setStatementHook([&](const QString&) { ++statements; });
            QCOMPARE(importListing(*cn, listing).outcome, Outcome::Imported);
            Connection::setStatementHook({});
        }
        // This guards against a count so small that the loop would test almost nothing.
        QVERIFY(statements > 20);
        for (int failing = 0; failing < statements; ++failing) {
            const QString path = adventure();
            // The bytes are taken from the closed file before it is opened, so they are the
            // baseline that any trace of the import would change.
            const QByteArray before = bytes(path);
            {
                ScriptedPrompts prompts;
                prompts.queueAnswer(Prompts::Abort);
                ConnectionPtr cn = Connection::open(path);
                int seen = 0;
                Connection::setStatementHook([&](const QString& sql) {
                    // Only statement number failing throws (0 fails the very first). A ROLLBACK is
                    // let through so the undo can still run when its turn is the failing one.
                    if (seen++ == failing && !sql.startsWith(QLatin1String("ROLLBACK")))
                        throw VbError(VbError::ProviderError, QStringLiteral("disk I/O error"));
                });
                const Report r = importListing(*cn, listing);
                Connection::setStatementHook({});
                // If the import still reports Imported, no box may have been shown. The failing
                // index is printed so that a failure names its statement.
                QVERIFY2(r.outcome != Outcome::Imported || prompts.shown().isEmpty(), qPrintable(QString::number(failing)));
                // Closed before the bytes are compared, so the comparison sees the file after the
                // connection has let it go.
                cn->Close();
            }
            // The message names the statement index whose failure left a change.
            QVERIFY2(bytes(path) == before, qPrintable(QStringLiteral("statement %1").arg(failing)));
        }
    }

    // Ignore goes on past a row, never past the transaction or the emptying of a table: the
    // import then ends unfinished and the file stays as it was.
    void ignoreNeverPassesTheTransaction_data()
    {
        QTest::addColumn<QString>("failing");
        // Each name is matched as a prefix of the statement, and only its first match throws.
        QTest::newRow("begin") << "BEGIN";
        QTest::newRow("emptying a table") << "DELETE FROM Objects";
        QTest::newRow("commit") << "COMMIT";
    }

    void ignoreNeverPassesTheTransaction()
    {
        QFETCH(QString, failing);
        const QString path = adventure();
        const QByteArray before = bytes(path);
        {
            ScriptedPrompts prompts;
            prompts.queueAnswer(Prompts::Ignore);
            ConnectionPtr cn = Connection::open(path);
            bool failed = false;
            Connection::setStatementHook([&](const QString& sql) {
                // The failed flag limits the failure to the first matching statement, so later
                // statements with the same prefix run normally.
                if (!failed && sql.startsWith(failing)) {
                    failed = true;
                    throw VbError(VbError::ProviderError, QStringLiteral("disk I/O error"));
                }
            });
            const Report r = importListing(*cn, fixture("listing-today-layout.txt"));
            Connection::setStatementHook({});
            QVERIFY(failed);
            QVERIFY(r.outcome != Outcome::Imported);
            // Exactly one box is shown: the failure answered with the queued Ignore.
            QCOMPARE(prompts.shown().size(), 1);
            cn->Close();
        }
        QCOMPARE(bytes(path), before);
    }

    void unreadableListingChangesNothing()
    {
        const QString path = adventure();
        const QByteArray before = bytes(path);
        {
            ScriptedPrompts prompts;
            ConnectionPtr cn = Connection::open(path);
            // missing.txt is never written, so the listing cannot be opened.
            QCOMPARE(importListing(*cn, dir.filePath(QStringLiteral("missing.txt"))).outcome, Outcome::Unreadable);
            // The one box is the report that the listing is unreadable. No answer is queued
            // because none is needed.
            QCOMPARE(prompts.shown().size(), 1);
            cn->Close();
        }
        QCOMPARE(bytes(path), before);
    }

    // A row the database refuses and the author ignores is named in the summary.
    void ignoredRowsAreListed()
    {
        const QString path = adventure();
        ScriptedPrompts prompts;
        // One Ignore is queued for each of the fixture's two locations.
        prompts.queueAnswer(Prompts::Ignore);
        prompts.queueAnswer(Prompts::Ignore);
        ConnectionPtr cn = Connection::open(path);
        Connection::setStatementHook([](const QString& sql) {
            // Only parameterised inserts into Locations are refused. Every other statement,
            // including the transaction, passes.
            if (sql.startsWith(QLatin1String("INSERT INTO Locations")) && sql.contains(u'?'))
                throw VbError(VbError::ProviderError, QStringLiteral("refused"));
        });
        const Report r = importListing(*cn, fixture("listing-today-layout.txt"));
        Connection::setStatementHook({});
        QCOMPARE(r.outcome, Outcome::Imported);
        // Both locations were refused, so none is counted, yet the import as a whole completes.
        QCOMPARE(r.counts.locations, 0);
        QVERIFY2(summaryText(r).endsWith(QStringLiteral("Warnings:\r\nNot imported: location 1\r\nNot imported: location 2")),
                 qPrintable(summaryText(r)));
        // No partial location row is left behind.
        QCOMPARE(dump(*cn, QStringLiteral("SELECT COUNT(*) FROM Locations")), QStringLiteral("0"));
    }
};

// A core application without widgets is enough, since nothing here is shown.
QTEST_GUILESS_MAIN(TestListingImporter)
#include "tst_listingimporter.moc"
