/*
 * Calls each condition keyword's engine function directly, the way the interpreter would pass its
 * argument, and checks four things per row: the truth value or lack of one, the error box shown,
 * how many random draws were used, and that no flag changed. `keywordFunctions` maps keyword names
 * to lambdas over `StoryEngine` methods. `setUpWorld` gives every row the same location, objects
 * and flags. `conditions_data` supplies the rows, and `conditions` builds a fresh fixture for each
 * row before calling the function.
 */
#include "EngineFixture.h"

#include <functional>

namespace {
// Stands for a function that returns an empty optional, which the rows pair with an error box; it
// is compared against the boolean result converted to 0 or 1.
constexpr int NoResult = -1;
// Value of the draw column for rows that queue no draw of their own; only the leftover 0.5 is
// queued for them.
constexpr double NoDraw = -1;

// Expected message box text, with two spaces around the description; for example box(9, "Subscript
// out of range", "Zero") gives "Error: [9]  Subscript out of range  [Zero]".
QString box(int number, const char* description, const char* procedure)
{
    return QStringLiteral("Error: [%1]  %2  [%3]").arg(number).arg(QLatin1String(description), QLatin1String(procedure));
}
QString range(const char* procedure) { return box(9, "Subscript out of range", procedure); }

using Condition = std::function<std::optional<bool>(StoryEngine&, const QString&)>;

// Each keyword's function, called the way the interpreter hands it its argument.
const QHash<QString, Condition>& keywordFunctions()
{
    // Built once and shared by all rows. at, atgt, atlt and the object tests parse the argument
    // with toInt, while zero, notzero and chance narrow it to qint16. isat, isnotat, eq, gt and lt
    // receive the raw "a-b" text and split it themselves. Plain bool results are wrapped so every
    // entry has the Condition type.
    static const QHash<QString, Condition> all = {
        {"at", [](StoryEngine& e, const QString& a) { return std::optional<bool>(e.EvaluateLocation(a.toInt())); }},
        {"atgt", [](StoryEngine& e, const QString& a) { return std::optional<bool>(e.EvaluateLocationGreaterThan(a.toInt())); }},
        {"atlt", [](StoryEngine& e, const QString& a) { return std::optional<bool>(e.EvaluateLocationLessThan(a.toInt())); }},
        {"present", [](StoryEngine& e, const QString& a) { return e.EvaluateObjectAtLocation(a.toInt()); }},
        {"carried", [](StoryEngine& e, const QString& a) { return e.EvaluateObjectCarried(a.toInt()); }},
        {"worn", [](StoryEngine& e, const QString& a) { return e.EvaluateObjectWorn(a.toInt()); }},
        {"notworn", [](StoryEngine& e, const QString& a) { return e.EvaluateObjectNotWorn(a.toInt()); }},
        {"isat", [](StoryEngine& e, const QString& a) { return e.IsObjectAt(a); }},
        {"isnotat", [](StoryEngine& e, const QString& a) { return e.IsObjectNotAt(a); }},
        {"zero", [](StoryEngine& e, const QString& a) { return e.Zero(qint16(a.toShort())); }},
        {"notzero", [](StoryEngine& e, const QString& a) { return e.NotZero(qint16(a.toShort())); }},
        {"eq", [](StoryEngine& e, const QString& a) { return e.IsFlagEqual(a); }},
        {"gt", [](StoryEngine& e, const QString& a) { return e.IsFlagGreater(a); }},
        {"lt", [](StoryEngine& e, const QString& a) { return e.IsFlagLess(a); }},
        {"chance", [](StoryEngine& e, const QString& a) { return std::optional<bool>(e.Chance(qint16(a.toShort()))); }},
    };
    return all;
}

// The world every row is tested in: the player at 5, flag 38 set to 7 by an action.
void setUpWorld(StoryEngine& e)
{
    // Location 5 differs from flag 38's 7, so "at 7" can tell which of the two the engine reads.
    e.lCurrentLocation = 5;
    e.lFlags[StoryEngine::FLAG_LOCATION] = 7;
    // Sets every field, so each object's state does not depend on what Form_Load left there.
    auto place = [&e](int n, qint32 location, bool carried, bool worn) {
        e.aObjects[n].obj_id = n;
        e.aObjects[n].obj_desc = QStringLiteral("object %1").arg(n);
        e.aObjects[n].obj_location = location;
        e.aObjects[n].obj_carried = carried;
        e.aObjects[n].obj_worn = worn;
    };
    place(0, 9, true, false);   // the light, carried elsewhere
    place(1, 5, false, false);  // lying here
    place(2, 9, true, false);   // carried mark, location elsewhere
    place(3, 254, false, false); // at the carried location without the mark
    place(4, 9, false, true);   // worn mark only
    place(6, 9, false, false);  // elsewhere
    // Flags for the eq, gt and lt rows; 1024 is the highest index the rows treat as valid (1025 is
    // out of range), and its negative value exercises arguments such as "1024--3".
    e.lFlags[12] = 7;
    e.lFlags[1024] = -3;
}
} // namespace

class TestConditions : public QObject {
    Q_OBJECT
private slots:
    void conditions_data();
    void conditions();
};

void TestConditions::conditions_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<double>("draw"); // the random fraction that chance draws
    QTest::addColumn<int>("result");  // 1 true, 0 false, -1 no result
    QTest::addColumn<QString>("error");

    // Locations read lCurrentLocation (5), not flag 38 (7); any number is accepted.
    QTest::newRow("at here") << "at" << "5" << NoDraw << 1 << "";
    // False here shows that flag 38 is not consulted.
    QTest::newRow("at flag 38") << "at" << "7" << NoDraw << 0 << "";
    // A number beyond any location gives false, not an error box.
    QTest::newRow("at far") << "at" << "100000" << NoDraw << 0 << "";
    QTest::newRow("atgt below") << "atgt" << "4" << NoDraw << 1 << "";
    QTest::newRow("atgt equal") << "atgt" << "5" << NoDraw << 0 << "";
    QTest::newRow("atlt above") << "atlt" << "6" << NoDraw << 1 << "";
    QTest::newRow("atlt equal") << "atlt" << "5" << NoDraw << 0 << "";
    QTest::newRow("atlt negative") << "atlt" << "-1" << NoDraw << 0 << "";

    QTest::newRow("present here") << "present" << "1" << NoDraw << 1 << "";
    // The carried mark counts as present even though the object's location is 9.
    QTest::newRow("present carried mark") << "present" << "2" << NoDraw << 1 << "";
    // Location 254 alone, without the carried mark, does not count as present.
    QTest::newRow("present 254 without mark") << "present" << "3" << NoDraw << 0 << "";
    QTest::newRow("present worn mark") << "present" << "4" << NoDraw << 1 << "";
    QTest::newRow("present elsewhere") << "present" << "6" << NoDraw << 0 << "";
    QTest::newRow("present light") << "present" << "0" << NoDraw << 1 << "";
    // The rows treat 0 to 255 as valid object numbers; 256 and -1 each raise error 9 and give no
    // result.
    QTest::newRow("present 256") << "present" << "256" << NoDraw << NoResult << range("EvaluateObjectAtLocation");
    QTest::newRow("present -1") << "present" << "-1" << NoDraw << NoResult << range("EvaluateObjectAtLocation");

    QTest::newRow("carried mark") << "carried" << "2" << NoDraw << 1 << "";
    QTest::newRow("carried location only") << "carried" << "3" << NoDraw << 0 << "";
    QTest::newRow("carried worn only") << "carried" << "4" << NoDraw << 0 << "";
    QTest::newRow("carried 256") << "carried" << "256" << NoDraw << NoResult << range("EvaluateObjectCarried");

    QTest::newRow("worn") << "worn" << "4" << NoDraw << 1 << "";
    QTest::newRow("worn not") << "worn" << "2" << NoDraw << 0 << "";
    QTest::newRow("worn -1") << "worn" << "-1" << NoDraw << NoResult << range("EvaluateObjectWorn");
    QTest::newRow("notworn") << "notworn" << "2" << NoDraw << 1 << "";
    QTest::newRow("notworn worn") << "notworn" << "4" << NoDraw << 0 << "";
    QTest::newRow("notworn 300") << "notworn" << "300" << NoDraw << NoResult << range("EvaluateObjectNotWorn");

    // Unlike present, isat compares the location field itself, so 3-254 is true.
    QTest::newRow("isat carried location") << "isat" << "3-254" << NoDraw << 1 << "";
    QTest::newRow("isat here") << "isat" << "1-5" << NoDraw << 1 << "";
    QTest::newRow("isat elsewhere") << "isat" << "1-6" << NoDraw << 0 << "";
    // With no hyphen the result is false and no box is shown.
    QTest::newRow("isat no hyphen") << "isat" << "1" << NoDraw << 0 << "";
    QTest::newRow("isat 256") << "isat" << "256-1" << NoDraw << NoResult << range("IsObjectAt");
    // 2147483648 is one more than the largest qint32, so the location part raises error 6 instead
    // of being read.
    QTest::newRow("isat overflow") << "isat" << "1-2147483648" << NoDraw << NoResult << box(6, "Overflow", "IsObjectAt");
    QTest::newRow("isnotat") << "isnotat" << "1-6" << NoDraw << 1 << "";
    QTest::newRow("isnotat here") << "isnotat" << "1-5" << NoDraw << 0 << "";
    QTest::newRow("isnotat no hyphen") << "isnotat" << "1" << NoDraw << 0 << "";
    QTest::newRow("isnotat 999") << "isnotat" << "999-1" << NoDraw << NoResult << range("IsObjectNotAt");

    QTest::newRow("zero") << "zero" << "30" << NoDraw << 1 << "";
    QTest::newRow("zero set") << "zero" << "12" << NoDraw << 0 << "";
    QTest::newRow("zero 1025") << "zero" << "1025" << NoDraw << NoResult << range("Zero");
    QTest::newRow("notzero") << "notzero" << "12" << NoDraw << 1 << "";
    QTest::newRow("notzero clear") << "notzero" << "30" << NoDraw << 0 << "";
    QTest::newRow("notzero -1") << "notzero" << "-1" << NoDraw << NoResult << range("NotZero");

    // Flag 30 is never set, so it keeps its new-game value of 0.
    QTest::newRow("eq new game") << "eq" << "30-0" << NoDraw << 1 << "";
    QTest::newRow("gt new game") << "gt" << "30-0" << NoDraw << 0 << "";
    QTest::newRow("lt new game") << "lt" << "30-0" << NoDraw << 0 << "";
    QTest::newRow("eq no hyphen") << "eq" << "30" << NoDraw << 0 << "";
    QTest::newRow("gt no hyphen") << "gt" << "30" << NoDraw << 0 << "";
    QTest::newRow("lt no hyphen") << "lt" << "30" << NoDraw << 0 << "";
    QTest::newRow("eq value") << "eq" << "12-7" << NoDraw << 1 << "";
    QTest::newRow("gt value") << "gt" << "12-6" << NoDraw << 1 << "";
    QTest::newRow("lt value") << "lt" << "12-8" << NoDraw << 1 << "";
    QTest::newRow("eq negative") << "eq" << "1024--3" << NoDraw << 1 << "";
    QTest::newRow("gt negative") << "gt" << "1024--4" << NoDraw << 1 << "";
    QTest::newRow("lt negative") << "lt" << "1024--2" << NoDraw << 1 << "";
    QTest::newRow("eq 1025") << "eq" << "1025-0" << NoDraw << NoResult << range("IsFlagEqual");
    QTest::newRow("gt 2000") << "gt" << "2000-1" << NoDraw << NoResult << range("IsFlagGreater");
    QTest::newRow("lt 1025") << "lt" << "1025-0" << NoDraw << NoResult << range("IsFlagLess");
    // A value too large for the engine's integer raises Overflow rather than a false comparison.
    QTest::newRow("eq overflow") << "eq" << "30-99999999999" << NoDraw << NoResult << box(6, "Overflow", "IsFlagEqual");

    // The roll is the whole part of 100 r + 1.
    QTest::newRow("chance 25 rolls 25") << "chance" << "25" << 0.24 << 1 << "";
    // Traced: 100 × 0.25 + 1 = 26, which is above 25, so false; the row above draws 0.24, giving
    // 25, which passes.
    QTest::newRow("chance 25 rolls 26") << "chance" << "25" << 0.25 << 0 << "";
    // A draw of 0 gives a roll of 1, so any chance of 0 or below fails even at the lowest roll.
    QTest::newRow("chance 0 rolls 1") << "chance" << "0" << 0.0 << 0 << "";
    QTest::newRow("chance -5 rolls 1") << "chance" << "-5" << 0.0 << 0 << "";
    // 100 × 0.999 + 1 = 100.9, whose whole part is 100.
    QTest::newRow("chance 100 rolls 100") << "chance" << "100" << 0.999 << 1 << "";
    QTest::newRow("chance 150 rolls 100") << "chance" << "150" << 0.999 << 1 << "";
}

void TestConditions::conditions()
{
    QFETCH(QString, keyword);
    QFETCH(QString, argument);
    QFETCH(double, draw);
    QFETCH(int, result);
    QFETCH(QString, error);

    // Each row gets a new fixture, so state written by one row cannot reach the next.
    EngineFixture fx;
    setUpWorld(fx.engine);
    // Copies the flags so the last check can show that evaluating a condition writes none of them.
    const auto flags = fx.engine.lFlags;
    if (draw != NoDraw)
        fx.host.draws.push_back(draw);
    // Queued after any row draw, so it is consumed only if the function draws more than its share.
    fx.host.draws.push_back(0.5); // left over: chance draws exactly once, the others never

    // The keyword must be a key of the table; value() on any other name yields an empty function.
    const std::optional<bool> r = keywordFunctions().value(keyword)(fx.engine, argument);
    QCOMPARE(r ? int(*r) : NoResult, result);
    // Compares the whole list, so a row expects exactly one box or none at all.
    QCOMPARE(fx.boxes(), error.isEmpty() ? QStringList() : QStringList{error});
    // Exactly the 0.5 must remain: chance used its one queued draw, and no other function drew.
    QCOMPARE(fx.host.draws.size(), std::size_t(1));
    QVERIFY(fx.engine.lFlags == flags);
}

QTEST_MAIN(TestConditions)
#include "tst_conditions.moc"
