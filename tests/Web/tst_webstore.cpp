// The web runtime's store reads adventure.json as the desktop's store reads the adventure
// file: for every read the loader makes (and reads that fail), the same rows, the same values
// of the same kinds, the same errors; its saved games ignore the case of their names.

#include "Common/Format/AdventureFile.h"
#include "Engine/DesktopStore.h"
#include "Release/WebRelease.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/TestPaths.h"
#include "tools/LargestAdventure.h"
#include "web/runtime/SavedGameJson.h"
#include "web/runtime/WebStore.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstring>

// Lets Core::TableRead be used as a QTest data column.
Q_DECLARE_METATYPE(Core::TableRead)

namespace {

// Renders a value as its kind and contents, so rows compare as strings and a failure shows both
// sides; reals use 17 significant digits, so 0.1 prints as 0.10000000000000001 and close doubles
// stay apart.
QString describe(const Core::Value& v)
{
    if (Core::isNull(v))
        return QStringLiteral("Null");
    if (const auto* n = std::get_if<long long>(&v))
        return QStringLiteral("integer %1").arg(*n);
    if (const auto* d = std::get_if<double>(&v))
        return QStringLiteral("real %1").arg(*d, 0, 'g', 17);
    return QStringLiteral("text \"%1\"").arg(QString::fromStdU16String(std::get<Core::Text>(v).str()));
}

// Values match only when they hold the same alternative; doubles are compared bit for bit with
// memcmp, so 0.0 and -0.0 differ, which is stricter than operator==.
bool same(const Core::Value& a, const Core::Value& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* d = std::get_if<double>(&a)) {
        const double e = std::get<double>(b);
        return std::memcmp(d, &e, sizeof e) == 0;
    }
    return a == b;
}

// What one read gives: each row's values (or the error number of a value that fails), or the
// error number of the read itself.
struct Reading {
    // Set when opening the read or stepping its cursor throws; the rows gathered before the throw
    // are kept.
    std::optional<int> readError;
    QList<QStringList> rows;
};

// Reads every row into described strings and, when values is given, the raw values too; a value
// whose read throws is recorded as "error N", with a null Value in raw, so later columns in the
// row are still read.
Reading readAll(Core::AdventureStore& store, const Core::TableRead& read, QList<QList<Core::Value>>* values)
{
    Reading out;
    std::unique_ptr<Core::RowCursor> cursor;
    try {
        cursor = store.read(read);
        while (cursor->next()) {
            QStringList row;
            QList<Core::Value> raw;
            // Columns are read by index, in the order the TableRead lists them, so both stores are
            // asked for exactly the same positions.
            for (int k = 0; k < int(read.columns.size()); ++k) {
                try {
                    const Core::Value v = cursor->value(k);
                    row << describe(v);
                    raw << v;
                } catch (const VbError& e) {
                    row << QStringLiteral("error %1").arg(e.number);
                    raw << Core::Value();
                }
            }
            out.rows << row;
            if (values)
                *values << raw;
        }
    } catch (const VbError& e) {
        out.readError = e.number;
    }
    return out;
}

} // namespace

// Compares WebStore with DesktopStore on the demo adventure and on a generated largest adventure,
// checks the one-pass JSON reader against the general one, and checks saved games.
class TestWebStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Prompts::ScriptedPrompts m_prompts;
    QString m_largest;

private slots:
    // The largest adventure is generated once into the temporary directory for the whole run; a
    // failure stops the test with its reason, and the demo file must exist, its path shown if it
    // does not.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_largest = m_dir.filePath(QStringLiteral("largest.sk"));
        const auto made = LargestAdventure::generate(m_largest);
        QVERIFY2(made.ok(), qPrintable(made.reason));
        QVERIFY2(QFileInfo::exists(TestPaths::demo()), qPrintable(TestPaths::demo()));
    }

    void readsAsTheDesktop_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Core::TableRead>("read");
        // Each TableRead is a table, its columns, an order column and a limit; the "no rows" read
        // uses a limit of 0.
        const QList<QPair<const char*, Core::TableRead>> reads = {
            // The loader's reads, as it makes them.
            {"settings", {"Sys", {"sys_defaultfont", "sys_fontsize", "sys_forecolor", "sys_backcolor", "sys_objcarried",
                                  "sys_startlocation", "sys_writtenby", "sys_advname"}, "rowid", 1}},
            {"status", {"Status", {"evt_action"}, "evt_id", -1}},
            {"events", {"Events", {"evt_word1no", "evt_word2no", "evt_action"}, "evt_id", -1}},
            {"locations", {"Locations", {"loc_id", "loc_desc", "loc_exit1", "loc_exit2", "loc_exit3", "loc_exit4",
                                         "loc_exit5", "loc_exit6", "loc_exit7", "loc_exit8", "loc_exit9", "loc_exit10",
                                         "loc_exit11", "loc_exit12"}, "rowid", -1}},
            {"words", {"Words", {"wrd_id", "wrd_text"}, "rowid", 256}},
            {"messages", {"Messages", {"msg_id", "msg_text"}, "rowid", -1}},
            {"system messages", {"SysMsg", {"sys_id", "sys_msg"}, "rowid", 256}},
            {"objects", {"Objects", {"obj_id", "obj_desc", "obj_startloc", "obj_carried", "obj_worn", "obj_name"}, "rowid", 256}},
            // Reads that fail, or fail in a value.
            {"a missing column", {"Words", {"wrd_id", "wrd_nothing", "wrd_text"}, "rowid", 5}},
            {"a missing table", {"Nothing", {"a"}, "rowid", -1}},
            {"a missing order", {"Words", {"wrd_id"}, "wrd_nothing", -1}},
            {"no rows", {"Messages", {"msg_id"}, "rowid", 0}},
            {"names in another case", {"Objects", {"OBJ_ID", "Obj_Name"}, "ROWID", 3}},
        };
        // Every read runs against both files, with rows named "file: read".
        for (const char* file : {"demo", "largest"})
            for (const auto& [name, read] : reads)
                QTest::addRow("%s: %s", file, name) << QString::fromLatin1(file) << read;
    }

    void readsAsTheDesktop()
    {
        QFETCH(QString, file);
        QFETCH(Core::TableRead, read);
        // The desktop store reads the .sk file through its connection, while the web store reads
        // the JSON the web release makes from that same connection, so export and parse are tested
        // together.
        const QString path = file == QLatin1String("demo") ? TestPaths::demo() : m_largest;
        const ConnectionPtr cn = AdventureFile::open(path);
        QVERIFY(cn);
        DesktopStore desktop(cn);
        const QByteArray json = WebRelease::adventureJson(*cn);
        auto adventure = std::make_shared<AdventureData::Adventure>(AdventureData::read(json.toStdString()));
        Web::MemorySavedGames saved;
        Web::WebStore web(adventure, &saved);

        QList<QList<Core::Value>> desktopValues, webValues;
        const Reading expected = readAll(desktop, read, &desktopValues);
        const Reading actual = readAll(web, read, &webValues);
        // Read errors are compared first, then row counts, then each row's strings, then each raw
        // value bit for bit through same.
        QCOMPARE(actual.readError, expected.readError);
        QCOMPARE(actual.rows.size(), expected.rows.size());
        for (qsizetype r = 0; r < expected.rows.size(); ++r) {
            QCOMPARE(actual.rows[r], expected.rows[r]);
            // Both sides hold one value per column for each row, with failed values stored as
            // null, so the indices line up.
            for (qsizetype k = 0; k < desktopValues[r].size(); ++k)
                QVERIFY2(same(webValues[r][k], desktopValues[r][k]), qPrintable(QStringLiteral("row %1 value %2").arg(r).arg(k)));
        }
        // A read of an existing table with a nonzero limit must give rows or an error, so that
        // equal empty results cannot pass unnoticed.
        if (QByteArray(read.table) != "Nothing" && read.limit != 0)
            QVERIFY(!expected.rows.isEmpty() || expected.readError);
        // Both stores must also report the same fingerprint.
        QCOMPARE(web.fingerprint(), desktop.fingerprint());
    }

    // The release's own compact form is read in one pass; what that pass takes, it reads as the
    // general JSON reader does, and what it does not take goes to that reader, which says why.
    void theOnePassReadsAsTheGeneralReader_data()
    {
        // Besides the two real adventures, the rows are hand-made documents: head is a valid
        // header with an escaped name and a 64-character fingerprint, and table() wraps one table
        // named "T".
        QTest::addColumn<QByteArray>("json");
        for (const char* file : {"demo", "largest"}) {
            const ConnectionPtr cn = AdventureFile::open(file == QByteArray("demo") ? TestPaths::demo() : m_largest);
            QTest::newRow(file) << WebRelease::adventureJson(*cn);
        }
        const QByteArray head = "{\"format\":\"taleweave-web-adventure\",\"version\":1,\"name\":\"N\\u00e9\",\"fingerprint\":\""
                                + QByteArray(64, 'a') + "\",\"tables\":[";
        const auto table = [&](const QByteArray& columns, const QByteArray& rows) {
            return head + "{\"name\":\"T\",\"columns\":[" + columns + "],\"rows\":[" + rows + "]}]}";
        };
        QTest::newRow("escapes") << table("\"a\"", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0000\\u20ac\\ud83d\\ude00\"]");
        QTest::newRow("raw UTF-8") << table("\"a\"", "[\"\xc3\xa9\xf0\x9f\x98\x80\"]");
        QTest::newRow("integers") << table("\"a\",\"b\",\"c\",\"d\"", "[0,-1,9007199254740991,-9007199254740991]");
        QTest::newRow("tagged values") << table("\"a\",\"b\",\"c\"", "[{\"int\":\"9007199254740992\"},{\"real\":1.5},{\"blob\":\"00ff\"}]");
        QTest::newRow("no rows") << table("\"a\"", "");
        // These rows check the end of the document, number forms, bad strings, row widths,
        // duplicated names (including a column repeated in another case), the fingerprint's
        // length, the version and a cut-off document.
        QTest::newRow("no tables") << head + "]}";
        QTest::newRow("blanks") << head + " ]}";
        QTest::newRow("a line break at the end") << head + "]}\n";
        QTest::newRow("garbage at the end") << head + "]}x";
        QTest::newRow("a real") << table("\"a\"", "[1.5]");
        QTest::newRow("an exponent") << table("\"a\"", "[1e3]");
        QTest::newRow("minus zero") << table("\"a\"", "[-0]");
        QTest::newRow("a leading zero") << table("\"a\"", "[01]");
        QTest::newRow("beyond 2^53") << table("\"a\"", "[9007199254740992]");
        QTest::newRow("a lone surrogate") << table("\"a\"", "[\"\\ud800\"]");
        QTest::newRow("a control character") << table("\"a\"", "[\"a\x01\"]");
        QTest::newRow("not UTF-8") << table("\"a\"", "[\"\xff\"]");
        QTest::newRow("a short row") << table("\"a\",\"b\"", "[1]");
        QTest::newRow("a long row") << table("\"a\"", "[1,2]");
        QTest::newRow("a column twice") << table("\"a\",\"A\"", "[1,2]");
        QTest::newRow("an empty column name") << table("\"\"", "[1]");
        QTest::newRow("a table twice") << head + "{\"name\":\"T\",\"columns\":[\"a\"],\"rows\":[]},{\"name\":\"T\",\"columns\":[\"a\"],\"rows\":[]}]}";
        // Replaces the 64 'a's with "ab", leaving the rest of the header as it was.
        QTest::newRow("a short fingerprint") << QByteArray(head).replace(QByteArray(64, 'a'), "ab") + "]}";
        QTest::newRow("another version") << QByteArray(head).replace("\"version\":1", "\"version\":2") + "]}";
        // Keeps only the header and 30 more bytes, so the document stops partway through the
        // table.
        QTest::newRow("cut short") << table("\"a\"", "[1").left(head.size() + 30);
    }

    // Both readers parse the same bytes; each failure's message is kept, and the messages must be
    // equal, both empty when both succeed.
    void theOnePassReadsAsTheGeneralReader()
    {
        QFETCH(QByteArray, json);
        QString generalError, error;
        AdventureData::Adventure general, read;
        try {
            general = AdventureData::readGeneral(json.toStdString());
        } catch (const AdventureData::FormatError& e) {
            generalError = QString::fromUtf8(e.what());
        }
        try {
            read = AdventureData::read(json.toStdString());
        } catch (const AdventureData::FormatError& e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, generalError);
        // Contents are compared even after a failure, when both sides stay default-constructed
        // Adventures.
        QCOMPARE(read.name, general.name);
        QCOMPARE(read.fingerprint, general.fingerprint);
        QCOMPARE(read.tables.size(), general.tables.size());
        for (std::size_t t = 0; t < general.tables.size(); ++t) {
            const AdventureData::Table& a = read.tables[t];
            const AdventureData::Table& b = general.tables[t];
            QCOMPARE(a.name, b.name);
            QCOMPARE(a.columns, b.columns);
            QCOMPARE(a.rows.size(), b.rows.size());
            for (std::size_t r = 0; r < b.rows.size(); ++r)
                for (std::size_t c = 0; c < b.columns.size(); ++c) {
                    const AdventureData::Value& x = a.rows[r][c];
                    const AdventureData::Value& y = b.rows[r][c];
                    // Every field of each value is compared, not just the field for its kind, with
                    // reals compared bit for bit.
                    QVERIFY2(x.kind == y.kind && x.integer == y.integer && std::memcmp(&x.real, &y.real, sizeof x.real) == 0
                                 && x.text == y.text && x.blob == y.blob,
                             qPrintable(QStringLiteral("%1 row %2 column %3").arg(QString::fromStdString(b.name)).arg(r).arg(c)));
                }
        }
    }

    // Writing "CELLAR" after "Cellar" must replace the earlier save in its first place and take
    // the new spelling, and lookups such as "cElLaR" must ignore case, while "cellär", with a
    // different letter, must not match.
    void savedGamesIgnoreTheCaseOfTheirNames()
    {
        Web::MemorySavedGames saved;
        Web::WebStore store(std::make_shared<AdventureData::Adventure>(), &saved);
        Core::SavedGame first;
        first.name = Core::Text(u"Cellar");
        first.location = 3LL;
        // The object fields here follow the saved-game record's order: id, desc, name, location,
        // startloc, carried, worn.
        first.objects.push_back({1LL, Core::Text(u"a lamp"), Core::Text(u"lamp"), 254LL, 3LL, 1LL, 0LL});
        first.flags = Core::Text(u"0,1,5");
        store.writeSave(first);
        Core::SavedGame second;
        second.name = Core::Text(u"Attic");
        second.location = 4LL;
        // This save sets no flags, which the last check relies on.
        store.writeSave(second);
        Core::SavedGame again = first;
        again.name = Core::Text(u"CELLAR");
        again.location = 7LL;
        store.writeSave(again);

        const std::vector<Core::Text> names = store.savedNames();
        QCOMPARE(names.size(), std::size_t(2));
        QCOMPARE(names[0], Core::Text(u"CELLAR")); // replaced in its place
        QCOMPARE(names[1], Core::Text(u"Attic"));
        QVERIFY(store.containsSave(Core::Text(u"cellar")));
        QVERIFY(!store.containsSave(Core::Text(u"cellär")));
        const std::optional<Core::SavedGame> read = store.readSave(Core::Text(u"cElLaR"));
        QVERIFY(read);
        QVERIFY(read->location == Core::Value(7LL));
        QCOMPARE(read->objects.size(), std::size_t(1));
        QVERIFY(read->flags && *read->flags == Core::Text(u"0,1,5"));
        QVERIFY(!store.readSave(Core::Text(u"Kitchen")));
        // "Attic" was saved without flags, so its read-back flags must stay absent.
        QVERIFY(!store.readSave(Core::Text(u"Attic"))->flags);
    }

    // The page keeps a saved game as a record; it comes back with the same kinds of values.
    void savedGamesAsThePageKeepsThem()
    {
        // The expected record has non-ASCII text as raw UTF-8, quotes escaped, an empty name as
        // null, the real 2.5 kept as a real and integers written bare.
        Core::SavedGame game;
        game.name = Core::Text(u"Cellar \u00e9\U0001F600");
        game.location = 3LL;
        game.objects.push_back({1LL, Core::Text(u"a \"lamp\""), {}, 254LL, 2.5, 1LL, 0LL});
        game.flags = Core::Text(u"0,1,5");
        const std::string json = Web::savedGameJson(game);
        QCOMPARE(QByteArray::fromStdString(json),
                 QByteArray("{\"name\":\"Cellar \xc3\xa9\xf0\x9f\x98\x80\",\"location\":3,\"objects\":[{\"id\":1,"
                            "\"desc\":\"a \\\"lamp\\\"\",\"name\":null,\"location\":254,\"startloc\":2.5,\"carried\":1,"
                            "\"worn\":0}],\"flags\":\"0,1,5\"}"));
        const Core::SavedGame back = Web::savedGameOfJson(json);
        QCOMPARE(back.name, game.name);
        QVERIFY(back.location == game.location);
        QCOMPARE(back.objects.size(), std::size_t(1));
        QVERIFY(back.objects[0].desc == game.objects[0].desc);
        QVERIFY(Core::isNull(back.objects[0].name));
        QVERIFY(back.objects[0].startloc == Core::Value(2.5));
        QVERIFY(back.flags && *back.flags == *game.flags);
        // Without flags the record must round-trip with flags still absent.
        game.flags.reset();
        QVERIFY(!Web::savedGameOfJson(Web::savedGameJson(game)).flags);
    }

    void savedGameRecordsOfAnotherShapeAreRefused_data()
    {
        // Each of these shapes must be refused with VbError number 13.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("{name");
        QTest::newRow("no name") << QByteArray("{\"objects\":[]}");
        QTest::newRow("no objects") << QByteArray("{\"name\":\"a\"}");
        QTest::newRow("an object not a record") << QByteArray("{\"name\":\"a\",\"objects\":[3]}");
        QTest::newRow("a value of no kind") << QByteArray("{\"name\":\"a\",\"objects\":[],\"location\":[1]}");
        QTest::newRow("flags not a text") << QByteArray("{\"name\":\"a\",\"objects\":[],\"flags\":5}");
    }

    void savedGameRecordsOfAnotherShapeAreRefused()
    {
        QFETCH(QByteArray, json);
        try {
            (void)Web::savedGameOfJson(json.toStdString());
            QFAIL("taken");
        } catch (const VbError& e) {
            QCOMPARE(e.number, 13);
        }
    }

    void withoutASavedGamesPlaceItSaysSo()
    {
        // Without a place for saved games, listing names and writing a save must both throw
        // VbError.
        Web::WebStore store(std::make_shared<AdventureData::Adventure>(), nullptr);
        QVERIFY_THROWS_EXCEPTION(VbError, store.savedNames());
        QVERIFY_THROWS_EXCEPTION(VbError, store.writeSave(Core::SavedGame{}));
    }
};

QTEST_GUILESS_MAIN(TestWebStore)
#include "tst_webstore.moc"
