// The further checks: each one firing on a small adventure that has its fault and silent on
// a clean one, the author's trap of a word in capitals and an event behind an exit, the
// verifier's log unchanged above the section, the records the findings name, and a stopped run.

#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Listing/AdventureVerifier.h"
#include "Authoring/FurtherChecks.h"
#include "Platform/ScriptedPrompts.h"

#include <QTest>

using Prompts::ScriptedPrompts;

namespace {

// Two locations that lead to each other, the light at the start, a message printed and a
// flag both set and tested: nothing for the further checks to find.
const QStringList kClean = {
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'A hall.', 'n 1')"),
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'A yard.', 's 0')"),
    QStringLiteral("UPDATE Objects SET obj_startloc = 0 WHERE obj_id = 0"),
    QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (0, 'Hello.')"),
    QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (0, '', 'at 0 notzero 11 message 0 let 11-0')"),
};

// Runs FurtherChecks::check over small adventures and compares the whole log section it writes,
// the count it returns and the prompts shown. Each adventure is the clean base in kClean plus a
// case's own rows, so a case differs from a clean one by those rows alone. adventure() builds each
// adventure in its own file, section() runs the check and gathers its text, and expected() builds
// the exact text a list of finding lines should give. Other tests check the records the findings
// name, that verifyAll adds the section after an unchanged verifier log, and that a stopped run
// returns -1 with no total.
QString status(int id, const QString& action)
{
    return QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (%1, '', '%2')").arg(id).arg(action);
}

// A key at the start, and the words "drop key" (or another verb's number, with the key).
const QString kKey = QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a key', 'key', 0)");

// Builds an Events row for the words "drop key" with word numbers verb and 50. The "other words"
// case passes 100, so its text words match event 30's but its first word number does not, and no
// finding follows; the check therefore goes by the word numbers. The action is placed between
// single quotes as given, so callers pass actions without apostrophes.
QString dropKey(int id, const QString& action, int verb = 101)
{
    return QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                          "VALUES (%1, 'drop', 'key', '%2', %3, 50)")
        .arg(id)
        .arg(action)
        .arg(verb);
}

} // namespace

// Each test function builds its own adventure files in one temporary folder that lasts for the
// whole run.
class TestFurtherChecks : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Counts the files made so far; adventure() adds one before naming each file, so the files are
    // f1.sk, f2.sk and so on, and no case opens another's adventure.
    int serial = 0;

    // Makes a new adventure with the standard content, then runs kClean's statements before the
    // case's own. Because the base comes first, a case's UPDATE acts on rows kClean left: "UPDATE
    // Objects ... WHERE obj_id = 0" changes the light source that kClean placed at location 0.
    ConnectionPtr adventure(const QStringList& sql)
    {
        ScriptedPrompts prompts;
        ConnectionPtr cn = AdventureSchema::createAdventure(dir.filePath(QStringLiteral("f%1.sk").arg(++serial)),
                                                            &StandardContent::LoadStandardContent);
        // kClean + sql joins the two lists, and the statements run in that order.
        for (const QString& s : kClean + sql)
            cn->Execute(s);
        return cn;
    }

    // Runs only the further checks. Every text piece passed to the first callback is added to one
    // string. The second callback always answers true, so the run is never stopped. count and
    // findings are optional: count is written only when a pointer is given, and findings is handed
    // on to check unchanged.
    static QString section(Connection& cn, qint32* count = nullptr, QList<FurtherChecks::Finding>* findings = nullptr)
    {
        QString log;
        const qint32 n = FurtherChecks::check(cn, {[&](const QString& s) { log += s; }, [] { return true; }}, findings);
        if (count)
            *count = n;
        return log;
    }

    // Builds the exact text check should write for these finding lines: two CRLFs, the heading,
    // each line followed by CRLF, a blank line, the closing line and the total. For one line the
    // total reads "There were 1 further finding(s)". For no lines the body is empty and the total
    // is 0, which is what the "clean" row needs.
    static QString expected(const QStringList& lines)
    {
        QString body;
        for (const QString& l : lines)
            body += l + QStringLiteral("\r\n");
        return QStringLiteral("\r\n\r\nFurther checks\r\n\r\n") + body
               + QStringLiteral("\r\nFurther checks complete...\r\nThere were %1 further finding(s)").arg(lines.size());
    }

private slots:
    // Each row gives the statements added to the clean adventure and the finding lines expected,
    // in the order check writes them. An empty list of lines means nothing may be found.
    void checks_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("clean") << QStringList() << QStringList();
        QTest::newRow("word in capitals")
            << QStringList{QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (110, 'KEY')")}
            << QStringList{QStringLiteral(
                   "[Vocab] - Word [110] - [KEY] has capitals; a word typed in lower case never matches it")};
        // The engine lower-cases an object's word as it loads it: "get key" takes this one.
        QTest::newRow("object word in capitals")
            << QStringList{QStringLiteral(
                   "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a key', 'Key', 0)")}
            << QStringList();
        // Event 20 is for verb n with any second word and is tested "at 0". Location 0 in kClean
        // has the exit "n 1", so the finding names that exit and that location.
        QTest::newRow("event behind an exit")
            << QStringList{QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action) "
                                          "VALUES (20, 'n', '_', 'at 0 message 0 done')")}
            << QStringList{QStringLiteral("[Events] - Event [20] - verb [n] is taken first by the exit [n 1] of "
                                          "location [0]; the event never runs there")};
        // The object editor's own "drop" entry ends every walk of its words: the win after it
        // never runs. An earlier entry that may not end the walk leaves the later one alone.
        QTest::newRow("event an earlier one always ends first")
            << QStringList{kKey, dropKey(30, QStringLiteral("drop 1 ok")), dropKey(31, QStringLiteral("at 0 message 0 end"))}
            << QStringList{QStringLiteral("[Events] - Event [31] - never runs: event [30] has the same words, comes "
                                          "before it and always ends the walk of the events")};
        // Event 30 has no condition. message, inven and get each go on to done, so the event
        // always ends the walk, as the "drop 1 ok" case does, and event 31 is reported.
        QTest::newRow("earlier event whose steps all go on, then done")
            << QStringList{kKey, dropKey(30, QStringLiteral("message 0 inven get 1 done")), dropKey(31, QStringLiteral("end"))}
            << QStringList{QStringLiteral("[Events] - Event [31] - never runs: event [30] has the same words, comes "
                                          "before it and always ends the walk of the events")};
        // "carried 1" is a condition, so event 30 may stop before it ends the walk. Event 31 can
        // still run, and nothing is found.
        QTest::newRow("earlier event with a condition")
            << QStringList{kKey, dropKey(30, QStringLiteral("carried 1 drop 1 ok")), dropKey(31, QStringLiteral("at 0 message 0 end"))}
            << QStringList();
        // "message 0" alone does not end the walk, so event 31 is reachable.
        QTest::newRow("earlier event that does not end the walk")
            << QStringList{kKey, dropKey(30, QStringLiteral("message 0")), dropKey(31, QStringLiteral("at 0 message 0 end"))}
            << QStringList();
        // Object 2 does not exist. The only expected line is the missing-object finding on event
        // 30; no line for event 31 appears with it.
        QTest::newRow("earlier event of another object")
            << QStringList{kKey, dropKey(30, QStringLiteral("drop 2 ok")), dropKey(31, QStringLiteral("at 0 message 0 end"))}
            << QStringList{QStringLiteral("[Events] - Event [30] - [drop 2]: object [2] does not exist")};
        // Event 31 gets word number 100 in place of 101, so the two events no longer share words
        // although their text words are the same.
        QTest::newRow("earlier event of other words")
            << QStringList{kKey, dropKey(30, QStringLiteral("drop 1 ok")), dropKey(31, QStringLiteral("at 0 message 0 end"), 100)}
            << QStringList();
        // The event is tested at location 1, whose only exit in kClean is "s 0". No exit there
        // takes "n" first.
        QTest::newRow("event at a location without that exit")
            << QStringList{QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action) "
                                          "VALUES (20, 'n', '_', 'at 1 message 0 done')")}
            << QStringList();
        // An empty evt_word2 is reported on its own, apart from any other finding.
        QTest::newRow("empty word")
            << QStringList{QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action) "
                                          "VALUES (21, 'get', '', 'message 0')")}
            << QStringList{QStringLiteral("[Events] - Event [21] - has an empty word")};
        // Sys now names start location 7, and neither kClean nor the standard content adds a
        // Locations row with that id.
        QTest::newRow("start without a row")
            << QStringList{QStringLiteral("UPDATE Sys SET sys_startlocation = 7")}
            << QStringList{QStringLiteral("[System] - Start location [7] has no Locations row; Run ends with \"Due "
                                          "To Errors, Session Has Terminated\"")};
        // Location 2 has no exits of its own, and neither location 0 nor location 1 leads to it.
        QTest::newRow("location nothing reaches")
            << QStringList{QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'A cellar.')")}
            << QStringList{QStringLiteral(
                   "[Locations] - Location [2] - no exit and no goto reaches it from the start location")};
        // A goto in a Status entry is enough for location 2 to count as reached, though no exit
        // leads there.
        QTest::newRow("location a goto reaches")
            << QStringList{QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'A cellar.')"),
                           status(1, QStringLiteral("at 1 goto 2"))}
            << QStringList();
        QTest::newRow("message no action prints")
            << QStringList{QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'Unused.')")}
            << QStringList{QStringLiteral("[Messages] - Message [1] - no action prints it")};
        // The coin starts at 252 and no action creates it, so the finding follows.
        QTest::newRow("object never in play")
            << QStringList{QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (2, 'a coin', 252)")}
            << QStringList{QStringLiteral(
                   "[Objects] - Object [2] - never at a location, never carried and never created by an action")};
        // A new adventure's light source waits for the author; once the author has changed it,
        // it is checked as any object is.
        QTest::newRow("light source as a new adventure has it")
            << QStringList{QStringLiteral("UPDATE Objects SET obj_startloc = 252 WHERE obj_id = 0")} << QStringList();
        // Giving object 0 a word, or its own text in the next row, takes it out of the
        // light-source exemption. A start of 252 then draws the same finding any object would.
        QTest::newRow("light source given a word")
            << QStringList{QStringLiteral("UPDATE Objects SET obj_startloc = 252, obj_name = 'Lamp' WHERE obj_id = 0")}
            << QStringList{QStringLiteral(
                   "[Objects] - Object [0] - never at a location, never carried and never created by an action")};
        QTest::newRow("light source with its own text")
            << QStringList{QStringLiteral("UPDATE Objects SET obj_startloc = 252, obj_desc = 'a lamp.' WHERE obj_id = 0")}
            << QStringList{QStringLiteral(
                   "[Objects] - Object [0] - never at a location, never carried and never created by an action")};
        // The text "a source of light." on an object other than 0 does not spare that object.
        QTest::newRow("standard text on another object")
            << QStringList{QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (2, 'a source of light.', 252)")}
            << QStringList{QStringLiteral(
                   "[Objects] - Object [2] - never at a location, never carried and never created by an action")};
        // A create step in any action counts as bringing object 2 into play.
        QTest::newRow("object an action creates")
            << QStringList{QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (2, 'a coin', 252)"),
                           status(1, QStringLiteral("at 1 create 2"))}
            << QStringList();
        // The unknown keyword is reported lower-cased: "Wibble" appears as [wibble].
        QTest::newRow("unknown keyword")
            << QStringList{status(1, QStringLiteral("at 0 Wibble 3"))}
            << QStringList{QStringLiteral("[Status] - Status [1] - action keyword [wibble] is not known to the "
                                          "interpreter; play shows \"Fallen Through Case\"")};
        // Flag 12 appears only in a test and flag 13 only in a let, so each is reported on the
        // entry that names it.
        QTest::newRow("flag tested, never set")
            << QStringList{status(1, QStringLiteral("zero 12 message 0"))}
            << QStringList{QStringLiteral("[Status] - Status [1] - flag [12] is tested but never set")};
        QTest::newRow("flag set, never tested")
            << QStringList{status(1, QStringLiteral("at 1 let 13-1"))}
            << QStringList{QStringLiteral("[Status] - Status [1] - flag [13] is set but never tested")};
        // No flag in this entry draws a finding for being set but never tested, or tested but
        // never set, although each is named only once.
        QTest::newRow("flags of their own")
            << QStringList{status(1, QStringLiteral("at 1 plus 30-5 set 0 eq 38-1 zero 1"))} << QStringList();
        // Flag 5 is only tested here, and that draws nothing. The next row sets it and gets the
        // countdown finding.
        QTest::newRow("flag the engine counts down, only tested")
            << QStringList{status(1, QStringLiteral("at 1 plus 30-5 zero 5 set 0 eq 38-1"))} << QStringList();
        QTest::newRow("flag the engine counts down, set")
            << QStringList{status(1, QStringLiteral("at 1 zero 0 let 5-3"))}
            << QStringList{QStringLiteral("[Status] - Status [1] - flag [5] does not keep what an action sets: the "
                                          "engine counts it down by 1 every turn while it is above 0")};
        // Flag 9 is both set and tested, so the set/tested checks stay silent. Only the countdown
        // finding shows, with the clause about flag 0, and it is named on entry 2, which sets the
        // flag.
        QTest::newRow("flag counted down in the light, set and tested in two entries")
            << QStringList{status(1, QStringLiteral("at 1 notzero 9 message 0")), status(2, QStringLiteral("at 1 let 9-1"))}
            << QStringList{QStringLiteral("[Status] - Status [2] - flag [9] does not keep what an action sets: the "
                                          "engine counts it down by 1 every turn while it is above 0 and flag 0 is 0")};
        // The finding is named once, on the event that sets flag 10, not on the status entry that
        // tests it. Its text adds the clause about object 0.
        QTest::newRow("flag counted down without the light, named once")
            << QStringList{QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action) "
                                          "VALUES (16, 'open', 'ches', 'at 1 let 10-1 message 0 done')"),
                           status(1, QStringLiteral("at 1 notzero 10 message 0"))}
            << QStringList{QStringLiteral("[Events] - Event [16] - flag [10] does not keep what an action sets: the "
                                          "engine counts it down by 1 every turn while it is above 0, flag 0 is 0 "
                                          "and object 0 is neither here, carried nor worn")};
        // Testing flag 31 alone draws nothing. Setting it, in the next row, draws the finding that
        // it counts the turns.
        QTest::newRow("the turns, only tested")
            << QStringList{status(1, QStringLiteral("gt 31-100 message 0"))} << QStringList();
        QTest::newRow("the turns, set")
            << QStringList{status(1, QStringLiteral("gt 31-100 message 0")), status(2, QStringLiteral("at 1 let 31-0"))}
            << QStringList{QStringLiteral("[Status] - Status [2] - flag [31] does not keep what an action sets: the "
                                          "engine adds 1 to it every turn (it counts the turns taken)")};
        // Each out-of-range case quotes the step and names the missing record: message 40,
        // location 9, object 60 and flag 2000 are absent from the adventure.
        QTest::newRow("message out of range")
            << QStringList{status(1, QStringLiteral("at 1 message 40"))}
            << QStringList{QStringLiteral("[Status] - Status [1] - [message 40]: message [40] does not exist")};
        QTest::newRow("location out of range")
            << QStringList{status(1, QStringLiteral("at 9"))}
            << QStringList{QStringLiteral("[Status] - Status [1] - [at 9]: location [9] does not exist")};
        QTest::newRow("object out of range")
            << QStringList{status(1, QStringLiteral("at 1 place 60-1"))}
            << QStringList{QStringLiteral("[Status] - Status [1] - [place 60-1]: object [60] does not exist")};
        QTest::newRow("flag out of range")
            << QStringList{status(1, QStringLiteral("at 1 zero 2000"))}
            << QStringList{QStringLiteral("[Status] - Status [1] - [zero 2000]: flag [2000] does not exist")};
    }
    // For each row, the section must match exactly, the returned count must equal the number of
    // expected lines, and no prompt may be shown.
    void checks()
    {
        QFETCH(QStringList, sql);
        QFETCH(QStringList, lines);
        ConnectionPtr cn = adventure(sql);
        // The prompts object is made after adventure() returns, so only prompts raised by the
        // check itself would be counted.
        ScriptedPrompts prompts;
        // Starts at -1, a value lines.size() can never have, so a run that did not write count
        // fails the comparison.
        qint32 n = -1;
        QCOMPARE(section(*cn, &n), expected(lines));
        QCOMPARE(n, lines.size());
        QCOMPARE(prompts.shown().size(), 0);
    }

    // The author's trap: the word typed in capitals, and the event meant to keep a door locked
    // that the exit up always wins over. Both show; the object's word in capitals does not, as
    // the engine lower-cases it.
    void authorsTrap()
    {
        // Location 1 gets an exit "n 2" and location 2 an exit "u 3", so location 2 is reachable.
        // Event 30 is for verb u, with word numbers 9 and 255, and is tested "at 2", where the
        // exit "u 3" takes the verb first. The object's word "KEY" draws no finding; the Words row
        // "KEY" does.
        ConnectionPtr cn = adventure({
            QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (110, 'KEY')"),
            QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a key', 'KEY', 1)"),
            QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit2) VALUES (2, 'Stairs.', 'u 3', 's 1')"),
            QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (3, 'A loft.', 'd 2')"),
            QStringLiteral("UPDATE Locations SET loc_exit2 = 'n 2' WHERE loc_id = 1"),
            QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                           "VALUES (30, 'u', '_', 'at 2 notcarr 1 message 0 done', 9, 255)"),
        });
        ScriptedPrompts prompts;
        QList<FurtherChecks::Finding> findings;
        // In this case the Vocab finding comes before the Events one, and findings is filled in
        // the same order.
        QCOMPARE(section(*cn, nullptr, &findings),
                 expected({QStringLiteral("[Vocab] - Word [110] - [KEY] has capitals; a word typed in lower case never "
                                          "matches it"),
                           QStringLiteral("[Events] - Event [30] - verb [u] is taken first by the exit [u 3] of "
                                          "location [2]; the event never runs there")}));
        // Each finding names its record, so a window can open it.
        QCOMPARE(findings.size(), 2);
        QCOMPARE(findings[0].table, QStringLiteral("Words"));
        // The Words row's rowid is read back from the database, since the test never set it. The
        // Events finding is expected to carry 30, the evt_id the row was given.
        QCOMPARE(findings[0].rowid, cn->scalar(QStringLiteral("SELECT rowid FROM Words WHERE wrd_text = 'KEY'")).toLongLong());
        QCOMPARE(findings[1].table, QStringLiteral("Events"));
        QCOMPARE(findings[1].rowid, 30);
    }

    // The verifier's log stays exactly as it was, and the section follows its total.
    void verifierLogUnchanged()
    {
        // Message 1 is never printed, which is a further finding. Location 0 also gets an exit "e
        // 8", to a location no row holds; the verifier's log is expected to end with a total of 1
        // warning.
        ConnectionPtr cn = adventure({QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'Unused.')"),
                                      QStringLiteral("UPDATE Locations SET loc_exit2 = 'e 8' WHERE loc_id = 0")});
        ScriptedPrompts prompts;
        QString verifierLog;
        // The stop callback is left empty in both runs.
        AdventureVerify::verify(*cn, {[&](const QString& s) { verifierLog += s; }, {}});
        QString all;
        QCOMPARE(FurtherChecks::verifyAll(*cn, {[&](const QString& s) { all += s; }, {}}), 1);
        QVERIFY(verifierLog.endsWith(QStringLiteral("There were 1 warning(s)")));
        // verifyAll's text must be the verifier's log exactly as it was, followed by the further
        // section alone.
        QCOMPARE(all, verifierLog + expected({QStringLiteral("[Messages] - Message [1] - no action prints it")}));
    }

    // A run stopped between rows writes no total.
    void stopped()
    {
        // The continue callback answers false, so check returns -1 and writes no total line.
        ConnectionPtr cn = adventure({});
        ScriptedPrompts prompts;
        QString log;
        QCOMPARE(FurtherChecks::check(*cn, {[&](const QString& s) { log += s; }, [] { return false; }}), -1);
        QVERIFY(!log.contains(QStringLiteral("further finding")));
    }
};

// Runs the tests without a GUI application. The .moc include supplies the Q_OBJECT code for a
// class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestFurtherChecks)
#include "tst_furtherchecks.moc"
