// The listing reader: the markers and columns of both layouts, the blocks and what their
// ending lines hand on, the entry assembly, and bad input that gives warnings, not faults.

#include "Listing/ListingReader.h"
#include "Support/TestPaths.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

using namespace Listing;

namespace {

// Drives readListing through Qt Test data-driven slots. Each _data slot builds listing text row by
// row, mostly with lines() and entryLine(), and the matching slot reads it with read(), or with
// readListing() on bytes or a device. probe() flattens one kind of record into a single string and
// warnings() flattens the warnings into line:text pairs, so one QCOMPARE checks a whole table.
// Fixture files are loaded as Latin-1 from TestPaths. kBr is the CR LF the reader is expected to
// put after each location line and between the lines of a multi-line message, even when the input
// uses LF alone.
const QString kBr = QStringLiteral("\r\n");

// Condition and action lines: name in columns 21-28, argument right-aligned in 29-31, and a
// second number right-aligned to `secondEnd` (36 for conditions and today's actions, 37 for
// the old tool's actions).
QString entryLine(const QString& name, const QString& argument, const QString& second = {}, int secondEnd = 36)
{
    // Example: entryLine("EQ", "5", "3") gives 20 blanks, "EQ" padded to 8, then "  5", so the
    // line is 31 characters long; leftJustified does not cut a name longer than 8, which would
    // push the later columns right.
    QString line = QString(20, u' ') + name.leftJustified(8) + argument.rightJustified(3);
    if (!second.isEmpty())
        line += QString(secondEnd - 31 - second.size(), u' ') + second;
    return line;
}

// Joins with LF and appends a final LF so the last listed line is terminated too. An empty string
// in the list becomes a blank line, which the entry tests use to close an entry.
QString lines(const QStringList& list) { return list.join(u'\n') + u'\n'; }

// Uses the QStringView overload. bytes(), deviceReadsAsText() and lateLatin1() call the byte and
// device overloads directly.
Result read(const QString& text) { return readListing(QStringView(text)); }

QString warnings(const Result& r)
{
    // One "line:text" item per warning, joined by newlines, so an empty result means no warnings
    // at all; comparing with QString() relies on this.
    QStringList out;
    for (const Warning& w : r.warnings)
        out << QString::number(w.line) + u':' + w.text;
    return out.join(u'\n');
}

// A text as the tables below show it: a null text, which the database would store as Null,
// reads "<null>", apart from the empty text.
QString shown(const QString& text)
{
    // isNull rather than isEmpty: an empty but non-null text stays empty here.
    // emptyTextsAreNotNull relies on this to tell "1=" from "1=<null>".
    return text.isNull() ? QStringLiteral("<null>") : text;
}

// One value of a result, by name, for the tables below.
QString probe(const Result& r, const QString& what)
{
    QStringList out;
    if (what == u"counts") {
        // The letters count carry limits, locations, messages, words, objects, system messages,
        // events and status entries, in that order. For example, the fixture game gives "S1 L2 M2
        // W8 O4 Y2 E2 T1".
        return QStringLiteral("S%1 L%2 M%3 W%4 O%5 Y%6 E%7 T%8")
            .arg(r.carryLimits.size()).arg(r.locations.size()).arg(r.messages.size())
            .arg(r.words.size()).arg(r.objects.size()).arg(r.systemMessages.size())
            .arg(r.events.size()).arg(r.status.size());
    }
    // Each other kind gives one item per record, joined by '|', and an unknown name gives an empty
    // string. A location's exits are joined by commas, so "1=nort 2,up 2" is location 1 with two
    // exits.
    if (what == u"exits") {
        for (const Location& l : r.locations)
            out << QString::number(l.id) + u'=' + l.exits.join(u',');
    } else if (what == u"words") {
        for (const Word& w : r.words)
            out << QString::number(w.id) + u'=' + w.text;
    } else if (what == u"objects") {
        for (const Object& o : r.objects)
            out << QStringLiteral("%1=%2/%3/%4%5%6").arg(o.id).arg(shown(o.text), o.word)
                       .arg(o.startLocation ? QString::number(*o.startLocation) : QStringLiteral("-"))
                       .arg(o.carried ? QStringLiteral(" carried") : QString())
                       .arg(o.worn ? QStringLiteral(" worn") : QString());
    } else if (what == u"locations") {
        for (const Location& l : r.locations)
            out << QString::number(l.id) + u'=' + l.text;
    } else if (what == u"messages") {
        for (const Message& m : r.messages)
            out << QString::number(m.id) + u'=' + shown(m.text);
    } else if (what == u"system") {
        for (const Message& m : r.systemMessages)
            out << QString::number(m.id) + u'=' + shown(m.text);
    } else if (what == u"events") {
        for (const Event& e : r.events)
            out << QStringLiteral("%1(%2) %3(%4): %5").arg(e.word1).arg(e.word1No).arg(e.word2).arg(e.word2No).arg(e.action);
    } else if (what == u"status") {
        for (const StatusEntry& s : r.status)
            out << s.words + QStringLiteral(": ") + s.action;
    }
    return out.join(u'|');
}

QString fixture(const QString& name)
{
    // An unopenable file gives an empty string, which fixtures() rejects with QVERIFY before
    // reading.
    QFile f(TestPaths::fixture(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

} // namespace

// Each private slot is one test. A slot with a _data partner runs once per row added there and
// fetches the columns with QFETCH by the same names.
class TestListingReader : public QObject {
    Q_OBJECT

private slots:
    // Both hand-made listings describe one small game, one in the old tool's layout with CR LF
    // line ends, one as today's tool writes it with LF alone.
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("old layout") << "listing-old-layout.txt";
        QTest::newRow("today's layout") << "listing-today-layout.txt";
    }

    void fixtures()
    {
        QFETCH(QString, file);
        const QString text = fixture(file);
        QVERIFY(!text.isEmpty());
        const Result r = read(text);
        // Both layouts must give the same records and no warnings, so every difference between the
        // layouts is absorbed by the reader.
        QCOMPARE(warnings(r), QString());
        QCOMPARE(r.carryLimits, QList<qint32>{4});
        QCOMPARE(probe(r, "locations"),
                 "1=You are in a dark cave." + kBr + "Water drips." + kBr + "A tunnel leads north." + kBr
                     + "|2=You stand in a sunny meadow." + kBr);
        QCOMPARE(probe(r, "exits"), "1=nort 2,up 2|2=sout 1");
        QCOMPARE(probe(r, "messages"), "1=Fish & chips.|2=You dig <hard>." + kBr + "Nothing." + kBr);
        // Words keep vocabulary order and duplicate numbers: both get and take are 20. Words are
        // lower-cased and at most four letters.
        QCOMPARE(probe(r, "words"), "1=nort|2=sout|5=up|20=get|20=take|21=lamp|22=dig|100=scor");
        // Objects 3 and 4 have no word, hence the empty middle field. Object words keep their
        // capitals, unlike vocabulary words.
        QCOMPARE(probe(r, "objects"), "1=A brass lamp./LAMP/1|2=A rusty spade/SPAD/254 carried"
                                      "|3=A woolly hat//253 worn|4=A hidden key//252");
        // A blank line inside a system message survives as two CR LF in a row.
        QCOMPARE(probe(r, "system"), "0=It is too dark to see.|1=I can also see:" + kBr + kBr + "Really.");
        QCOMPARE(probe(r, "events"), "get(20) lamp(21): present 1 eq 5-3 plus 7-2 let 9-1 get 1 ok"
                                     "|dig(22) _(255): at 2 message 2 place 2-252 done");
        QCOMPARE(probe(r, "status"), "_ _: at 1 gt 10-200 minus 10-1 swap 1-2");
    }

    void lineEnds_data()
    {
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("LF") << "\n";
        QTest::newRow("CR LF") << "\r\n";
        QTest::newRow("CR") << "\r";
    }

    void lineEnds()
    {
        QFETCH(QString, lineEnd);
        QString text = fixture(QStringLiteral("listing-today-layout.txt"));
        // Every LF becomes the chosen end. All probes must match the LF read and lineCount must
        // stay 89, so a CR LF pair and a lone CR each count as one line end.
        text.replace(u'\n', lineEnd);
        const Result r = read(text);
        const Result lf = read(fixture(QStringLiteral("listing-today-layout.txt")));
        for (const char* what : {"counts", "locations", "exits", "messages", "words", "objects", "system", "events", "status"})
            QCOMPARE(probe(r, what), probe(lf, what));
        QCOMPARE(probe(r, "counts"), "S1 L2 M2 W8 O4 Y2 E2 T1");
        QCOMPARE(r.lineCount, 89);
    }

    void markersRespectCase_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("counts");
        // Markers match only in their exact case. A lower-case or all-capital form is not
        // recognised, and every count stays 0.
        QTest::newRow("settings") << "6a00: Player can carry   4" << "S1 L0 M0 W0 O0 Y0 E0 T0";
        QTest::newRow("settings, small") << "6a00: player can carry   4" << "S0 L0 M0 W0 O0 Y0 E0 T0";
        QTest::newRow("location") << "6b00: Location   1\nRoom\nMessages." << "S0 L1 M0 W0 O0 Y0 E0 T0";
        QTest::newRow("location, small") << "6b00: location   1\nRoom\nMessages." << "S0 L0 M0 W0 O0 Y0 E0 T0";
        // Messages. only ends the location's block; the plain line after it starts no message.
        QTest::newRow("Messages. is no message header")
            << "6b00: Location   1\nRoom\nMessages.\nText" << "S0 L1 M0 W0 O0 Y0 E0 T0";
        QTest::newRow("message") << "6c00: Message   1\nHello" << "S0 L0 M1 W0 O0 Y0 E0 T0";
        QTest::newRow("message, capitals") << "6c00: MESSAGE   1\nHello" << "S0 L0 M0 W0 O0 Y0 E0 T0";
        QTest::newRow("Objects. is no object header") << "Objects.\nA lamp" << "S0 L0 M0 W0 O0 Y0 E0 T0";
        QTest::newRow("object") << "6e00: Object   1\nA lamp" << "S0 L0 M0 W0 O1 Y0 E0 T0";
        QTest::newRow("object, small") << "6e00: object   1\nA lamp" << "S0 L0 M0 W0 O0 Y0 E0 T0";
        QTest::newRow("vocabulary, small") << "7000: word   1: NORT" << "S0 L0 M0 W0 O0 Y0 E0 T0";
        // The System messages. line opens the block, and it takes effect only in that exact case.
        // The ff00 header starts message 0 and #define closes it.
        QTest::newRow("System messages. is no message header")
            << "System messages.\n--\nff00: System message  0\nHi\n#define" << "S0 L0 M0 W0 O0 Y1 E0 T0";
        QTest::newRow("system messages, small")
            << "system messages.\n--\nff00: System message  0\nHi\n#define" << "S0 L0 M0 W0 O0 Y0 E0 T0";
        // With no table header before it, a finished entry goes to the status table, hence T1.
        QTest::newRow("entry")
            << lines({"6c5b: GET  LAMP Conditions:", entryLine("AT", "1"), "6c5b: Actions:", entryLine("OK", ""), ""})
            << "S0 L0 M0 W0 O0 Y0 E0 T1";
        QTest::newRow("entry, small")
            << lines({"6c5b: GET  LAMP conditions:", entryLine("AT", "1"), "6c5b: actions:", entryLine("OK", ""), ""})
            << "S0 L0 M0 W0 O0 Y0 E0 T0";
    }

    void markersRespectCase()
    {
        QFETCH(QString, listing);
        QFETCH(QString, counts);
        QCOMPARE(probe(read(listing), "counts"), counts);
    }

    void exitLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("exits");
        // Direction words are cut to four letters and lower-cased. The number sits right-aligned
        // in the last three columns, so a leading blank, three digits, or no digit (read as 0) are
        // all accepted.
        QTest::newRow("direction word cut to four") << "    NORTHEAST   7" << "1=nort 7";
        QTest::newRow("short word, lower-cased") << "    UP          2" << "1=up 2";
        QTest::newRow("blank and digits 1 2") << "    SOUTH      12" << "1=sout 12";
        QTest::newRow("three digits") << "    EAST      200" << "1=east 200";
        QTest::newRow("no digit gives 0") << "    WEST     abc" << "1=west 0";
        // A line of blanks adds no exit, so location 1 keeps an empty list.
        QTest::newRow("blank line is no exit") << "   " << "1=";
    }

    void exitLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, exits);
        // The word line must both end the connections block and still be read as a vocabulary
        // entry, hence words.size() is 1.
        const Result r = read(lines({"6b00: Location   1", "Room", "Messages.", "6f00: Connections from   1",
                                     line, "7000: Word   1: NORT"}));
        QCOMPARE(probe(r, "exits"), exits);
        QCOMPARE(r.words.size(), 1);
    }

    // Slots follow the exit lines; a thirteenth has no column and is left out with a warning.
    void exitSlots()
    {
        QStringList listing{"6b00: Location   1", "Room", "6b00: Location   2", "Room", "Messages.",
                            "6f00: Connections from   1"};
        QStringList expected;
        // Thirteen exits W01 to W13 lead to location 2. Only the first twelve are expected,
        // lower-cased.
        for (int i = 1; i <= 13; ++i) {
            listing << QStringLiteral("    W%1         2").arg(i, 2, 10, QLatin1Char('0'));
            if (i <= 12)
                expected << QStringLiteral("w%1 2").arg(i, 2, 10, QLatin1Char('0'));
        }
        // Connections for location 9, which has no text, still close the block for location 2;
        // that is the second warning.
        listing << "6f00: Connections from   2" << "    N           1"
                << "6f00: Connections from   9" << "    N           1" << "7000: Word   1: NORT";
        const Result r = read(lines(listing));
        QCOMPARE(probe(r, "exits"), "1=" + expected.join(u',') + "|2=n 1");
        QCOMPARE(r.warnings.size(), 2);   // the thirteenth exit; location 9 has no text
        QCOMPARE(r.warnings[0].line, 19);
        QVERIFY(r.warnings[0].text.contains(u"more than 12 exits"));
    }

    void startLocationLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("object");
        // Start places become numbers: a room number, 254 carried, 253 worn and 252 not created,
        // as the row names give.
        QTest::newRow("in a room") << "7100: Object   1 is initially in room   2." << "1=Lamp//2";
        QTest::newRow("carried") << "7100: Object   1 is initially carried." << "1=Lamp//254 carried";
        QTest::newRow("not created") << "7100: Object   1 is initially not created." << "1=Lamp//252";
        // Room 253 in the old layout must also set the worn flag, just as the word "worn" does in
        // today's layout.
        QTest::newRow("worn, old layout") << "7100: Object   1 is initially in room 253." << "1=Lamp//253 worn";
        QTest::newRow("worn, today's layout") << "7100: Object   1 is initially worn." << "1=Lamp//253 worn";
        // A line holding "carr" and ending in "ted." is expected to read as carried rather than
        // not created.
        QTest::newRow("carried wins over ted.") << "7100: Object   1 is initially carr    ted." << "1=Lamp//254 carried";
        // A start line for object 7, which has no record, changes nothing. Object 1 keeps no start
        // location, shown as "-".
        QTest::newRow("no row for the object") << "7100: Object   7 is initially in room   2." << "1=Lamp//-";
    }

    void startLocationLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, object);
        QCOMPARE(probe(read(lines({"6e00: Object   1", "Lamp", line})), "objects"), object);
    }

    // Vocabulary numbers are padded to three places; a first number of 10 or more still ends
    // the connections block, so no word is taken for an exit.
    void vocabularyLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("words");
        // Each row is followed by word 3, which must still be read, and the exits must stay "1=n
        // 1". Trailing blanks in "GET " are dropped.
        QTest::newRow("one digit") << "7000: Word   1: NORT" << "1=nort|3=nort";
        QTest::newRow("two digits") << "7000: Word  10: GET " << "10=get|3=nort";
        QTest::newRow("three digits") << "7000: Word 100: SCOR" << "100=scor|3=nort";
        QTest::newRow("short word") << "7000: Word  12: I" << "12=i|3=nort";
    }

    void vocabularyLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, words);
        const Result r = read(lines({"6b00: Location   1", "Room", "Messages.", "6f00: Connections from   1",
                                     "    N           1", line, "7001: Word   3: NORT"}));
        QCOMPARE(probe(r, "words"), words);
        QCOMPARE(probe(r, "exits"), "1=n 1");
    }

    // The line that ends a block stays current for the rules after the block's own.
    void blockEndingsHandedOn_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        // The Connections header that ends message 1 must also open the connections block, or exit
        // n 1 would be lost.
        QTest::newRow("message block to connections")
            << lines({"6b00: Location   1", "Room", "Messages.", "6c00: Message   1", "Hi",
                      "6f00: Connections from   1", "    N           1", "7000: Word   1: NORT"})
            << "exits" << "1=n 1";
        QTest::newRow("location block to its next header")
            << lines({"6b00: Location   1", "Room", "6b20: Location   2", "Field", "Messages."})
            << "locations" << "1=Room" + kBr + "|2=Field" + kBr;
        // The vocabulary line closes the object's text, and the start-location line after it is
        // still applied to object 1.
        QTest::newRow("vocabulary to start locations")
            << lines({"6e00: Object   1", "Lamp", "7000: Word   1: NORT", "7100: Object   1 is initially carried."})
            << "objects" << "1=Lamp//254 carried";
        QTest::newRow("start locations to object word")
            << lines({"6e00: Object   1", "Lamp", "7100: Object   1 is initially carried.", "7200: Object   1 named LAMP"})
            << "objects" << "1=Lamp/LAMP/254 carried";
        QTest::newRow("start locations to system messages")
            << lines({"7100: Object   1 is initially carried.", "System messages.", "--",
                      "ff00: System message  0", "Dark.", "#define"})
            << "system" << "0=Dark.";
        // As the first line after an object header, even a word-shaped line becomes the object's
        // text, and it is also read as that object's word.
        QTest::newRow("object text that is a word line")
            << lines({"6e00: Object   1", "6e00: Object   1 named LAMP"})
            << "objects" << "1=6e00: Object   1 named LAMP/LAMP/-";
        // Exactly one system message and no object are expected. The graphics lines and the object
        // header after #define yield no record.
        QTest::newRow("system messages end at another part")
            << lines({"System messages.", "--", "ff00: System message  0", "Dark.",
                      "ff58: User-defined graphics", "  00 3c 42 7e", "#define", "6e00: Object   1", "Lamp"})
            << "counts" << "S0 L0 M0 W0 O0 Y1 E0 T0";
        QTest::newRow("system message text stops at another part")
            << lines({"System messages.", "--", "ff00: System message  0", "Dark.",
                      "ff58: User-defined graphics", "  00 3c 42 7e", "#define"})
            << "system" << "0=Dark.";
        // The ff58 line that ends the system messages is still read for what it says, here object
        // 1's word.
        QTest::newRow("another part handed on")
            << lines({"6e00: Object   1", "Lamp", "System messages.", "--", "ff00: System message  0", "Dark.",
                      "ff58: Object   1 named LAMP"})
            << "objects" << "1=Lamp/LAMP/-";
        // The static char line ends message 0 but stays in its text. The stray line before the
        // next header belongs to no message.
        QTest::newRow("static char ends a message")
            << lines({"System messages.", "--", "ff00: System message  0", "Dark.", "static char x[];",
                      "stray", "ff01: System message  1", "Light.", "#define"})
            << "system" << "0=Dark." + kBr + "static char x[];|1=Light.";
        // Message 0 gets the empty text because the next header follows at once. Message 1, closed
        // at once by #define, is not stored.
        QTest::newRow("header then #define stores nothing")
            << lines({"System messages.", "--", "ff00: System message  0", "ff01: System message  1", "#define"})
            << "system" << "0=";
        QTest::newRow("end of file inside a location")
            << lines({"6b00: Location   1", "Room"}) << "locations" << "1=Room" + kBr;
        // The blank line closing the entry hands on to Objects., which in turn lets the object
        // header be read.
        QTest::newRow("an entry's blank line hands on to Objects.")
            << lines({"6c5b: GET  LAMP Conditions:", entryLine("AT", "1"), "6c5b: Actions:", entryLine("OK", ""),
                      "", "Objects.", "6e00: Object   1", "Lamp"})
            << "counts" << "S0 L0 M0 W0 O1 Y0 E0 T1";
    }

    void blockEndingsHandedOn()
    {
        QFETCH(QString, listing);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        QCOMPARE(probe(read(listing), what), expected);
    }

    // A record whose text the listing leaves empty gets the empty text, never a null one.
    void emptyTextsAreNotNull_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message followed at once by the next header")
            << lines({"6c00: Message   1", "6c10: Message   2", "Hi", "6f00: Connections from   1"})
            << "messages" << "1=|2=Hi";
        QTest::newRow("message header on the last line")
            << lines({"6c00: Message   1", "Hi", "6c10: Message   2"}) << "messages" << "1=Hi|2=";
        QTest::newRow("system message followed at once by the next header")
            << lines({"System messages.", "--", "ff00: System message  0", "ff01: System message  1", "Lit.",
                      "#define"})
            << "system" << "0=|1=Lit.";
        // An object header with no line after it still makes a record: empty text, empty word, no
        // start location.
        QTest::newRow("object header on the last line") << lines({"6e00: Object   1"}) << "objects" << "1=//-";
    }

    void emptyTextsAreNotNull()
    {
        QFETCH(QString, listing);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        QCOMPARE(probe(read(listing), what), expected);
    }

    // The entry example: GET LAMP, EQ 5 3, PLUS 7 2, LET 9 1, in either table.
    void entryExample_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        QTest::newRow("event table") << "6a10: Response [Event] table" << "events"
                                     << "get(-1) lamp(-1): eq 5-3 plus 7-2 let 9-1";
        QTest::newRow("status table") << "6d00: Process [Status] table" << "status" << "get lamp: eq 5-3 plus 7-2 let 9-1";
    }

    void entryExample()
    {
        QFETCH(QString, table);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        // PLUS and LET are actions, so their second numbers end in column 37 as the old tool
        // writes them; EQ is a condition ending at 36.
        const Result r = read(lines({table, "6c5b: GET  LAMP Conditions:", entryLine("EQ", "5", "3"), "6c5b: Actions:",
                                     entryLine("PLUS", "7", "2", 37), entryLine("LET", "9", "1", 37), ""}));
        QCOMPARE(probe(r, what), expected);
        QCOMPARE(probe(r, "counts"), what == u"events" ? "S0 L0 M0 W0 O0 Y0 E1 T0" : "S0 L0 M0 W0 O0 Y0 E0 T1");
    }

    // Today's layout beside the old one: blank word columns, and second numbers one column left.
    void entryLayouts_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("event");
        const QString get = QStringLiteral("6c5b: GET  LAMP Conditions:");
        // A missing Conditions line leaves the condition part empty, so the action starts with a
        // blank and two blanks follow the colon.
        QTest::newRow("old: two words") << get << entryLine("OK", "") << "get lamp:  ok";
        QTest::newRow("old: any second word") << "6c5b: DIG  _    Conditions:" << entryLine("OK", "") << "dig _:  ok";
        QTest::newRow("today: any second word") << "6c5b: DIG    Conditions:" << entryLine("OK", "") << "dig _:  ok";
        QTest::newRow("old: no words") << "6ca8: _    _    Conditions:" << entryLine("OK", "") << "_ _:  ok";
        QTest::newRow("today: no words") << "6ca8:    Conditions:" << entryLine("OK", "") << "_ _:  ok";
        QTest::newRow("old: PLACE") << get << entryLine("PLACE", "3", "252", 37) << "get lamp:  place 3-252";
        // Today's action lines end the second number in column 36 and carry one trailing blank;
        // old ones end it at 37. Both must read 252.
        QTest::newRow("today: PLACE") << get << entryLine("PLACE", "3", "252") + u' ' << "get lamp:  place 3-252";
        QTest::newRow("old: LET one digit") << get << entryLine("LET", "9", "1", 37) << "get lamp:  let 9-1";
        QTest::newRow("today: LET one digit") << get << entryLine("LET", "9", "1") + u' ' << "get lamp:  let 9-1";
        QTest::newRow("action without argument") << get << entryLine("DROPALL", "") << "get lamp:  dropall";
        // Place in mixed case is not taken as PLACE, so its second number is not read and only the
        // argument 3 follows.
        QTest::newRow("names respect case") << get << entryLine("Place", "3", "252", 37) << "get lamp:  place 3";
    }

    void entryLayouts()
    {
        QFETCH(QString, header);
        QFETCH(QString, line);
        QFETCH(QString, event);
        const Result r = read(lines({header, "6c5b: Actions:", line, "Objects."}));
        QCOMPARE(probe(r, "status"), event);
        // No row may warn, including the blank word columns of today's layout.
        QCOMPARE(warnings(r), QString());
    }

    void conditionLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("action");
        QTest::newRow("EQ") << entryLine("EQ", "5", "3") << "_ _: eq 5-3 ";
        QTest::newRow("GT three digits") << entryLine("GT", "10", "200") << "_ _: gt 10-200 ";
        QTest::newRow("EQ without second number") << entryLine("EQ", "5") << "_ _: eq 5- ";
        QTest::newRow("plain condition") << entryLine("AT", "12") << "_ _: at 12 ";
        // A blank line among the conditions adds two blanks, so three blanks separate "at 1" and
        // "at 2".
        QTest::newRow("blank line adds two blanks") << QString() << "_ _: at 1   at 2 ";
    }

    void conditionLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, action);
        QStringList listing{"6ca8:    Conditions:"};
        if (line.isEmpty())
            listing << entryLine("AT", "1") << line << entryLine("AT", "2");
        else
            listing << line;
        // The new Conditions header closes the entry, whose actions have begun with no action
        // lines. Its string therefore ends in the last condition's trailing blank.
        listing << "6ca8: Actions:" << "6ca8:    Conditions:";
        QCOMPARE(probe(read(lines(listing)), "status"), action);
    }

    // An entry is kept once its actions have begun; one still in its conditions is not.
    void pendingEntries_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("counts");
        const QString actions = lines({"6c5b: GET  LAMP Conditions:", entryLine("AT", "1"), "6c5b: Actions:", entryLine("OK", "")});
        const QString noConditions = lines({"6c5b: GET  LAMP Conditions:", "6c5b: Actions:", entryLine("OK", "")});
        const QString conditions = lines({"6c5b: GET  LAMP Conditions:", entryLine("AT", "1")});
        QTest::newRow("actions, then a table header")
            << "6a10: Response [Event] table\n" + actions + "6d00: Process [Status] table\n" << "S0 L0 M0 W0 O0 Y0 E1 T0";
        QTest::newRow("actions, then the end of the file")
            << "6a10: Response [Event] table\n" + actions << "S0 L0 M0 W0 O0 Y0 E1 T0";
        // The blank lines before the next table header do not drop the entry, because its actions
        // have begun.
        QTest::newRow("no conditions, blank lines, a table header")
            << "6a10: Response [Event] table\n" + noConditions + "\n\n6d00: Process [Status] table\n" << "S0 L0 M0 W0 O0 Y0 E1 T0";
        // The system messages header ends the entry while no table header has been seen, so it
        // lands in status.
        QTest::newRow("actions, then the end of the system messages")
            << actions + lines({"System messages.", "--", "ff00: System message  0", "Dark.", "#define"})
            << "S0 L0 M0 W0 O0 Y1 E0 T1";
        // An entry still in its conditions when the next table header arrives is dropped, so no
        // table gains a record.
        QTest::newRow("conditions, then a table header")
            << "6a10: Response [Event] table\n" + conditions + "6d00: Process [Status] table\n" << "S0 L0 M0 W0 O0 Y0 E0 T0";
        QTest::newRow("before any table header: status") << actions << "S0 L0 M0 W0 O0 Y0 E0 T1";
    }

    void pendingEntries()
    {
        QFETCH(QString, listing);
        QFETCH(QString, counts);
        QCOMPARE(probe(read(listing), "counts"), counts);
    }

    // Every event word gets a number: the vocabulary's first, 255 for "_", -1 when missing.
    void wordNumbers()
    {
        const Result r = read(lines({"7000: Word   4: TAKE", "7001: Word   5: GET ", "7002: Word   6: get ",
                                     "", "6a10: Response [Event] table",
                                     "6c5b: GET  LAMP Conditions:", "6c5b: Actions:", entryLine("OK", ""),
                                     "6c5b: TAKE   Conditions:", "6c5b: Actions:", entryLine("OK", ""), "Objects."}));
        // GET takes 5, the first vocabulary number for it, not the 6 of the later "get ". lamp is
        // missing, so -1, and TAKE's blank second word is _ with 255.
        QCOMPARE(probe(r, "events"), "get(5) lamp(-1):  ok|take(4) _(255):  ok");
    }

    void wordNumberOfAnyWordFromVocabulary()
    {
        const Result r = read(lines({"7000: Word 200: _   ", "", "6a10: Response [Event] table",
                                     "6c5b: DIG    Conditions:", "6c5b: Actions:", entryLine("OK", ""), "Objects."}));
        // A vocabulary word spelt _ overrides 255, so the blank second word takes 200, while DIG
        // is missing and gets -1.
        QCOMPARE(probe(r, "events"), "dig(-1) _(200):  ok");
    }

    // Values wider than their columns: a warning and the nearest value that fits.
    void tooLong_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        // Object text is cut to 200 characters, a word to four letters, and a number above 255 to
        // 255. Every row must give exactly one warning.
        QTest::newRow("object text over 200") << lines({"6e00: Object   1", QString(250, u'x')}) << "objects"
                                              << "1=" + QString(200, u'x') + "//-";
        QTest::newRow("object word of six") << lines({"6e00: Object   1", "Lamp", "6e00: Object   1 named LANTRN"})
                                            << "objects" << "1=Lamp/LANT/-";
        QTest::newRow("second number of five digits")
            << lines({"6c5b: GET  LAMP Conditions:", "6c5b: Actions:", entryLine("PLUS", "7", "99999", 38), "Objects."})
            << "status" << "get lamp:  plus 7-255";
        QTest::newRow("argument of twenty digits")
            << lines({"6c5b: GET  LAMP Conditions:", "6c5b: Actions:",
                      QString(20, u' ') + "GET     " + QString(20, u'9'), "Objects."})
            << "status" << "get lamp:  get 255";
        // A second record for location 1 is dropped with a warning, and the first text is kept.
        QTest::newRow("location listed twice")
            << lines({"6b00: Location   1", "One", "6b00: Location   1", "Two", "Messages."})
            << "locations" << "1=One" + kBr;
        // A location header followed at once by another has no text, so location 1 is left out
        // with a warning.
        QTest::newRow("location without text")
            << lines({"6b00: Location   1", "6b00: Location   2", "Two", "Messages."})
            << "locations" << "2=Two" + kBr;
    }

    void tooLong()
    {
        QFETCH(QString, listing);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        const Result r = read(listing);
        QCOMPARE(probe(r, what), expected);
        QCOMPARE(r.warnings.size(), 1);
    }

    // Lines far longer than any column, and lines cut short, give no fault.
    void oddLines()
    {
        const QString huge(200000, u'7');
        // The digit runs after the carry and location markers are read only as far as their three
        // columns, giving 777 for both. The other cut-short lines need only be read without a
        // fault.
        const Result r = read(lines({"6a00: Player can carry" + huge, "6b00: Location " + huge, "Room", "Messages.",
                                     "6f00: Connections from", huge, "7000: Word", "7100: is initial",
                                     "6c5b: Conditions:", "EQ", "Actions:", "  PLACE", "Objects.",
                                     "6e00: Object ", "6e00: Object  named", "System messages.", "ff00: System message"}));
        QCOMPARE(r.carryLimits, QList<qint32>{777});
        QCOMPARE(r.locations.size(), 1);
        QCOMPARE(r.locations[0].id, 777);
    }

    void bytes()
    {
        // These bytes are not valid UTF-8, so the input is read as Latin-1 and 0xA3 becomes
        // U+00A3.
        const QByteArray latin1("6e00: Object   1\nA \xA3" "5 lamp\n");
        QCOMPARE(readListing(latin1).objects.value(0).text, QStringLiteral("A \u00A35 lamp"));
        // UTF-8 input with a leading byte order mark is decoded as UTF-8, and the mark does not
        // stop the first header from being read.
        const QByteArray utf8("\xEF\xBB\xBF" "6e00: Object   1\nA \xC2\xA3" "5 lamp\n");
        QCOMPARE(readListing(utf8).objects.value(0).text, QStringLiteral("A \u00A35 lamp"));
    }

    // A listing read from a device, a block at a time, reads as its whole text does: lines
    // that cross a block, a CR LF split between two blocks, every kind of line end.
    void deviceReadsAsText_data()
    {
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("LF") << QStringLiteral("\n");
        QTest::newRow("CR LF") << QStringLiteral("\r\n");
        QTest::newRow("CR") << QStringLiteral("\r");
    }
    void deviceReadsAsText()
    {
        QFETCH(QString, lineEnd);
        QStringList list;
        // The second line's end starts at the last byte of the first 64 KB block.
        const QString first = QStringLiteral("6b00: Location   1");
        list << first << QString(65535 - first.size() - lineEnd.size(), u'x') << QStringLiteral("Messages.");
        // 3000 header-and-text pairs, each text holding a two-byte é, make later blocks end inside
        // characters and lines. Message numbers cycle from 0 to 255, right-aligned in three
        // columns.
        for (int i = 0; i < 3000; ++i)
            list << QStringLiteral("6c00: Message %1").arg(i % 256, 3) << QStringLiteral("Text \u00e9 %1").arg(i);
        const QString text = list.join(lineEnd) + lineEnd;
        const Result whole = read(text);
        // The device gets UTF-8 bytes while read() gets the decoded QString, so decoding and block
        // splitting must both agree with the text path.
        QByteArray bytes = text.toUtf8();
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        const Result streamed = readListing(device);
        QCOMPARE(streamed.lineCount, whole.lineCount);
        QCOMPARE(streamed.locations.value(0).text, whole.locations.value(0).text);
        QCOMPARE(streamed.messages.size(), whole.messages.size());
        QCOMPARE(streamed.messages.value(255).text, whole.messages.value(255).text);
        // The warnings must match line for line, so line numbers counted across block edges must
        // equal those of the whole text.
        QCOMPARE(warnings(streamed), warnings(whole));
    }

    // One byte that is not UTF-8, even past the part that is read, makes the whole listing
    // Latin-1; the lines after the end still count.
    void lateLatin1()
    {
        QByteArray listing("6e00: Object   1\nA \xC3\xA9 lamp\nSystem messages.\n----\n"
                           "ff00: System message   0\n  Hi.\n#define GAME\n\xE9\n");
        const Result r = readListing(listing);
        // The é bytes are valid UTF-8, yet the lone 0xE9 after #define makes the whole input
        // Latin-1, so they show as two characters.
        QCOMPARE(r.objects.value(0).text, QStringLiteral("A \u00C3\u00A9 lamp"));
        // The line after #define, past everything the reader uses, still counts: eight lines in
        // all.
        QCOMPARE(r.lineCount, 8);
        // Leading blanks of a system message line are dropped, so "  Hi." reads "Hi.".
        QCOMPARE(r.systemMessages.value(0).text, QStringLiteral("Hi."));
    }
};

// Runs the tests without a GUI application. The moc include supplies the Q_OBJECT code for a class
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestListingReader)
#include "tst_listingreader.moc"
