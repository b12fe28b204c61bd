// Find in the adventure: every kind of text, match case and whole word, the text around the
// match, and the records each match names.

#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Authoring/AdventureSearch.h"
#include "Platform/ScriptedPrompts.h"

#include <QTest>

using Prompts::ScriptedPrompts;
using namespace Qt::StringLiterals;

// Checks AdventureSearch::find on one shared adventure. Each hit names its kind, number, column,
// table, rowid, start position and a short one-line context, and found.total counts matches beyond
// those kept. The options rows cover match case and whole word over every kind of text. The
// narrowing rows add messages that test the SQL narrowing against Unicode case folding, LIKE
// pattern characters, numbers, NULs and characters beyond the first plane, then delete them.
// countText turns a Found into the line shown under the list, and MostShown is the bound used when
// none is passed.
class TestAdventureSearch : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by every test; tests that add messages delete them again, so each sees the fixture as
    // initTestCase left it.
    ConnectionPtr cn;

    // "kind number column" of each hit.
    static QStringList places(const QList<AdventureSearch::Hit>& hits)
    {
        QStringList out;
        for (const auto& h : hits)
            out << QStringLiteral("%1 %2 %3").arg(h.kind, h.number, h.column);
        return out;
    }

private slots:
    void initTestCase()
    {
        ScriptedPrompts prompts;
        cn = AdventureSchema::createAdventure(dir.filePath(QStringLiteral("s.sk")), &StandardContent::LoadStandardContent);
        QVERIFY(cn);
        // One row per kind of text, each holding lamp in some form; the password is set to lamp as
        // well, yet no expected list names sys_password.
        for (const char* sql : {
                 "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'A Lamp room; the lamplight dims.', 'lamp 1')",
                 "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a brass lamp', 'LAMP', 0)",
                 "INSERT INTO Messages (msg_id, msg_text) VALUES (3, 'The lamp is lit.')",
                 "INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action) VALUES (9, 'lamp', '_', 'present 1 message 3')",
                 "INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (4, '', 'at 0 message 3')",
                 "UPDATE SysMsg SET sys_msg = 'No lamp, no light.' WHERE sys_id = 0",
                 "INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'lamp')",
                 "UPDATE Sys SET sys_advname = 'Lamplighter', sys_password = 'lamp'",
             })
            cn->Execute(QString::fromLatin1(sql));
    }

    void options_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QStringList>("places");
        // loc_desc appears twice because its text holds two matches, Lamp and the lamp in
        // lamplight; Lamplighter gives the Settings hit.
        const QStringList everyLamp = {
            "Locations 0 loc_desc", "Locations 0 loc_desc", "Locations 0 loc_exit1", "Objects 1 obj_desc",
            "Objects 1 obj_name",   "Messages 3 msg_text",  "Events 9 evt_word1",    "System Messages 0 sys_msg",
            "Vocab 120 wrd_text",   "Settings  sys_advname"};
        QTest::newRow("any case, any part") << "lamp" << false << false << everyLamp;
        // Only a capital Lamp counts: the location's Lamp and the adventure name Lamplighter.
        QTest::newRow("match case")
            << "Lamp" << true << false << QStringList{"Locations 0 loc_desc", "Settings  sys_advname"};
        // Whole word drops lamplight and Lamplighter, so loc_desc appears once and Settings not at
        // all.
        QTest::newRow("whole word")
            << "lamp" << false << true
            << QStringList{"Locations 0 loc_desc", "Locations 0 loc_exit1", "Objects 1 obj_desc", "Objects 1 obj_name",
                           "Messages 3 msg_text", "Events 9 evt_word1", "System Messages 0 sys_msg", "Vocab 120 wrd_text"};
        QTest::newRow("match case and whole word")
            << "LAMP" << true << true << QStringList{"Objects 1 obj_name"};
        // Action texts are searched as they stand, keyword included.
        QTest::newRow("action texts") << "message 3" << false << false
                                      << QStringList{"Events 9 evt_action", "Status 4 evt_action"};
        QTest::newRow("nothing") << "candle" << false << false << QStringList();
        QTest::newRow("empty text") << "" << false << false << QStringList();
    }
    void options()
    {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QStringList, places);
        QCOMPARE(TestAdventureSearch::places(AdventureSearch::find(*cn, text, {matchCase, wholeWord}).hits), places);
    }

    // What SQL narrows the rows by must let through every text the search matches: case
    // beyond ASCII, characters that LIKE reads as patterns, a number stored as a number, and whole words at a text's edges. Each row: the text searched for, match
    // case, whole word, and "number@position" of each match among the messages.
    void narrowingKeepsEveryMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QStringList>("found");
        // Positions count UTF-16 units from the text's start: in Un ÉTÉ chaud the match begins at
        // 3.
        QTest::newRow("accented, any case") << u"été"_s << false << false << QStringList{"20@3", "21@0"};
        QTest::newRow("accented, match case") << u"ÉTÉ"_s << true << false << QStringList{"20@3"};
        QTest::newRow("accented, match case, other case") << u"Été"_s << true << false << QStringList{};
        // The capital sharp s in message 22 case-folds to ß, so any case finds both 22 and 23;
        // match case finds only 23.
        QTest::newRow("capital sharp s folds to sharp s") << u"groß"_s << false << false << QStringList{"22@0", "23@0"};
        QTest::newRow("sharp s, match case") << u"groß"_s << true << false << QStringList{"23@0"};
        // Message 24 ends in the Kelvin sign, which case-folds to k.
        QTest::newRow("Kelvin sign is a k") << u"20 k"_s << false << false << QStringList{"24@0"};
        // Message 25 holds a long s before ky; folded it reads sky, a whole word at position 4.
        QTest::newRow("long s is an s") << u"SKY"_s << false << true << QStringList{"25@4"};
        // Message 34 is the decoy for these rows: read as LIKE patterns, 0% s would match its 0
        // percent s, and a_b its a-b and a b, so only 26 and 27 may be found.
        QTest::newRow("a percent sign is itself") << u"0% s"_s << false << false << QStringList{"26@2"};
        QTest::newRow("an underscore is itself") << u"a_b"_s << false << false << QStringList{"27@0"};
        // Message 28 holds a lone backslash at 2, found in both case modes.
        QTest::newRow("a backslash is itself") << u"\\"_s << false << false << QStringList{"28@2"};
        QTest::newRow("a backslash, match case") << u"\\"_s << true << false << QStringList{"28@2"};
        // Message 29 is bound as the integer 1234, and 234 is found at 1 in its text.
        QTest::newRow("a number stored as a number") << u"234"_s << false << false << QStringList{"29@1"};
        // Message 35 has a NUL after a, so passage starts at 2.
        QTest::newRow("after a NUL") << u"Passage"_s << false << false << QStringList{"35@2"};
        QTest::newRow("after a NUL, match case") << u"passage"_s << true << false << QStringList{"35@2"};
        // Whole words at a text's start and end: any case finds lamp at 0 in 31 and 32 and Lamp at
        // 10; match case only the latter.
        QTest::newRow("a whole word at both edges") << u"Lamp"_s << false << true << QStringList{"31@0", "32@0", "32@10"};
        QTest::newRow("a whole word at both edges, match case") << u"Lamp"_s << true << true << QStringList{"32@10"};
        // Message 33 stores the lowercase of U+10400 between x and y; that character takes two
        // UTF-16 units, so the match starts at 1.
        QTest::newRow("beyond the first plane") << u"\U00010400"_s << false << false << QStringList{"33@1"};
        QTest::newRow("beyond the first plane, between ASCII") << u"X\U00010400Y"_s << false << false << QStringList{"33@0"};
        QTest::newRow("beyond the first plane, match case") << u"x\U00010428y"_s << true << false << QStringList{"33@0"};
    }
    void narrowingKeepsEveryMatch()
    {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QStringList, found);
        const QList<std::pair<int, QVariant>> messages = {
            {20, u"Un ÉTÉ chaud"_s},  {21, u"été"_s},          {22, u"GROẞ"_s},           {23, u"groß"_s},
            {24, u"20 \u212A"_s},     {25, u"Big \u017Fky"_s}, {26, u"100% sure"_s},      {27, u"a_b"_s},
            {28, u"a \\ b"_s},        {29, 1234},
            {31, u"lamp"_s},          {32, u"lamp, the Lamp"_s}, {33, u"x\U00010428y"_s},
            {34, u"100 percent sure, ab, a-b, a b"_s}, {35, QString(u"a"_s + QChar(0) + u"passage"_s)}};
        // Bound parameters keep 1234 an integer and the NUL inside the text.
        for (const auto& [id, message] : messages)
            cn->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (?, ?)"), {id, message});
        QStringList got;
        // Only the added messages count; the number test skips the fixture's message 3.
        for (const AdventureSearch::Hit& h : AdventureSearch::find(*cn, text, {matchCase, wholeWord}).hits)
            if (h.table == u"Messages" && h.number.toInt() >= 20)
                got << QStringLiteral("%1@%2").arg(h.number).arg(h.position);
        // Deleted before comparing, since a failed QCOMPARE returns at once and would leave these
        // rows for the next data row.
        cn->Execute(QStringLiteral("DELETE FROM Messages WHERE msg_id >= 20"));
        QCOMPARE(got, found);
    }

    // An old file's column without text affinity may hold a real, which the database layer
    // shows with more digits than SQL's text of it: the narrowing lets it through.
    void aRealInAnOldColumnIsFound_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::newRow("any case") << false;
        QTest::newRow("match case") << true;
    }
    void aRealInAnOldColumnIsFound()
    {
        QFETCH(bool, matchCase);
        ScriptedPrompts prompts;
        const ConnectionPtr old =
            AdventureSchema::createAdventure(dir.filePath(QStringLiteral("old.sk")), &StandardContent::LoadStandardContent);
        QVERIFY(old);
        old->Execute(QStringLiteral("DROP TABLE Messages"));
        // Declared types long and memo give no text affinity, so 0.1 + 0.2 is kept as a real.
        old->Execute(QStringLiteral("CREATE TABLE Messages(msg_id long, msg_text memo)"));
        old->Execute(QStringLiteral("INSERT INTO Messages VALUES (30, 0.1 + 0.2)"));
        // 00004 occurs only in the 17-digit form the context shows, so a hit proves the narrowing
        // let the row through.
        const auto hits = AdventureSearch::find(*old, QStringLiteral("00004"), {matchCase, false}).hits;
        // Closed and removed so the next data row can create the file afresh at the same path.
        old->Close();
        QFile::remove(dir.filePath(QStringLiteral("old.sk")));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].context, QStringLiteral("0.30000000000000004"));
    }

    // The search takes the long s and the Kelvin sign for the only non-ASCII characters that
    // fold to ASCII ones; so must the Unicode data.
    void onlyTheLongSAndTheKelvinSignFoldIntoAscii()
    {
        QString letters;
        // Walks every code point above ASCII, keeping those whose case fold lands below 0x80,
        // lowercased; the long s comes before the Kelvin sign, hence sk.
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c)
            if (const char32_t folded = QChar::toCaseFolded(c); folded < 0x80)
                letters += QChar(char16_t(QChar::toLower(folded)));
        QCOMPARE(letters, u"sk"_s);
    }

    // Each hit carries the record to open, where the match begins and the text around it.
    void hitNamesItsRecord()
    {
        // lit with match case and whole word occurs only in message 3, at 12 in The lamp is lit.
        const auto hits = AdventureSearch::find(*cn, QStringLiteral("lit"), {true, true}).hits;
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].table, QStringLiteral("Messages"));
        QCOMPARE(hits[0].rowid, cn->scalar(QStringLiteral("SELECT rowid FROM Messages WHERE msg_id = 3")).toLongLong());
        QCOMPARE(hits[0].position, 12);
        QCOMPARE(hits[0].context, QStringLiteral("The lamp is lit."));
    }

    // A long text shows only what is near the match, on one line.
    void contextIsShort()
    {
        // 50 x, the needle between CRLFs, then 50 y.
        cn->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (7, ?)"),
                    {QString(50, u'x') + QStringLiteral("\r\nneedle\r\n") + QString(50, u'y')});
        const auto hits = AdventureSearch::find(*cn, QStringLiteral("needle"), {}).hits;
        QCOMPARE(hits.size(), 1);
        // Context keeps 28 characters each side, marks each cut with ..., and shows each CR and LF
        // as a space, so needle starts at 3 + 28 + 2 = 33.
        QCOMPARE(hits[0].context, QStringLiteral("...") + QString(28, u'x') + QStringLiteral("  needle  ")
                                      + QString(28, u'y') + QStringLiteral("..."));
        QCOMPARE(hits[0].context.mid(hits[0].contextPosition, 6), QStringLiteral("needle"));
        cn->Execute(QStringLiteral("DELETE FROM Messages WHERE msg_id = 7"));
    }

    // A search counts every match but keeps only the first ones, in stored order; the line
    // under the list says so.
    void manyMatchesAreCountedAndBounded_data()
    {
        QTest::addColumn<int>("most");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("says");
        QTest::newRow("fewer than the most") << 5000 << 2500 << QStringLiteral("2,500 match(es)");
        QTest::newRow("just the most") << 2500 << 2500 << QStringLiteral("2,500 match(es)");
        QTest::newRow("more than the most") << 1000 << 1000 << QStringLiteral("The first 1,000 matches of 2,500 are shown.");
    }
    void manyMatchesAreCountedAndBounded()
    {
        QFETCH(int, most);
        QFETCH(int, kept);
        QFETCH(QString, says);
        // One message of 2,500 section signs gives 2,500 single-character matches, at positions 0
        // to 2,499.
        cn->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (8, ?)"), {QString(2500, u'\u00a7')});
        const AdventureSearch::Found found = AdventureSearch::find(*cn, QStringLiteral("\u00a7"), {true, false}, most);
        cn->Execute(QStringLiteral("DELETE FROM Messages WHERE msg_id = 8"));
        // total counts every match while hits keeps the first most in stored order, so the last
        // one kept sits at kept - 1.
        QCOMPARE(found.total, 2500);
        QCOMPARE(found.hits.size(), kept);
        QCOMPARE(found.hits.last().position, kept - 1);
        // All kept gives the count alone; cut short gives the number shown and the total, both
        // with thousands separators.
        QCOMPARE(AdventureSearch::countText(found), says);
    }

    // Without a bound of its own, a search keeps the window's most.
    void theWindowsMostIsTheDefault()
    {
        // MostShown + 7 matches, so the default bound cuts exactly seven; the expected text shows
        // MostShown as 10,000.
        cn->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (9, ?)"), {QString(AdventureSearch::MostShown + 7, u'\u00a7')});
        const AdventureSearch::Found found = AdventureSearch::find(*cn, QStringLiteral("\u00a7"), {true, false});
        cn->Execute(QStringLiteral("DELETE FROM Messages WHERE msg_id = 9"));
        QCOMPARE(found.total, AdventureSearch::MostShown + 7);
        QCOMPARE(found.hits.size(), AdventureSearch::MostShown);
        QCOMPARE(AdventureSearch::countText(found), QStringLiteral("The first 10,000 matches of 10,007 are shown."));
    }
};

QTEST_GUILESS_MAIN(TestAdventureSearch)
#include "tst_adventuresearch.moc"
