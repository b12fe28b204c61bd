// The importer's writer: both layouts into the tables, saved games kept, the summary, and an
// adventure left byte for byte as it was when any write fails or the listing cannot be read.

#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Listing/ListingImporter.h"
#include "Platform/Database/QtVbError.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/StatementFaults.h"
#include "Support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace ListingImport;
using Prompts::ScriptedPrompts;

namespace {

// Tests ListingImport::importListing, which reads a text listing into an existing adventure file,
// together with the helpers that word its results. adventure() makes a fresh standard adventure
// that holds one saved game and closes it, so each test opens its own file, imports, then compares
// table dumps, the Report's outcome, counts and warnings, and the prompts shown. Faults are
// injected through Connection's statement hook, either directly or through the StatementFault and
// failEachStatementInTurn helpers. cleanup() clears that hook after every test. Byte comparisons
// of the file show that an Ignore stopped at the transaction, an unreadable listing and a listing
// without records each leave the file as it was.
QString fixture(const char* name) { return TestPaths::fixture(QLatin1String(name)); }

// A table's rows in key order, one line each, values joined by "|" (null as "~").
QString dump(Connection& cn, const QString& sql)
{
    // Values are read by column position, so the SELECT fixes the column order. A null becomes
    // "~", and a CRLF inside a value becomes a backslash and "n", so each row stays on one line.
    // Rows are joined by line feeds with none at the end: a row (1, "A" CRLF "B", NULL) gives
    // 1|A\nB|~ with a literal backslash.
    QStringList rows;
    QSqlQuery q = cn.run(sql);
    const int n = q.record().count();
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < n; ++i)
            cols << (q.value(i).isNull() ? QStringLiteral("~") : q.value(i).toString());
        rows << cols.join(u'|').replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    }
    return rows.join(u'\n');
}

// The lines of a listing, each ended by a line feed.
QString lines(const QStringList& list) { return list.join(u'\n') + u'\n'; }

// A condition or action line: the name in columns 21-28, the argument right-aligned in 29-31.
QString entryLine(const QString& name, const QString& argument = {})
{
    // Pads to fixed columns: entryLine("DONE") gives 20 spaces, "DONE" and 4 spaces, then 3
    // spaces, 31 characters in all. leftJustified and rightJustified only pad here, so a longer
    // name or argument is kept whole and pushes the later columns right.
    return QString(20, u' ') + name.leftJustified(8) + argument.rightJustified(3);
}

// Reads the whole file so two snapshots can be compared byte for byte. A file that cannot be
// opened gives an empty array.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test builds its files in one temporary folder that lasts for the whole run.
class TestListingImporter : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by adventure() and listingFile(), so every path made in a run is new: a1.sk, l2.txt,
    // a3.sk and so on.
    int serial = 0;

    // A new standard adventure with one saved game, closed; its path.
    QString adventure()
    {
        // The saved-game rows are what bothLayouts checks after the import, to show that the
        // import keeps the saves.
        const QString path = dir.filePath(QStringLiteral("a%1.sk").arg(++serial));
        ScriptedPrompts prompts;
        ConnectionPtr cn = AdventureSchema::createAdventure(path, &StandardContent::LoadStandardContent);
        cn->Execute(QStringLiteral("INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (1, 'kept', 3)"));
        cn->Execute(QStringLiteral("INSERT INTO SavesFlags (sav_id, sav_flags) VALUES (1, 'flags')"));
        cn->Execute(QStringLiteral("INSERT INTO SavesObjects (sav_id, obj_id, obj_desc) VALUES (1, 7, 'a saved rock')"));
        // Closed so each test opens the file itself, and so bytes() reads what was written.
        cn->Close();
        return path;
    }

    // Writes the text as UTF-8 under a fresh name. If the file cannot be opened, the path is still
    // returned, with no file behind it.
    QString listingFile(const QString& text)
    {
        const QString path = dir.filePath(QStringLiteral("l%1.txt").arg(++serial));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return path;
    }

private slots:
    // Runs after each test function, so a hook left in place by a comparison that failed mid-test
    // does not reach the next test.
    void cleanup() { Connection::setStatementHook({}); }

    // The two fixtures use different layouts, and both must give the same tables, counts and
    // summary.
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
        // lastDone starts below zero, so the first progress call may report any value; after that,
        // each call must raise done by exactly one. lastTotal starts at -2, so if the callback
        // never ran, the final comparison of -1 with -2 fails.
        qsizetype lastDone = -1, lastTotal = -2;
        const Report r = importListing(*cn, listing, [&](qsizetype done, qsizetype total) {
            QVERIFY(done == lastDone + 1 || lastDone < 0);
            lastDone = done;
            lastTotal = total;
        });
        QCOMPARE(r.outcome, Outcome::Imported);
        QCOMPARE(lastDone, lastTotal);
        QCOMPARE(prompts.shown().size(), 0);

        // The Sys row is compared whole, column by column, as the import leaves it.
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Sys")),
                 QStringLiteral("Your Adventure Name|~|~|0|4|Courier New|10|10485760|16777215|~"));
        // Descriptions keep their line breaks, which dump shows as a backslash and "n". Exits are
        // stored as a word and a location, such as "nort 2", and exit columns the listing does not
        // fill stay null.
        QCOMPARE(dump(*cn, QStringLiteral("SELECT loc_id, loc_desc, loc_exit1, loc_exit2, loc_exit3 FROM Locations "
                                          "ORDER BY loc_id")),
                 QStringLiteral("1|You are in a dark cave.\\nWater drips.\\nA tunnel leads north.\\n|nort 2|up 2|~\n"
                                "2|You stand in a sunny meadow.\\n|sout 1|~|~"));
        // obj_name stays null for objects the listing gives no word. The key, which has no start
        // location, is stored at 252, as in objectWithoutStartLocation.
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Objects ORDER BY obj_id")), QStringLiteral("1|A brass lamp.|LAMP|1|0|0\n2|A rusty spade|SPAD|254|1|0\n3|A woolly hat|~|253|0|1\n"
                                "4|A hidden key|~|252|0|0"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Messages ORDER BY msg_id")), QStringLiteral("1|Fish & chips.\n2|You dig <hard>.\\nNothing.\\n"));
        // Two words share number 20, so ordering by wrd_text as well keeps the dump stable. The
        // 255 "_" row is present here too.
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Words ORDER BY wrd_id, wrd_text")), QStringLiteral("1|nort\n2|sout\n5|up\n20|get\n20|take\n21|lamp\n22|dig\n100|scor\n255|_"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM SysMsg ORDER BY sys_id")), QStringLiteral("0|It is too dark to see.\n1|I can also see:\\n\\nReally."));
        // Each event's conditions and actions are joined into one lower-case action text, with the
        // word numbers in the last two columns. An event with no second word gets "_" and 255.
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Events ORDER BY evt_id")), QStringLiteral("1|get|lamp|present 1 eq 5-3 plus 7-2 let 9-1 get 1 ok|20|21\n"
                                "2|dig|_|at 2 message 2 place 2-252 done|22|255"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Status ORDER BY evt_id")), QStringLiteral("1|_ _|at 1 gt 10-200 minus 10-1 swap 1-2"));

        // The saved games stay.
        QCOMPARE(dump(*cn, QStringLiteral("SELECT sav_name FROM Saves")), QStringLiteral("kept"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT sav_flags FROM SavesFlags")), QStringLiteral("flags"));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT obj_desc FROM SavesObjects")), QStringLiteral("a saved rock"));

        // The summary counts match the rows dumped above: 2 locations, 4 objects, 2 events, 1
        // status entry and 2 messages.
        QCOMPARE(summaryText(r), QStringLiteral("Import Complete\r\n\r\nLocations Imported: 2\r\nObjects Imported: 4\r\n"
                                                "Events Imported: 2\r\nStatus Imported: 1\r\nMessages Imported: 2"));
        QCOMPARE(noticeTitle(), QStringLiteral("Important Information"));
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
            Connection::setStatementHook([&](const QString&) { ++statements; });
            QCOMPARE(importListing(*cn, listing).outcome, Outcome::Imported);
            Connection::setStatementHook({});
        }
        // Makes sure the count comes from a real import.
        QVERIFY(statements > 20);
        // Each run gets a new adventure from the first lambda, and the second lambda runs the
        // import with a prompt answered Abort. The total returned must equal the statement count
        // above.
        const int failed = TestSupport::failEachStatementInTurn(
            [&] { return adventure(); },
            [&](const QString& path, int failing) {
                ScriptedPrompts prompts;
                prompts.queueAnswer(Prompts::Abort);
                ConnectionPtr cn = Connection::open(path);
                const Report r = importListing(*cn, listing);
                // A run that still reports Imported must have shown no prompt. On failure, the
                // message gives which statement was failing.
                QVERIFY2(r.outcome != Outcome::Imported || prompts.shown().isEmpty(), qPrintable(QString::number(failing)));
                cn->Close();
            });
        QCOMPARE(failed, statements);
    }

    // Ignore goes on past a row, never past the transaction or the emptying of a table: the
    // import then ends unfinished and the file stays as it was.
    void ignoreNeverPassesTheTransaction_data()
    {
        QTest::addColumn<QString>("failing");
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
            // Fails the statement given by failing. fault.failed() below confirms that exactly one
            // failure happened.
            TestSupport::StatementFault fault(failing, 1, 1);
            const Report r = importListing(*cn, fixture("listing-today-layout.txt"));
            // Lifted before the comparisons, so the hook is gone even if a comparison then fails.
            fault.lift();
            QCOMPARE(fault.failed(), 1);
            QVERIFY(r.outcome != Outcome::Imported);
            // One prompt was shown and answered Ignore, and still the outcome is not Imported.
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
            // A listing path with no file behind it gives Unreadable and exactly one prompt.
            QCOMPARE(importListing(*cn, dir.filePath(QStringLiteral("missing.txt"))).outcome, Outcome::Unreadable);
            QCOMPARE(prompts.shown().size(), 1);
            cn->Close();
        }
        QCOMPARE(bytes(path), before);
    }

    // A text that the listing leaves empty is stored as the empty text, never as Null, which
    // the story engine cannot load.
    void emptyTextsAreStoredEmpty_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");
        // The header for message 2 follows message 1's header at once, so message 1 has no text
        // and is expected as the empty text: "1|" in the dump, where a null would show as "1|~".
        QTest::newRow("message followed at once by the next header")
            << lines({"6b00: Location   1", "Room", "Messages.", "6c00: Message   1", "6c10: Message   2", "Hi",
                      "6f00: Connections from   1"})
            << "SELECT msg_id, msg_text FROM Messages ORDER BY msg_id" << "1|\n2|Hi";
        QTest::newRow("system message followed at once by the next header")
            << lines({"System messages.", "--", "ff00: System message  0", "ff01: System message  1", "Lit.", "#define"})
            << "SELECT sys_id, sys_msg FROM SysMsg ORDER BY sys_id" << "0|\n1|Lit.";
        // The header is the listing's last line, with no text after it.
        QTest::newRow("object header on the last line")
            << lines({"6e00: Object   1"}) << "SELECT obj_id, obj_desc FROM Objects" << "1|";
    }

    void emptyTextsAreStoredEmpty()
    {
        QFETCH(QString, listing);
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        const QString path = adventure();
        ScriptedPrompts prompts;
        ConnectionPtr cn = Connection::open(path);
        QCOMPARE(importListing(*cn, listingFile(listing)).outcome, Outcome::Imported);
        QCOMPARE(dump(*cn, sql), rows);
    }

    // An object that no start-location line places starts not created, and the summary says so.
    void objectWithoutStartLocation()
    {
        const QString path = adventure();
        ScriptedPrompts prompts;
        ConnectionPtr cn = Connection::open(path);
        // Only object 1 has an "initially carried" line, so object 2 has no start location.
        const Report r = importListing(*cn, listingFile(lines({"6e00: Object   1", "A lamp", "6e10: Object   2", "A key",
                                                               "7100: Object   1 is initially carried."})));
        QCOMPARE(r.outcome, Outcome::Imported);
        // Object 1, carried, is stored at 254; object 2 is stored at 252 and gets the one warning.
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Objects ORDER BY obj_id")),
                 QStringLiteral("1|A lamp|~|254|1|0\n2|A key|~|252|0|0"));
        QCOMPARE(r.warnings, QStringList{QStringLiteral("Object 2 has no start location in the listing; it is stored "
                                                        "as not created (252).")});
        // The summary ends with a Warnings block that holds this warning.
        QVERIFY(summaryText(r).endsWith(QStringLiteral("Warnings:\r\n") + r.warnings.first()));
    }

    // The "any word" entry 255 "_" is added when the listing lacks it, and only then.
    void anyWordAdded_data()
    {
        QTest::addColumn<QString>("vocabulary");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("event");
        // With only DIG in the vocabulary, 255 "_" is added, and the event's second word number is
        // 255. When the listing gives "_" under 200, no 255 row is added and the event uses 200.
        QTest::newRow("lacking") << "7000: Word  22: DIG " << "22|dig\n255|_" << "dig|_|22|255";
        QTest::newRow("under its own number") << "7000: Word  22: DIG \n7001: Word 200: _   " << "22|dig\n200|_"
                                              << "dig|_|22|200";
    }

    void anyWordAdded()
    {
        QFETCH(QString, vocabulary);
        QFETCH(QString, words);
        QFETCH(QString, event);
        const QString path = adventure();
        ScriptedPrompts prompts;
        ConnectionPtr cn = Connection::open(path);
        // Starts unequal, so the final comparison fails if the progress callback never ran.
        qsizetype lastDone = 0, lastTotal = -1;
        const Report r = importListing(*cn,
                                       listingFile(lines({"6a10: Response [Event] table", "6c80: DIG    Conditions:",
                                                          "6c80: Actions:", entryLine("DONE"), "Objects.", vocabulary})),
                                       [&](qsizetype done, qsizetype total) {
                                           lastDone = done;
                                           lastTotal = total;
                                       });
        QCOMPARE(r.outcome, Outcome::Imported);
        QCOMPARE(lastDone, lastTotal);
        QCOMPARE(dump(*cn, QStringLiteral("SELECT * FROM Words ORDER BY wrd_id")), words);
        QCOMPARE(dump(*cn, QStringLiteral("SELECT evt_word1, evt_word2, evt_word1no, evt_word2no FROM Events")), event);
    }

    // A listing in which nothing of an adventure is found is refused before anything is
    // touched: a failed tool run leaves such a file.
    void listingWithoutRecordsIsRefused_data()
    {
        QTest::addColumn<QString>("listing");
        // Each listing holds no location, object, message, event or word record. The result is
        // NoRecords with no prompt, and the file is unchanged.
        QTest::newRow("empty") << QString();
        QTest::newRow("a failed run's words")
            << "Descrivo 0.6\nError: the snapshot could not be read.\nTry including the -L option.\n";
        QTest::newRow("headings without records") << lines({"Objects.", "Locations.", "Messages.", "System messages."});
        // What the outside tool writes when it fails without its switch for older games.
        QTest::newRow("a carry limit and the tables' headings")
            << lines({"6a00: Player can carry   4 objects", "", "6a10: Response [Event] table", "",
                      "6b10: Process [Status] table", "", "Objects."});
    }

    void listingWithoutRecordsIsRefused()
    {
        QFETCH(QString, listing);
        const QString path = adventure();
        const QByteArray before = bytes(path);
        {
            ScriptedPrompts prompts;
            ConnectionPtr cn = Connection::open(path);
            const Report r = importListing(*cn, listingFile(listing));
            QCOMPARE(r.outcome, Outcome::NoRecords);
            QCOMPARE(prompts.shown().size(), 0);
            // The standard content's words are still there, shown by a count above zero.
            QCOMPARE(dump(*cn, QStringLiteral("SELECT COUNT(*) FROM Words")).toInt() > 0, true);
            cn->Close();
        }
        QCOMPARE(bytes(path), before);
        // The NoRecords wording is fixed.
        QCOMPARE(noRecordsText(), QStringLiteral("No adventure records were found in this listing; nothing was changed."));
    }

    // A listing that is a folder, or cannot be read, says what is wrong with it.
    void unreadableListingSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // %1 is replaced by the listing's path. The "no permission" text ends at the colon and
        // space, since the system's reason follows it and varies.
        QTest::newRow("missing") << "missing" << "File not found: %1";
        QTest::newRow("folder") << "folder" << "The listing %1 is a folder, not a file.";
        QTest::newRow("no permission") << "no permission" << "The listing %1 cannot be read: ";
    }

    void unreadableListingSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // A path under the temporary folder with nothing at it; the "folder" case then creates a
        // folder there.
        QString listing = dir.filePath(QStringLiteral("l%1").arg(++serial));
        if (kind == u"folder") {
            QVERIFY(QDir().mkpath(listing));
        } else if (kind == u"no permission") {
            listing = listingFile(QStringLiteral("6b00: Location   1\nRoom\n"));
            // Only the owner's write permission is left, so a normal user cannot read the file.
            QVERIFY(QFile::setPermissions(listing, QFileDevice::WriteOwner));
            QFile probe(listing);
            // If the file can still be opened, as it can for some users, the case is skipped.
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("this user reads files whatever their permissions");
        }
        const QString path = adventure();
        const QByteArray before = bytes(path);
        {
            ScriptedPrompts prompts;
            ConnectionPtr cn = Connection::open(path);
            QCOMPARE(importListing(*cn, listing).outcome, Outcome::Unreadable);
            QCOMPARE(prompts.shown().size(), 1);
            QVERIFY2(prompts.shown()[0].text.contains(message.arg(listing)), qPrintable(prompts.shown()[0].text));
            cn->Close();
        }
        QCOMPARE(bytes(path), before);
    }

    // Records past what the story engine holds are imported as before, with one warning for
    // each kind that names its first such record.
    void recordsPastTheEngine_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("warnings");
        // Builds header and text pairs for each id. arg(id, 3) pads the number to width 3, so 1
        // becomes "  1".
        const auto numbered = [](const char* header, const char* text, std::initializer_list<int> ids) {
            QStringList out;
            for (int id : ids)
                out << QString::fromLatin1(header).arg(id, 3) << QString::fromLatin1(text);
            return out;
        };
        // The one warning text each kind is expected to give, naming its first record past the
        // limit and what the engine holds.
        const auto past = [](const QString& record, const QString& holds) {
            return QStringLiteral("%1 is past what the story engine holds (%2); it and any like it are imported, "
                                  "but a game cannot use them.").arg(record, holds);
        };
        // 0 and 255 are both within range, so no warning is expected.
        QTest::newRow("locations up to 255") << lines(numbered("6b00: Location %1", "Room", {0, 255}) << "Messages.")
                                             << "SELECT COUNT(*) FROM Locations" << "2" << QStringList();
        // Locations 300 and 301 are both past the range, but only the first, 300, is named, and
        // all 4 rows are imported.
        QTest::newRow("location 300")
            << lines(numbered("6b00: Location %1", "Room", {1, 300, 2, 301}) << "Messages.")
            << "SELECT COUNT(*) FROM Locations" << "4"
            << QStringList{past("Location 300", "locations numbered 0 to 255")};
        QTest::newRow("message 256")
            << lines(numbered("6c00: Message %1", "Hi", {256, 3}) << "6f00: Connections from   1")
            << "SELECT COUNT(*) FROM Messages" << "2" << QStringList{past("Message 256", "messages numbered 0 to 255")};
        QTest::newRow("object 999")
            << lines(numbered("6e00: Object %1", "A lamp", {999}) << "7100: Object 999 is initially carried.")
            << "SELECT obj_id FROM Objects" << "999"
            << QStringList{past("Object 999", "objects numbered 0 to 255, at most 256 of them")};
        // "message400" has no space before the number because it fills the three-wide field.
        QTest::newRow("system message 400")
            << lines({"System messages.", "--", "ff00: System message400", "Dark.", "#define"})
            << "SELECT sys_id FROM SysMsg" << "400"
            << QStringList{past("System message 400", "system messages numbered 0 to 255, at most 256 of them")};
        // Builds 1,100 events and 1,025 status entries. Event 1026 is the first event past 1025,
        // while 1,025 status entries fit and draw no warning.
        QStringList events{"6a10: Response [Event] table"};
        QStringList status{"6d00: Process [Status] table"};
        for (int i = 0; i < 1100; ++i) {
            events << "6c80: DIG    Conditions:" << "6c80: Actions:" << entryLine("DONE");
            if (i < 1025)
                status << "6c80:    Conditions:" << "6c80: Actions:" << entryLine("DONE");
        }
        QTest::newRow("1,100 events") << lines(events << "Objects.") << "SELECT COUNT(*) FROM Events" << "1100"
                                      << QStringList{past("Event 1026", "1025 events")};
        QTest::newRow("1,025 status entries") << lines(status << "Objects.") << "SELECT COUNT(*) FROM Status" << "1025"
                                              << QStringList();
        QStringList vocabulary;
        // i % 250 numbers the rows 0 to 249 and then 0 to 49 again, while the texts W000 to W299
        // stay distinct. Row 257 is i = 256, and 256 % 250 = 6, hence "Word 6". The count is 301
        // because "_" 255 is added.
        for (int i = 0; i < 300; ++i)
            vocabulary << QStringLiteral("7000: Word %1: W%2").arg(i % 250, 3).arg(i, 3, 10, QLatin1Char('0'));
        QTest::newRow("300 words") << lines(vocabulary) << "SELECT COUNT(*) FROM Words" << "301"
                                   << QStringList{past("Word 6 (row 257 of the vocabulary)", "256 words")};
    }

    void recordsPastTheEngine()
    {
        QFETCH(QString, listing);
        QFETCH(QString, count);
        QFETCH(QString, rows);
        QFETCH(QStringList, warnings);
        const QString path = adventure();
        ScriptedPrompts prompts;
        ConnectionPtr cn = Connection::open(path);
        const Report r = importListing(*cn, listingFile(listing));
        QCOMPARE(r.outcome, Outcome::Imported);
        QCOMPARE(dump(*cn, count), rows);
        // Only warnings about the story engine are compared; the others this listing gives are
        // left out.
        QStringList past;
        for (const QString& w : r.warnings)
            if (w.contains(u"story engine"))
                past << w;
        QCOMPARE(past, warnings);
    }

    // The summary box lists the first warnings and says how many more there are.
    void summaryListsTheFirstWarnings_data()
    {
        // shown is how many warnings the summary may list; -1 asks for all of them.
        QTest::addColumn<int>("warnings");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("more");
        QTest::newRow("20 of 20") << 20 << 20 << QString();
        QTest::newRow("20 of 21") << 21 << 20 << "\r\n\u2026 and 1 more";
        QTest::newRow("20 of 300") << 300 << 20 << "\r\n\u2026 and 280 more";
        QTest::newRow("all") << 300 << -1 << QString();
    }

    void summaryListsTheFirstWarnings()
    {
        QFETCH(int, warnings);
        QFETCH(int, shown);
        QFETCH(QString, more);
        Report r;
        r.outcome = Outcome::Imported;
        for (int i = 1; i <= warnings; ++i)
            r.warnings << QStringLiteral("Line %1: a warning").arg(i);
        const QString text = summaryText(r, shown);
        // The warnings expected in the box: the first shown of them, or all of them when shown is
        // negative.
        const QStringList listed = r.warnings.first(shown < 0 ? warnings : qMin(shown, warnings));
        // The expected text is the summary of an Imported report with no warnings, then the
        // Warnings block, then the "… and N more" line when some warnings are left out: 21
        // warnings with 20 shown gives "and 1 more".
        QCOMPARE(text, summaryText(Report{{Outcome::Imported, {}}, {}, {}}) + QStringLiteral("\r\n\r\nWarnings:\r\n")
                           + listed.join(QStringLiteral("\r\n")) + more);
        // The details text holds every warning, joined by line feeds, whatever number the box
        // shows.
        QCOMPARE(warningDetails(r), r.warnings.join(u'\n'));
    }

    // A row the database refuses and the author ignores is named in the summary.
    void ignoredRowsAreListed()
    {
        const QString path = adventure();
        ScriptedPrompts prompts;
        prompts.queueAnswer(Prompts::Ignore);
        prompts.queueAnswer(Prompts::Ignore);
        ConnectionPtr cn = Connection::open(path);
        // Only INSERTs into Locations that contain a "?" are refused, and each is thrown as a
        // database error. The two Ignore answers cover one prompt for each of the fixture's two
        // locations.
        Connection::setStatementHook([](const QString& sql) {
            if (sql.startsWith(QLatin1String("INSERT INTO Locations")) && sql.contains(u'?'))
                throw VbError(VbError::ProviderError, QStringLiteral("refused"));
        });
        const Report r = importListing(*cn, fixture("listing-today-layout.txt"));
        Connection::setStatementHook({});
        QCOMPARE(r.outcome, Outcome::Imported);
        // Neither location is counted. Each refused row is named in the summary, and the table
        // stays empty.
        QCOMPARE(r.counts.locations, 0);
        QVERIFY2(summaryText(r).endsWith(QStringLiteral("Warnings:\r\nNot imported: location 1\r\nNot imported: location 2")),
                 qPrintable(summaryText(r)));
        QCOMPARE(dump(*cn, QStringLiteral("SELECT COUNT(*) FROM Locations")), QStringLiteral("0"));
    }
};

// Runs the tests without a GUI application. The .moc include supplies the Q_OBJECT code for a
// class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestListingImporter)
#include "tst_listingimporter.moc"
