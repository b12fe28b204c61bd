/*
 * Tests the two object listings: FindObjectsCarried with DisplayInventory, which print the
 * inventory, and FindObjectsInLocation, which lists what is at a location. placeObjects writes
 * objects straight into aObjects from short "number|description|location|marks" specs, and lines()
 * turns CR LF into LF so expected text can use plain line breaks. A new fixture is loaded before
 * every test by init().
 */
#include "EngineFixture.h"

namespace {
// Objects written "number|description|location|marks", marks 'c' carried and 'w' worn.
void placeObjects(StoryEngine& e, const QStringList& objects)
{
    for (const QString& object : objects) {
        // Each spec needs all four fields, the marks one even when empty, since f[3] is read.
        const QStringList f = object.split(u'|');
        ObjectInfo& o = e.aObjects[f[0].toInt()];
        o.obj_id = f[0].toInt();
        o.obj_desc = f[1];
        o.obj_location = f[2].toInt();
        o.obj_carried = f[3].contains(u'c');
        o.obj_worn = f[3].contains(u'w');
    }
}

// Only CR LF pairs are replaced, so a lone CR or LF would stay in the text compared.
QString lines(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
} // namespace

class TestListings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void inventory_data();
    void inventory();
    void inLocation_data();
    void inLocation();

private:
    std::unique_ptr<EngineFixture> fx;
};

void TestListings::init()
{
    // Resetting first destroys the old fixture before the new one is built; make_unique alone
    // would build the new one while the old still held its prompts.
    fx.reset(); // the prompts of one fixture at a time
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->loadTables());
}

void TestListings::inventory_data()
{
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QStringList>("sysmsgs"); // "number=text" replacing a standard message
    QTest::addColumn<QString>("listed");

    QTest::newRow("nothing") << QStringList() << QStringList() << "I have with me:\nnothing at all.";
    // Objects with a carried or worn mark are listed, and a worn one gets "(worn)".
    QTest::newRow("carried and worn")
        << QStringList{"2|a lamp|254|c", "5|a cloak|253|cw"} << QStringList() << "I have with me:\na lamp\na cloak(worn)";
    QTest::newRow("in number order, not grouped")
        << QStringList{"2|a lamp|253|w", "5|a cloak|254|c", "7|a key|254|c"} << QStringList()
        << "I have with me:\na lamp(worn)\na cloak\na key";
    // Objects with empty descriptions are skipped, and when none is left the "nothing at all."
    // line is printed.
    QTest::newRow("only empty descriptions") << QStringList{"2||254|c", "3||253|cw"} << QStringList()
                                             << "I have with me:\nnothing at all.";
    QTest::newRow("worn mark only") << QStringList{"4|a hat|253|w"} << QStringList() << "I have with me:\na hat(worn)";
    // The rope at 254 with no marks is left out, while the coin at 7 marked carried is listed.
    QTest::newRow("marks count, not the location")
        << QStringList{"3|a rope|254|", "6|a coin|7|c"} << QStringList() << "I have with me:\na coin";
    // Message 9 is the heading line, here emptied; message 11 below is the "nothing at all." line.
    QTest::newRow("empty message 9") << QStringList{"2|a lamp|254|c"} << QStringList{"9="} << "\na lamp";
    QTest::newRow("empty message 11") << QStringList() << QStringList{"11="} << "I have with me:";
}

void TestListings::inventory()
{
    QFETCH(QStringList, objects);
    QFETCH(QStringList, sysmsgs);
    QFETCH(QString, listed);

    StoryEngine& e = fx->engine;
    placeObjects(e, objects);
    for (const QString& m : sysmsgs)
        e.sSysMsgs[m.section(u'=', 0, 0).toInt()] = m.section(u'=', 1);
    e.lFlags[StoryEngine::FLAG_DARK] = 1; // the inventory does not look at the light

    QCOMPARE(lines(Core::toQString(e.FindObjectsCarried())), listed);
    const qsizetype mark = fx->mark();
    e.DisplayInventory();
    // DisplayInventory prints the same listing with one line break added.
    QCOMPARE(fx->since(mark), listed.isEmpty() ? QString() : listed + "\n");
    QCOMPARE(fx->boxes(), QStringList());
}

void TestListings::inLocation_data()
{
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<qint32>("location");
    QTest::addColumn<QString>("listed");

    const QStringList world = {"1|a lamp|5|", "2|a box|6|", "3|a rope|5|c", "4||5|", "8|a coin|254|", "9|a key|7|c"};
    // Each row lists descriptions at the given location in object-number order, carried or not,
    // skipping the empty description of object 4.
    QTest::newRow("no objects") << world << 9 << "";
    QTest::newRow("in number order") << world << 5 << "a lamp\na rope\n";
    QTest::newRow("one") << world << 6 << "a box\n";
    QTest::newRow("at 254 whatever the marks") << world << 254 << "a coin\n";
}

void TestListings::inLocation()
{
    QFETCH(QStringList, objects);
    QFETCH(qint32, location);
    QFETCH(QString, listed);

    placeObjects(fx->engine, objects);
    QCOMPARE(lines(Core::toQString(fx->engine.FindObjectsInLocation(location))), listed);
}

QTEST_MAIN(TestListings)
#include "tst_listings.moc"
