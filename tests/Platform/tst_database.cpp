/*
 * Exercises a database layer of Catalog, Connection, Recordset, RowReader and Transaction, with
 * each test working on a fresh three-row table built by fixture(). Catalog turns DDL text into
 * statements, which the connection runs before rows go in as bound parameters. The tests then
 * move, edit and delete through Recordset cursors and check the results with plain scalar()
 * queries on the same file. Refused input is expected to throw VbError, or DatabaseError for a
 * failure reported by the engine, and most such tests then confirm that the stored rows did not
 * change.
 */
#include "Platform/Database/Catalog.h"
#include "Platform/Database/Connection.h"
#include "Platform/Database/Recordset.h"

#include <QTest>

class TestDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int serial = 0;

    // A small table with a text, a number and a yes/no column, three rows.
    ConnectionPtr fixture()
    {
        // serial is incremented before use, so the first fixture opens db1.sqlite, the next
        // db2.sqlite, and no test sees another's rows.
        ConnectionPtr cn = Connection::create(dir.filePath(QStringLiteral("db%1.sqlite").arg(++serial)));
        Catalog cat;
        // text(10) gives thing_name a length limit and a "long" thing_id a 32-bit range; both
        // limits are tested in failedWritesChangeNothing.
        cat.define(QStringLiteral("CREATE TABLE Things(thing_id long, thing_name text(10), thing_done Bit, thing_note memo)"));
        // The primary index on thing_id is what makes a repeated id, such as a second 30, fail.
        cat.define(QStringLiteral("CREATE INDEX ThingsIDX on Things (thing_id) WITH PRIMARY;"));
        // Only thing_note allows an empty string, so an empty thing_name is still refused.
        cat.Tables(QStringLiteral("Things")).Columns(QStringLiteral("thing_note")).Properties(Catalog::AllowZeroLength) = true;
        // statements() is read only after every define() call, and the statements run in the order
        // they are returned.
        for (const QString& sql : cat.statements())
            cn->Execute(sql);
        // This gives rows (10, t1), (20, t2) and (30, t3) with the note "note"; thing_done is
        // never set.
        for (int i = 1; i <= 3; ++i)
            cn->Execute(QStringLiteral("INSERT INTO Things (thing_id, thing_name, thing_note) VALUES (?, ?, ?)"),
                        {i * 10, QStringLiteral("t%1").arg(i), QStringLiteral("note")});
        return cn;
    }

private slots:
    void openNeverCreates()
    {
        const QString p = dir.filePath(QStringLiteral("absent.sqlite"));
        // Opening a missing path must throw, and the next line checks that the failed open left no
        // file behind.
        QVERIFY_THROWS_EXCEPTION(VbError, Connection::open(p));
        QVERIFY(!QFileInfo::exists(p));
    }

    void valuesAreBoundNeverPasted()
    {
        ConnectionPtr cn = fixture();
        // Pasted into SQL text, this would close the string and drop the table; bound, it must
        // come back byte for byte.
        const QString hostile = QStringLiteral("x'); DROP TABLE Things; --");
        cn->Execute(QStringLiteral("UPDATE Things SET thing_note = ? WHERE thing_id = ?"), {hostile, 10});
        QCOMPARE(cn->scalar(QStringLiteral("SELECT thing_note FROM Things WHERE thing_id = 10")).toString(), hostile);
        QVERIFY(cn->tableNames().contains(QStringLiteral("Things")));
        // Names that are not plain identifiers never reach a statement.
        QVERIFY_THROWS_EXCEPTION(VbError, cn->OpenTable(QStringLiteral("Things; DROP TABLE Things")));
        Recordset rs = cn->OpenTable(QStringLiteral("Things"));
        // Column names passed to setValue are checked as well, not only table names.
        QVERIFY_THROWS_EXCEPTION(VbError, rs.setValue(QStringLiteral("thing_note\" = 1 --"), 1));
    }

    void updateWritesOnlyTheColumnsSet()
    {
        ConnectionPtr cn = fixture();
        Recordset rs = cn->OpenTable(QStringLiteral("Things"));
        QCOMPARE(rs.RecordCount(), 3);
        // A freshly opened recordset stands on the first row, so one MoveNext reaches id 20.
        rs.MoveNext();
        // Someone else changes the note; our update of the name must not write it back.
        cn->Execute(QStringLiteral("UPDATE Things SET thing_note = 'theirs' WHERE thing_id = 20"));
        // The column is named in upper case, so lookup by name must ignore case.
        rs.setValue(QStringLiteral("THING_NAME"), QStringLiteral("renamed"));
        QVERIFY(rs.editing());
        rs.Update();
        // The recordset reads back 'theirs', so the update did not write the stale note it held.
        QCOMPARE(rs.value(QStringLiteral("thing_note")).toString(), QStringLiteral("theirs"));
        QCOMPARE(cn->scalar(QStringLiteral("SELECT thing_name FROM Things WHERE thing_id = 20")).toString(),
                 QStringLiteral("renamed"));

        // Only thing_id and thing_done are set; the new row is the fourth, true is read back as 1,
        // and the unset name stays null.
        rs.AddNew();
        rs.setValue(QStringLiteral("thing_id"), 40);
        rs.setValue(QStringLiteral("thing_done"), true);
        rs.Update();
        QCOMPARE(rs.AbsolutePosition(), 4);
        QCOMPARE(rs.value(QStringLiteral("thing_done")).toInt(), 1);
        QVERIFY(rs.value(QStringLiteral("thing_name")).isNull());
    }

    void failedWritesChangeNothing_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("too long") << "thing_name" << QVariant(QStringLiteral("eleven chars"));
        QTest::newRow("repeated key") << "thing_id" << QVariant(30);
        // 1 << 31 is 2147483648, one more than the largest signed 32-bit value.
        QTest::newRow("past 32 bits") << "thing_id" << QVariant(qint64(1) << 31);
        QTest::newRow("empty memo allowed elsewhere, name refuses it") << "thing_name" << QVariant(QStringLiteral(""));
    }

    void failedWritesChangeNothing()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        ConnectionPtr cn = fixture();
        Recordset rs = cn->OpenTable(QStringLiteral("Things"));
        // The recordset stands on id 10, so "repeated key" tries to give that row the 30 that the
        // third row already holds.
        rs.setValue(column, value);
        QVERIFY_THROWS_EXCEPTION(VbError, rs.Update());
        // The concatenation of id and name for every row must still read 10t1,20t2,30t3 after the
        // refused update.
        QCOMPARE(cn->scalar(QStringLiteral("SELECT group_concat(thing_id || thing_name, ',') FROM Things")).toString(),
                 QStringLiteral("10t1,20t2,30t3"));
    }

    void updateOfAVanishedRowFails()
    {
        ConnectionPtr cn = fixture();
        Recordset rs = cn->OpenTable(QStringLiteral("Things"));
        // The current row is deleted behind the recordset's back, so Update must fail with
        // RowNotFoundForUpdate and must not insert it again; the count stays 2.
        cn->Execute(QStringLiteral("DELETE FROM Things WHERE thing_id = 10"));
        rs.setValue(QStringLiteral("thing_name"), QStringLiteral("ghost"));
        try {
            rs.Update();
            QFAIL("updated a row that is gone");
        } catch (const VbError& e) {
            QCOMPARE(e.number, qint32(VbError::RowNotFoundForUpdate));
        }
        QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM Things")).toInt(), 2);
    }

    // A forward read: bound values, columns found by name whatever their case, each row once.
    void rowReaderReadsForward()
    {
        ConnectionPtr cn = fixture();
        // The bound 10 leaves ids 20 and 30.
        RowReader rows = cn->read(QStringLiteral("SELECT thing_id, thing_name FROM Things WHERE thing_id > ? ORDER BY rowid"),
                                  {10});
        QCOMPARE(rows.columnCount(), 2);
        // The lookup ignores case and returns index 1, while a column the query lacks gives -1.
        const int name = rows.column(QStringLiteral("THING_NAME"));
        QCOMPARE(name, 1);
        QCOMPARE(rows.column(QStringLiteral("thing_note")), -1);
        QStringList seen;
        while (rows.next())
            seen << rows.value(0).toString() + u':' + rows.value(name).toString();
        QCOMPARE(seen, (QStringList{"20:t2", "30:t3"}));
        // Once the rows are used up, next() keeps returning false.
        QVERIFY(!rows.next());
        try {
            rows.value(-1);
            QFAIL("read a column the query lacks");
        } catch (const VbError& e) {
            QCOMPARE(e.number, qint32(VbError::ItemNotFound));
        }
    }

    // A row that cannot be read is an error, never the end of the rows.
    void rowReaderReportsAFailedRow()
    {
        ConnectionPtr cn = fixture();
        RowReader rows = cn->read(QStringLiteral(
            "SELECT CASE WHEN thing_id = 20 THEN abs(-9223372036854775807 - 1) ELSE thing_id END FROM Things ORDER BY rowid"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 10);
        try {
            // The failing row must throw DatabaseError with the engine's overflow message and must
            // not look like the end of the rows.
            rows.next();
            QFAIL("the failed row was taken for the end");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.number, qint32(VbError::ProviderError));
            QVERIFY2(descriptionOf(e).contains(QStringLiteral("overflow")), qPrintable(descriptionOf(e)));
        }
    }

    void bookmarksAndClones()
    {
        ConnectionPtr cn = fixture();
        Recordset rs = cn->OpenTable(QStringLiteral("Things"));
        rs.MoveLast();
        // The bookmark is taken on the last row, id 30.
        const qint64 mark = rs.Bookmark();
        // A clone starts on the first row, not on the row where the source stands.
        Recordset clone = rs.Clone();
        QCOMPARE(clone.AbsolutePosition(), 1);
        clone.setBookmark(mark);
        QCOMPARE(clone.value(QStringLiteral("thing_id")).toInt(), 30);

        // Clones share the rows: a row one adds, the other sees.
        clone.AddNew();
        clone.setValue(QStringLiteral("thing_id"), 99);
        clone.Update();
        QCOMPARE(rs.RecordCount(), 4);

        // A bookmark survives a requery, also after an earlier row has gone.
        cn->Execute(QStringLiteral("DELETE FROM Things WHERE thing_id = 10"));
        // After id 10 is gone, the rows are 20, 30 and 99; the bookmark still finds 30 even though
        // 30 now stands second.
        rs.Requery();
        QCOMPARE(rs.AbsolutePosition(), 1);
        rs.setBookmark(mark);
        QCOMPARE(rs.value(QStringLiteral("thing_id")).toInt(), 30);
        // From 30, one step reaches 99 and the next passes the end, where reading a value throws.
        rs.MoveNext();
        rs.MoveNext();
        QVERIFY(rs.isEOF());
        QVERIFY_THROWS_EXCEPTION(VbError, rs.value(0));
        // A bookmark that names no row throws.
        QVERIFY_THROWS_EXCEPTION(VbError, rs.setBookmark(123456));
    }

    void deleteStandsOnTheNextRow()
    {
        ConnectionPtr cn = fixture();
        // The filter with the bound 20 keeps ids 20 and 30.
        Recordset rs = cn->OpenTable(QStringLiteral("Things"), QStringLiteral("thing_id >= ?"), {20});
        QCOMPARE(rs.RecordCount(), 2);
        // Delete removes id 20 and leaves the recordset on the following row, 30; the table drops
        // from 3 rows to 2.
        rs.Delete();
        QCOMPARE(rs.value(QStringLiteral("thing_id")).toInt(), 30);
        QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM Things")).toInt(), 2);
    }

    void readOnlySnapshot()
    {
        ConnectionPtr cn = fixture();
        // A recordset opened from a query is read-only, so AddNew throws.
        Recordset rs = cn->OpenRecordset(QStringLiteral("SELECT thing_name FROM Things WHERE thing_id > ? ORDER BY thing_id"), {10});
        QVERIFY(!rs.updatable());
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.value(0).toString(), QStringLiteral("t2"));
        QVERIFY_THROWS_EXCEPTION(VbError, rs.AddNew());
    }

    void transactionsRollBackWhole()
    {
        ConnectionPtr cn = fixture();
        {
            // A Transaction that leaves scope without commit() rolls back only the work done since
            // it began.
            Transaction outer(*cn);
            cn->Execute(QStringLiteral("INSERT INTO Things (thing_id) VALUES (50)"));
            {
                Transaction inner(*cn);
                cn->Execute(QStringLiteral("INSERT INTO Things (thing_id) VALUES (60)"));
                // inner is not committed: only its own insert goes
            }
            // Insert 60 has been rolled back and 50 is still there, so there are 3 + 1 = 4 rows.
            QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM Things")).toInt(), 4);
            // 50 is already stored, so the primary index refuses it again.
            QVERIFY_THROWS_EXCEPTION(VbError, cn->Execute(QStringLiteral("INSERT INTO Things (thing_id) VALUES (50)")));
            // outer is not committed either
        }
        // Both scopes have ended, so no transaction is open, and 50 is gone as well.
        QCOMPARE(cn->transactionDepth(), 0);
        QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM Things")).toInt(), 3);
        {
            Transaction t(*cn);
            cn->Execute(QStringLiteral("INSERT INTO Things (thing_id) VALUES (70)"));
            // After commit(), the insert of 70 outlives the scope.
            t.commit();
        }
        QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM Things")).toInt(), 4);
    }

    void closedConnectionRefusesWork()
    {
        ConnectionPtr cn = fixture();
        Recordset rs = cn->OpenTable(QStringLiteral("Things"));
        // The connection object outlives Close(); every later call, including an Update from a
        // recordset opened earlier, must throw.
        cn->Close();
        try {
            cn->Execute(QStringLiteral("SELECT 1"));
            QFAIL("ran on a closed connection");
        } catch (const VbError& e) {
            QCOMPARE(e.number, qint32(VbError::ObjectClosed));
        }
        rs.setValue(QStringLiteral("thing_name"), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(VbError, rs.Update());
    }

    void catalogRefusesWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("statement");
        // float is not a type the catalog reads, and text needs a size.
        QTest::newRow("unknown type") << "CREATE TABLE T(a float)";
        QTest::newRow("text without size") << "CREATE TABLE T(a text)";
        QTest::newRow("index on unknown table") << "CREATE INDEX I on Nowhere (a);";
        QTest::newRow("not DDL") << "DROP TABLE T";
    }

    void catalogRefusesWhatItCannotRead()
    {
        QFETCH(QString, statement);
        Catalog cat;
        QVERIFY_THROWS_EXCEPTION(VbError, cat.define(statement));
        // A refused define adds nothing to statements().
        QVERIFY(cat.statements().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
