// The main window's side of a new adventure: its questions, its members, and the shared
// connection, which changes only when the new file is complete.

#include "Common/Format/AdventureFile.h"
#include "Common/Globals.h"
#include "IDE/AdventureDatabase.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/SeededAdventure.h"
#include "Support/StatementFaults.h"

#include <QCryptographicHash>
#include <QTest>

using namespace Prompts;

namespace {

// Hashes the file's whole content with SHA-256, or returns an empty array when the file cannot be
// opened. Taking a digest before an action and one after lets a test show the file's bytes were
// left untouched.
QByteArray digest(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

class TestNewAdventure : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Numbers the paths handed out by freshPath. It is never reset, so every path stays distinct
    // across test functions and data rows within the one temporary directory.
    int serial = 0;

    // Pre-increments the counter, so the first call gives adv1.sk and the second adv2.sk.
    QString freshPath() { return dir.filePath(QStringLiteral("adv%1.sk").arg(++serial)); }

    // A new adventure made by the window's database side, the open one of `open`.
    ConnectionPtr newAdventure(OpenAdventure& open, AdventureDatabase& db, const QString& path)
    {
        // Creation goes through the database side, which on success makes the new file the
        // connection of `open`. A cancelled creation returns nullptr, so callers can QVERIFY the
        // result.
        db.CreateNewMDB(path, 5);
        if (db.bCancelled)
            return nullptr;
        return open.connection();
    }

private slots:
    // Clears any statement hook left installed, including one left behind when a test stops early
    // on a failed check, so it does not observe the next test's statements.
    void cleanup()
    {
        Connection::setStatementHook({});
    }

    // The open adventure: a new connection replaces the old one and closes it; reopen reads the
    // same file on a fresh connection; a file gone by then leaves it closed and still named.
    void openAdventureReplacesAndReopens()
    {
        // Records every prompt for the whole test. The final empty check shows that opening,
        // replacing, reopening and closing never ask the author anything.
        ScriptedPrompts prompts;
        const QString first = freshPath();
        const QString second = freshPath();
        QVERIFY(!TestSupport::seededAdventure(first).isEmpty());
        QVERIFY(!TestSupport::seededAdventure(second).isEmpty());
        OpenAdventure open;
        // A fresh OpenAdventure has no connection and an empty connect text.
        QVERIFY(!open.isOpen());
        QVERIFY(open.sConnect().isEmpty());

        const ConnectionPtr one = AdventureFile::open(first);
        open.open(one, first);
        QVERIFY(open.isOpen());
        QCOMPARE(open.sAdventureFile, first);
        // The connect text is built from the file path, exactly as AdventureFile::openText builds
        // it.
        QCOMPARE(open.sConnect(), AdventureFile::openText(first));

        const ConnectionPtr two = AdventureFile::open(second);
        open.open(two, second);
        // Opening a second connection closes the first one, not just drops it.
        QVERIFY(!one->isOpen());
        QCOMPARE(open.connection(), two);
        QCOMPARE(open.sAdventureFile, second);

        // A row written before reopen; reading it back afterwards shows reopen reached the same
        // file rather than a new, empty one.
        open.connection()->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (40, 'kept')"));
        open.reopen();
        QVERIFY(!two->isOpen());
        QVERIFY(open.isOpen());
        // reopen makes a new connection object on the same path; the replaced one is closed.
        QVERIFY(open.connection() != two);
        QCOMPARE(open.connection()->path(), second);
        QCOMPARE(open.connection()->scalar(QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 40")).toString(),
                 QStringLiteral("kept"));

        open.close();
        QVERIFY(!open.isOpen());
        // close keeps the file name, which is what reopen later reads.
        QCOMPARE(open.sAdventureFile, second);
        AdventureFile::remove(second);
        // With the file gone, reopen throws VbError and leaves the adventure closed, still naming
        // the removed file.
        QVERIFY_THROWS_EXCEPTION(VbError, open.reopen());
        QVERIFY(!open.isOpen());
        QCOMPARE(open.sAdventureFile, second);
        // The name clears only through keepNamingOpenOne, called while nothing is open.
        open.keepNamingOpenOne();
        QVERIFY(open.sAdventureFile.isEmpty());
        QVERIFY(prompts.shown().isEmpty());
    }

    void newFileBecomesTheOpenAdventure_data()
    {
        // One row creates the file with no fill step, the other with a step that loads the
        // standard content into the new connection.
        QTest::addColumn<bool>("standardContent");
        QTest::newRow("empty") << false;
        QTest::newRow("standard content") << true;
    }

    void newFileBecomesTheOpenAdventure()
    {
        QFETCH(bool, standardContent);
        ScriptedPrompts prompts;
        OpenAdventure open;
        AdventureDatabase db(open);
        const QString path = freshPath();
        std::function<void(Connection&)> fill;
        // With fill left empty, CreateNewMDB adds no content, so the Words count at the end is 0
        // instead of the 37 the standard content gives.
        if (standardContent)
            fill = [&db](Connection& cn) { db.LoadStandardContent(cn); };
        db.CreateNewMDB(path, 5, fill);
        QVERIFY(!db.bCancelled);
        QVERIFY(open.connection());
        QCOMPARE(open.connection()->path(), path);
        // The new file becomes the open adventure: its path, name and connect text all match, and
        // no prompt is shown.
        QCOMPARE(open.sAdventureFile, path);
        QCOMPARE(open.sConnect(), AdventureFile::openText(path));
        QVERIFY(open.isOpen());
        QVERIFY(prompts.shown().isEmpty());
        QCOMPARE(open.connection()->scalar(QStringLiteral("SELECT count(*) FROM Words")).toInt(), standardContent ? 37 : 0);
    }

    // Overwriting an existing path, with another adventure open in the window beforehand.
    void overwrite_data()
    {
        // answer is the reply queued for the Overwrite question. hidden gives the target a leading
        // dot, so the prompt text is checked on a dotted name too.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("yes") << int(Yes) << false;
        QTest::newRow("no") << int(No) << false;
        QTest::newRow("yes, hidden file") << int(Yes) << true;
        QTest::newRow("no, hidden file") << int(No) << true;
    }

    void overwrite()
    {
        QFETCH(int, answer);
        QFETCH(bool, hidden);
        ScriptedPrompts prompts;
        OpenAdventure open;
        AdventureDatabase db(open);
        const QString previous = freshPath();
        // A first adventure is made and left open, so each row can check whether it survives the
        // overwrite attempt.
        ConnectionPtr before = newAdventure(open, db, previous);
        QVERIFY(before);

        // serial still holds the number just used for `previous`, so when previous is adv3.sk the
        // target is old3.sk, or .old3.sk in the hidden rows.
        const QString target = dir.filePath(hidden ? QStringLiteral(".old%1.sk").arg(serial) : QStringLiteral("old%1.sk").arg(serial));
        {
            // A separate OpenAdventure and database create the target, store one Messages row in
            // it, then close it. The file then exists on disk without being the window's
            // adventure.
            OpenAdventure otherOne;
            AdventureDatabase other(otherOne);
            QVERIFY(newAdventure(otherOne, other, target));
            otherOne.connection()->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'old')"));
            otherOne.close();
        }
        // Taken before the question, so the No branch can show the target's bytes are unchanged.
        const QByteArray oldDigest = digest(target);
        // Drops earlier prompts, so first() below is the Overwrite question.
        prompts.clear();
        prompts.queueAnswer(Answer(answer));
        db.CreateNewMDB(target, 5);

        QCOMPARE(prompts.shown().first().title, QStringLiteral("Overwrite"));
        QCOMPARE(prompts.shown().first().text,
                 QStringLiteral("[") + target + QStringLiteral("] Adventure file already exists, do you want to overwrite this?"));
        QCOMPARE(prompts.shown().first().icon, Icon::Exclamation);
        QCOMPARE(prompts.shown().first().buttons, Buttons::YesNo);
        // No cancels the creation and shows a second "Cancelled" box. The target keeps its bytes,
        // and the window keeps the previous adventure on the same, still open connection.
        if (answer == No) {
            QVERIFY(db.bCancelled);
            QCOMPARE(prompts.shown().size(), 2);
            QCOMPARE(prompts.shown().at(1).text, QStringLiteral("Cancelled"));
            QCOMPARE(prompts.shown().at(1).title, QStringLiteral("New Adventure"));
            QCOMPARE(digest(target), oldDigest);
            QCOMPARE(open.sAdventureFile, previous);
            QCOMPARE(open.sConnect(), AdventureFile::openText(previous));
            QCOMPARE(open.connection(), before);
            QVERIFY(before->isOpen());
        } else {
            QVERIFY(!db.bCancelled);
            QCOMPARE(prompts.shown().size(), 1);
            QCOMPARE(open.sAdventureFile, target);
            QVERIFY(open.connection() != before);
            QVERIFY(!before->isOpen());
            QCOMPARE(open.connection()->scalar(QStringLiteral("SELECT count(*) FROM Messages")).toInt(), 0);
        }
    }

    // Failures while making the file: the previous adventure stays open and untouched,
    // and no half-made file is left behind.
    void failures_data()
    {
        // kind picks how creation goes wrong. answers are the replies to the boxes in order.
        // created says whether the file ends up made. procedure is the name expected in brackets
        // at the end of the last error text.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("procedure");
        // The "open" rows target the file of the adventure that is open, so even after Yes to the
        // overwrite, creation stops with an error box.
        QTest::newRow("overwrite the open adventure, abort") << "open" << QList<int>{Yes, Abort} << false << "CreateNewMDB";
        QTest::newRow("overwrite the open adventure, ignore") << "open" << QList<int>{Yes, Ignore} << false << "CreateNewMDB";
        QTest::newRow("no such folder, retry then abort") << "folder" << QList<int>{Retry, Abort} << false << "CreateNewMDB";
        QTest::newRow("mark fails, abort") << "stamp" << QList<int>{Abort} << false << "CreateNewMDB";
        // The "once" rows rely on the fault firing a single time: Retry repeats the step and
        // creation completes.
        QTest::newRow("mark fails once, retry") << "stamp" << QList<int>{Retry} << true << "CreateNewMDB";
        QTest::newRow("table fails, abort") << "table" << QList<int>{Abort} << false << "CreateNewTables";
        QTest::newRow("table fails once, retry") << "table" << QList<int>{Retry} << true << "CreateNewTables";
        QTest::newRow("standard content fails, abort") << "content" << QList<int>{Abort} << false << "LoadStandardVocab";
    }

    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, answers);
        QFETCH(bool, created);
        QFETCH(QString, procedure);
        ScriptedPrompts prompts;
        OpenAdventure open;
        AdventureDatabase db(open);
        const QString previous = freshPath();
        ConnectionPtr before = newAdventure(open, db, previous);
        QVERIFY(before);
        // A row written into the previous adventure, so the checks below can show its data
        // survives every failure.
        before->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'keep')"));
        const QByteArray previousDigest = digest(previous);

        QString target = freshPath();
        if (kind == QLatin1String("open"))
            target = previous;
        else if (kind == QLatin1String("folder"))
            target = dir.filePath(QStringLiteral("no/such/folder/x.sk"));
        // Maps each kind to the start of the statement made to fail. "open" and "folder" are not
        // in the map; they fail without an injected fault.
        static const QHash<QString, QString> failing = {
            {QStringLiteral("stamp"), QStringLiteral("INSERT INTO TaleweaveFile")},
            {QStringLiteral("table"), QStringLiteral("CREATE TABLE \"Events\"")},
            {QStringLiteral("content"), QStringLiteral("INSERT INTO Words")},
        };
        std::optional<TestSupport::StatementFault> fault;
        // The fault lives in the optional until the test returns, so it covers this creation only.
        if (failing.contains(kind))
            fault.emplace(failing.value(kind), 1, 1);
        prompts.clear();
        for (int a : answers)
            prompts.queueAnswer(Answer(a));
        std::function<void(Connection&)> fill;
        if (kind == QLatin1String("content"))
            fill = [&db](Connection& cn) { db.LoadStandardContent(cn); };
        db.CreateNewMDB(target, 5, fill);

        // Every queued answer was used, and exactly one box was shown per answer.
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.shown().size(), answers.size());
        QCOMPARE(prompts.shown().last().title, QStringLiteral("Error"));
        // The error text ends with two spaces and the procedure in brackets, for example "
        // [CreateNewTables]".
        QVERIFY2(prompts.shown().last().text.endsWith(QStringLiteral("  [") + procedure + u']'),
                 qPrintable(prompts.shown().last().text));
        QCOMPARE(db.bCancelled, !created);
        // After a successful retry the new file is open with exactly one Events table.
        if (created) {
            QCOMPARE(open.sAdventureFile, target);
            QCOMPARE(open.connection()->tableNames().count(QStringLiteral("Events")), 1);
            // Complete and committed: another session opens it as an adventure.
            QVERIFY(AdventureFile::open(target)->isOpen());
            return;
        }
        // On a failure the previous adventure stays open on the same connection, with its row and
        // its bytes unchanged.
        QCOMPARE(open.sAdventureFile, previous);
        QCOMPARE(open.connection(), before);
        QVERIFY(before->isOpen());
        QCOMPARE(before->scalar(QStringLiteral("SELECT msg_text FROM Messages")).toString(), QStringLiteral("keep"));
        QCOMPARE(digest(previous), previousDigest);
        // In the "open" rows the target is the previous file itself, which must remain. Otherwise
        // neither the target nor its "-journal" companion may be left on disk.
        if (target != previous) {
            QVERIFY(!AdventureFile::exists(target));
            QVERIFY(!AdventureFile::exists(target + QStringLiteral("-journal")));
        }
    }
};

QTEST_MAIN(TestNewAdventure)
#include "tst_newadventure.moc"
