// The markup stripper: the old tool's markup keeps its old results, today's forms are
// removed or decoded, and no word or sign is lost.

#include "Listing/MarkupStripper.h"

#include <QTest>

class TestMarkupStripper : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs an input with the exact string ConvertZXML must return; a null QString counts
    // as equal to an empty one.
    void convert_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Line breaks come out as CR LF, so the expected texts are built with br rather than with
        // "\n".
        const QString br = QStringLiteral("\r\n");

        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("plain") << "A plain text, 100 percent." << "A plain text, 100 percent.";
        // The old marker "<,>" is not dropped but turned into one CR LF.
        QTest::newRow("line break marker") << "one<,>two" << "one" + br + "two";
        QTest::newRow("old attribute tags")
            << "<BLINK>a</BLINK><BRIGHT>b</BRIGHT><INVERSE>c</INVERSE>" << "abc";
        QTest::newRow("closing BR") << "a</BR>b" << "ab";
        // Tags are matched only in upper case: lower or mixed case forms, BR included, stay as
        // text.
        QTest::newRow("tags respect case") << "<blink><Bright><tab1><Paper2><ink3><br>"
                                           << "<blink><Bright><tab1><Paper2><ink3><br>";
        // The numbered forms take n from 0 to 500 inclusive, and both ends are removed.
        QTest::newRow("numbered 0 and 500") << "<TAB0>a<PAPER500>b<INK0>c%500;d" << "abcd";
        // Just past the range, 501, and beyond it, 999, the same forms are left untouched.
        QTest::newRow("numbered above 500") << "<TAB501><INK999>%501;" << "<TAB501><INK999>%501;";
        // The number must be bare digits: a sign, a leading zero or a space makes the form plain
        // text.
        QTest::newRow("numbered signed, padded, spaced")
            << "<TAB-1><INK+1><PAPER01>%07;<TAB 1>" << "<TAB-1><INK+1><PAPER01>%07;<TAB 1>";
        QTest::newRow("code deleted, not a character") << "a%65;b" << "ab";
        // Removal runs in steps, and the TAB step comes before the INK step, so the "<TAB1>" that
        // removing "<INK1>" joins together is never looked at again.
        QTest::newRow("TAB joined by a later INK step stays") << "<TA<INK1>B1>" << "<TAB1>";
        QTest::newRow("BLINK joined within its own step stays") << "<BL<BLINK>INK>" << "<BLINK>";
        // Numbered steps go up in n: removing "<TAB1>" forms "<TAB2>", whose own step comes later
        // and removes it, leaving nothing.
        QTest::newRow("TAB joined by a smaller n goes at its own n") << "<TAB<TAB1>2>" << QString();
        // Here the joined "<TAB1>" appears only during the TAB2 step, after TAB1's step has
        // passed, so it stays.
        QTest::newRow("TAB joined by a larger n stays") << "<TAB<TAB2>1>" << "<TAB1>";

        QTest::newRow("today: BR is a line break") << "one<BR>two" << "one" + br + "two";
        QTest::newRow("today: INK and PAPER with a value") << "<INK=6>red<PAPER=2> sky" << "red sky";
        QTest::newRow("today: FLASH and the like")
            << "<FLASH>a</FLASH><FLASH=1>b<OVER>c</OVER><OVER=1>d<INVERSE=1>e<BRIGHT=0>f</INK>"
            << "abcdef";
        QTest::newRow("today: tags respect case") << "<ink=6><Flash>" << "<ink=6><Flash>";
        QTest::newRow("today: entities") << "Fish &amp; chips &lt;hot&gt;" << "Fish & chips <hot>";
        // Entities are decoded once and after the tag steps: "&amp;lt;" gives "&lt;", and a
        // decoded "<INK=6>" or "<,>" is neither stripped nor made a line break.
        QTest::newRow("today: entities are not read again")
            << "&amp;lt; &lt;INK=6&gt; &lt;,&gt;" << "&lt; <INK=6> <,>";
        QTest::newRow("today: percent sign") << "100%25; sure" << "100% sure";
        // The "%" that "%25;" decodes to does not start a new code, so "%90;" survives here
        // although it is removed in the next row.
        QTest::newRow("today: percent sign is not read again") << "%25;90;" << "%90;";
        // Two-digit hexadecimal codes in either case are removed like the decimal ones.
        QTest::newRow("today: hexadecimal codes") << "a%9a;b%90;c%FF;d" << "abcd";
        // Near misses stay: a lone "%" or "<", a bare "&", an unknown tag and a "%...;" without a
        // number.
        QTest::newRow("not markup") << "50% of 3<4 & <b>; %xyz;" << "50% of 3<4 & <b>; %xyz;";
    }

    void convert()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ConvertZXML(text), expected);
    }

    // Markup that a removal joins is read as the steps in their order read it.
    void joins_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Removing "<INK1>" joins "&amp;", and the entity step still comes later, so it decodes to
        // "&".
        QTest::newRow("escape joined by a code") << "&a<INK1>mp;" << "&";
        // The TAB step runs before the INK step, so the "<INK2>" it joins together is still
        // removed.
        QTest::newRow("INK joined by a TAB") << "<IN<TAB3>K2>x" << "x";
        QTest::newRow("PAPER joined by an INK stays") << "<PAP<INK2>ER1>" << "<PAPER1>";
        // The hexadecimal step runs after the decimal codes, so removing "%ab;" forms a "%12;"
        // that nothing reads again.
        QTest::newRow("percent code joined by a later hexadecimal one stays") << "%1%ab;2;" << "%12;";
        QTest::newRow("attribute tag joined by a code stays") << "<FLA%7;SH>" << "<FLASH>";
        // The TAB step runs after the valued INK step, so the joined 40-digit "<INK=...>" stays.
        QTest::newRow("long value joined by a later step stays")
            << "<INK=" + QString(40, u'1') + "<TAB1>>" << "<INK=" + QString(40, u'1') + ">";
        // The BLINK step runs before the valued INK step, which then removes the joined tag, so a
        // 40-digit value is still accepted.
        QTest::newRow("long value joined by an earlier step goes") << "<INK=" + QString(40, u'1') + "<BLINK>>" << QString();
    }
    void joins()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ConvertZXML(text), expected);
    }

    // Every n from 0 to 500 is its own step, whatever order the text holds them in.
    void everyNumberedForm()
    {
        QString text;
        // The text runs from n = 500 down to 0, opposite to the order the steps take, and each tag
        // is whole, so nothing depends on joining.
        for (int n = 500; n >= 0; --n)
            text += QStringLiteral("<INK%1>w<TAB%1>").arg(n);
        // Only the 501 letters survive, one per n, which shows every n in 0..500 has its step.
        QCOMPARE(ConvertZXML(text), QString(501, u'w'));
    }
};

// The tests need no GUI application object.
QTEST_GUILESS_MAIN(TestMarkupStripper)
#include "tst_markupstripper.moc"
