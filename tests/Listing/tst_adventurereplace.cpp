// Replace across the adventure: the plan with its text before and after, keywords of action
// texts never touched, changes a column cannot hold refused, and the chosen changes written in
// one transaction that stands or falls as a whole.

#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Authoring/AdventureReplace.h"
#include "Listing/AdventureVerifier.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/StatementFaults.h"
#include "Support/TestPaths.h"

#include <QTest>

using Prompts::ScriptedPrompts;

// Checks AdventureReplace against a small adventure built once in initTestCase and copied to a
// fresh file for each test, so no test sees another's changes. plan is expected to list every
// match as a Change with its text before and after, and to give a reason in refused when a change
// touches an action keyword, overflows a column or empties a required text. It must also leave the
// file's bytes untouched. apply is expected to write only the changes it is handed, between one
// BEGIN and one COMMIT, and to return the number of records changed. It must roll everything back
// when a statement fails, when a planned record was edited since the plan, or when an event word
// is missing from the vocabulary at write time. judgeWords re-judges planned event words against
// the vocabulary changes that are ticked.
class TestAdventureReplace : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the adventure built by initTestCase; tests only copy it through freshFile or read
    // nothing from it directly.
    QString fixture;
    // Counter shared by freshFile and the demo copies, so each copied file gets a name of its own.
    int copies = 0;

    // A fresh copy of the fixture's file.
    QString freshFile()
    {
        // The pre-increment gives copy1.sk, copy2.sk and so on; QFile::copy will not overwrite an
        // existing file, so a reused name would make the copy fail.
        const QString path = dir.filePath(QStringLiteral("copy%1.sk").arg(++copies));
        // qFatal stops the whole run, not just the current test.
        if (!QFile::copy(fixture, path))
            qFatal("cannot copy the fixture");
        return path;
    }

    // "kind number column: before -> after", with " (refused: why)" for a refused change.
    static QStringList lines(const QList<AdventureReplace::Change>& changes)
    {
        QStringList out;
        // The six-argument arg fills %1 to %6 in one pass; an empty refused adds nothing, and an
        // empty after text shows as two spaces between the arrow and the refusal.
        for (const auto& c : changes)
            out << QStringLiteral("%1 %2 %3: %4 -> %5%6")
                       .arg(c.kind, c.number, c.column, c.before, c.after,
                            c.refused.isEmpty() ? QString() : QStringLiteral(" (refused: %1)").arg(c.refused));
        return out;
    }

    // Reads one value as text, so an integer column compares as its digits, e.g. evt_word2no as
    // "101".
    static QString value(Connection& cn, const QString& sql) { return cn.scalar(sql).toString(); }

private slots:
    // Builds the shared fixture once: a created adventure with standard content, plus one row per
    // table holding lamp or get in a different column.
    void initTestCase()
    {
        ScriptedPrompts prompts;
        fixture = dir.filePath(QStringLiteral("r.sk"));
        ConnectionPtr cn = AdventureSchema::createAdventure(fixture, &StandardContent::LoadStandardContent);
        QVERIFY(cn);
        // Results of Execute are not checked here; a bad insert shows up later as a wrong plan.
        for (const char* sql : {
                 "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'A lamp room.', 'lamp 1')",
                 "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a brass lamp', 'LAMP', 0)",
                 "INSERT INTO Messages (msg_id, msg_text) VALUES (3, 'Get the lamp, then get out.')",
                 "INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action) VALUES (9, 'get', 'lamp', 'get 1 message 3')",
                 "INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (4, '', 'at 0 ink get message 3')",
                 "INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'lamp')",
             })
            cn->Execute(QString::fromLatin1(sql));
        // Closed so that every later copy is taken from a file with no connection open on it.
        cn->Close();
    }

    void plan_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QStringList>("lines");
        // Whole word, any case: the message's Get becomes take as written, not recapitalised.
        // Events 0 and Vocab 100 are not inserted above, so they come with the standard content.
        // In the event action get is the keyword, so that change is listed with its after text
        // equal to its before and refused, while the status action's get is accepted.
        QTest::newRow("never inside a keyword")
            << "get" << "take" << false << true
            << QStringList{"Messages 3 msg_text: Get the lamp, then get out. -> take the lamp, then take out.",
                           "Events 0 evt_word1: get -> take", "Events 9 evt_word1: get -> take",
                           "Events 9 evt_action: get 1 message 3 -> get 1 message 3 (refused: Inside a keyword)",
                           "Status 4 evt_action: at 0 ink get message 3 -> at 0 ink take message 3",
                           "Vocab 100 wrd_text: get -> take"};
        // With match case the capitalised Get in the message is left alone; every other line is as
        // in the row above.
        QTest::newRow("match case")
            << "get" << "take" << true << true
            << QStringList{"Messages 3 msg_text: Get the lamp, then get out. -> Get the lamp, then take out.",
                           "Events 0 evt_word1: get -> take", "Events 9 evt_word1: get -> take",
                           "Events 9 evt_action: get 1 message 3 -> get 1 message 3 (refused: Inside a keyword)",
                           "Status 4 evt_action: at 0 ink get message 3 -> at 0 ink take message 3",
                           "Vocab 100 wrd_text: get -> take"};
        // The event words may become grab without refusal because the same plan also renames the
        // vocabulary word get to grab.
        QTest::newRow("an event word the planned vocabulary brings")
            << "get" << "grab" << true << true
            << QStringList{"Messages 3 msg_text: Get the lamp, then get out. -> Get the lamp, then grab out.",
                           "Events 0 evt_word1: get -> grab", "Events 9 evt_word1: get -> grab",
                           "Events 9 evt_action: get 1 message 3 -> get 1 message 3 (refused: Inside a keyword)",
                           "Status 4 evt_action: at 0 ink get message 3 -> at 0 ink grab message 3",
                           "Vocab 100 wrd_text: get -> grab"};
        // As a whole word, 3 appears only as the argument of message in the two action texts, and
        // those changes are accepted.
        QTest::newRow("an argument, not its keyword")
            << "3" << "4" << false << true
            << QStringList{"Events 9 evt_action: get 1 message 3 -> get 1 message 4",
                           "Status 4 evt_action: at 0 ink get message 3 -> at 0 ink get message 4"};
        // Without whole word the match message 3 covers the keyword message itself, so both action
        // changes are refused.
        QTest::newRow("a match reaching into a keyword")
            << "message 3" << "message 4" << false << false
            << QStringList{"Events 9 evt_action: get 1 message 3 -> get 1 message 3 (refused: Inside a keyword)",
                           "Status 4 evt_action: at 0 ink get message 3 -> at 0 ink get message 3 (refused: Inside a keyword)"};
        // lantern has seven characters: loc_exit1 would become lantern 1, nine against its limit
        // of 8, and the four-character columns refuse it outright, while the descriptions and the
        // message take it.
        QTest::newRow("columns that overflow")
            << "lamp" << "lantern" << false << true
            << QStringList{"Locations 0 loc_desc: A lamp room. -> A lantern room.",
                           "Locations 0 loc_exit1: lamp 1 -> lantern 1 (refused: Longer than 8 characters)",
                           "Objects 1 obj_desc: a brass lamp -> a brass lantern",
                           "Objects 1 obj_name: LAMP -> lantern (refused: Longer than 4 characters)",
                           "Messages 3 msg_text: Get the lamp, then get out. -> Get the lantern, then get out.",
                           "Events 9 evt_word2: lamp -> lantern (refused: Longer than 4 characters)",
                           "Vocab 120 wrd_text: lamp -> lantern (refused: Longer than 4 characters)"};
        // Replacing a whole description with nothing is listed but refused.
        QTest::newRow("a text that must not be empty")
            << "A lamp room." << "" << true << false
            << QStringList{"Locations 0 loc_desc: A lamp room. ->  (refused: Cannot be empty)"};
        // Both a text found nowhere and an empty find text yield an empty plan.
        QTest::newRow("nothing found") << "candle" << "torch" << false << false << QStringList();
        QTest::newRow("empty find text") << "" << "torch" << false << false << QStringList();
    }
    void plan()
    {
        QFETCH(QString, text);
        QFETCH(QString, replacement);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QStringList, lines);
        // Planning must not write: the bytes are read before, the connection is closed in its own
        // scope, and the bytes are compared after.
        const QString path = freshFile();
        const QByteArray bytes = TestSupport::fileBytes(path);
        {
            ConnectionPtr cn = Connection::open(path);
            // The class name is needed because the local lines fetched above hides the static
            // helper.
            QCOMPARE(TestAdventureReplace::lines(AdventureReplace::plan(*cn, text, replacement, {matchCase, wholeWord})),
                     lines);
            cn->Close();
        }
        QCOMPARE(TestSupport::fileBytes(path), bytes);
    }

    // Only the chosen changes are written, in one transaction; two columns of one record count
    // as one record changed; refused changes are never written.
    void writesExactlyTheChosen()
    {
        ConnectionPtr cn = Connection::open(freshFile());
        // Options left at {}; the match on LAMP in obj_name shows case is ignored, and lamps 1
        // fits loc_exit1's 8 characters.
        QList<AdventureReplace::Change> changes = AdventureReplace::plan(*cn, QStringLiteral("lamp"), QStringLiteral("lamps"), {});
        QCOMPARE(lines(changes),
                 (QStringList{"Locations 0 loc_desc: A lamp room. -> A lamps room.",
                              "Locations 0 loc_exit1: lamp 1 -> lamps 1",
                              "Objects 1 obj_desc: a brass lamp -> a brass lamps",
                              "Objects 1 obj_name: LAMP -> lamps (refused: Longer than 4 characters)",
                              "Messages 3 msg_text: Get the lamp, then get out. -> Get the lamps, then get out.",
                              "Events 9 evt_word2: lamp -> lamps (refused: Longer than 4 characters)",
                              "Vocab 120 wrd_text: lamp -> lamps (refused: Longer than 4 characters)"}));
        // Removing index 4 before index 2 keeps index 2 pointing at the object description; the
        // other order would remove the wrong change.
        changes.removeAt(4); // the message is not chosen
        changes.removeAt(2); // nor the object's description
        QStringList statements;
        // The hook records only the first word of each statement, so the list reads BEGIN, the
        // UPDATEs and COMMIT.
        Connection::setStatementHook([&](const QString& sql) { statements << sql.section(u' ', 0, 0); });
        const int changed = AdventureReplace::apply(*cn, changes);
        // Cleared before the checks below, so their SELECTs are not recorded and the hook no
        // longer refers to the local list.
        Connection::setStatementHook({});
        // Two columns of Locations 0 are written by two UPDATEs yet count as one record; the three
        // refused changes left in the list write nothing.
        QCOMPARE(changed, 1);
        QCOMPARE(statements.count(QStringLiteral("BEGIN")), 1);
        QCOMPARE(statements.first(), QStringLiteral("BEGIN"));
        QCOMPARE(statements.count(QStringLiteral("UPDATE")), 2);
        QCOMPARE(statements.count(QStringLiteral("COMMIT")), 1);
        QCOMPARE(statements.last(), QStringLiteral("COMMIT"));
        QCOMPARE(value(*cn, QStringLiteral("SELECT loc_desc FROM Locations WHERE loc_id = 0")), QStringLiteral("A lamps room."));
        QCOMPARE(value(*cn, QStringLiteral("SELECT loc_exit1 FROM Locations WHERE loc_id = 0")), QStringLiteral("lamps 1"));
        QCOMPARE(value(*cn, QStringLiteral("SELECT obj_desc FROM Objects WHERE obj_id = 1")), QStringLiteral("a brass lamp"));
        QCOMPARE(value(*cn, QStringLiteral("SELECT obj_name FROM Objects WHERE obj_id = 1")), QStringLiteral("LAMP"));
        QCOMPARE(value(*cn, QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 3")),
                 QStringLiteral("Get the lamp, then get out."));
        QCOMPARE(value(*cn, QStringLiteral("SELECT evt_word2 FROM Events WHERE evt_id = 9")), QStringLiteral("lamp"));
        QCOMPARE(value(*cn, QStringLiteral("SELECT wrd_text FROM Words WHERE wrd_id = 120")), QStringLiteral("lamp"));
        // A depth of 0 shows the transaction was committed and not left open.
        QCOMPARE(cn->transactionDepth(), 0);
    }

    // An event plays its words by their vocabulary numbers: a new word brings its number.
    void anEventWordTakesItsNumber()
    {
        ConnectionPtr cn = Connection::open(freshFile());
        // Ties the event's second word to the fixture's vocabulary word 120, lamp, so a change of
        // number can be seen.
        cn->Execute(QStringLiteral("UPDATE Events SET evt_word2no = 120 WHERE evt_id = 9"));
        // Read first so the last check can show the first word's number is untouched.
        const QString word1no = value(*cn, QStringLiteral("SELECT evt_word1no FROM Events WHERE evt_id = 9"));
        const auto changes = AdventureReplace::plan(*cn, QStringLiteral("lamp"), QStringLiteral("drop"), {true, true});
        QList<AdventureReplace::Change> chosen;
        // Only the evt_word2 change is kept, so the vocabulary row 120 still reads lamp.
        for (const auto& c : changes)
            if (c.column == QLatin1String("evt_word2"))
                chosen << c;
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0].refused, QString());
        QCOMPARE(AdventureReplace::apply(*cn, chosen), 1);
        QCOMPARE(value(*cn, QStringLiteral("SELECT evt_word2 FROM Events WHERE evt_id = 9")), QStringLiteral("drop"));
        // The number now follows the new word instead of staying at 120.
        QCOMPARE(value(*cn, QStringLiteral("SELECT evt_word2no FROM Events WHERE evt_id = 9")), QStringLiteral("101"));
        QCOMPARE(value(*cn, QStringLiteral("SELECT evt_word1no FROM Events WHERE evt_id = 9")), word1no);
    }

    // An event's new word may be one that a vocabulary change of the same pass brings: with
    // that change ticked the events take the word's number, and the adventure verifies as
    // before; without it they are refused and left as they are.
    void eventWordsFollowTheTickedVocabulary_data()
    {
        QTest::addColumn<bool>("vocabularyTicked");
        QTest::addColumn<QString>("eventWord");
        QTest::newRow("vocabulary change ticked") << true << "box";
        QTest::newRow("vocabulary change not ticked") << false << "ches";
    }
    void eventWordsFollowTheTickedVocabulary()
    {
        QFETCH(bool, vocabularyTicked);
        QFETCH(QString, eventWord);
        // Shares the copies counter with freshFile so the name never repeats.
        const QString path = dir.filePath(QStringLiteral("demo%1.sk").arg(++copies));
        QVERIFY(QFile::copy(TestPaths::demo(), path));
        // Made readable and writable by its owner before opening, so writes succeed even if the
        // copy carried read-only permissions over.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ConnectionPtr cn = Connection::open(path);
        // Counts the verifier's warnings, discarding each message text; run before and after the
        // replace so the counts can be compared.
        const auto warnings = [&] {
            ScriptedPrompts prompts;
            const qint32 n = AdventureVerify::verify(*cn, {[](const QString&) {}, [] { return true; }});
            return n;
        };
        const qint32 warningsBefore = warnings();
        // The id of ches; in both rows each event's evt_word2no must end up equal to it, since the
        // vocabulary change rewrites that word's text under the same id.
        const QString word = value(*cn, QStringLiteral("SELECT wrd_id FROM Words WHERE wrd_text = 'ches'"));
        QList<AdventureReplace::Change> changes =
            AdventureReplace::plan(*cn, QStringLiteral("ches"), QStringLiteral("box"), {false, true});
        QList<bool> ticked;
        QStringList events;
        for (const auto& c : changes) {
            // Every change is ticked except, in the unticked row, the ones on Words.
            ticked << (vocabularyTicked || c.table != QLatin1String("Words"));
            if (c.table == QLatin1String("Events"))
                events << c.number;
        }
        // The demo holds ches as the second word of these four events.
        QCOMPARE(events, (QStringList{"15", "16", "17", "19"}));
        // Holds both ways: ticked, no entry is false; unticked, at least one Words change must
        // exist to be left out.
        QVERIFY(ticked.contains(false) != vocabularyTicked);
        // Re-judges the event changes against the vocabulary the ticked changes would leave: box
        // is there only if the Words change is ticked, otherwise each event change is refused with
        // NotInVocabulary.
        AdventureReplace::judgeWords(changes, AdventureReplace::vocabulary(*cn), ticked);
        QList<AdventureReplace::Change> chosen;
        for (qsizetype i = 0; i < changes.size(); ++i) {
            if (changes[i].table == QLatin1String("Events"))
                QCOMPARE(changes[i].refused,
                         vocabularyTicked ? QString() : QString::fromUtf16(AdventureReplace::NotInVocabulary));
            // Only ticked changes that survived judging are applied.
            if (ticked[i] && changes[i].refused.isEmpty())
                chosen << changes[i];
        }
        AdventureReplace::apply(*cn, chosen);
        for (const QString& e : events) {
            QCOMPARE(value(*cn, QStringLiteral("SELECT evt_word2 FROM Events WHERE evt_id = %1").arg(e)), eventWord);
            QCOMPARE(value(*cn, QStringLiteral("SELECT evt_word2no FROM Events WHERE evt_id = %1").arg(e)), word);
        }
        // Only the ticked row changes words, so only there must the warning count stay the same.
        if (vocabularyTicked)
            QCOMPARE(warnings(), warningsBefore);
        cn->Close();
    }

    // A change whose event word the vocabulary no longer holds when it is written stops the
    // write, and nothing is changed.
    void anEventWordMissingWhenWrittenStopsTheWrite()
    {
        ConnectionPtr cn = Connection::open(freshFile());
        // As in the grab row of plan_data, the event words pass at plan time because the plan also
        // renames the vocabulary word.
        const auto changes = AdventureReplace::plan(*cn, QStringLiteral("get"), QStringLiteral("grab"), {true, true});
        QList<AdventureReplace::Change> chosen;
        // Choosing only the two Events changes, for records 0 and 9, means grab never enters the
        // vocabulary.
        for (const auto& c : changes)
            if (c.table == QLatin1String("Events") && c.refused.isEmpty())
                chosen << c;
        QCOMPARE(chosen.size(), 2);
        // apply throws VbError on the missing word, and the rollback leaves evt_word1 as get with
        // no transaction open.
        QVERIFY_THROWS_EXCEPTION(VbError, AdventureReplace::apply(*cn, chosen));
        QCOMPARE(value(*cn, QStringLiteral("SELECT evt_word1 FROM Events WHERE evt_id = 9")), QStringLiteral("get"));
        QCOMPARE(cn->transactionDepth(), 0);
    }

    // Whichever statement fails, the file is left as it was and the failure is reported.
    void rollsBackWhenAWriteFails()
    {
        int reported = 0;
        // Each try runs on a fresh copy; every failure must reach this body as a VbError, so
        // reported is compared with the count the helper returns.
        const int failed = TestSupport::failEachStatementInTurn([this] { return freshFile(); },
                                                                [&](const QString& path, int) {
            ConnectionPtr cn;
            try {
                // Opening is inside the try, so a failure while opening is reported too and cn may
                // stay null.
                cn = Connection::open(path);
                AdventureReplace::apply(*cn, AdventureReplace::plan(*cn, QStringLiteral("lamp"), QStringLiteral("lamps"), {}));
            } catch (const VbError&) {
                ++reported;
            }
            // The null check covers a failed open; otherwise the connection must not be left
            // inside a transaction.
            if (cn) {
                QCOMPARE(cn->transactionDepth(), 0);
                cn->Close();
            }
        });
        QVERIFY(failed > 0);
        QCOMPARE(reported, failed);
    }

    // The second of the writes fails: the first one is rolled back with it.
    void aWriteFailingPartwayLeavesNoChange()
    {
        ConnectionPtr cn = Connection::open(freshFile());
        const auto changes = AdventureReplace::plan(*cn, QStringLiteral("lamp"), QStringLiteral("lamps"), {});
        {
            // Fails the second UPDATE, after the first has already run inside the transaction; the
            // fault ends with this scope, before the checks below.
            TestSupport::StatementFault fault(QStringLiteral("UPDATE"), 2);
            QVERIFY_THROWS_EXCEPTION(VbError, AdventureReplace::apply(*cn, changes));
            QCOMPARE(fault.failed(), 1);
        }
        QCOMPARE(cn->transactionDepth(), 0);
        QCOMPARE(value(*cn, QStringLiteral("SELECT loc_desc FROM Locations WHERE loc_id = 0")), QStringLiteral("A lamp room."));
        QCOMPARE(value(*cn, QStringLiteral("SELECT loc_exit1 FROM Locations WHERE loc_id = 0")), QStringLiteral("lamp 1"));
        // Planning again finds as many changes as before, so no lamp was turned into lamps.
        QCOMPARE(AdventureReplace::plan(*cn, QStringLiteral("lamp"), QStringLiteral("lamps"), {}).size(), changes.size());
    }

    // A record changed after the plan is not overwritten, and nothing else is written either.
    void aRecordChangedSinceThePlanStopsTheWrite()
    {
        ConnectionPtr cn = Connection::open(freshFile());
        const auto changes = AdventureReplace::plan(*cn, QStringLiteral("lamp"), QStringLiteral("lamps"), {});
        // Edited between plan and apply, so the message no longer holds the before text the plan
        // recorded.
        cn->Execute(QStringLiteral("UPDATE Messages SET msg_text = 'Edited since.' WHERE msg_id = 3"));
        // apply throws rather than overwrite the edit, and the location change, listed before the
        // message, is rolled back with it.
        QVERIFY_THROWS_EXCEPTION(VbError, AdventureReplace::apply(*cn, changes));
        QCOMPARE(value(*cn, QStringLiteral("SELECT loc_desc FROM Locations WHERE loc_id = 0")), QStringLiteral("A lamp room."));
        QCOMPARE(value(*cn, QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 3")), QStringLiteral("Edited since."));
    }
};

QTEST_GUILESS_MAIN(TestAdventureReplace)
#include "tst_adventurereplace.moc"
