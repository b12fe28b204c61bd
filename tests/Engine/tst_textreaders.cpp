// The engine's readers of action and exit texts outside play: the steps an action text reads
// as (keywords in any case, unknown keywords, no-argument words, pairs, runs of blanks), and
// which typed direction an exit text takes and where to.

#include "Core/ActionSteps.h"
#include "Core/ExitText.h"
#include "Support/CoreText.h"

#include <QTest>

using ActionSteps::Op;

// Lets QFETCH carry an optional destination, where no value means the exit is not taken.
Q_DECLARE_METATYPE(std::optional<qint32>)

class TestTextReaders : public QObject {
    Q_OBJECT

    // "op keyword argument" for each step; the op as its number.
    static QStringList shown(const QString& text)
    {
        // Each step is printed as its op number, keyword and argument, so one string list
        // comparison covers the whole read.
        std::vector<ActionSteps::Step> steps;
        const Core::Text action = text;
        ActionSteps::read(action, steps);
        QStringList out;
        for (const auto& s : steps)
            out << QStringLiteral("%1 %2 %3").arg(int(s.op)).arg(Core::toQString(s.keyword), Core::toQString(s.argument));
        return out;
    }

private slots:
    void actionSteps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps");
        // Empty text and text made only of blanks and line breaks give no steps.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("blanks and line breaks") << "   \r\n" << QStringList();
        // Words that take no argument, such as "done", report the keyword itself as the argument,
        // hence "done done".
        QTest::newRow("plain") << "at 3 message 5 done"
                               << QStringList{QStringLiteral("%1 at 3").arg(int(Op::At)),
                                              QStringLiteral("%1 message 5").arg(int(Op::Message)),
                                              QStringLiteral("%1 done done").arg(int(Op::Done))};
        QTest::newRow("any case, runs of blanks") << "  AT   3    Ok  "
                                                  << QStringList{QStringLiteral("%1 AT 3").arg(int(Op::At)),
                                                                 QStringLiteral("%1 Ok Ok").arg(int(Op::Ok))};
        // An unknown keyword still takes the token after it, so "3" is not read as a step and
        // "inven" starts the next step.
        QTest::newRow("unknown keyword takes the next token")
            << "wibble 3 inven" << QStringList{QStringLiteral("%1 wibble 3").arg(int(Op::Unknown)),
                                               QStringLiteral("%1 inven inven").arg(int(Op::Inven))};
        QTest::newRow("listed but not interpreted") << "autow"
                                                    << QStringList{QStringLiteral("%1 autow autow").arg(int(Op::Unknown))};
        // "12-3" stays one argument; numbersAndPairs checks how it is split.
        QTest::newRow("pair") << "let 12-3" << QStringList{QStringLiteral("%1 let 12-3").arg(int(Op::Let))};
    }
    void actionSteps()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, steps);
        QCOMPARE(shown(text), steps);
    }

    void numbersAndPairs()
    {
        std::vector<ActionSteps::Step> steps;
        // 99999999999 does not fit in 32 bits, so its step's number is marked as not fitting,
        // while "zero 7" reads 7.
        const Core::Text text = u"let 12-3 message 99999999999 zero 7";
        ActionSteps::read(text, steps);
        QCOMPARE(steps.size(), std::size_t(3));
        QVERIFY(steps[0].pair.present);
        QCOMPARE(steps[0].pair.first.value, 12);
        QCOMPARE(steps[0].pair.second.value, 3);
        QVERIFY(!steps[1].number.fits);
        QVERIFY(steps[2].number.fits);
        QCOMPARE(steps[2].number.value, 7);
        QCOMPARE(ActionSteps::takesOf(Op::Beep), ActionSteps::Takes::Text);
    }

    void exitTakes_data()
    {
        QTest::addColumn<QString>("exit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<qint32>>("destination");
        QTest::newRow("its word") << "u 3" << "u" << std::optional<qint32>(3);
        QTest::newRow("its word in capitals") << "UP 3" << "up" << std::optional<qint32>(3);
        QTest::newRow("the first letter") << "up 3" << "u" << std::optional<qint32>(3);
        // A typed word longer than the exit's word does not match, although a single first letter
        // does.
        QTest::newRow("a longer word") << "u 3" << "up" << std::optional<qint32>();
        QTest::newRow("another direction") << "n 3" << "s" << std::optional<qint32>();
        QTest::newRow("no destination") << "west" << "w" << std::optional<qint32>();
        // The move tries every word in turn, so blanks in front do not hide the direction.
        QTest::newRow("blanks in front") << "  e   4 " << "e" << std::optional<qint32>(4);
    }
    void exitTakes()
    {
        QFETCH(QString, exit);
        QFETCH(QString, typed);
        QFETCH(std::optional<qint32>, destination);
        QCOMPARE(ExitText::destinationFor(exit, typed), destination);
    }

    void directionAndDestination()
    {
        QCOMPARE(ExitText::direction(u"ne 12"), QStringView(u"ne"));
        QCOMPARE(ExitText::destination(u" ne  12 "), std::optional<qint32>(12));
        QCOMPARE(ExitText::destination(u"west"), std::optional<qint32>());
        // A destination too large for qint32 gives no destination, the same as a missing one.
        QCOMPARE(ExitText::destination(u"n 99999999999"), std::optional<qint32>());
    }
};

QTEST_GUILESS_MAIN(TestTextReaders)
#include "tst_textreaders.moc"
