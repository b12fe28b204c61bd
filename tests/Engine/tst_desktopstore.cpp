// The desktop's adventure store: the loader's table reads as typed values, and the saved games
// through the same interface.
#include "Platform/QtText.h"
#include "Engine/DesktopStore.h"
#include "Engine/SavedGameStore.h"
#include "Platform/Database/Connection.h"
#include "Platform/Database/QtVbError.h"

#include <QTemporaryDir>
#include <QTest>

class TestDesktopStore : public QObject {
    Q_OBJECT
private slots:
    void valuesKeepTheirKind_data();
    void valuesKeepTheirKind();
    void orderAndLimit();
    void missingColumnFailsWhereAsked();
    void missingTableFails();
    void savedGamesRoundTrip();

private:
    // Each call creates a new numbered file in the temporary folder, so no test sees another's
    // tables; the schema and rows are written before the connection is handed to the store.
    ConnectionPtr table(const QString& create, const QStringList& inserts)
    {
        const QString path = m_dir.filePath(QStringLiteral("store%1.sqlite").arg(++m_files));
        ConnectionPtr cn = Connection::create(path);
        cn->Execute(create);
        for (const QString& s : inserts)
            cn->Execute(s);
        return cn;
    }

    // QTemporaryDir removes the folder and its databases when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestDesktopStore::valuesKeepTheirKind_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("kind"); // the variant's index: 0 Null, 1 integer, 2 real, 3 text
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << "NULL" << 0 << "";
    // One below the 32-bit minimum, so the integer must come back as a long long without being
    // narrowed.
    QTest::newRow("integer") << "-2147483649" << 1 << "-2147483649";
    QTest::newRow("real") << "2.5" << 2 << "2.5";
    // Non-ASCII letters must survive the trip through the store's text type unchanged.
    QTest::newRow("text") << "'İß x'" << 3 << "İß x";
    QTest::newRow("empty text") << "''" << 3 << "";
    // A character outside the 16-bit range, stored in UTF-16 as a surrogate pair, must come back
    // whole.
    QTest::newRow("beyond 16 bits") << "'\U0001F600'" << 3 << "\U0001F600";
}

void TestDesktopStore::valuesKeepTheirKind()
{
    QFETCH(QString, stored);
    QFETCH(int, kind);
    QFETCH(QString, text);
    // Column a is declared ANY, so SQLite keeps each value's own type; column b checks that a
    // second column is read beside it.
    DesktopStore store(table(QStringLiteral("CREATE TABLE T (a ANY, b INTEGER)"),
                             {QStringLiteral("INSERT INTO T (a, b) VALUES (%1, 7)").arg(stored)}));
    // The request gives the table, the columns, the ordering column and a limit; -1 reads every
    // row, while orderAndLimit's 2 stops after two rows.
    const std::unique_ptr<Core::RowCursor> rows = store.read({"T", {"a", "b"}, "rowid", -1});
    QVERIFY(rows->next());
    const Core::Value v = rows->value(0);
    QCOMPARE(int(v.index()), kind);
    // Only the variant alternative actually held is compared with the expected text.
    if (const auto* t = std::get_if<Core::Text>(&v))
        QCOMPARE(Core::toQString(*t), text);
    if (const auto* n = std::get_if<long long>(&v))
        QCOMPARE(QString::number(*n), text);
    if (const auto* d = std::get_if<double>(&v))
        QCOMPARE(QString::number(*d), text);
    QCOMPARE(std::get<long long>(rows->value(1)), 7LL);
    QVERIFY(!rows->next());
}

void TestDesktopStore::orderAndLimit()
{
    DesktopStore store(table(QStringLiteral("CREATE TABLE T (id INTEGER, t TEXT)"),
                             {QStringLiteral("INSERT INTO T VALUES (3, 'c'), (1, 'a'), (2, 'b')")}));
    QStringList seen;
    // Ordering by id with a limit of 2 gives a and b, even though c was inserted first.
    const std::unique_ptr<Core::RowCursor> byId = store.read({"T", {"t"}, "id", 2});
    while (byId->next())
        seen << Core::toQString(std::get<Core::Text>(byId->value(0)));
    QCOMPARE(seen, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    seen.clear();
    // Ordering by rowid keeps insertion order; "T" finds column t because column names ignore
    // case.
    const std::unique_ptr<Core::RowCursor> stored = store.read({"T", {"T"}, "rowid", -1}); // names ignore case
    while (stored->next())
        seen << Core::toQString(std::get<Core::Text>(stored->value(0)));
    QCOMPARE(seen, QStringList({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
}

void TestDesktopStore::missingColumnFailsWhereAsked()
{
    DesktopStore store(
        table(QStringLiteral("CREATE TABLE T (a INTEGER)"), {QStringLiteral("INSERT INTO T VALUES (5)")}));
    // An unknown column does not fail when the read starts or the row is fetched; it fails only
    // when that column's value is asked for, with ItemNotFound.
    const std::unique_ptr<Core::RowCursor> rows = store.read({"T", {"a", "gone"}, "rowid", -1});
    QVERIFY(rows->next());
    QCOMPARE(std::get<long long>(rows->value(0)), 5LL);
    try {
        (void)rows->value(1);
        QFAIL("a missing column was read");
    } catch (const VbError& e) {
        QCOMPARE(e.number, qint32(VbError::ItemNotFound));
    }
}

void TestDesktopStore::missingTableFails()
{
    DesktopStore store(table(QStringLiteral("CREATE TABLE T (a INTEGER)"), {}));
    try {
        (void)store.read({"Gone", {"a"}, "rowid", -1});
        QFAIL("a missing table was read");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.number, qint32(VbError::ProviderError));
        QVERIFY2(descriptionOf(e).contains(QStringLiteral("no such table")), e.what());
    }
}

void TestDesktopStore::savedGamesRoundTrip()
{
    const QString file = m_dir.filePath(QStringLiteral("saves.sqlite"));
    SavedGameStore saved = SavedGameStore::perUser(file, QStringLiteral("fingerprint"));
    // The store is built with no adventure connection, so only the saved-game side is used.
    DesktopStore store(ConnectionPtr(), saved);
    QVERIFY(store.savedNames().empty());
    QVERIFY(!store.readSave(u"One").has_value());

    Core::SavedGame game;
    game.name = u"One";
    game.location = 4LL;
    game.objects.push_back({0LL, Core::Text(u"a lamp"), Core::Text(u"lamp"), 254LL, 4LL, 1LL, 0LL});
    game.objects.push_back({1LL, Core::Text(u"a coat"), {}, 253LL, 252LL, 0LL, 1LL});
    game.flags = Core::Text(u"1=2;");
    store.writeSave(game);

    // Save names match without regard to case: written as "One", found as "ONE", read as "one",
    // and the name keeps its original case.
    QVERIFY(store.containsSave(u"ONE"));
    QCOMPARE(store.savedNames().size(), std::size_t(1));
    const std::optional<Core::SavedGame> back = store.readSave(u"one");
    QVERIFY(back);
    QVERIFY(back->name == u"One");
    QCOMPARE(std::get<long long>(back->location), 4LL);
    QCOMPARE(back->objects.size(), std::size_t(2));
    QVERIFY(std::get<Core::Text>(back->objects[0].desc) == u"a lamp");
    // The coat was saved with an empty name field, and it comes back as Null rather than as empty
    // text.
    QVERIFY(Core::isNull(back->objects[1].name));
    QCOMPARE(std::get<long long>(back->objects[1].worn), 1LL);
    QVERIFY(back->flags && *back->flags == u"1=2;");
}

QTEST_GUILESS_MAIN(TestDesktopStore)
#include "tst_desktopstore.moc"
