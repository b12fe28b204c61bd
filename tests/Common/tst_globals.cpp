/*
 * Qt Test cases that check the error prompt, the step runner and string replacement by running
 * them against ScriptedPrompts, which records each box shown and returns queued answers. Each test
 * slot builds its own ScriptedPrompts before calling the code under test. Each data function feeds
 * rows through QFETCH into its matching slot. Row by row, the tests check the error text format,
 * the answer handed back, how retry, ignore and abort change a run of steps, and how ReplaceString
 * replaces matches.
 */
#include "Common/Globals.h"
#include "Common/StepRunner.h"
#include "Platform/Database/QtVbError.h"
#include "Platform/ScriptedPrompts.h"

#include <QTest>

using namespace Prompts;

class TestGlobals : public QObject {
    Q_OBJECT
private slots:
    void errorBoxText_data()
    {
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("expected");
        // Two spaces surround the description, and the number and procedure sit in brackets: 13,
        // "Type mismatch", "LoadTree" gives "Error: [13]  Type mismatch  [LoadTree]".
        QTest::newRow("plain") << 13 << "Type mismatch" << "LoadTree" << "Error: [13]  Type mismatch  [LoadTree]";
        // With an empty description the two double spaces meet, leaving four spaces between the
        // brackets.
        QTest::newRow("empty description") << 5 << "" << "Go" << "Error: [5]    [Go]";
        QTest::newRow("negative") << -2147467259 << "Oops" << "Import" << "Error: [-2147467259]  Oops  [Import]";
        // Leading and trailing spaces in description and procedure are kept exactly as passed.
        QTest::newRow("nothing trimmed") << 0 << " a " << " p " << "Error: [0]   a   [ p ]";
    }

    void errorBoxText()
    {
        QFETCH(qint32, number);
        QFETCH(QString, description);
        QFETCH(QString, procedure);
        QFETCH(QString, expected);
        ScriptedPrompts prompts;
        // No answer is queued, so ShowError is expected to return Abort.
        QCOMPARE(ShowError(number, description, procedure), short(Abort));
        QCOMPARE(prompts.shown().size(), 1);
        const Shown& box = prompts.shown().first();
        QCOMPARE(box.text, expected);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.icon, Icon::Critical);
        QCOMPARE(box.buttons, Buttons::AbortRetryIgnore);
        QCOMPARE(box.defaultButton, 1); // Enter at once chooses Abort
    }

    void errorBoxAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("abort") << int(Abort);
        QTest::newRow("retry") << int(Retry);
        QTest::newRow("ignore") << int(Ignore);
    }

    void errorBoxAnswers()
    {
        QFETCH(int, answer);
        ScriptedPrompts prompts;
        // The queued answer is what the prompt returns, and ShowError must pass it back unchanged.
        prompts.queueAnswer(Answer(answer));
        QCOMPARE(int(ShowError(1, QStringLiteral("x"), QStringLiteral("p"))), answer);
    }

    // A procedure of three steps whose second fails once; each answer leads somewhere else.
    void stepRunner_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<bool>("aborted");
        // Retry reruns step 2, which now passes, so "2" is logged twice and the runner is not
        // aborted.
        QTest::newRow("retry runs the step again") << int(Retry) << QStringList{"1", "2", "2", "3"} << false;
        QTest::newRow("ignore goes on") << int(Ignore) << QStringList{"1", "2", "3"} << false;
        // Abort stops before step 3 and leaves the runner marked aborted.
        QTest::newRow("abort leaves") << int(Abort) << QStringList{"1", "2"} << true;
    }

    void stepRunner()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, ran);
        QFETCH(bool, aborted);
        ScriptedPrompts prompts;
        prompts.queueAnswer(Answer(answer));
        QStringList log;
        // Starting at 1 makes only the first run of step 2 throw, so a retry succeeds.
        int failures = 1;
        StepRunner steps(QStringLiteral("DoThings"));
        steps.run([&] { log << "1"; });
        steps.run([&] {
            log << "2";
            if (failures-- > 0)
                throw VbError(VbError::PathFileAccessError, QStringLiteral("Path/File access error"));
        });
        steps.run([&] { log << "3"; });
        QCOMPARE(log, ran);
        QCOMPARE(steps.aborted(), aborted);
        QCOMPARE(prompts.shown().size(), 1);
        // The text carries the thrown error's number, 75, and the procedure name given to the
        // runner.
        QCOMPARE(prompts.shown().first().text, QStringLiteral("Error: [75]  Path/File access error  [DoThings]"));
    }

    void stepRunnerReportsOtherExceptions()
    {
        ScriptedPrompts prompts;
        StepRunner steps(QStringLiteral("P"));
        // An exception other than VbError is shown as error 51 with "Internal error: " before its
        // message, and with no queued answer the outcome is Aborted.
        QCOMPARE(steps.attempt([] { throw std::runtime_error("boom"); }), StepRunner::Outcome::Aborted);
        QVERIFY(prompts.shown().first().text.startsWith(QStringLiteral("Error: [51]  Internal error: boom")));
    }

    void replaceString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty text") << "" << "a" << "b" << true << "";
        QTest::newRow("not found") << "hello" << "x" << "y" << true << "hello";
        QTest::newRow("ignore case") << "a<br>b<BR>c<Br>" << "<br>" << "\n" << false << "a\nb\nc\n";
        QTest::newRow("match case") << "a<br>b<BR>c<Br>" << "<br>" << "\n" << true << "a\nb<BR>c<Br>";
        // Matches are taken left to right without overlap, so "aaa" has only its first two letters
        // replaced.
        QTest::newRow("no overlap") << "aaa" << "aa" << "X" << true << "Xa";
        // Inserted text is not searched again, so each "a" in "banana" is doubled exactly once.
        QTest::newRow("replacement not searched again") << "banana" << "a" << "aa" << true << "baanaanaa";
        // The "ab" formed by the removal is not replaced in turn.
        QTest::newRow("removal does not join") << "aabb" << "ab" << "" << true << "ab";
        // An empty find string leaves the text unchanged.
        QTest::newRow("empty find") << "abc" << "" << "X" << true << "abc";
        QTest::newRow("whole text") << "abc" << "ABC" << "z" << false << "z";
    }

    void replaceString()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, matchCase);
        QFETCH(QString, expected);
        const QString before = text;
        QCOMPARE(ReplaceString(text, find, replacement, matchCase), expected);
        // The input string must be left as it was.
        QCOMPARE(text, before);
    }
};

QTEST_MAIN(TestGlobals)
#include "tst_globals.moc"
