/*
 * Tests timed and modal engine commands against a fake host: the pause command's wait, measured on
 * the host's millisecond clock, the press-any-key wait, the beep, the turn and score lines, the
 * quit confirmation, and the ink, paper and border colour commands. Each test builds a fresh
 * TimingFixture, which loads the tables when it is constructed. It then calls one engine method
 * and reads back the host's clock, input line, focus count, event count or recorded prompts. Each
 * data function names its columns, and its test fetches them by name, so the names and types must
 * match in both.
 */
#include "EngineFixture.h"

namespace {

// Engine fixture with the tables already loaded; it uses IDE settings unless a test passes
// EngineSettings::player() to check the player build's behaviour.
struct TimingFixture : EngineFixture {
    explicit TimingFixture(const EngineSettings& settings = EngineSettings::ide()) : EngineFixture(settings)
    {
        // QVERIFY only returns from this constructor, so a failed load is reported as a test
        // failure but the test body still runs with the fixture.
        QVERIFY(loadTables());
    }
};

} // namespace

class TestTiming : public QObject {
    Q_OBJECT
private slots:
    // The length on the host's clock, whatever the time of day it starts at.
    void pause_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<qint64>("waitedMs");
        // 86398 seconds in milliseconds, two seconds before a day's 86,400,000 ms, so a 5000 ms
        // wait ends past the day boundary at 86,403,000.
        const qint64 beforeMidnight = (24 * 3600 - 2) * 1000LL;
        // The expected waits fit the delay divided by 50 in whole seconds: 49 gives 0, 50 gives
        // 1000 ms, 125 gives 2 s, and 250 gives 5000 ms. A delay of 0 waits 5000 ms instead of
        // nothing.
        QTest::newRow("0 is the default") << 0 << 0LL << 5000LL;
        QTest::newRow("49") << 49 << 0LL << 0LL;
        QTest::newRow("50") << 50 << 0LL << 1000LL;
        QTest::newRow("125") << 125 << 0LL << 2000LL;
        // A negative delay is expected to return at once, with no wait and no events run.
        QTest::newRow("negative") << -100 << 0LL << 0LL;
        // The wait is expected to last the full 5000 ms even though the clock passes midnight.
        QTest::newRow("across midnight") << 250 << beforeMidnight << 5000LL;
    }
    void pause()
    {
        QFETCH(int, delay);
        QFETCH(qint64, startMs);
        TimingFixture fx;
        // The clock starts at the row's time, so the result is the difference between the clock
        // readings after and before the call.
        fx.host.clockMs = startMs;
        // Text is placed on the input line so the test can check that the pause clears it.
        fx.host.input = "typed";
        QStringList during;
        // Runs each time the engine processes host events during the wait, and records what the
        // input line shows and whether it accepts input at that moment.
        fx.host.onEvents = [&] { during << fx.host.input + (fx.host.inputEnabled ? " enabled" : " disabled"); };
        // Focus count before the call; the pause must give focus back at least twice.
        const int focus = fx.host.focusCount;

        QVERIFY(fx.engine.AdvPause(qint16(delay), true));

        // QTEST reads the expected value from the data row itself; waitedMs is fetched again below
        // for the later checks.
        QTEST(fx.host.clockMs - startMs, "waitedMs");
        QFETCH(qint64, waitedMs);
        for (const QString& seen : during)
            QCOMPARE(seen, QString("Waiting... disabled"));
        // A wait of zero runs no events, and any wait above zero runs at least one.
        QCOMPARE(during.isEmpty(), waitedMs == 0);
        QCOMPARE(fx.host.input, QString());
        QVERIFY(fx.host.inputEnabled);
        // After the wait the input line is cleared and enabled again, and the focus count has gone
        // up by 2 or more.
        QVERIFY(fx.host.focusCount >= focus + 2);
    }

    // The window closed during the wait: the session ends and the window is left alone.
    void windowClosedDuringPause()
    {
        TimingFixture fx;
        // The window closes on the first event processed during the wait.
        fx.host.onEvents = [&] { fx.host.closed = true; };
        bool returned = false;
        // The code after the pause never runs: the engine leaves the work through the session's
        // end, not by returning from AdvPause.
        fx.engine.sessionWork([&] {
            fx.engine.AdvPause(250, true);
            returned = true;
        });
        QVERIFY(!returned);
        QVERIFY(fx.engine.sessionEnded());
        // A closed window is not restored: the input line still shows "Waiting..." and stays
        // disabled.
        QCOMPARE(fx.host.input, QString("Waiting..."));
        QVERIFY(!fx.host.inputEnabled);
    }

    void anyKey_data()
    {
        QTest::addColumn<bool>("player");
        QTest::addColumn<QString>("printed");
        // The IDE build prints four dots and the player build three.
        QTest::newRow("IDE") << false << "Please Wait....\n";
        QTest::newRow("player") << true << "Please Wait...\n";
    }
    void anyKey()
    {
        QFETCH(bool, player);
        TimingFixture fx(player ? EngineSettings::player() : EngineSettings::ide());
        const auto m = fx.mark();
        fx.engine.pressAnyKey();
        QTEST(fx.since(m), "printed");
        // The wait is expected to leave the host clock at exactly 5000 ms, with input enabled
        // again afterwards.
        QCOMPARE(fx.host.clockMs, qint64(5000));
        QVERIFY(fx.host.inputEnabled);
    }

    void beep_data()
    {
        QTest::addColumn<bool>("player");
        QTest::addColumn<int>("eventsRun");
        // The beep runs host events once in the IDE build and never in the player build.
        QTest::newRow("IDE") << false << 1;
        QTest::newRow("player") << true << 0;
    }
    void beep()
    {
        QFETCH(bool, player);
        TimingFixture fx(player ? EngineSettings::player() : EngineSettings::ide());
        const int before = fx.host.eventsRun;
        QVERIFY(fx.engine.wBeep(u"7"));
        QTEST(fx.host.eventsRun - before, "eventsRun");
    }

    void lines_data()
    {
        QTest::addColumn<bool>("score");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("printed");
        // The word takes an "s" only for counts above 1: 0, 1 and -3 are printed with "turn".
        QTest::newRow("0 turns") << false << 0 << "You have taken 0 turn\n";
        QTest::newRow("1 turn") << false << 1 << "You have taken 1 turn\n";
        QTest::newRow("2 turns") << false << 2 << "You have taken 2 turns\n";
        QTest::newRow("-3 turns") << false << -3 << "You have taken -3 turn\n";
        // The score is printed as stored, with " %", even above 100 or below 0.
        QTest::newRow("score 45") << true << 45 << "You have scored 45 %\n";
        QTest::newRow("score 150") << true << 150 << "You have scored 150 %\n";
        QTest::newRow("score -5") << true << -5 << "You have scored -5 %\n";
    }
    void lines()
    {
        QFETCH(bool, score);
        QFETCH(int, value);
        TimingFixture fx;
        // This test treats flag 30 as the score and flag 31 as the turn count.
        fx.engine.lFlags[score ? 30 : 31] = value;
        const auto m = fx.mark();
        QVERIFY(score ? fx.engine.ShowScore() : fx.engine.ShowTurns());
        QTEST(fx.since(m), "printed");
    }

    void quit_data()
    {
        QTest::addColumn<bool>("ended");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::newRow("yes") << false << int(Prompts::Yes) << true;
        // EndGame sets bGameOver first. Answering No is then expected to return false and to leave
        // both bGameOver and bQuitting false.
        QTest::newRow("no after end") << true << int(Prompts::No) << false;
    }
    void quit()
    {
        QFETCH(bool, ended);
        QFETCH(int, answer);
        TimingFixture fx;
        if (ended) {
            const auto m = fx.mark();
            fx.engine.EndGame();
            QCOMPARE(fx.since(m), QString("Would you like another go?\n"));
            QVERIFY(fx.engine.bGameOver);
        }
        fx.prompts.queueAnswer(Prompts::Answer(answer));

        QTEST(fx.engine.QuitGame(), "result");

        // Fetched after QTEST so the expected result can also be checked against both engine
        // flags.
        QFETCH(bool, result);
        QCOMPARE(fx.engine.bGameOver, result);
        QCOMPARE(fx.engine.bQuitting, result);
        // The last box shown must be the quit confirmation, with Yes and No buttons and an
        // exclamation icon.
        const Prompts::Shown& box = fx.prompts.shown().constLast();
        QCOMPARE(box.text, QString("Are you sure?"));
        QCOMPARE(box.title, QString("Quit"));
        QCOMPARE(box.buttons, Prompts::Buttons::YesNo);
        QCOMPARE(box.icon, Prompts::Icon::Exclamation);
    }

    // Ink and paper colour the story text and the input line, never the prompt.
    void colours_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("token");
        // A result of -1 means the command returned an empty optional; 1 means it returned true.
        QTest::addColumn<int>("result"); // -1 no result
        QTest::addColumn<QColor>("colour"); // invalid: unchanged
        QTest::newRow("ink 4 green") << "ink" << "4" << 1 << QColor(0, 192, 0);
        QTest::newRow("ink 1 blue") << "ink" << "1" << 1 << QColor(0, 0, 255);
        QTest::newRow("ink 7 white") << "ink" << "7" << 1 << QColor(255, 255, 255);
        // Tokens such as 8, 2.5, 9 and a valid border return true but change no colour; 0, 10, -2
        // and a word return nothing.
        QTest::newRow("ink 8") << "ink" << "8" << 1 << QColor();
        QTest::newRow("ink 2.5") << "ink" << "2.5" << 1 << QColor();
        QTest::newRow("ink 0") << "ink" << "0" << -1 << QColor();
        QTest::newRow("ink 10") << "ink" << "10" << -1 << QColor();
        QTest::newRow("ink word") << "ink" << "red" << -1 << QColor();
        QTest::newRow("paper 1 blue") << "paper" << "1" << 1 << QColor(0, 0, 255);
        QTest::newRow("paper 3 magenta") << "paper" << "3" << 1 << QColor(255, 0, 255);
        QTest::newRow("paper 9") << "paper" << "9" << 1 << QColor();
        QTest::newRow("paper -2") << "paper" << "-2" << -1 << QColor();
        QTest::newRow("border 5") << "border" << "5" << 1 << QColor();
        QTest::newRow("border 0") << "border" << "0" << -1 << QColor();
    }
    void colours()
    {
        QFETCH(QString, action);
        QFETCH(QString, token);
        QFETCH(int, result);
        QFETCH(QColor, colour);
        TimingFixture fx;
        const QColor none;
        // Sets all three slots of both colour arrays to an invalid QColor, so any slot the command
        // writes shows up as a change.
        for (QColor* c : {fx.host.fore, fx.host.back})
            for (int i = 0; i < 3; ++i)
                c[i] = none;

        // Any action other than "ink" or "paper" goes to Border.
        const std::optional<bool> r = action == "ink"     ? fx.engine.Ink(token)
                                      : action == "paper" ? fx.engine.Paper(token)
                                                          : fx.engine.Border(token);

        QCOMPARE(r.has_value() ? int(*r) : -1, result);
        const QColor* changed = action == "paper" ? fx.host.back : fx.host.fore;
        const QColor* other = action == "paper" ? fx.host.fore : fx.host.back;
        // Only slots 0 and 1 of the chosen array take the colour; slot 2 must stay invalid.
        QCOMPARE(changed[0], colour);
        QCOMPARE(changed[1], colour);
        QCOMPARE(changed[2], none);
        // The other array must be left untouched.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(other[i], none);
    }
};

QTEST_MAIN(TestTiming)
#include "tst_timing.moc"
