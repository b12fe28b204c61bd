/*
 * Tests the engine's object actions against a small adventure with one hall (location 5) and a
 * cloak (object 1). ObjectsFixture loads the tables, and put writes an object's location and
 * carried/worn marks straight into aObjects. Each test calls one engine method and then compares
 * the object's state, flag 1, the text printed since a mark and the error boxes. Flag 1 acts as
 * the carried count and flag 37 as the limit, and the rows show 254 as carried, 253 as worn and
 * 252 as not created. The actions table maps row names to engine calls, so one data-driven test
 * covers every simple transition.
 */
#include "EngineFixture.h"

namespace {

// Matches the location the fixture inserts and the player's current location, so "here" in the
// rows means the same room for both.
constexpr qint32 Here = 5;

// One object (number 1) in a played adventure, the player at location 5.
struct ObjectsFixture : EngineFixture {
    // Extra SQL is appended after the base rows, so a test can add objects or words that sit
    // beside location 5 and object 1. The player's location is set only after the tables have
    // loaded.
    explicit ObjectsFixture(const QStringList& sql = {})
    {
        QStringList all = {
            "INSERT INTO Locations (loc_id, loc_desc) VALUES (5, 'A hall')",
            "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a cloak', 'cloa', 5)",
        };
        all << sql;
        QVERIFY(loadTables(all));
        engine.lCurrentLocation = Here;
    }
    // Sets the marks directly, without going through any engine action and without touching flag
    // 1. Tests must set flag 1 themselves to fit, and they can build mixed states such as worn
    // without carried.
    void put(int n, qint32 location, bool carried, bool worn)
    {
        ObjectInfo& o = engine.aObjects[n];
        o.obj_location = location;
        o.obj_carried = carried;
        o.obj_worn = worn;
    }
};

using Action = std::function<std::optional<bool>(StoryEngine&, qint32)>;

// Built once, as a function-local static. Every action string in transitions_data must be a key
// here, because value() on a missing key yields an empty std::function.
const QHash<QString, Action>& actions()
{
    static const QHash<QString, Action> a = {
        {"get", [](StoryEngine& e, qint32 n) { return e.GetObject(n); }},
        {"drop", [](StoryEngine& e, qint32 n) { return e.DropObject(n); }},
        {"wear", [](StoryEngine& e, qint32 n) { return e.WearObject(n); }},
        {"remove", [](StoryEngine& e, qint32 n) { return e.RemoveObject(n); }},
        {"destroy", [](StoryEngine& e, qint32 n) { return e.DestroyObject(n); }},
        {"create", [](StoryEngine& e, qint32 n) { return e.CreateObject(n); }},
    };
    return a;
}

} // namespace

class TestObjects : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the object's state before the call (location, carried, worn, flag 1 and the
    // flag 37 limit) and its expected state after the call, plus the result and the printed text.
    // For example, "wear carried" starts with flag 1 at 1 and expects 0, because worn items stop
    // counting against the hands. "drop worn from 0" expects flag 1 to stay at 0 rather than go
    // below it.
    void transitions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("carried");
        QTest::addColumn<bool>("worn");
        QTest::addColumn<int>("flag1");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("locationAfter");
        QTest::addColumn<bool>("carriedAfter");
        QTest::addColumn<bool>("wornAfter");
        QTest::addColumn<int>("flag1After");
        QTest::addColumn<QString>("printed");

        // The messages are spelled without apostrophes, exactly as the engine prints them, because
        // the comparison is by exact string.
        const QString have = "I already have it.\n", notHere = "There isnt one of those here.\n",
                      full = "I cant, my hands are full\n", dontHave = "I dont have one of those.\n",
                      wearing = "Im already wearing it.\n", notWearing = "Im not wearing one of those.\n";
        // clang-format off
        QTest::newRow("get here")            << "get" << Here << false << false << 0 << 4 << true  << 254 << true  << false << 1 << "";
        QTest::newRow("get carried")         << "get" << 254  << true  << false << 1 << 4 << false << 254 << true  << false << 1 << have;
        QTest::newRow("get worn")            << "get" << 253  << true  << true  << 0 << 4 << false << 253 << true  << true  << 0 << have;
        // A worn mark without the carried mark counts as not having the object. Get succeeds,
        // clears worn, sets location 254 and raises flag 1 from 0 to 1.
        QTest::newRow("get worn mark only")  << "get" << 253  << false << true  << 0 << 4 << true  << 254 << true  << false << 1 << "";
        QTest::newRow("get elsewhere")       << "get" << 7    << false << false << 0 << 4 << false << 7   << false << false << 0 << notHere;
        QTest::newRow("get at limit")        << "get" << Here << false << false << 4 << 4 << false << Here << false << false << 4 << full;
        QTest::newRow("drop carried")        << "drop" << 254 << true  << false << 2 << 4 << true  << Here << false << false << 1 << "";
        QTest::newRow("drop not carried")    << "drop" << Here << false << false << 0 << 4 << false << Here << false << false << 0 << dontHave;
        // A single drop treats a worn-only mark as not held and refuses it. Compare DropAll, which
        // drops such an object.
        QTest::newRow("drop worn mark only") << "drop" << 253 << false << true  << 0 << 4 << false << 253 << false << true  << 0 << dontHave;
        QTest::newRow("drop worn")           << "drop" << 253 << true  << true  << 2 << 4 << true  << Here << false << false << 1 << "";
        QTest::newRow("drop worn from 0")    << "drop" << 253 << true  << true  << 0 << 4 << true  << Here << false << false << 0 << "";
        // A worn object must pass through the hands to be dropped. At 4 of 4 that fails with the
        // "hands are full" message and leaves every mark as it was.
        QTest::newRow("drop worn at limit")  << "drop" << 253 << true  << true  << 4 << 4 << false << 253 << true  << true  << 4 << full;
        QTest::newRow("wear carried")        << "wear" << 254 << true  << false << 1 << 4 << true  << 253 << true  << true  << 0 << "";
        QTest::newRow("wear not carried")    << "wear" << Here << false << false << 0 << 4 << false << Here << false << false << 0 << dontHave;
        QTest::newRow("wear worn")           << "wear" << 253 << true  << true  << 0 << 4 << false << 253 << true  << true  << 0 << wearing;
        QTest::newRow("remove worn")         << "remove" << 253 << true << true << 0 << 4 << true  << 254 << true  << false << 1 << "";
        QTest::newRow("remove not worn")     << "remove" << 254 << true << false << 1 << 4 << false << 254 << true << false << 1 << notWearing;
        QTest::newRow("remove at limit")     << "remove" << 253 << true << true << 4 << 4 << false << 253 << true  << true  << 4 << full;
        // The object goes to 252 and loses its carried mark, but flag 1 stays at 1 in this row.
        QTest::newRow("destroy carried")     << "destroy" << 254 << true << false << 1 << 4 << true << 252 << false << false << 1 << "";
        // Create brings the object to the current location with both marks cleared, and flag 1 is
        // left at 0.
        QTest::newRow("create worn")         << "create" << 253 << true << true << 0 << 4 << true  << Here << false << false << 0 << "";
        // clang-format on
    }
    // Each row gets a fresh fixture. The mark is taken after setup, so since(m) holds only the
    // text printed by this one action.
    void transitions()
    {
        QFETCH(QString, action);
        QFETCH(int, location);
        QFETCH(bool, carried);
        QFETCH(bool, worn);
        QFETCH(int, flag1);
        QFETCH(int, limit);
        ObjectsFixture fx;
        fx.put(1, location, carried, worn);
        fx.engine.lFlags[1] = flag1;
        fx.engine.lFlags[37] = limit;
        const auto m = fx.mark();

        // The lookup calls the engine method that matches the row's action on object 1.
        const std::optional<bool> result = actions().value(action)(fx.engine, 1);

        const ObjectInfo& o = fx.engine.aObjects[1];
        // An empty optional counts as false, just like an explicit false.
        QTEST(result.value_or(false), "result");
        QTEST(int(o.obj_location), "locationAfter");
        QTEST(o.obj_carried, "carriedAfter");
        QTEST(o.obj_worn, "wornAfter");
        QTEST(int(fx.engine.lFlags[1]), "flag1After");
        QTEST(fx.since(m), "printed");
        // No row may raise an error box; only wrong object numbers do that.
        QVERIFY(fx.boxes().isEmpty());
    }

    // Object 300 and the 256 in "256-3" lie outside the object table. Each call returns false and
    // raises its own box, three in all. Boxes read "Error: [9] … [GetObject]", and object 1 keeps
    // its location.
    void objectOutOfRangeIsReported()
    {
        ObjectsFixture fx;
        // A copy taken before the calls, so object 1's location can be compared afterwards.
        const auto before = fx.engine.aObjects;
        QVERIFY(!fx.engine.GetObject(300));
        QVERIFY(!fx.engine.SwapObjects(u"1-300"));
        QVERIFY(!fx.engine.PlaceObject(u"256-3"));
        QCOMPARE(fx.boxes().size(), 3);
        QVERIFY(fx.boxes().at(0).startsWith("Error: [9]"));
        QVERIFY(fx.boxes().at(0).endsWith("[GetObject]"));
        QVERIFY(fx.engine.aObjects[1].obj_location == before[1].obj_location);
    }

    // Each object takes the other's place with its marks; flag 1 is not touched.
    void swap_data()
    {
        // The argument is the pair text given to SwapObjects, such as "1-2".
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QList<int>>("a");       // location, carried, worn of object 1
        QTest::addColumn<QList<int>>("b");       // the same of object 2
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<int>>("aAfter");
        QTest::addColumn<QList<int>>("bAfter");
        using L = QList<int>;
        QTest::newRow("carried with not created") << "1-2" << L{254, 1, 0} << L{252, 0, 0} << true << L{252, 0, 0} << L{254, 1, 0};
        QTest::newRow("at a location with carried") << "1-2" << L{Here, 0, 0} << L{254, 1, 0} << true << L{254, 1, 0} << L{Here, 0, 0};
        QTest::newRow("worn with elsewhere") << "1-2" << L{253, 1, 1} << L{7, 0, 0} << true << L{7, 0, 0} << L{253, 1, 1};
        // A space instead of the dash is not read as a pair, so the call returns false and both
        // objects keep their states.
        QTest::newRow("no pair") << "1 2" << L{254, 1, 0} << L{252, 0, 0} << false << L{254, 1, 0} << L{252, 0, 0};
    }
    void swap()
    {
        QFETCH(QString, argument);
        QFETCH(QList<int>, a);
        QFETCH(QList<int>, b);
        // Object 2 starts at 252, the not-created location, and has no name.
        ObjectsFixture fx({"INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (2, 'a hat', 252)"});
        fx.put(1, a[0], a[1], a[2]);
        fx.put(2, b[0], b[1], b[2]);
        // Set to 1 beforehand so the check below can prove that swapping leaves flag 1 alone.
        fx.engine.lFlags[1] = 1;
        const auto m = fx.mark();

        QTEST(fx.engine.SwapObjects(argument).value_or(false), "result");

        // Turns the bool marks into 0 or 1, so the state can be compared with the integer lists in
        // the rows.
        const auto state = [&](int n) {
            const ObjectInfo& o = fx.engine.aObjects[n];
            return QList<int>{o.obj_location, o.obj_carried, o.obj_worn};
        };
        QTEST(state(1), "aAfter");
        QTEST(state(2), "bAfter");
        QCOMPARE(fx.engine.lFlags[1], 1);
        QCOMPARE(fx.since(m), QString());
    }

    void placeKeepsMarks()
    {
        ObjectsFixture fx;
        fx.put(1, Here, false, false);
        // Placing at 254 changes only the location. The carried mark stays false, so flag 1 and
        // the marks can disagree afterwards.
        QCOMPARE(fx.engine.PlaceObject(u"1-254"), std::optional<bool>(true));
        QCOMPARE(fx.engine.aObjects[1].obj_location, 254);
        QVERIFY(!fx.engine.aObjects[1].obj_carried);
        // A lone object number with no "-location" part returns false rather than an empty
        // optional.
        QCOMPARE(fx.engine.PlaceObject(u"1"), std::optional<bool>(false));
    }

    // Unused object numbers lie at location 0 in a fresh window; takeall leaves them there.
    void takeAllSkipsUnusedNumbers()
    {
        ObjectsFixture fx({
            "INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (2, 'a key', 0)",
            "INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (3, 'a coin', 3)",
        });
        // With the player at location 0, objects 1 and 2 count as here. Object 3 at location 3 and
        // every unused number at 0 are the cases under test.
        fx.engine.lCurrentLocation = 0;
        fx.put(1, 0, false, true);
        fx.engine.lFlags[1] = 4; // at the limit: takeall does not look at it
        const auto m = fx.mark();

        fx.engine.TakeAll();

        QCOMPARE(fx.since(m), QString("All objects taken\n"));
        // Two objects taken raise flag 1 from 4 to 6, so TakeAll goes past the limit of 4 without
        // checking it.
        QCOMPARE(fx.engine.lFlags[1], 6);
        for (int n : {1, 2}) {
            QCOMPARE(fx.engine.aObjects[n].obj_location, 254);
            QVERIFY(fx.engine.aObjects[n].obj_carried);
            QVERIFY(!fx.engine.aObjects[n].obj_worn);
        }
        // Object 3 is in another room and is not taken.
        QCOMPARE(fx.engine.aObjects[3].obj_location, 3);
        // Object 200 is an unused number that also sits at 0. It stays put and gains no mark.
        QCOMPARE(fx.engine.aObjects[200].obj_location, 0);
        QVERIFY(!fx.engine.aObjects[200].obj_carried);
    }

    void dropAll()
    {
        ObjectsFixture fx({
            "INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (2, 'a key', 0)",
            "INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (3, 'a coin', 3)",
        });
        fx.put(1, 253, true, true);  // carried and worn: counts once
        fx.put(2, 253, false, true); // worn only
        // Three is set as the count before dropping.
        fx.engine.lFlags[1] = 3;
        const auto m = fx.mark();

        fx.engine.DropAll();

        QCOMPARE(fx.since(m), QString("All objects dropped\n"));
        // Flag 1 falls by one for each of the two dropped objects, from 3 to 1. The worn-only
        // object 2 counts as well.
        QCOMPARE(fx.engine.lFlags[1], 1);
        for (int n : {1, 2}) {
            // Everything dropped lands at Here (5), the player's location, with both marks
            // cleared.
            QCOMPARE(fx.engine.aObjects[n].obj_location, Here);
            QVERIFY(!fx.engine.aObjects[n].obj_carried && !fx.engine.aObjects[n].obj_worn);
        }
        QCOMPARE(fx.engine.aObjects[3].obj_location, 3);
    }

    // The typed word is compared as typed; the noun's vocabulary texts are the fallback, the
    // last one naming an object winning.
    void autoGet_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("noun");
        // The number of the object expected to be carried afterwards.
        QTest::addColumn<int>("taken"); // -1: nothing
        // "lamplight" picks object 2, named "lamp", from the typed word alone. Here the noun 255
        // gives no vocabulary fallback.
        QTest::newRow("by name") << "lamplight" << 255 << 2;
        // "LAMP" typed in capitals matches no name as typed, so the texts of word 200 are tried.
        // Both "lamp" and "lant" name objects, and the later one, "lant", wins, so object 3 is
        // taken.
        QTest::newRow("capitals by noun") << "LAMP" << 200 << 3;
        QTest::newRow("nothing") << "LAMP" << 255 << -1;
    }
    void autoGet()
    {
        QFETCH(QString, typed);
        QFETCH(int, noun);
        QFETCH(int, taken);
        ObjectsFixture fx({
            "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (2, 'a lamp', 'lamp', 5)",
            "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (3, 'a lantern', 'lant', 5)",
            "INSERT INTO Words (wrd_id, wrd_text) VALUES (200, 'lamp')",
            "INSERT INTO Words (wrd_id, wrd_text) VALUES (200, 'lant')",
        });
        // The limit is 4, so taking either object is allowed.
        fx.engine.lFlags[37] = 4;
        const auto m = fx.mark();

        const bool result = fx.engine.AutoGet(typed, 100, qint16(noun)).value_or(false);

        // The result is true exactly when a row expects an object to be taken.
        QCOMPARE(result, taken >= 0);
        for (int n : {2, 3})
            QCOMPARE(fx.engine.aObjects[n].obj_carried, n == taken);
        // A successful AutoGet prints nothing in these cases.
        QCOMPARE(fx.since(m), QString());
    }
};

QTEST_MAIN(TestObjects)
#include "tst_objects.moc"
