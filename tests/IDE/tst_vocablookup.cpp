// The vocabulary look-up and automatic addition that the object and event editors share.

#include "IDE/Editors/VocabLookup.h"
#include "IdeTestSupport.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/StatementFaults.h"

#include <QTest>
#include <QVariantList>

using namespace Prompts;
using VocabLookup::Outcome;

// Registers Outcome with Qt's meta-type system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(VocabLookup::Outcome)

class TestVocabLookup : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Numbers the database files, so each call to adventure() writes a fresh v1.sk, v2.sk and so
    // on in the temporary folder, and no test shares a table with another.
    int serial = 0;

    // The standard vocabulary (highest number below 255 is 108), with `sql` run on it.
    ConnectionPtr adventure(const QStringList& sql = {})
    {
        // An empty path means seeding failed; callers then get nullptr and stop at their
        // QVERIFY(cn).
        const QString path = IdeTest::seededAdventure(dir.filePath(QStringLiteral("v%1.sk").arg(++serial)), sql);
        return path.isEmpty() ? nullptr : Connection::open(path);
    }

    // Appends `where` to a row count of Words and binds `params` to its `?` marks; passing "1"
    // counts every row.
    static int count(const ConnectionPtr& cn, const QString& where, const QVariantList& params = {})
    {
        return cn->scalar(QStringLiteral("SELECT COUNT(*) FROM Words WHERE ") + where, params).toInt();
    }

private slots:
    // Clears the statement hook after each test, so a hook that captures a local counter in
    // wordNumbers never outlives that counter.
    void cleanup() { Connection::setStatementHook({}); }

    // Only the bare "_" is answered as 255 without running any statement; with a blank before it,
    // the table is read. "GET" and " take " show the match ignores case and outer blanks, while
    // "getx" giving -1 shows there is no match on a prefix.
    void wordNumbers_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("readsTable");
        QTest::newRow("_") << "_" << 255 << false;
        QTest::newRow("_ after a blank") << " _" << 255 << true;
        QTest::newRow("capitals") << "GET" << 100 << true;
        QTest::newRow("synonym between blanks") << " take " << 100 << true;
        QTest::newRow("not cut to four") << "getx" << -1 << true;
        QTest::newRow("missing") << "zzz" << -1 << true;
        QTest::newRow("empty") << "" << -1 << true;
        QTest::newRow("blanks") << "   " << -1 << true;
    }

    void wordNumbers()
    {
        QFETCH(QString, word);
        QFETCH(int, number);
        QFETCH(bool, readsTable);
        ScriptedPrompts prompts;
        const ConnectionPtr cn = adventure();
        QVERIFY(cn);
        int statements = 0;
        // Counts every statement run, so readsTable can check whether the look-up touched the
        // table at all.
        Connection::setStatementHook([&](const QString&) { ++statements; });
        // A word that is not found gives the value -1, not an empty optional; the empty optional
        // is kept for failures, as lookUpFailure shows.
        QCOMPARE(VocabLookup::GetWordID(word, cn), std::optional<qint32>(number));
        QCOMPARE(statements > 0, readsTable);
        QCOMPARE(prompts.shown().size(), 0);
    }

    // The next number is one above the highest number below 255, so gaps are not reused: {13, 14,
    // 20} gives 21. With 254 taken nothing is left, and the result is empty.
    void nextFreeNumber_data()
    {
        QTest::addColumn<QList<int>>("numbers"); // the whole table
        QTest::addColumn<int>("next");           // -1: full
        QTest::newRow("gaps stay free") << QList<int>{13, 14, 20} << 21;
        QTest::newRow("255 and above take no part") << QList<int>{13, 255, 300} << 14;
        QTest::newRow("only _") << QList<int>{255} << 0;
        QTest::newRow("empty") << QList<int>{} << 0;
        QTest::newRow("only negative numbers") << QList<int>{-5} << 0;
        QTest::newRow("253") << QList<int>{253, 255} << 254;
        QTest::newRow("full at 254") << QList<int>{3, 254, 255} << -1;
    }

    void nextFreeNumber()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, next);
        // Deletes every row, including 255, so the table holds exactly `numbers` before the
        // look-up.
        const ConnectionPtr cn = adventure({QStringLiteral("DELETE FROM Words")});
        QVERIFY(cn);
        for (int n : numbers)
            cn->Execute(QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (?, 'w')"), {n});
        const std::optional<qint32> got = VocabLookup::nextWordNumber(*cn);
        // An empty result, meaning the table is full, is compared as -1.
        QCOMPARE(got.value_or(-1), next);
    }

    void addition_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // to the question; 0: no question asked
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("stored"); // the row added; empty: none
        // 109 is one above 108, the highest number below 255 in the standard vocabulary. The
        // stored text is the first four characters of what was typed.
        QTest::newRow("cut to four") << QStringList() << "lantern" << int(Yes) << Outcome::Added << 109 << "lant";
        // Cutting " lantern" to four characters gives " lan", and the blank is then dropped, so
        // "lan" is stored.
        QTest::newRow("leading blank counts") << QStringList() << " lantern" << int(Yes) << Outcome::Added << 109 << "lan";
        QTest::newRow("case kept") << QStringList() << "Lamp" << int(Yes) << Outcome::Added << 109 << "Lamp";
        QTest::newRow("found, case ignored") << QStringList() << "Drop" << 0 << Outcome::Found << 101 << "";
        QTest::newRow("declined") << QStringList() << "lamp" << int(No) << Outcome::Declined << -1 << "";
        QTest::newRow("empty") << QStringList() << "" << 0 << Outcome::Empty << -1 << "";
        // The first four characters are all blanks, so nothing is left after the cut, and the
        // outcome is Empty without a question, even though an x follows.
        QTest::newRow("blanks") << QStringList() << "    x" << 0 << Outcome::Empty << -1 << "";
        QTest::newRow("next after gaps")
            << QStringList{QStringLiteral("DELETE FROM Words WHERE wrd_id <> 255"),
                           QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (13, 'a'), (14, 'b'), (20, 'c')")}
            << "lamp" << int(Yes) << Outcome::Added << 21 << "lamp";
        // Only 255 is left, so the first word added takes 0.
        QTest::newRow("first word") << QStringList{QStringLiteral("DELETE FROM Words WHERE wrd_id <> 255")} << "lamp"
                                    << int(Yes) << Outcome::Added << 0 << "lamp";
        // With 254 taken, no number below 255 is free, so the word is refused and the error box is
        // shown.
        QTest::newRow("full") << QStringList{QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (254, 'last')")}
                              << "lamp" << int(Yes) << Outcome::Full << -1 << "";
    }

    void addition()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(Outcome, outcome);
        QFETCH(int, number);
        QFETCH(QString, stored);
        ScriptedPrompts prompts;
        const ConnectionPtr cn = adventure(setup);
        QVERIFY(cn);
        // The total row count taken before the call; further down, exactly one row must be added
        // when `stored` is set, and none otherwise.
        const int before = count(cn, QStringLiteral("1"));
        QStringList asked;
        // Records every word the question is asked about and says yes only for rows whose answer
        // is Yes.
        const auto ask = [&](const QString& word) {
            asked << word;
            return answer == Yes;
        };

        const VocabLookup::Result r = VocabLookup::CheckandUpdateVocab(cn, typed, ask);

        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.number, number);
        QCOMPARE(asked.size(), answer ? 1 : 0);
        QCOMPARE(count(cn, QStringLiteral("1")), before + (stored.isEmpty() ? 0 : 1));
        // COLLATE BINARY makes the text comparison case-sensitive, so "Lamp" must have been stored
        // with its capital.
        if (!stored.isEmpty())
            QCOMPARE(count(cn, QStringLiteral("wrd_id = ? AND wrd_text = ? COLLATE BINARY"), {number, stored}), 1);
        // Full is the only outcome that shows a box, with this fixed text, title, icon and
        // buttons; every other outcome shows none.
        if (outcome == Outcome::Full) {
            QCOMPARE(prompts.shown().size(), 1);
            const Shown& box = prompts.shown().first();
            QCOMPARE(box.text, QStringLiteral("The maximum number of words has been reached, please re-use any spare "
                                              "numbers you may have deleted"));
            QCOMPARE(box.title, QStringLiteral("Error"));
            QCOMPARE(box.icon, Icon::Exclamation);
            QCOMPARE(box.buttons, Buttons::OkOnly);
        } else {
            QCOMPARE(prompts.shown().size(), 0);
        }
    }

    // A failure goes to the error box, and whatever the answer, nothing is added and the
    // caller learns of it.
    void failureIsAnError_data()
    {
        QTest::addColumn<QString>("failing"); // the statement that fails
        QTest::addColumn<int>("answer");
        // Abort and Ignore on the error box must both end in Error with no row added.
        QTest::newRow("look-up, Abort") << "SELECT wrd_id" << int(Abort);
        QTest::newRow("look-up, Ignore") << "SELECT wrd_id" << int(Ignore);
        QTest::newRow("next number, Ignore") << "SELECT MAX" << int(Ignore);
        QTest::newRow("insert, Abort") << "INSERT" << int(Abort);
    }

    void failureIsAnError()
    {
        QFETCH(QString, failing);
        QFETCH(int, answer);
        ScriptedPrompts prompts;
        const ConnectionPtr cn = adventure();
        QVERIFY(cn);
        const int before = count(cn, QStringLiteral("1"));
        TestSupport::StatementFault fault(failing);
        // The answer is queued before the call, because the error box is shown during
        // CheckandUpdateVocab.
        prompts.queueAnswer(Answer(answer));

        const VocabLookup::Result r = VocabLookup::CheckandUpdateVocab(cn, QStringLiteral("lamp"));

        // The fault is lifted before the checks, so the count query below runs normally.
        fault.lift();
        QCOMPARE(r.outcome, Outcome::Error);
        QCOMPARE(prompts.shown().size(), 1);
        // The error text ends with the name of the method in brackets, which tells the two look-up
        // paths apart.
        QVERIFY(prompts.shown().first().text.endsWith(QStringLiteral("[CheckandUpdateVocab]")));
        QCOMPARE(count(cn, QStringLiteral("1")), before);
    }

    // A null connection makes GetWordID report through the error box and return an empty optional,
    // unlike a missing word, which gives -1.
    void lookUpFailure()
    {
        ScriptedPrompts prompts;
        prompts.queueAnswer(Abort);
        QCOMPARE(VocabLookup::GetWordID(QStringLiteral("get"), nullptr), std::nullopt);
        QCOMPARE(prompts.shown().size(), 1);
        QVERIFY(prompts.shown().first().text.endsWith(QStringLiteral("[GetWordID]")));
    }
};

QTEST_MAIN(TestVocabLookup)
#include "tst_vocablookup.moc"
