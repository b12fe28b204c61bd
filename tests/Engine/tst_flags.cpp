/*
 * Tests the engine's flag actions, which take text naming a flag, usually followed by a hyphen and
 * a value, and SetFlagValue, which takes a flag number, a value and an operator. Each row sets one
 * flag, runs the action, and checks the result it returns, that flag's value and the whole flag
 * array, so no other flag may change. Failures return no result, leave the flags as they were and
 * show exactly one error box whose text box() rebuilds; the fixture collects the boxes in place of
 * real dialogs.
 */
#include "EngineFixture.h"

#include <limits>

namespace {
constexpr qint32 Max = std::numeric_limits<qint32>::max();
constexpr qint32 Min = std::numeric_limits<qint32>::min();
constexpr int NoResult = -1;

// Maps the optional result to 1 or 0, or to -1 when the action returned nothing after an error.
int resultOf(const std::optional<bool>& r) { return r ? int(*r) : NoResult; }

// For example box(6, "Overflow", "PlusFlag") gives "Error: [6]  Overflow  [PlusFlag]", with two
// blanks on each side of the description.
QString box(int number, const char* description, const char* procedure)
{
    return QStringLiteral("Error: [%1]  %2  [%3]").arg(number).arg(QLatin1String(description), QLatin1String(procedure));
}
} // namespace

class TestFlags : public QObject {
    Q_OBJECT
private slots:
    void flagActions_data();
    void flagActions();
    void setFlagValue_data();
    void setFlagValue();
};

void TestFlags::flagActions_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("flag");    // the flag prepared and checked
    QTest::addColumn<qint32>("before");
    QTest::addColumn<int>("result");  // 1 true, 0 false, -1 no result
    QTest::addColumn<qint32>("after");
    QTest::addColumn<QString>("error");

    QTest::newRow("let") << "let" << "5-7" << 5 << 0 << 1 << 7 << "";
    QTest::newRow("let negative") << "let" << "5--3" << 5 << 0 << 1 << -3 << "";
    // The empty text before the first hyphen reads as flag 0, and 5 is taken as the value.
    QTest::newRow("let leading hyphen is the separator") << "let" << "-5-3" << 0 << 0 << 1 << 5 << "";
    // 2.5 lies halfway between 2 and 3 and rounds to the even 2.
    QTest::newRow("let rounds halves to even") << "let" << "5-2.5" << 5 << 0 << 1 << 2 << "";
    // Without a hyphen the action returns false and raises no error.
    QTest::newRow("let without hyphen") << "let" << "5" << 5 << 9 << 0 << 9 << "";
    QTest::newRow("let flag 1024") << "let" << "1024-1" << 1024 << 0 << 1 << 1 << "";
    // 1024 is the last flag accepted; here flag 1024 is only watched, to show that it is not
    // touched.
    QTest::newRow("let flag 1025") << "let" << "1025-1" << 1024 << 4 << NoResult << 4
                                   << box(9, "Subscript out of range", "SetFlag");
    QTest::newRow("let value past 32 bits") << "let" << "5-2147483648" << 5 << 4 << NoResult << 4
                                            << box(6, "Overflow", "SetFlag");

    // Minus subtracts only from a flag above 0, and the result may fall below 0: 1 - 2 gives -1,
    // while 0 and -4 stay as they are.
    QTest::newRow("minus from 1") << "minus" << "5-2" << 5 << 1 << 1 << -1 << "";
    QTest::newRow("minus from 0") << "minus" << "5-2" << 5 << 0 << 1 << 0 << "";
    QTest::newRow("minus from below 0") << "minus" << "5-2" << 5 << -4 << 1 << -4 << "";
    QTest::newRow("minus negative adds") << "minus" << "5--2" << 5 << 3 << 1 << 5 << "";
    QTest::newRow("minus without hyphen") << "minus" << "5" << 5 << 3 << 0 << 3 << "";
    // 2 - (-2147483647) would be 2147483649, past the 32-bit maximum.
    QTest::newRow("minus overflow") << "minus" << "5--2147483647" << 5 << 2 << NoResult << 2
                                    << box(6, "Overflow", "MinusFlag");
    QTest::newRow("minus flag 2000") << "minus" << "2000-1" << 5 << 3 << NoResult << 3
                                     << box(9, "Subscript out of range", "MinusFlag");

    // Plus has no cap at 255: 250 + 10 gives 260.
    QTest::newRow("plus past 255") << "plus" << "5-10" << 5 << 250 << 1 << 260 << "";
    QTest::newRow("plus negative") << "plus" << "5--10" << 5 << 3 << 1 << -7 << "";
    QTest::newRow("plus to the maximum") << "plus" << "5-1" << 5 << Max - 1 << 1 << Max << "";
    QTest::newRow("plus overflow") << "plus" << "5-1" << 5 << Max << NoResult << Max << box(6, "Overflow", "PlusFlag");
    QTest::newRow("plus underflow") << "plus" << "5--1" << 5 << Min << NoResult << Min << box(6, "Overflow", "PlusFlag");
    QTest::newRow("plus without hyphen") << "plus" << "5" << 5 << 3 << 0 << 3 << "";
    QTest::newRow("plus flag 1025") << "plus" << "1025-1" << 5 << 3 << NoResult << 3
                                    << box(9, "Subscript out of range", "PlusFlag");

    QTest::newRow("clear") << "clear" << "5" << 5 << 9 << 1 << 0 << "";
    QTest::newRow("clear reads up to the hyphen") << "clear" << "5-9" << 5 << 9 << 1 << 0 << "";
    // Text with no number reads as flag 0, so flag 0 is cleared.
    QTest::newRow("clear no number is flag 0") << "clear" << "abc" << 0 << 9 << 1 << 0 << "";
    QTest::newRow("clear flag 1025") << "clear" << "1025" << 5 << 9 << NoResult << 9
                                     << box(9, "Subscript out of range", "ClearFlag");
    QTest::newRow("clear flag -1") << "clear" << "-1" << 5 << 9 << NoResult << 9
                                   << box(9, "Subscript out of range", "ClearFlag");
    // Too large for 32 bits, so the error is Overflow rather than the range error.
    QTest::newRow("clear past 32 bits") << "clear" << "99999999999" << 5 << 9 << NoResult << 9
                                        << box(6, "Overflow", "ClearFlag");

    QTest::newRow("set gives 255") << "set" << "7" << 7 << 0 << 1 << 255 << "";
    QTest::newRow("set reads up to the hyphen") << "set" << "7-9" << 7 << 0 << 1 << 255 << "";
    QTest::newRow("set flag 1025") << "set" << "1025" << 7 << 0 << NoResult << 0
                                   << box(9, "Subscript out of range", "SetFlag255");
}

void TestFlags::flagActions()
{
    QFETCH(QString, keyword);
    QFETCH(QString, argument);
    QFETCH(int, flag);
    QFETCH(qint32, before);
    QFETCH(int, result);
    QFETCH(qint32, after);
    QFETCH(QString, error);

    using Action = std::optional<bool> (StoryEngine::*)(const Core::Text&);
    const QHash<QString, Action> actions = {
        {"let", &StoryEngine::SetFlag},       {"minus", &StoryEngine::MinusFlag}, {"plus", &StoryEngine::PlusFlag},
        {"clear", &StoryEngine::ClearFlag}, {"set", &StoryEngine::SetFlag255},
    };
    EngineFixture fx;
    fx.engine.lFlags[flag] = before;
    // The whole array is copied so that the comparison after the call catches a change to any
    // flag.
    auto expected = fx.engine.lFlags;
    expected[flag] = after;

    QCOMPARE(resultOf((fx.engine.*actions.value(keyword))(argument)), result);
    QVERIFY(fx.engine.lFlags == expected); // no other flag changed
    QCOMPARE(fx.boxes(), error.isEmpty() ? QStringList() : QStringList{error});
}

void TestFlags::setFlagValue_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<qint32>("before");
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QString>("oper");
    QTest::addColumn<qint32>("after");
    QTest::addColumn<QString>("error");

    // The "-" rows follow the same rule as minus: 1 - 1 reaches 0, and a flag at 0 or below is
    // left unchanged.
    QTest::newRow("+") << 31 << 4 << 1 << "+" << 5 << "";
    QTest::newRow("- from 1 reaches 0") << 5 << 1 << 1 << "-" << 0 << "";
    QTest::newRow("- stops at 0") << 5 << 0 << 1 << "-" << 0 << "";
    QTest::newRow("- leaves a negative flag") << 5 << -3 << 1 << "-" << -3 << "";
    QTest::newRow("=") << 38 << 4 << -7 << "=" << -7 << "";
    // An unknown operator changes nothing and raises no error; the operator is matched exactly, so
    // "+ " with a trailing blank counts as unknown.
    QTest::newRow("other operator") << 5 << 4 << 1 << "*" << 4 << "";
    QTest::newRow("operator compared exactly") << 5 << 4 << 1 << "+ " << 4 << "";
    QTest::newRow("+ overflow") << 5 << Max << 1 << "+" << Max << box(6, "Overflow", "SetFlagValue");
    // 1 - Min would be 2147483649, past the 32-bit maximum.
    QTest::newRow("- overflow") << 5 << 1 << Min << "-" << 1 << box(6, "Overflow", "SetFlagValue");
    QTest::newRow("flag 1025") << 1025 << 0 << 1 << "=" << 0 << box(9, "Subscript out of range", "SetFlagValue");
    QTest::newRow("flag -1") << -1 << 0 << 1 << "+" << 0 << box(9, "Subscript out of range", "SetFlagValue");
}

void TestFlags::setFlagValue()
{
    QFETCH(int, flag);
    QFETCH(qint32, before);
    QFETCH(qint32, value);
    QFETCH(QString, oper);
    QFETCH(qint32, after);
    QFETCH(QString, error);

    EngineFixture fx;
    // Flags 1025 and -1 fall outside the array, so they are neither set nor expected to change;
    // only the error box is checked.
    const bool inRange = flag >= 0 && flag < StoryEngine::FlagCount;
    if (inRange)
        fx.engine.lFlags[flag] = before;
    auto expected = fx.engine.lFlags;
    if (inRange)
        expected[flag] = after;

    fx.engine.SetFlagValue(qint16(flag), value, oper);
    QVERIFY(fx.engine.lFlags == expected);
    QCOMPARE(fx.boxes(), error.isEmpty() ? QStringList() : QStringList{error});
}

QTEST_MAIN(TestFlags)
#include "tst_flags.moc"
