/*
 * Tests for EditHistory, which records commands run on an open adventure connection as steps that
 * can be undone and redone. Each test seeds an adventure with known locations, objects, messages,
 * status rows and events, binds a history to its connection and runs commands inside `record`. It
 * then compares every row, with its rowid and the kind of each value, after undo and redo. Changes
 * by another program go through `outside` on a second connection, to check that undo and redo
 * refuse steps whose rows have changed since and leave the file's bytes as they were. Other tests
 * cover file replacement, statement faults, nested and throwing commands, open transactions,
 * rebinding after a close and the cap of MaxSteps.
 */
#include "Common/Format/AdventureFile.h"
#include "Common/Format/Backups.h"
#include "Common/Format/EditHistory.h"
#include "Support/SeededAdventure.h"
#include "Support/StatementFaults.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// Rows added on top of what seededAdventure writes; tests rely on their numbers, such as Location
// 2 being 'Attic' and Status rows 'w1' and 'w2'.
const QStringList seed = {
    "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'Hall', 'N 1'), (1, 'Cellar', 'S 0'), "
    "(2, 'Attic', NULL), (3, 'Garden', NULL)",
    "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a lamp', 'LAMP', 0), "
    "(2, 'a key', 'KEY', 1), (3, 'a rope', 'ROPE', 2), (4, 'a coin', 'COIN', 3)",
    "INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'The door creaks.'), (2, 'Nothing happens.'), (3, 'You win.')",
    "INSERT INTO Status (evt_word, evt_action) VALUES ('w1', 'message 1 ok'), ('w2', 'message 2 ok')",
    "INSERT INTO Events (evt_word1, evt_word2, evt_action) VALUES ('open', 'door', 'message 1 ok'), "
    "('take', 'lamp', 'get 1 ok')",
};

// Every row of every table but the counters, with its rowid and each value's kind, in stored
// order: two files give the same list exactly when their rows are the same.
QStringList rowsOf(Connection& cn)
{
    QStringList out;
    for (const QString& table : cn.tableNames()) {
        // sqlite_sequence holds the AUTOINCREMENT counters, which undo leaves raised (see
        // countersAreNotLowered), so comparing it would make an undone file differ from the
        // original.
        if (table == u"sqlite_sequence")
            continue;
        // rowid is included, so a row put back under another rowid does not compare equal.
        QSqlQuery q = cn.run(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(Connection::quoted(table)));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Each value is tagged with its kind, so the text '1' and the number 1, or a blob
                // and text with the same bytes, stay different.
                if (v.isNull())
                    values << QStringLiteral("null");
                else if (v.typeId() == QMetaType::QString)
                    values << u't' + v.toString();
                else if (v.typeId() == QMetaType::QByteArray)
                    values << u'b' + QString::fromLatin1(v.toByteArray().toHex());
                else
                    values << u'n' + v.toString();
            }
            out << table + u'|' + values.join(u'|');
        }
    }
    return out;
}

void runAll(Connection& cn, const QStringList& sql)
{
    for (const QString& s : sql)
        cn.Execute(s);
}

// A change made by another program: its own connection, closed again.
void outside(const QString& path, const QStringList& sql)
{
    // A second connection that the history is not bound to, so its changes are ones the history
    // did not record.
    ConnectionPtr other = Connection::open(path);
    runAll(*other, sql);
    other->Close();
}

// An import's shape: every table emptied and filled again in one transaction, the locations
// taking each other's numbers on the way.
const QStringList importLike = {
    "DELETE FROM Events", "DELETE FROM Objects", "DELETE FROM Locations", "DELETE FROM Messages",
    "DELETE FROM Status", "DELETE FROM SysMsg", "DELETE FROM Words", "DELETE FROM Sys",
    "INSERT INTO Sys (sys_advname, sys_objcarried) VALUES ('Imported', 6)",
    "INSERT INTO Locations (loc_id, loc_desc) VALUES (3, 'Dock'), (2, 'Quay'), (1, 'Pier'), (0, 'Shore'), (4, 'Sea')",
    "INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'Gulls cry.')",
    "INSERT INTO Words (wrd_id, wrd_text) VALUES (1, 'go'), (2, 'swim')",
    "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (0, 'a net', 'NET', 1)",
    "INSERT INTO SysMsg (sys_id, sys_msg) VALUES (1, 'You cannot.')",
    "INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action) VALUES (1, 'swim', '_', 'goto 4 ok')",
    "INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (1, 'tide', 'message 1')",
};

} // namespace

class TestEditHistory : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Counts adventures made in this run, so each test gets its own file.
    int serial = 0;

    // Seeds a new adventure with the shared rows plus `more`, which lets a data row set up tables
    // before the history is bound.
    QString adventure(const QStringList& more = {})
    {
        return TestSupport::seededAdventure(dir.filePath(QStringLiteral("a%1.sk").arg(++serial)), seed + more);
    }

private slots:
    void undoRedo_data();
    void undoRedo();
    void tablesMadeByACommandStayEmpty();
    void countersAreNotLowered();
    void fileReplacement_data();
    void fileReplacement();
    void newCommandDropsRedo();
    void emptyCommandsAreNotKept_data();
    void emptyCommandsAreNotKept();
    void conflict_data();
    void conflict();
    void redoConflict();
    void faultMidUndo();
    void labels();
    void bindingToFiles_data();
    void bindingToFiles();
    void anotherWriterWhileRecording();
    void commandsThatCannotBeRecorded();
    void commandThatThrows();
    void nestedCommands();
    void oldestStepsGo();
};

void TestEditHistory::undoRedo_data()
{
    QTest::addColumn<QStringList>("command");
    // Whether the command runs inside one Transaction or as separate statements; either way the
    // history must make a single step of it.
    QTest::addColumn<bool>("oneTransaction");
    QTest::addColumn<QStringList>("earlier"); // made before the history is bound

    QTest::newRow("update of a row") << QStringList{"UPDATE Locations SET loc_desc = 'A cold hall' WHERE loc_id = 0"}
                                     << false << QStringList();
    QTest::newRow("update of the case only")
        << QStringList{"UPDATE Messages SET msg_text = 'THE DOOR CREAKS.' WHERE msg_id = 1",
                       "UPDATE Events SET evt_action = 'MESSAGE 1 OK' WHERE evt_word1 = 'open'"}
        << false << QStringList();
    QTest::newRow("insert") << QStringList{"INSERT INTO Locations (loc_id, loc_desc) VALUES (7, 'Tower')",
                                           "INSERT INTO Events (evt_word1, evt_word2, evt_action) VALUES ('go', 'up', 'goto 7')"}
                            << false << QStringList();
    QTest::newRow("delete of several rows")
        << QStringList{"DELETE FROM Objects WHERE obj_id IN (2, 3, 4)", "DELETE FROM Events WHERE evt_id >= 5",
                       "DELETE FROM Locations WHERE loc_id >= 2"}
        << true << QStringList();
    // Changes rows in five tables at once, including SysMsg rows that the shared seed does not add
    // itself.
    QTest::newRow("replace across the adventure")
        << QStringList{"UPDATE Locations SET loc_desc = replace(loc_desc, 'a', 'o')",
                       "UPDATE Messages SET msg_text = replace(msg_text, 'o', '0')",
                       "UPDATE Events SET evt_action = replace(evt_action, 'ok', 'done')",
                       "UPDATE Status SET evt_action = replace(evt_action, 'message', 'mes')",
                       "UPDATE SysMsg SET sys_msg = sys_msg || '!' WHERE sys_id <= 3"}
        << true << QStringList();
    QTest::newRow("vocabulary word") << QStringList{"INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'lamp')"} << false << QStringList();
    QTest::newRow("import of a listing") << importLike << true << QStringList();
    // Tables made inside the command: Notes has no primary key, so only its rowid tells its rows
    // apart, and obj_worn is updated on an existing object.
    QTest::newRow("tables made when first needed")
        << QStringList{"CREATE TABLE IF NOT EXISTS Walkthroughs(wlk_id INTEGER PRIMARY KEY, wlk_name TEXT NOT NULL) STRICT",
                       "INSERT INTO Walkthroughs (wlk_id, wlk_name) VALUES (1, 'Main line'), (2, 'Short cut')",
                       "CREATE TABLE Notes(note_no INTEGER NOT NULL, note_text TEXT) STRICT",
                       "INSERT INTO Notes VALUES (1, 'check the cellar'), (2, NULL)",
                       "UPDATE Objects SET obj_worn = 1 WHERE obj_id = 1"}
        << false << QStringList();
    // The two names are swapped through 'spare' under a UNIQUE constraint, so undo and redo must
    // put both back without the constraint refusing them.
    QTest::newRow("names swapped under a unique index")
        << QStringList{"UPDATE Walkthroughs SET wlk_name = 'spare' WHERE wlk_id = 1",
                       "UPDATE Walkthroughs SET wlk_name = 'Main line' WHERE wlk_id = 2",
                       "UPDATE Walkthroughs SET wlk_name = 'Short cut' WHERE wlk_id = 1"}
        << true
        << QStringList{"CREATE TABLE Walkthroughs(wlk_id INTEGER PRIMARY KEY, wlk_name TEXT NOT NULL UNIQUE) STRICT",
                       "INSERT INTO Walkthroughs VALUES (1, 'Main line'), (2, 'Short cut')"};
}

void TestEditHistory::undoRedo()
{
    QFETCH(QStringList, command);
    QFETCH(bool, oneTransaction);
    QFETCH(QStringList, earlier);
    const QString path = adventure(earlier);
    QVERIFY(!path.isEmpty());
    ConnectionPtr cn = AdventureFile::open(path);
    EditHistory history;
    // Rows made by `earlier` come before the binding, so they belong to the file the history
    // starts from.
    history.bind(cn);
    const QStringList before = rowsOf(*cn);

    const EditHistory::Report made = history.record(QStringLiteral("The command"), [&] {
        if (oneTransaction) {
            Transaction t(*cn);
            runAll(*cn, command);
            t.commit();
        } else {
            runAll(*cn, command);
        }
    });
    QVERIFY2(made.ok(), qPrintable(made.reason));
    // rows is the number of rows the step changed; every command here changes at least one.
    QVERIFY(made.rows > 0);
    const QStringList after = rowsOf(*cn);
    QVERIFY(after != before);
    QCOMPARE(history.undoLabel(), QStringLiteral("The command"));

    // Two rounds, to show that a redone step can be undone again with the same row count.
    for (int round = 0; round < 2; ++round) {
        const EditHistory::Report undone = history.undo();
        QVERIFY2(undone.ok(), qPrintable(undone.reason));
        QCOMPARE(undone.rows, made.rows);
        QCOMPARE(rowsOf(*cn), before);
        const EditHistory::Report redone = history.redo();
        QVERIFY2(redone.ok(), qPrintable(redone.reason));
        QCOMPARE(rowsOf(*cn), after);
    }
    // After the last undo the single step sits on the redo side and nothing is left to undo.
    QVERIFY(history.undo().ok());
    QCOMPARE(rowsOf(*cn), before);
    QVERIFY(!history.canUndo());
    cn->Close();
}

void TestEditHistory::tablesMadeByACommandStayEmpty()
{
    ConnectionPtr cn = AdventureFile::open(adventure());
    EditHistory history;
    history.bind(cn);
    QVERIFY(history.record(QStringLiteral("Record Walkthrough"), [&] {
        runAll(*cn, {"CREATE TABLE Walkthroughs(wlk_id INTEGER PRIMARY KEY, wlk_name TEXT NOT NULL) STRICT",
                     "INSERT INTO Walkthroughs (wlk_name) VALUES ('Main line')"});
    }).ok());
    // The undo takes out the inserted row but leaves the table the command created, empty.
    QVERIFY(history.undo().ok());
    QVERIFY(cn->tableNames().contains(QStringLiteral("Walkthroughs")));
    QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM Walkthroughs")).toInt(), 0);
    // Redo puts the row back under the number it had, 1, the first key in the empty table.
    QVERIFY(history.redo().ok());
    QCOMPARE(cn->scalar(QStringLiteral("SELECT wlk_name FROM Walkthroughs WHERE wlk_id = 1")).toString(),
             QStringLiteral("Main line"));
    cn->Close();
}

void TestEditHistory::countersAreNotLowered()
{
    ConnectionPtr cn = AdventureFile::open(adventure());
    EditHistory history;
    history.bind(cn);
    // Inserts an event with no number, so the AUTOINCREMENT counter picks one, and returns that
    // number.
    const auto add = [&] {
        cn->Execute(QStringLiteral("INSERT INTO Events (evt_word1, evt_word2, evt_action) VALUES ('go', 'up', 'ok')"));
        return cn->scalar(QStringLiteral("SELECT max(evt_id) FROM Events")).toInt();
    };
    int first = 0;
    QVERIFY(history.record(QStringLiteral("New Event"), [&] { first = add(); }).ok());
    QVERIFY(history.undo().ok());
    QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM Events WHERE evt_id = ?"), {first}).toInt(), 0);
    // The counter still holds the number of the undone row.
    QCOMPARE(cn->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Events'")).toInt(), first);
    // The number handed out before is not handed out again; the redo puts its row back as it was.
    int second = 0;
    QVERIFY(history.record(QStringLiteral("New Event"), [&] { second = add(); }).ok());
    QCOMPARE(second, first + 1);
    QVERIFY(history.undo().ok());
    QVERIFY(history.redo().ok());
    // After undo and redo the row has its first number again, not a fresh one.
    QCOMPARE(cn->scalar(QStringLiteral("SELECT max(evt_id) FROM Events")).toInt(), second);
    cn->Close();
}

void TestEditHistory::fileReplacement_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("restore of an older backup") << true;
    QTest::newRow("new adventure from text over the file") << false;
}

void TestEditHistory::fileReplacement()
{
    QFETCH(bool, restore);
    const QString path = adventure();
    ConnectionPtr cn = AdventureFile::open(path);
    EditHistory history;
    history.bind(cn);
    const QStringList original = rowsOf(*cn);
    QString older;
    if (restore) {
        // Taken with reason Delete, so the loop below, which looks for the Restore entry, cannot
        // pick this copy.
        const Backups::Taken taken = Backups::take(*cn, path, Backups::Reason::Delete);
        QVERIFY2(taken.ok(), qPrintable(taken.reason));
        older = taken.path;
    }
    // A step before the replacement, with a table the older backup lacks.
    QVERIFY(history.record(QStringLiteral("Record Walkthrough"), [&] {
        runAll(*cn, {"CREATE TABLE Walkthroughs(wlk_id INTEGER PRIMARY KEY, wlk_name TEXT NOT NULL) STRICT",
                     "INSERT INTO Walkthroughs (wlk_name) VALUES ('Main line')",
                     "UPDATE Locations SET loc_desc = 'A great hall' WHERE loc_id = 0"});
    }).ok());
    const QStringList before = rowsOf(*cn);
    // Closed before the file is replaced: the restore and the rename below act on the file, not on
    // this connection.
    cn->Close();

    QString copyBefore;
    if (restore) {
        const Result<Backups::Outcome> restored = Backups::restore(older, path);
        QVERIFY2(restored.ok(), qPrintable(restored.reason));
        // The restore backed up the file before replacing it, with reason Restore; that copy is
        // the state the replacement step leads away from.
        for (const Backups::Entry& e : Backups::list(path))
            if (e.reason == Backups::Reason::Restore)
                copyBefore = e.path;
    } else {
        // For a text replacement the caller backs up the file itself, with reason Text, before
        // writing over it.
        const Backups::Taken taken = Backups::takeOfFile(path, Backups::Reason::Text);
        QVERIFY2(taken.ok(), qPrintable(taken.reason));
        copyBefore = taken.path;
        // The new adventure: other rows, a table of its own, another password verifier.
        const QString made = TestSupport::seededAdventure(
            dir.filePath(QStringLiteral("text%1.sk").arg(serial)),
            {"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'Beach'), (5, 'Cliff')",
             "CREATE TABLE Notes(note_no INTEGER NOT NULL, note_text TEXT) STRICT",
             "INSERT INTO Notes VALUES (1, 'from the text')"});
        QVERIFY(!made.isEmpty());
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(made, path));
    }
    QVERIFY(!copyBefore.isEmpty());
    // Kept so the check below can show that recordReplacement and the undos only read the copy.
    const QByteArray copyBytes = TestSupport::fileBytes(copyBefore);

    cn = AdventureFile::open(path);
    const QStringList after = rowsOf(*cn);
    QVERIFY(after != before);
    // Recorded after the fact on the new connection: the step leads from the rows in copyBefore to
    // the rows the file now holds, and the earlier step stays beneath it.
    const EditHistory::Report made = history.recordReplacement(QStringLiteral("Restore Backup"), cn, copyBefore);
    QVERIFY2(made.ok(), qPrintable(made.reason));
    // The walkthrough command and the replacement.
    QCOMPARE(history.undoSteps(), 2);

    // Undoing the replacement brings back the rows before it, the Walkthroughs table included.
    QVERIFY(history.undo().ok());
    QCOMPARE(rowsOf(*cn), before);
    QVERIFY(history.redo().ok());
    QCOMPARE(rowsOf(*cn), after);
    QVERIFY(history.undo().ok());
    // The step before the replacement applies again, to the rows it left.
    const EditHistory::Report earlier = history.undo();
    QVERIFY2(earlier.ok(), qPrintable(earlier.reason));
    QCOMPARE(earlier.label, QStringLiteral("Record Walkthrough"));
    QCOMPARE(rowsOf(*cn), original);
    // The copy was only read.
    QCOMPARE(TestSupport::fileBytes(copyBefore), copyBytes);
    // Nor was any file made of the copy's address.
    for (const QDir& folder : {QDir(dir.path()), QDir::current()})
        QVERIFY(!folder.entryList().join(u' ').contains(QStringLiteral("file:")));
    cn->Close();
}

void TestEditHistory::newCommandDropsRedo()
{
    ConnectionPtr cn = AdventureFile::open(adventure());
    EditHistory history;
    history.bind(cn);
    // Each edit is one step that sets Location 0's description to `text`.
    const auto edit = [&](const QString& label, const QString& text) {
        return history.record(label, [&] {
            cn->Execute(QStringLiteral("UPDATE Locations SET loc_desc = ? WHERE loc_id = 0"), {text});
        });
    };
    QVERIFY(edit(QStringLiteral("Edit Location 0"), QStringLiteral("One")).ok());
    QVERIFY(edit(QStringLiteral("Edit Location 0 again"), QStringLiteral("Two")).ok());
    QVERIFY(history.undo().ok());
    QVERIFY(history.canRedo());
    // A command that changes nothing leaves the redo steps.
    QVERIFY(edit(QStringLiteral("Edit Location 0, unchanged"), QStringLiteral("One")).ok());
    QCOMPARE(history.redoLabel(), QStringLiteral("Edit Location 0 again"));
    QVERIFY(edit(QStringLiteral("Edit Location 0 otherwise"), QStringLiteral("Three")).ok());
    QVERIFY(!history.canRedo());
    const EditHistory::Report refused = history.redo();
    // With nothing to redo, redo reports Outcome::Nothing and leaves the row as the last command
    // left it.
    QCOMPARE(refused.outcome, EditHistory::Outcome::Nothing);
    QCOMPARE(cn->scalar(QStringLiteral("SELECT loc_desc FROM Locations WHERE loc_id = 0")).toString(), QStringLiteral("Three"));
    QCOMPARE(history.undoLabel(), QStringLiteral("Edit Location 0 otherwise"));
    // The steps 'One' and 'Three' remain; 'Two' was dropped along with the redo side.
    QCOMPARE(history.undoSteps(), 2);
    cn->Close();
}

void TestEditHistory::emptyCommandsAreNotKept_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("rolledBack");
    // A read only: nothing is written.
    QTest::newRow("nothing written") << QStringList{"SELECT count(*) FROM Locations"} << false;
    QTest::newRow("values written as they were")
        << QStringList{"UPDATE Locations SET loc_desc = loc_desc", "UPDATE Events SET evt_action = evt_action"} << false;
    // Each change is reversed within the same command, so the net change is nothing.
    QTest::newRow("a change and its reverse")
        << QStringList{"UPDATE Locations SET loc_desc = 'x' WHERE loc_id = 1",
                       "UPDATE Locations SET loc_desc = 'Cellar' WHERE loc_id = 1",
                       "INSERT INTO Events (evt_id, evt_word1) VALUES (90, 'x')", "DELETE FROM Events WHERE evt_id = 90"}
        << false;
    // commit is never called for this row, so the Transaction ends without committing.
    QTest::newRow("a transaction rolled back")
        << QStringList{"DELETE FROM Locations", "DELETE FROM Events", "INSERT INTO Words VALUES (3, 'x')"} << true;
}

void TestEditHistory::emptyCommandsAreNotKept()
{
    QFETCH(QStringList, command);
    QFETCH(bool, rolledBack);
    ConnectionPtr cn = AdventureFile::open(adventure());
    EditHistory history;
    history.bind(cn);
    // A step kept first, so the test can show that the empty command leaves it on top.
    QVERIFY(history.record(QStringLiteral("Edit Location 1"),
                           [&] { cn->Execute(QStringLiteral("UPDATE Locations SET loc_exit2 = 'E 2' WHERE loc_id = 1")); })
                .ok());
    const QStringList before = rowsOf(*cn);
    const EditHistory::Report r = history.record(QStringLiteral("Nothing"), [&] {
        Transaction t(*cn);
        runAll(*cn, command);
        if (!rolledBack)
            t.commit();
    });
    QVERIFY2(r.ok(), qPrintable(r.reason));
    // rows is zero and the report is still ok: an empty command succeeds and adds no step.
    QCOMPARE(r.rows, 0);
    QCOMPARE(rowsOf(*cn), before);
    QCOMPARE(history.undoSteps(), 1);
    QCOMPARE(history.undoLabel(), QStringLiteral("Edit Location 1"));
    cn->Close();
}

void TestEditHistory::conflict_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("since");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("how");

    // Each row gives the command recorded, another program's later change to the same rows, the
    // record the refusal names and the words that follow that name.
    QTest::newRow("keyed row changed since")
        << QStringList{"UPDATE Events SET evt_action = 'message 2 ok' WHERE evt_id = 6"}
        << QStringList{"UPDATE Events SET evt_action = 'message 3 ok' WHERE evt_id = 6"} << "Event 6"
        << "has been changed since";
    QTest::newRow("numbered row changed since")
        << QStringList{"UPDATE Locations SET loc_desc = 'Dark cellar' WHERE loc_id = 1"}
        << QStringList{"UPDATE Locations SET loc_desc = 'Wet cellar' WHERE loc_id = 1"} << "Location 1"
        << "has been changed since";
    QTest::newRow("only its case changed since")
        << QStringList{"UPDATE Messages SET msg_text = 'The door squeaks.' WHERE msg_id = 1"}
        << QStringList{"UPDATE Messages SET msg_text = 'THE DOOR SQUEAKS.' WHERE msg_id = 1"} << "Message 1"
        << "has been changed since";
    // The other program deleted the row the step changed.
    QTest::newRow("row gone since") << QStringList{"UPDATE Messages SET msg_text = 'Nothing at all.' WHERE msg_id = 2"}
                                    << QStringList{"DELETE FROM Messages WHERE msg_id = 2"} << "Message 2"
                                    << "is no longer there";
    QTest::newRow("inserted row changed since")
        << QStringList{"INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (9, 'a map', 0)"}
        << QStringList{"UPDATE Objects SET obj_startloc = 2 WHERE obj_id = 9"} << "Object 9"
        << "has been changed since";
    // The step deleted Event 7; another program put a row with that number back, so undo cannot
    // insert it again.
    QTest::newRow("keyed row in the way") << QStringList{"DELETE FROM Events WHERE evt_id = 7"}
                                          << QStringList{"INSERT INTO Events (evt_id, evt_word1) VALUES (7, 'dig')"}
                                          << "Event 7" << "is in the way";
    // Location 1 deleted, then inserted again by another program: this clash is reported as
    // breaking a rule of the file, unlike the Event row above.
    QTest::newRow("number taken since") << QStringList{"DELETE FROM Locations WHERE loc_id = 1"}
                                        << QStringList{"INSERT INTO Locations (loc_id, loc_desc) VALUES (1, 'Vault')"}
                                        << "Location 1" << "would break a rule of the file";
    // The record is named 'Word 100', the number of the seeded word 'get'.
    QTest::newRow("vocabulary word changed since")
        << QStringList{"UPDATE Words SET wrd_text = 'grab' WHERE wrd_text = 'get'"}
        << QStringList{"UPDATE Words SET wrd_text = 'hold' WHERE wrd_text = 'grab'"} << "Word 100"
        << "has been changed since";
}

void TestEditHistory::conflict()
{
    QFETCH(QStringList, command);
    QFETCH(QStringList, since);
    QFETCH(QString, record);
    QFETCH(QString, how);
    const QString path = adventure();
    ConnectionPtr cn = AdventureFile::open(path);
    EditHistory history;
    history.bind(cn);
    // An earlier step on other rows, so that the refused one is not the only one applied.
    QVERIFY(history.record(QStringLiteral("Edit Object 1"),
                           [&] { cn->Execute(QStringLiteral("UPDATE Objects SET obj_worn = 1 WHERE obj_id = 1")); })
                .ok());
    // The command also changes a Status row that nobody touches later, so the refusal has to hold
    // back that part too.
    QVERIFY(history.record(QStringLiteral("The command"), [&] {
        Transaction t(*cn);
        runAll(*cn, command);
        cn->Execute(QStringLiteral("UPDATE Status SET evt_action = 'message 9' WHERE evt_word = 'w2'"));
        t.commit();
    }).ok());
    // The other program's change, made after the step, on its own connection.
    outside(path, since);
    const QStringList before = rowsOf(*cn);
    const QByteArray bytes = TestSupport::fileBytes(path);

    // On a conflict the undo writes nothing, as the row and byte comparisons below show.
    const EditHistory::Report refused = history.undo();
    QCOMPARE(refused.outcome, EditHistory::Outcome::Conflict);
    QCOMPARE(refused.record.text(), record);
    QVERIFY2(refused.reason.contains(record + u' ' + how), qPrintable(refused.reason));
    QVERIFY(refused.reason.contains(QStringLiteral("Nothing was changed")));
    QCOMPARE(rowsOf(*cn), before);
    QCOMPARE(TestSupport::fileBytes(path), bytes);
    // The refused step stays on the undo side, and nothing moves to redo.
    QCOMPARE(history.undoLabel(), QStringLiteral("The command"));
    QVERIFY(!history.canRedo());
    cn->Close();
}

void TestEditHistory::redoConflict()
{
    const QString path = adventure();
    ConnectionPtr cn = AdventureFile::open(path);
    EditHistory history;
    history.bind(cn);
    QVERIFY(history.record(QStringLiteral("Delete Objects"),
                           [&] { cn->Execute(QStringLiteral("DELETE FROM Objects WHERE obj_id >= 3")); })
                .ok());
    QVERIFY(history.undo().ok());
    // The undo put Object 4 back, and another program then changed it, so the redo, which would
    // delete it, finds it other than the undo left it.
    outside(path, {"UPDATE Objects SET obj_desc = 'a gold coin' WHERE obj_id = 4"});
    const QStringList before = rowsOf(*cn);
    const EditHistory::Report refused = history.redo();
    QCOMPARE(refused.outcome, EditHistory::Outcome::Conflict);
    QCOMPARE(refused.record.text(), QStringLiteral("Object 4"));
    QVERIFY2(refused.reason.contains(QStringLiteral("cannot be redone")), qPrintable(refused.reason));
    QCOMPARE(rowsOf(*cn), before);
    // The refused step stays on the redo side.
    QCOMPARE(history.redoLabel(), QStringLiteral("Delete Objects"));
    cn->Close();
}

// Every statement an undo runs through the connection fails in turn, through the statement
// fault helper: the step's keyed and rowid rows, its reads and its transaction. The undo
// runs entirely on the connection's statements, so each failure lands in the middle of it.
void TestEditHistory::faultMidUndo()
{
    const QString path = adventure();
    ConnectionPtr cn = AdventureFile::open(path);
    EditHistory history;
    history.bind(cn);
    QVERIFY(history.record(QStringLiteral("Replace (9 records)"), [&] {
        Transaction t(*cn);
        runAll(*cn, {"UPDATE Locations SET loc_desc = upper(loc_desc)", "UPDATE Events SET evt_action = 'done' WHERE evt_id >= 5",
                     "DELETE FROM Objects WHERE obj_id = 4", "INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'lamp')",
                     "INSERT INTO Status (evt_word, evt_action) VALUES ('w3', 'ok')"});
        t.commit();
    }).ok());
    const QStringList before = rowsOf(*cn);
    const QByteArray bytes = TestSupport::fileBytes(path);

    // Each pass makes one statement further into the undo fail, until an undo runs with no
    // statement failed.
    int failing = 1;
    for (;; ++failing) {
        TestSupport::StatementFault fault(QString(), failing, 1);
        const EditHistory::Report r = history.undo();
        // Lifted before any check, so rowsOf and fileBytes below run with no failures.
        fault.lift();
        // No statement failed, so the undo ran past its last statement; it must have succeeded,
        // and the loop ends.
        if (fault.failed() == 0) {
            QVERIFY2(r.ok(), qPrintable(r.reason));
            break;
        }
        QCOMPARE(r.outcome, EditHistory::Outcome::Failed);
        QVERIFY2(r.reason.contains(QStringLiteral("Nothing was changed")), qPrintable(r.reason));
        QCOMPARE(rowsOf(*cn), before);
        QCOMPARE(TestSupport::fileBytes(path), bytes);
        QCOMPARE(history.undoLabel(), QStringLiteral("Replace (9 records)"));
    }
    // The transaction's start and end, and a statement for each of the step's rows at least.
    QVERIFY2(failing > 12, qPrintable(QString::number(failing)));
    // The final undo did change the rows.
    QVERIFY(rowsOf(*cn) != before);
    cn->Close();
}

void TestEditHistory::labels()
{
    ConnectionPtr cn = AdventureFile::open(adventure());
    EditHistory history;
    history.bind(cn);
    QCOMPARE(history.undoLabel(), QString());
    QCOMPARE(history.redoLabel(), QString());
    // An empty history has nothing to undo.
    QCOMPARE(history.undo().outcome, EditHistory::Outcome::Nothing);
    QVERIFY(history.record(QStringLiteral("Edit Location 3"), [&] {
        cn->Execute(QStringLiteral("UPDATE Locations SET loc_desc = 'Lawn' WHERE loc_id = 3"));
    }).ok());
    const EditHistory::Report replaced = history.record(QStringLiteral("Replace (2 records)"), [&] {
        cn->Execute(QStringLiteral("UPDATE Messages SET msg_text = 'x' WHERE msg_id <= 2"));
    });
    QCOMPARE(replaced.label, QStringLiteral("Replace (2 records)"));
    // Two messages changed, so the step counts two rows.
    QCOMPARE(replaced.rows, 2);
    QCOMPARE(history.undoLabel(), QStringLiteral("Replace (2 records)"));
    QCOMPARE(history.redoLabel(), QString());

    QCOMPARE(history.undo().label, QStringLiteral("Replace (2 records)"));
    QCOMPARE(history.undoLabel(), QStringLiteral("Edit Location 3"));
    QCOMPARE(history.redoLabel(), QStringLiteral("Replace (2 records)"));
    QCOMPARE(history.undo().label, QStringLiteral("Edit Location 3"));
    QCOMPARE(history.undoLabel(), QString());
    QCOMPARE(history.redoLabel(), QStringLiteral("Edit Location 3"));
    // Both steps are on the redo side.
    QCOMPARE(history.redoSteps(), 2);
    QCOMPARE(history.redo().label, QStringLiteral("Edit Location 3"));
    QCOMPARE(history.undoLabel(), QStringLiteral("Edit Location 3"));
    QCOMPARE(history.redoLabel(), QStringLiteral("Replace (2 records)"));
    // clear empties both sides but keeps the bound connection.
    history.clear();
    QVERIFY(!history.canUndo());
    QVERIFY(!history.canRedo());
    QCOMPARE(history.connection(), cn);
    cn->Close();
}

void TestEditHistory::bindingToFiles_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("kept");
    // Each row gives what happens while the connection is closed, and whether the history should
    // still apply to the file afterwards.
    QTest::newRow("closed and opened again") << "nothing" << true;
    QTest::newRow("changed by another program") << "changed" << false;
    QTest::newRow("another file at its path") << "replaced" << false;
    QTest::newRow("another adventure opened") << "other" << false;
}

void TestEditHistory::bindingToFiles()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, kept);
    const QString path = adventure();
    ConnectionPtr cn = AdventureFile::open(path);
    EditHistory history;
    history.bind(cn);
    QVERIFY(history.record(QStringLiteral("Delete Location 2"),
                           [&] { cn->Execute(QStringLiteral("DELETE FROM Locations WHERE loc_id = 2")); })
                .ok());
    cn->Close();
    // With its connection closed the history cannot act yet: the outcome is NotNow, not Nothing.
    QCOMPARE(history.undo().outcome, EditHistory::Outcome::NotNow);

    if (meanwhile == u"changed")
        outside(path, {"UPDATE Sys SET sys_advname = 'Renamed'"});
    if (meanwhile == u"replaced") {
        // The same adventure as it was before the step, as another program might copy it back.
        const QString copy = adventure();
        // A fresh seeded copy, which holds Location 2 as it was before the step; even so, the
        // history must not take it for its own file.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(copy, path));
    }
    if (meanwhile == u"other") {
        ConnectionPtr other = AdventureFile::open(adventure());
        // Binding to another adventure is refused.
        QVERIFY(!history.bind(other));
        other->Close();
    }
    cn = AdventureFile::open(path);
    const QStringList before = rowsOf(*cn);
    // Binding again keeps the steps only when the file at the path is the one the history last
    // saw; otherwise the steps are gone and undo reports Nothing.
    QCOMPARE(history.bind(cn), kept);
    QCOMPARE(history.canUndo(), kept);
    const EditHistory::Report r = history.undo();
    QCOMPARE(r.outcome, kept ? EditHistory::Outcome::Done : EditHistory::Outcome::Nothing);
    if (kept)
        QCOMPARE(cn->scalar(QStringLiteral("SELECT loc_desc FROM Locations WHERE loc_id = 2")).toString(), QStringLiteral("Attic"));
    else
        QCOMPARE(rowsOf(*cn), before);
    cn->Close();
}

void TestEditHistory::anotherWriterWhileRecording()
{
    const QString path = adventure();
    ConnectionPtr cn = AdventureFile::open(path);
    EditHistory history;
    history.bind(cn);
    QVERIFY(history.record(QStringLiteral("Edit Event 6"),
                           [&] { cn->Execute(QStringLiteral("UPDATE Events SET evt_word2 = 'gate' WHERE evt_id = 6")); })
                .ok());
    // The other program's change to a keyed table is one the session on this connection
    // cannot see: the step would be short of it.
    const EditHistory::Report r = history.record(QStringLiteral("Edit Location 0"), [&] {
        cn->Execute(QStringLiteral("UPDATE Locations SET loc_desc = 'Porch' WHERE loc_id = 0"));
        outside(path, {"UPDATE Events SET evt_action = 'x' WHERE evt_id = 7"});
    });
    // The step is not kept and the undo side is emptied, yet this connection's own change stays in
    // the file.
    QCOMPARE(r.outcome, EditHistory::Outcome::NotKept);
    QVERIFY2(r.reason.contains(QStringLiteral("another program")), qPrintable(r.reason));
    QVERIFY(!history.canUndo());
    QCOMPARE(cn->scalar(QStringLiteral("SELECT loc_desc FROM Locations WHERE loc_id = 0")).toString(), QStringLiteral("Porch"));
    cn->Close();
}

void TestEditHistory::commandsThatCannotBeRecorded()
{
    ConnectionPtr cn = AdventureFile::open(adventure());
    EditHistory history;
    // With no connection bound, begin reports NotNow and no recording starts.
    QCOMPARE(history.begin(QStringLiteral("Edit")).outcome, EditHistory::Outcome::NotNow);
    QVERIFY(!history.recording());
    history.bind(cn);
    QVERIFY(history.record(QStringLiteral("Edit Location 0"),
                           [&] { cn->Execute(QStringLiteral("UPDATE Locations SET loc_exit2 = 'E 1' WHERE loc_id = 0")); })
                .ok());

    // Begun inside a transaction: the command goes on, and nothing before it can be undone.
    bool ran = false;
    Transaction t(*cn);
    const EditHistory::Report r = history.record(QStringLiteral("Edit Location 1"), [&] {
        cn->Execute(QStringLiteral("UPDATE Locations SET loc_exit2 = 'E 2' WHERE loc_id = 1"));
        ran = true;
    });
    t.commit();
    QVERIFY(ran);
    QCOMPARE(r.outcome, EditHistory::Outcome::NotKept);
    // Not kept, and the earlier Location 0 step went with it.
    QVERIFY(!history.canUndo());

    // A transaction left open by the command.
    QVERIFY(history.record(QStringLiteral("Edit Location 2"),
                           [&] { cn->Execute(QStringLiteral("UPDATE Locations SET loc_exit2 = 'E 3' WHERE loc_id = 2")); })
                .ok());
    // Holds a transaction past the end of the command, so it is still open when record finishes.
    std::optional<Transaction> open;
    const EditHistory::Report left = history.record(QStringLiteral("Edit Location 3"), [&] {
        open.emplace(*cn);
        cn->Execute(QStringLiteral("UPDATE Locations SET loc_exit2 = 'E 4' WHERE loc_id = 3"));
    });
    QCOMPARE(left.outcome, EditHistory::Outcome::NotKept);
    // The open transaction leaves nothing to undo: the Location 2 step was dropped too.
    QCOMPARE(history.undo().outcome, EditHistory::Outcome::Nothing);
    open->commit();
    open.reset();
    // The history records again once the transaction is over.
    QVERIFY(history.record(QStringLiteral("Edit Location 3"),
                           [&] { cn->Execute(QStringLiteral("UPDATE Locations SET loc_exit2 = NULL WHERE loc_id = 3")); })
                .ok());
    QVERIFY(history.undo().ok());
    // The undo gives back 'E 4', the value the committed transaction wrote, so the history started
    // again from the file as it then stood.
    QCOMPARE(cn->scalar(QStringLiteral("SELECT loc_exit2 FROM Locations WHERE loc_id = 3")).toString(), QStringLiteral("E 4"));
    cn->Close();
}

void TestEditHistory::commandThatThrows()
{
    ConnectionPtr cn = AdventureFile::open(adventure());
    EditHistory history;
    history.bind(cn);
    const QStringList before = rowsOf(*cn);
    bool thrown = false;
    // record lets the exception through after ending the recording, and keeps the part that ran as
    // a step.
    try {
        history.record(QStringLiteral("Delete Objects"), [&] {
            cn->Execute(QStringLiteral("DELETE FROM Objects WHERE obj_id = 1"));
            throw std::runtime_error("stopped part-way");
        });
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(!history.recording());
    QCOMPARE(history.undoLabel(), QStringLiteral("Delete Objects"));
    QVERIFY(history.undo().ok());
    QCOMPARE(rowsOf(*cn), before);
    cn->Close();
}

void TestEditHistory::nestedCommands()
{
    ConnectionPtr cn = AdventureFile::open(adventure());
    EditHistory history;
    history.bind(cn);
    const QStringList before = rowsOf(*cn);
    const EditHistory::Report r = history.record(QStringLiteral("Edit Event 6"), [&] {
        cn->Execute(QStringLiteral("UPDATE Events SET evt_word2 = 'hatc' WHERE evt_id = 6"));
        // The word the editor offered to add, added inside the editor's command.
        QVERIFY(history.record(QStringLiteral("Add Word"), [&] {
            cn->Execute(QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (121, 'hatc')"));
        }).ok());
        QCOMPARE(history.undoSteps(), 0);
    });
    QVERIFY(r.ok());
    // The event change and the new word make one step of two rows.
    QCOMPARE(r.rows, 2);
    QCOMPARE(history.undoSteps(), 1);
    QCOMPARE(history.undoLabel(), QStringLiteral("Edit Event 6"));
    QVERIFY(history.undo().ok());
    QCOMPARE(rowsOf(*cn), before);
    cn->Close();
}

void TestEditHistory::oldestStepsGo()
{
    ConnectionPtr cn = AdventureFile::open(adventure());
    EditHistory history;
    history.bind(cn);
    // MaxSteps + 1 commands, each setting w1's action to its own index.
    for (int i = 0; i <= EditHistory::MaxSteps; ++i)
        QVERIFY(history.record(QStringLiteral("Edit %1").arg(i), [&] {
            cn->Execute(QStringLiteral("UPDATE Status SET evt_action = ? WHERE evt_word = 'w1'"), {QString::number(i)});
        }).ok());
    // The oldest, 'Edit 0', was dropped to keep MaxSteps.
    QCOMPARE(history.undoSteps(), EditHistory::MaxSteps);
    while (history.canUndo())
        QVERIFY(history.undo().ok());
    // Undoing every kept step leaves the value the first command wrote, '0', since that command
    // can no longer be undone.
    QCOMPARE(cn->scalar(QStringLiteral("SELECT evt_action FROM Status WHERE evt_word = 'w1'")).toString(), QStringLiteral("0"));
    cn->Close();
}

QTEST_GUILESS_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
