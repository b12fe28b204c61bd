/*
 * Tests the story engine's command interpreter: how ParseCommand reads one token out of an action
 * text, how ProcessEvent walks the event entries that match a request, how ProcessStatusTable
 * walks the status table, and what each walk prints, returns and reports in boxes. Each test
 * builds a World, writes entries straight into the engine's arrays, marks the fixture's output,
 * runs one walk and compares the text printed since the mark, the boxes shown and engine state
 * such as iParsePos or a flag. Queued prompt answers decide whether a failing step is retried,
 * ignored or aborted. Host callbacks run in the waits before each step, so a test can end the
 * session or change an entry in the middle of a walk.
 */
#include "EngineFixture.h"

#include <QCoreApplication>

namespace {

// Look is the request every walk is given; LookWord is the number of the "look" row that World
// inserts, so entries written by events() match that request.
const QString Look = QStringLiteral("look");
constexpr qint16 LookWord = 110;

// The exact text of the box for a keyword the interpreter cannot handle; as unknownKeywordBox
// shows, the keyword appears in lower case.
QString fallenThrough(const QString& keyword)
{
    return QStringLiteral("DEBUG: Fallen Through Case.. Check Syntax in Events or Status for [") + keyword
           + QStringLiteral("]");
}

// An engine with the standard vocabulary plus "look" (110) and "lamp" (120), messages 0 to
// 3 ("M0" to "M3"), system message 15 "OK.", rooms 1 to 9, the player in room 5. No event
// or status entries: each test sets its own.
struct World {
    // Declared before e, because members are built in declaration order and e binds to fx.engine.
    EngineFixture fx;
    StoryEngine& e = fx.engine;

    World()
    {
        // Deleting the Events rows before the load leaves the event arrays empty, so the only
        // entries are the ones a test writes with events().
        QStringList sql{QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (110, 'look')"),
                        QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'lamp')"),
                        QStringLiteral("DELETE FROM Events")};
        for (int n = 0; n <= 3; ++n)
            sql << QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (%1, 'M%1')").arg(n);
        for (int n = 1; n <= 9; ++n)
            sql << QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (%1, 'Room %1')").arg(n);
        // qFatal ends the whole run, since every comparison that follows depends on these rows
        // being loaded.
        if (!fx.loadTables(sql))
            qFatal("the fixture adventure did not load");
        // Set after the load, which puts the start location from the settings row into
        // lCurrentLocation.
        e.lCurrentLocation = 5;
    }

    // Event entries in table order; a text that begins with "~" is an entry of other words.
    void events(const QStringList& texts)
    {
        for (int i = 0; i < texts.size(); ++i) {
            // A "~" entry gets word numbers 1 and 1, so it never matches the look request; "~"
            // alone gives an empty entry of other words.
            const bool other = texts[i].startsWith(u'~');
            e.iEvtWord1No[i] = other ? 1 : LookWord;
            // A look entry takes the wildcard as its second word, so it matches a request with no
            // second word.
            e.iEvtWord2No[i] = other ? 1 : StoryEngine::WildcardWord;
            e.sEvtAction[i] = other ? texts[i].mid(1) : texts[i];
        }
    }
    void statuses(const QStringList& texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            e.sStatusAction[i] = texts[i];
    }
};

} // namespace

// Each slot with a _data partner is run once for every row that partner adds.
class TestInterpreter : public QObject {
    Q_OBJECT
private slots:
    // unknownKeywordBox expects this exact name as the title of its box, so the title comes from
    // the application name.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Taleweave IDE")); }
    void parseCommand_data();
    void parseCommand();
    void walk_data();
    void walk();
    void stepFailures_data();
    void stepFailures();
    void statusWalk_data();
    void statusWalk();
    void requestRewrite_data();
    void requestRewrite();
    void fullTables();
    void readsOnly1024Behind_data();
    void readsOnly1024Behind();
    void unknownKeywordBox();
    void messagesRunBeforeEveryStep();
    void closedWindowEndsTheWalk();
    void autoGetReadsTheTurnsLine();
    void eachEngineRunsItsOwnPrograms();
    void textChangedDuringAWalk();
};

// Each row reads token number `which` (1 the keyword, 2 its argument) and gives the token expected
// and iParsePos afterwards, the 1-based position just past that token.
void TestInterpreter::parseCommand_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("parsePos");

    // "at" fills positions 1 and 2, so the position ends at 3, the blank behind it.
    QTest::newRow("keyword") << "at 5 message 3" << 1 << "at" << 3;
    // "5" sits at position 4, so the position ends at 5.
    QTest::newRow("argument") << "at 5 message 3" << 2 << "5" << 5;
    // The blanks at 3 and 4 are skipped, "5" is at 5, and the position ends at 6.
    QTest::newRow("two blanks") << "at  5 ok" << 2 << "5" << 6;
    // Asking for the argument of a word that takes none gives back the keyword and leaves the
    // position behind it.
    QTest::newRow("no-argument word") << "ok message 3" << 2 << "ok" << 3;
    QTest::newRow("in any case") << "OK message 3" << 2 << "OK" << 3;
    QTest::newRow("keeps its case") << "AT 5" << 1 << "AT" << 3;
    // With no token behind it, the word itself is the argument, and the position ends at 8, past
    // its 7 letters.
    QTest::newRow("last token takes itself") << "message" << 2 << "message" << 8;
    // The argument of dropall is read over: "ok" fills 9 and 10, and the position ends at 11.
    QTest::newRow("ignored argument is consumed") << "dropall ok" << 2 << "ok" << 11;
    // Only a blank separates tokens, so the argument runs from 4 through 13 across CR LF, and the
    // position ends at 14.
    QTest::newRow("line break is no separator") << "at 5\r\nmessage 3" << 2 << "5\r\nmessage" << 14;
    QTest::newRow("pair") << "let 3-5 ok" << 2 << "3-5" << 8;
    // There is no third token: the result is empty and the position goes back to 0.
    QTest::newRow("neither word") << "at 5" << 3 << "" << 0;
}

void TestInterpreter::parseCommand()
{
    QFETCH(QString, action);
    QFETCH(int, which);
    QFETCH(QString, token);
    QFETCH(int, parsePos);

    // A fresh World for each row, so no position is left over from an earlier row.
    World w;
    QCOMPARE(w.e.ParseCommand(action, qint16(which)), token);
    QCOMPARE(int(w.e.iParsePos), parsePos);
}

// Each row sets the event entries for "look", the player's location, and expects ProcessEvent's
// result, the text printed and the boxes shown.
void TestInterpreter::walk_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("location");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QStringList>("boxes");

    const QStringList none;
    // The condition is true at 5, so message 3 prints, and ok prints system message 15 and ends
    // the walk before the next entry.
    QTest::newRow("ok ends the walk") << QStringList{"at 5 message 3 ok", "message 1"} << 5 << true << "M3\nOK.\n" << none;
    // At 4 the condition fails, the rest of the entry is dropped, and the next entry runs.
    QTest::newRow("false condition tries the next")
        << QStringList{"at 5 message 3 ok", "message 1"} << 4 << true << "M1\n" << none;
    // ok as the first step ends the walk with false and prints nothing; done behaves the same
    // below.
    QTest::newRow("ok alone") << QStringList{"ok", "message 1"} << 5 << false << "" << none;
    QTest::newRow("two entries run") << QStringList{"message 1", "message 2"} << 5 << true << "M1\nM2\n" << none;
    QTest::newRow("only a false condition") << QStringList{"at 9"} << 5 << false << "" << none;
    // An unknown first keyword ends the walk with false, and none of its entry runs.
    QTest::newRow("unknown first keyword")
        << QStringList{"xyz 5 message 1"} << 5 << false << "" << QStringList{fallenThrough("xyz")};
    // After a true step the unknown keyword takes "message" as its argument, so "1" is read as a
    // keyword and reported too, and the result stays true.
    QTest::newRow("unknown after a true step")
        << QStringList{"at 5 xyz message 1"} << 5 << true << "" << QStringList{fallenThrough("xyz"), fallenThrough("1")};
    QTest::newRow("two blanks") << QStringList{"at  5 ok"} << 5 << true << "OK.\n" << none;
    QTest::newRow("line break between steps")
        << QStringList{"at 5\r\nmessage 3"} << 5 << true << "" << QStringList{fallenThrough("3")};
    QTest::newRow("line breaks at the end") << QStringList{"message 1\r\n\r\n"} << 5 << true << "M1\n" << none;
    // The argument of message alone is the word itself, which reads as 0 and prints message 0.
    QTest::newRow("message alone") << QStringList{"message"} << 5 << true << "M0\n" << none;
    QTest::newRow("keyword in upper case") << QStringList{"AT 5 message 1"} << 5 << true << "M1\n" << none;
    // A half goes to the even whole number, as these two rows show: 2.5 reads 2 and 3.5 reads 4.
    QTest::newRow("2.5 reads 2") << QStringList{"at 2.5 message 1"} << 2 << true << "M1\n" << none;
    QTest::newRow("3.5 reads 4") << QStringList{"at 3.5 message 1"} << 4 << true << "M1\n" << none;
    // Leading digits are read and the rest is dropped; text with no digits reads 0, which is why
    // location 0 is used.
    QTest::newRow("5x reads 5") << QStringList{"at 5x message 1"} << 5 << true << "M1\n" << none;
    QTest::newRow("x reads 0") << QStringList{"at x message 1"} << 0 << true << "M1\n" << none;
    QTest::newRow("negation") << QStringList{"notat 4 message 1"} << 5 << true << "M1\n" << none;
    QTest::newRow("desc ends the walk") << QStringList{"desc", "message 1"} << 5 << true << "Room 5\n" << none;
    // goto moves the player to 3 without printing, so the following "at 3" is true.
    QTest::newRow("goto is silent") << QStringList{"goto 3 at 3 message 1"} << 5 << true << "M1\n" << none;
    QTest::newRow("done") << QStringList{"at 5 done", "message 1"} << 5 << true << "" << none;
    QTest::newRow("done as the first step") << QStringList{"done", "message 1"} << 5 << false << "" << none;
    // autow is reported as fallen through, yet the walk goes on and prints message 1.
    QTest::newRow("no-argument word without action")
        << QStringList{"at 5 autow message 1"} << 5 << true << "M1\n" << QStringList{fallenThrough("autow")};
    // An entry of blanks is walked like any other and does nothing, and the next entry still runs.
    QTest::newRow("blank entry is walked") << QStringList{"   ", "message 1"} << 5 << true << "M1\n" << none;
    // The next search starts at entry 1, so the empty entry there is passed over and entry 2 runs.
    QTest::newRow("empty entry where the search starts is passed")
        << QStringList{"message 1", "~", "message 2"} << 5 << true << "M1\nM2\n" << none;
    // An empty entry further on ends the table, so entry 3 is never reached.
    QTest::newRow("empty entry further on ends the table")
        << QStringList{"message 1", "~message 3", "~", "message 2"} << 5 << true << "M1\n" << none;
    // An empty entry that matches the request ends the table even where the search starts.
    QTest::newRow("matching empty entry ends the table")
        << QStringList{"message 1", "", "message 2"} << 5 << true << "M1\n" << none;
    QTest::newRow("other words are passed") << QStringList{"message 1", "~message 3", "message 2"} << 5 << true
                                            << "M1\nM2\n" << none;
    // The argument does not fit in 32 bits: with no answer queued the box is an Abort, so the walk
    // ends with false and the next entry never runs.
    QTest::newRow("32-bit overflow")
        << QStringList{"at 99999999999 message 1", "message 2"} << 5 << false << ""
        << QStringList{"Error: [6]  Overflow  [ProcessEvent]"};
    // The argument of zero overflows at 40000, past the 16-bit range.
    QTest::newRow("16-bit overflow")
        << QStringList{"zero 40000 message 1", "message 2"} << 5 << false << ""
        << QStringList{"Error: [6]  Overflow  [ProcessEvent]"};
}

void TestInterpreter::walk()
{
    QFETCH(QStringList, entries);
    QFETCH(int, location);
    QFETCH(bool, result);
    QFETCH(QString, printed);
    QFETCH(QStringList, boxes);

    World w;
    w.events(entries);
    w.e.lCurrentLocation = location;
    // mark() notes how much text has been printed, so since() compares only what this walk adds.
    const qsizetype from = w.fx.mark();
    Core::Text request = Look;
    QCOMPARE(w.e.ProcessEvent(request, 0), result);
    QCOMPARE(w.fx.since(from), printed);
    QCOMPARE(w.fx.boxes(), boxes);
    // Each walk leaves iParsePos at 0, whatever it ended on.
    QCOMPARE(int(w.e.iParsePos), 0);
}

// A failing step's box names the procedure that failed: a condition or flag action its own,
// anything else ProcessEvent. Retry runs the failing part again, Ignore goes on behind it, and
// Abort leaves the procedure that failed (an unanswered box is an Abort).
void TestInterpreter::stepFailures_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("flag7");

    // %1 takes the name of the procedure the box reports.
    const QString range = QStringLiteral("Error: [9]  Subscript out of range  [%1]");
    const QString overflow = QStringLiteral("Error: [6]  Overflow  [%1]");
    const QStringList next{"eq 2000-1 message 1", "message 2"};
    // With no answer the box aborts the condition, which then counts as false, so the next entry
    // runs.
    QTest::newRow("condition aborted: false, the next entry runs")
        << next << QList<int>{} << true << "M2\n" << QStringList{range.arg("IsFlagEqual")} << 0;
    QTest::newRow("condition retried, then ignored")
        << next << QList<int>{Prompts::Retry, Prompts::Ignore} << true << "M2\n"
        << QStringList{range.arg("IsFlagEqual"), range.arg("IsFlagEqual")} << 0;
    // notcarr 300 fails inside EvaluateObjectCarried, and the negation of the failed check is
    // true, so message 1 prints.
    QTest::newRow("negated condition that failed is true")
        << QStringList{"notcarr 300 message 1"} << QList<int>{} << true << "M1\n"
        << QStringList{range.arg("EvaluateObjectCarried")} << 0;
    // 5 + 2147483647 overflows 32 bits, so flag 7 keeps 5 and the walk ends with false.
    QTest::newRow("flag action that overflows leaves the flag")
        << QStringList{"let 7-5 plus 7-2147483647 message 1"} << QList<int>{} << false << ""
        << QStringList{overflow.arg("PlusFlag")} << 5;
    // The let ran before the failing eq, and ignoring the failure does not undo it, so flag 7
    // stays 1.
    QTest::newRow("a flag set before a failed condition stays")
        << QStringList{"let 7-1 eq 5000-1", "message 2"} << QList<int>{Prompts::Ignore} << true << "M2\n"
        << QStringList{range.arg("IsFlagEqual")} << 1;
    QTest::newRow("step ignored: the walk goes on behind it")
        << QStringList{"at 5 zero 40000 message 1"} << QList<int>{Prompts::Ignore} << true << "M1\n"
        << QStringList{overflow.arg("ProcessEvent")} << 0;
    // Retry runs zero 40000 again; with the queue now empty the second box is an Abort, which ends
    // the walk before message 1 and entry 2.
    QTest::newRow("step retried, then aborted: the walk ends")
        << QStringList{"at 5 zero 40000 message 1", "message 2"} << QList<int>{Prompts::Retry} << false << ""
        << QStringList{overflow.arg("ProcessEvent"), overflow.arg("ProcessEvent")} << 0;
}

void TestInterpreter::stepFailures()
{
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, answers);
    QFETCH(bool, result);
    QFETCH(QString, printed);
    QFETCH(QStringList, boxes);
    QFETCH(int, flag7);

    World w;
    w.events(entries);
    // Answers are used in order, one per box; once the queue is empty each further box is an
    // Abort.
    for (const int a : answers)
        w.fx.prompts.queueAnswer(Prompts::Answer(a));
    const qsizetype from = w.fx.mark();
    Core::Text request = Look;
    QCOMPARE(w.e.ProcessEvent(request, 0), result);
    QCOMPARE(w.fx.since(from), printed);
    QCOMPARE(w.fx.boxes(), boxes);
    // Shows whether a failed flag action left flag 7 alone.
    QCOMPARE(int(w.e.lFlags[7]), flag7);
}

// Each row sets the status entries and expects ProcessStatusTable's result and the text printed;
// no row raises a box.
void TestInterpreter::statusWalk_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("printed");

    // Every entry is walked whatever the entries before it did; a false condition drops only the
    // rest of its own entry, and with no ok the result is false.
    QTest::newRow("every entry, no result") << QStringList{"message 1", "at 9 message 3", "message 2"} << false
                                            << "M1\nM2\n";
    // Unlike the event table, an entry of blanks ends the status table.
    QTest::newRow("ends at a blank entry") << QStringList{"message 1", "   ", "message 2"} << false << "M1\n";
    // ok prints system message 15, returns true and stops the table before entry 2.
    QTest::newRow("ok") << QStringList{"message 1 ok", "message 2"} << true << "M1\nOK.\n";
    // ok as the first step ends the table with false and prints nothing.
    QTest::newRow("ok alone") << QStringList{"ok", "message 2"} << false << "";
}

void TestInterpreter::statusWalk()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, result);
    QFETCH(QString, printed);

    World w;
    w.statuses(entries);
    const qsizetype from = w.fx.mark();
    QCOMPARE(w.e.ProcessStatusTable(), result);
    QCOMPARE(w.fx.since(from), printed);
    QVERIFY(w.fx.boxes().isEmpty());
}

// Each row gives the request and table type passed to ProcessEvent, the text the request is
// rewritten to in place, and the result.
void TestInterpreter::requestRewrite_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("rewritten");
    QTest::addColumn<bool>("result"); // no entries: only "_ _" gives true

    // One word gets the wildcard as its second word.
    QTest::newRow("one word") << "look" << 0 << "look _" << false;
    // Words are cut to their first four letters.
    QTest::newRow("one long word") << "lantern" << 0 << "lant _" << false;
    QTest::newRow("two words") << "get lamp" << 0 << "get lamp" << false;
    QTest::newRow("long noun") << "get lantern" << 0 << "get lant" << false;
    QTest::newRow("third word dropped") << "get lamp now" << 0 << "get lamp" << false;
    QTest::newRow("wildcard") << "_" << 0 << "_" << false;
    // A word that starts with the wildcard is cut to the wildcard alone.
    QTest::newRow("cut behind the wildcard") << "get _x" << 0 << "get _" << false;
    // A request that already starts with a blank before the wildcard is left unchanged.
    QTest::newRow("retry of the wildcard") << " _" << 0 << " _" << false;
    QTest::newRow("two wildcards") << "_ _" << 0 << "_ _" << true;
    // Type 1 ignores the empty request and walks with " _".
    QTest::newRow("status") << "" << 1 << " _" << false;
}

void TestInterpreter::requestRewrite()
{
    QFETCH(QString, request);
    QFETCH(int, type);
    QFETCH(QString, rewritten);
    QFETCH(bool, result);

    World w;
    Core::Text line = request;
    QCOMPARE(w.e.ProcessEvent(line, qint16(type)), result);
    QCOMPARE(line, rewritten);
}

// Fills every slot of both tables, so a walk that stopped early or skipped the last slot would
// print fewer than TableSize messages.
void TestInterpreter::fullTables()
{
    World w;
    for (int i = 0; i < StoryEngine::TableSize; ++i) {
        w.e.iEvtWord1No[i] = LookWord;
        w.e.iEvtWord2No[i] = StoryEngine::WildcardWord;
        w.e.sEvtAction[i] = QStringLiteral("message 1");
        w.e.sStatusAction[i] = QStringLiteral("message 2");
    }
    qsizetype from = w.fx.mark();
    Core::Text request = Look;
    // Entries with no ok all run, so the event walk gives true and the status walk gives false.
    QVERIFY(w.e.ProcessEvent(request, 0));
    QCOMPARE(w.fx.since(from).count(QStringLiteral("M1\n")), StoryEngine::TableSize);
    from = w.fx.mark();
    QVERIFY(!w.e.ProcessStatusTable());
    QCOMPARE(w.fx.since(from).count(QStringLiteral("M2\n")), StoryEngine::TableSize);
}

// Each row pads "at 5" with this many blanks before "message 3" and gives the text printed.
void TestInterpreter::readsOnly1024Behind_data()
{
    QTest::addColumn<int>("blanks");
    QTest::addColumn<QString>("printed");

    // After "at 5" the position is 5, and the next step is read from the 1024 characters from
    // there, positions 5 to 1028; with 1015 blanks "message" fills 1020 to 1026 and "3" falls on
    // 1028.
    QTest::newRow("whole step within") << 1015 << "M3\n";
    // With 1016 blanks "3" falls on 1029, so message runs without its argument and prints message
    // 0.
    QTest::newRow("argument cut off behind its blank") << 1016 << "M0\n";
    QTest::newRow("argument cut off") << 1017 << "M0\n";
    // With 1024 blanks the window holds only blanks, so nothing runs.
    QTest::newRow("step cut off") << 1024 << "";
}

void TestInterpreter::readsOnly1024Behind()
{
    QFETCH(int, blanks);
    QFETCH(QString, printed);

    World w;
    w.statuses({QStringLiteral("at 5") + QString(blanks, u' ') + QStringLiteral("message 3")});
    const qsizetype from = w.fx.mark();
    w.e.ProcessStatusTable();
    QCOMPARE(w.fx.since(from), printed);
    // A step cut off at the window's end raises no box.
    QVERIFY(w.fx.boxes().isEmpty());
}

void TestInterpreter::unknownKeywordBox()
{
    World w;
    w.events({"Frob"});
    Core::Text request = Look;
    w.e.ProcessEvent(request, 0);
    QCOMPARE(w.fx.prompts.shown().size(), 1);
    const Prompts::Shown& box = w.fx.prompts.shown().first();
    // The keyword "Frob" shows up as "frob" in the box.
    QCOMPARE(box.text, fallenThrough("frob"));
    QCOMPARE(box.buttons, Prompts::Buttons::OkOnly);
    QCOMPARE(box.icon, Prompts::Icon::None);
    QCOMPARE(box.title, QStringLiteral("Taleweave IDE"));
}

void TestInterpreter::messagesRunBeforeEveryStep()
{
    World w;
    // Three steps in the first entry and one false step in the second make four steps; message 3
    // is never reached.
    w.events({"at 5 message 1 message 2", "at 9 message 3"});
    const int before = w.fx.host.eventsRun;
    Core::Text request = Look;
    w.e.ProcessEvent(request, 0);
    // The host's events are run once before each step, a false condition included.
    QCOMPARE(w.fx.host.eventsRun - before, 4);
}

void TestInterpreter::closedWindowEndsTheWalk()
{
    World w;
    w.events({"message 1 message 2 message 3"});
    int steps = 0;
    // The waits run before each step, so on the second wait, before message 2, the window closes.
    w.fx.host.onEvents = [&] {
        if (++steps == 2)
            w.fx.host.closed = true;
    };
    const qsizetype from = w.fx.mark();
    Core::Text request = Look;
    // The walk ends by throwing SessionEnded, not by returning, after message 1 only.
    QVERIFY_THROWS_EXCEPTION(StoryEngine::SessionEnded, w.e.ProcessEvent(request, 0));
    QCOMPARE(w.fx.since(from), QStringLiteral("M1\n"));
}

void TestInterpreter::autoGetReadsTheTurnsLine()
{
    // A wait inside the turn leaves the input line empty; "autog" still takes the word that
    // was typed.
    World w;
    // The object starts neither carried nor worn, so obj_carried turning true shows that autog
    // took it.
    w.e.aObjects[1] = ObjectInfo{1, QStringLiteral("a lamp."), 5, 5, false, false, QStringLiteral("lamp")};
    // Word numbers set so that this entry is the one the typed line runs.
    w.e.iEvtWord1No[0] = 100;
    w.e.iEvtWord2No[0] = 120;
    w.e.sEvtAction[0] = QStringLiteral("autog");
    // Each wait in the turn empties the input line, so autog cannot take the word from the live
    // line there.
    w.fx.host.onEvents = [&] { w.fx.host.input.clear(); };
    w.fx.type(QStringLiteral("get lamp"));
    QVERIFY(w.e.aObjects[1].obj_carried);

    // Outside a turn it reads the live line.
    w.e.aObjects[1] = ObjectInfo{1, QStringLiteral("a lamp."), 5, 5, false, false, QStringLiteral("lamp")};
    w.fx.host.onEvents = nullptr;
    w.fx.host.input = QStringLiteral("get lamp");
    // The status walk runs outside a turn, so autog reads the host's input as it stands.
    w.e.sStatusAction[0] = QStringLiteral("autog");
    w.e.ProcessStatusTable();
    QVERIFY(w.e.aObjects[1].obj_carried);
}

void TestInterpreter::eachEngineRunsItsOwnPrograms()
{
    // Two adventures whose first event entry differs, played side by side in one process.
    const auto adventure = [](const QString& action) {
        // Each adventure has one event entry for "look", with its own action text.
        return QStringList{QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (110, 'look')"),
                           QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'M1')"),
                           QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (2, 'M2')"),
                           QStringLiteral("DELETE FROM Events"),
                           QStringLiteral("INSERT INTO Events (evt_id, evt_word1no, evt_word2no, evt_action) "
                                          "VALUES (0, 110, 255, '%1')")
                               .arg(action)};
    };
    const auto look = [](EngineFixture& fx) {
        const qsizetype from = fx.mark();
        Core::Text request = Look;
        fx.engine.ProcessEvent(request, 0);
        return fx.since(from);
    };
    // Two fixtures alive at once; alternating a, b, a shows that neither engine plays the other's
    // entry.
    EngineFixture a;
    EngineFixture b;
    QVERIFY(a.loadTables(adventure(QStringLiteral("message 1"))));
    QVERIFY(b.loadTables(adventure(QStringLiteral("message 2"))));
    QCOMPARE(look(a), QStringLiteral("M1\n"));
    QCOMPARE(look(b), QStringLiteral("M2\n"));
    QCOMPARE(look(a), QStringLiteral("M1\n"));

    // Loading another adventure into the same engine plays that adventure's entry.
    const QString next = a.adventure(adventure(QStringLiteral("message 2 message 1")), QStringLiteral("next.sk"));
    QVERIFY(a.engine.loadAdventure(next));
    QCOMPARE(look(a), QStringLiteral("M2\nM1\n"));
    // Loading into a leaves b's entry as it was.
    QCOMPARE(look(b), QStringLiteral("M2\n"));
    QVERIFY(a.prompts.shown().isEmpty());
    QVERIFY(b.prompts.shown().isEmpty());
}

void TestInterpreter::textChangedDuringAWalk()
{
    // A wait inside the walk changes the entry's text and walks the table again: the walk
    // that waited goes on with the steps it had, and the next walk plays the new text.
    World w;
    // Three steps, so there are three waits in the outer walk.
    w.events({"message 1 message 2 message 3"});
    int waits = 0;
    w.fx.host.onEvents = [&] {
        // Only the second wait acts; the inner walk's own wait counts as the third and returns, so
        // the nested walks go no deeper.
        if (++waits != 2)
            return;
        w.e.sEvtAction[0] = QStringLiteral("message 3");
        Core::Text inner = Look;
        w.e.ProcessEvent(inner, 0);
    };
    const qsizetype from = w.fx.mark();
    Core::Text request = Look;
    w.e.ProcessEvent(request, 0);
    // M1, then the inner walk's M3 in the wait before message 2, then the outer walk's remaining
    // M2 and M3 from the text it started with.
    QCOMPARE(w.fx.since(from), QStringLiteral("M1\nM3\nM2\nM3\n"));

    w.fx.host.onEvents = nullptr;
    const qsizetype again = w.fx.mark();
    request = Look;
    w.e.ProcessEvent(request, 0);
    // The next walk reads the entry again and plays only the new text.
    QCOMPARE(w.fx.since(again), QStringLiteral("M3\n"));
    QVERIFY(w.fx.boxes().isEmpty());
}

QTEST_MAIN(TestInterpreter)
#include "tst_interpreter.moc"
