// The spelling checker: how texts are split into words, the misspellings of an adventure in
// the records' order with their fields and suggestions, the words an adventure makes known,
// its own dictionary and language kept in the file (and by a listing import, with the text's
// round trip unharmed by them), a language without a dictionary checking nothing, a check that leaves the
// file as it was, and tw-tool check --spelling end to end. Needs Debian's hunspell-en-us.

#include "Authoring/Spelling.h"
#include "Common/Format/AdventureFile.h"
#include "IDE/Editors/FieldLabels.h"
#include "Listing/ListingImporter.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/SeededAdventure.h"
#include "Support/TestPaths.h"
#include "TextFormat/AdventureText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using Spelling::Finding;

namespace {

// The language a new adventure has, and the dictionary initTestCase insists is installed.
const QString kEnglish = QStringLiteral("en_US");

// The words of `text` at `ranges`, joined by "|".
QString joined(QStringView text, const QList<Spelling::Range>& ranges)
{
    // Each range is a start and a length in UTF-16 units into text; an empty list joins to an
    // empty string.
    QStringList out;
    for (const Spelling::Range& r : ranges)
        out << text.mid(r.start, r.length).toString();
    return out.join(u'|');
}

// The file's tables and views, by name.
QStringList schemaOf(Connection& cn)
{
    // Lists each table and view as "type name", sorted, so a before-and-after comparison shows
    // whether a call created or dropped anything in the file.
    QStringList out;
    QSqlQuery q = cn.run(QStringLiteral("SELECT type || ' ' || name FROM sqlite_schema ORDER BY name"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QByteArray digestOf(const QString& path)
{
    // Hashes the whole file with SHA-256, so any changed byte shows; a file that cannot be opened
    // gives an empty array.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A location, an object, a message and a system message, each with its misspellings; the
// standard system messages are taken out so that only these are found.
const QStringList kMisspelt = {
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (5, 'A damp celar.\r\nA pasage leads north.')"),
    QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'A sunny yard.')"),
    QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a rusty lantrn', 'lant', 5)"),
    QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (0, 'Nothing hapens.')"),
    QStringLiteral("DELETE FROM SysMsg"),
    QStringLiteral("INSERT INTO SysMsg (sys_id, sys_msg) VALUES (0, 'Its too drak to see.')"),
};

} // namespace

// Every test writes its own adventure file into one temporary directory kept for the whole run.
class TestSpelling : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    Prompts::ScriptedPrompts prompts;
    // Counts the files made so far, so each call gets a fresh name (a1.sk, a2.sk, ...) and no test
    // sees another's data.
    int serial = 0;

    // Seeds a new adventure at the next free name and runs sql on it after the seeding, returning
    // its path.
    QString adventure(const QStringList& sql = {})
    {
        return TestSupport::seededAdventure(dir.filePath(QStringLiteral("a%1.sk").arg(++serial)), sql);
    }

    static QByteArray run(const QStringList& args, int* rc)
    {
        // Runs tw-tool with args, closes its standard input so it cannot wait on it, and returns
        // only its standard output.
        QProcess p;
        p.start(TestPaths::program(QStringLiteral("tw-tool")), args);
        p.closeWriteChannel();
        // A run that does not end is a failure of its own, never a hung test.
        const bool finished = p.waitForFinished(60000);
        if (!finished) {
            p.kill();
            // Waits again after the kill so the process has ended before p goes out of scope.
            p.waitForFinished();
        }
        *rc = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return p.readAllStandardOutput();
    }

private slots:
    void initTestCase()
    {
        // Fails the whole run at once, with the install hint, when the English dictionary is
        // missing, since most tests below depend on it.
        QVERIFY(dir.isValid());
        const Spelling::Checker english;
        QVERIFY2(english.ready(), qPrintable(english.state().reason + QStringLiteral(" (scripts/install-deps installs it)")));
        QVERIFY(Spelling::installedLanguages().contains(kEnglish));
    }

    void splitsWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        // Punctuation is dropped and only letters make words.
        QTest::newRow("sentence") << QStringLiteral("You stand in a quiet orchard.") << QStringLiteral("You|stand|in|a|quiet|orchard");
        QTest::newRow("CR LF") << QStringLiteral("Line one.\r\nLine two\r\n") << QStringLiteral("Line|one|Line|two");
        // Any token with a digit in it, such as "12", "2nd" or "w001", is not a word.
        QTest::newRow("numbers") << QStringLiteral("Room 12: the 2nd door, w001") << QStringLiteral("Room|the|door");
        // Straight and typographic apostrophes inside a word stay part of it; at its ends they are
        // dropped, and a lone "''" gives no word.
        QTest::newRow("apostrophes") << QStringLiteral("don't 'quoted' rock\u2019n\u2019roll ''")
                                     << QStringLiteral("don't|quoted|rock\u2019n\u2019roll");
        // Hyphens and underscores split words.
        QTest::newRow("hyphens and underscores") << QStringLiteral("well-known_thing") << QStringLiteral("well|known|thing");
        QTest::newRow("accented") << QStringLiteral("caf\u00e9 \u00c6r\u00f8") << QStringLiteral("caf\u00e9|\u00c6r\u00f8");
        // A letter outside the BMP is a surrogate pair and counts as a letter, so ranges stay in
        // UTF-16 units.
        QTest::newRow("letter beyond the BMP") << QStringLiteral("x \U0001D49Cbc y") << QStringLiteral("x|\U0001D49Cbc|y");
        QTest::newRow("empty") << QString() << QString();
    }

    void splitsWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, words);
        QCOMPARE(joined(text, Spelling::words(text)), words);
    }

    void misspeltWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("misspelt");
        QTest::newRow("one") << QStringLiteral("A quiet orchad lies here.") << QStringLiteral("orchad");
        // Quotes around a word, straight or typographic, are not part of it, and a CR LF splits
        // words.
        QTest::newRow("over lines") << QStringLiteral("He said \"helo\"\r\nand \u2018wrold\u2019.") << QStringLiteral("helo|wrold");
        QTest::newRow("contractions") << QStringLiteral("I don\u2019t know; isn't it?") << QString();
        // A known word is accepted all in capitals and with a capital first letter.
        QTest::newRow("capitals") << QStringLiteral("APPLE Apple apple") << QString();
        QTest::newRow("numbers") << QStringLiteral("Room 12: the 2nd door.") << QString();
        // These keywords are accepted by a checker that has been told nothing about any adventure.
        QTest::newRow("action keywords") << QStringLiteral("inven desc notat autog") << QString();
    }

    void misspeltWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, misspelt);
        Spelling::Checker checker;
        QCOMPARE(joined(text, checker.misspelt(text)), misspelt);
    }

    void findsMisspellingsInRecordOrder()
    {
        const ConnectionPtr cn = AdventureFile::open(adventure(kMisspelt));
        // With no third argument, the report carries suggestions.
        const Spelling::Report report = Spelling::check(*cn, kEnglish);
        QVERIFY2(report.ok(), qPrintable(report.reason));
        QCOMPARE(report.language, kEnglish);

        struct Expected {
            const char *kind, *table, *number, *column, *word, *right;
        };
        // Findings come in table order (Locations, Objects, Messages, SysMsg), and within one
        // record in the order the words stand; kind is the name a person reads and can differ from
        // the table name.
        const Expected expected[] = {
            {"Locations", "Locations", "5", "loc_desc", "celar", "cellar"},
            {"Locations", "Locations", "5", "loc_desc", "pasage", "passage"},
            {"Objects", "Objects", "1", "obj_desc", "lantrn", "lantern"},
            {"Messages", "Messages", "0", "msg_text", "hapens", "happens"},
            {"System Messages", "SysMsg", "0", "sys_msg", "drak", "dark"},
        };
        QCOMPARE(report.findings.size(), qsizetype(std::size(expected)));
        for (qsizetype i = 0; i < report.findings.size(); ++i) {
            const Finding& f = report.findings[i];
            const Expected& e = expected[i];
            QCOMPARE(f.kind, QLatin1String(e.kind));
            QCOMPARE(f.table, QLatin1String(e.table));
            QCOMPARE(f.number, QLatin1String(e.number));
            QCOMPARE(f.column, QLatin1String(e.column));
            QCOMPARE(f.word, QLatin1String(e.word));
            // The record is the one its editor opens, and the word stands where it is said to.
            const QString text = cn->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(f.column, f.table),
                                            {f.rowid})
                                     .toString();
            QCOMPARE(text.mid(f.position, f.word.size()), f.word);
            // The expected correction must be among the suggestions, and no list may exceed
            // MostSuggestions.
            QVERIFY2(f.suggestions.contains(QLatin1String(e.right)), qPrintable(f.suggestions.join(u',')));
            QVERIFY(f.suggestions.size() <= Spelling::MostSuggestions);
        }
        // Without suggestions the same words are found.
        const Spelling::Report bare = Spelling::check(*cn, kEnglish, 0);
        QCOMPARE(bare.findings.size(), report.findings.size());
        QVERIFY(bare.findings.front().suggestions.isEmpty());
    }

    // A new adventure's system messages are the system's own texts, missing apostrophes and
    // all: they are not the author's to mend until the author changes one.
    void standardSystemMessagesUnchecked()
    {
        const ConnectionPtr cn = AdventureFile::open(adventure());
        // Runs a new check on every call, so it sees the update made between the two comparisons.
        const auto systemFindings = [&] {
            QStringList out;
            for (const Finding& f : Spelling::check(*cn, kEnglish).findings)
                if (f.table == QLatin1String("SysMsg"))
                    out << f.number + u' ' + f.word;
            return out;
        };
        QCOMPARE(systemFindings(), QStringList());
        // An edited standard message is checked like any other text.
        cn->Execute(QStringLiteral("UPDATE SysMsg SET sys_msg = 'Im not wearing that one.' WHERE sys_id = 23"));
        QCOMPARE(systemFindings(), QStringList{QStringLiteral("23 Im")});
    }

    // A word is one finding a record, with how often it stands there: a text made of one
    // misspelling many times over is one line, not a finding (and suggestions) each time.
    void oneFindingPerWordAndRecord()
    {
        QString text;
        // 20000 copies of "celar " are 120000 characters, so "pasage" starts at 120000, and with
        // the final "celar." the count is 20001.
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("celar ");
        text += QStringLiteral("pasage celar.");
        const ConnectionPtr cn = AdventureFile::open(adventure(kMisspelt));
        cn->Execute(QStringLiteral("UPDATE Locations SET loc_desc = ? WHERE loc_id = 5"), {text});
        const Spelling::Report report = Spelling::check(*cn, kEnglish);
        QStringList found;
        for (const Finding& f : report.findings)
            if (f.table == QLatin1String("Locations"))
                found << QStringLiteral("%1 %2 at %3").arg(f.word).arg(f.count).arg(f.position);
        // Each word keeps the position where it first stands: "celar" at 0.
        QCOMPARE(found, (QStringList{QStringLiteral("celar 20001 at 0"), QStringLiteral("pasage 1 at 120000")}));
        // An empty label function leaves the raw column name, loc_desc, in the section.
        const QString section = Spelling::sectionText(report, {});
        // The times appear only for a word found more than once, which is why the "pasage" line
        // has none.
        QVERIFY2(section.contains(QStringLiteral("\r\n[Locations] - Location [5] - loc_desc - \"celar\" (20001 times): ")),
                 qPrintable(section));
        QVERIFY(section.contains(QStringLiteral("\r\n[Locations] - Location [5] - loc_desc - \"pasage\": ")));
    }

    // The suggestions have a time of their own: the words found after it ran out get none,
    // and the section says so.
    void suggestionTimeBounded()
    {
        const ConnectionPtr cn = AdventureFile::open(adventure(kMisspelt));
        qint64 t = 0;
        Spelling::SuggestionTime time;
        time.milliseconds = 100;
        // The fake clock returns 0, 40, 80, ... on successive reads, so the 100 ms budget runs out
        // after a few reads whatever the real speed of the machine.
        time.clock = [&] { return std::exchange(t, t + 40); };
        const Spelling::Report report = Spelling::check(*cn, kEnglish, Spelling::MostSuggestions, time);
        QCOMPARE(report.findings.size(), 5);
        // Counts the different words left without suggestions, here the last three findings.
        QCOMPARE(report.wordsWithoutSuggestions, 3);
        QStringList cut;
        for (const Finding& f : report.findings) {
            // suggestionsCut is set exactly when the list is empty, since every word here has a
            // real suggestion.
            QCOMPARE(f.suggestionsCut, f.suggestions.isEmpty());
            if (f.suggestionsCut)
                cut << f.word;
        }
        QCOMPARE(cut, (QStringList{QStringLiteral("lantrn"), QStringLiteral("hapens"), QStringLiteral("drak")}));
        // A word that was cut off says so on its own line, and the section ends with the total.
        const QString section = Spelling::sectionText(report, {});
        QVERIFY(section.contains(QStringLiteral("\"drak\": suggestions not looked up\r\n")));
        QVERIFY2(section.contains(QStringLiteral("\r\nThe time for suggestions ran out: 3 different word(s) were not "
                                                 "looked up.\r\n")),
                 qPrintable(section));
    }

    void knownWordsAccepted_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("known");
        QTest::addColumn<QString>("written");
        // Vocabulary words match in any case.
        QTest::newRow("vocabulary word") << "vocabulary" << "xyzq" << "XYZQ";
        QTest::newRow("object word") << "object" << "qwix" << "Qwix";
        // Each word of the adventure's name becomes known, so "Quendorix" is accepted on its own.
        QTest::newRow("adventure's name") << "name" << "The Towers of Quendorix" << "Quendorix";
        QTest::newRow("added word") << "added" << "Zorkmid" << "zorkmid";
        QTest::newRow("added word's possessive") << "added" << "Zorkmid" << "Zorkmid\u2019s";
        // Ignoring is a setting of the checker alone and is never written to the file.
        QTest::newRow("ignored") << "ignored" << "Frobozz" << "frobozz";
    }

    void knownWordsAccepted()
    {
        QFETCH(QString, how);
        QFETCH(QString, known);
        QFETCH(QString, written);
        const ConnectionPtr cn = AdventureFile::open(adventure());
        const QString text = QStringLiteral("A %1 is here.").arg(written);
        cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, ?)"), {text});
        // Checks with the given checker and no suggestions, keeping only the location's words, so
        // the seeded texts cannot disturb the result.
        const auto found = [&](Spelling::Checker& checker) {
            QStringList words;
            for (const Finding& f : Spelling::check(*cn, checker, 0).findings)
                if (f.table == QLatin1String("Locations"))
                    words << f.word;
            return words.join(u'|');
        };
        Spelling::Checker checker;
        QCOMPARE(found(checker), written); // unknown until the adventure knows it

        // Makes the word known in the way the row names, through the file for all but "ignored".
        if (how == QLatin1String("vocabulary"))
            cn->Execute(QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (70, ?)"), {known});
        else if (how == QLatin1String("object"))
            cn->Execute(QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (9, 'a thing', ?, 0)"),
                        {known});
        else if (how == QLatin1String("name"))
            cn->Execute(QStringLiteral("UPDATE Sys SET sys_advname = ?"), {known});
        else if (how == QLatin1String("added"))
            QVERIFY(Spelling::addWord(*cn, known).ok());
        else
            checker.ignore(known);
        // Checking the file again accepts the word, and afterwards the checker accepts the text on
        // its own too.
        QCOMPARE(found(checker), QString());
        QVERIFY(checker.misspelt(text).isEmpty());
        // A fresh checker knows what the file holds, and nothing that was only ignored.
        Spelling::Checker fresh;
        QCOMPARE(found(fresh), how == QLatin1String("ignored") ? written : QString());
    }

    void addedWordStoredAndAcceptedAfterReopening()
    {
        const QString file = adventure({QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'The Zorkmid glitters.')")});
        {
            const ConnectionPtr cn = AdventureFile::open(file);
            // Before anything is added, the word is a finding and the file has no AdventureWords
            // table; the first add creates it.
            QCOMPARE(Spelling::check(*cn, kEnglish).findings.front().word, QStringLiteral("Zorkmid"));
            QVERIFY(!cn->tableNames().contains(QStringLiteral("AdventureWords")));
            // Blanks around the word are trimmed before it is stored.
            const Result<Spelling::AddOutcome> added = Spelling::addWord(*cn, QStringLiteral("  Zorkmid "));
            QVERIFY2(added.ok(), qPrintable(added.reason));
            QVERIFY(Spelling::addWord(*cn, QStringLiteral("grue")).ok());
            cn->Close();
        }
        const ConnectionPtr cn = AdventureFile::open(file);
        // The stored words come back in the order they were added.
        QCOMPARE(Spelling::addedWords(*cn), (QStringList{QStringLiteral("Zorkmid"), QStringLiteral("grue")}));
        // The table is declared STRICT in SQLite.
        QVERIFY(cn->scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'AdventureWords'")).toString().endsWith(
            QLatin1String("STRICT")));
        QStringList words;
        for (const Finding& f : Spelling::check(*cn, kEnglish).findings)
            words << f.word;
        QVERIFY2(!words.contains(QStringLiteral("Zorkmid")), qPrintable(words.join(u',')));
        // The same word in another case is refused and nothing is added.
        const Result<Spelling::AddOutcome> again = Spelling::addWord(*cn, QStringLiteral("ZORKMID"));
        // The duplicate check ignores case, and the reason names the stored spelling.
        QCOMPARE(again.outcome, Spelling::AddOutcome::AlreadyAdded);
        QCOMPARE(again.reason, QStringLiteral("\"ZORKMID\" is already in the adventure's dictionary as \"Zorkmid\"."));
        QCOMPARE(Spelling::addedWords(*cn).size(), qsizetype(2));
        // The adventure's words are offered as suggestions too.
        Spelling::Checker checker;
        // knowAdventure loads the file's words into a standalone checker, which then suggests them
        // for near misses.
        checker.knowAdventure(*cn);
        QVERIFY(checker.suggestions(QStringLiteral("Zorkmd")).contains(QStringLiteral("Zorkmid")));
    }

    void addWordRefusesWhatIsNoWord_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("reason");
        // Anything that splitsWords would not return as exactly one word is refused with the same
        // message.
        QTest::newRow("two words") << "two words" << "\"two words\" is not one word, so it was not added to the adventure's dictionary.";
        QTest::newRow("empty") << "" << "\"\" is not one word, so it was not added to the adventure's dictionary.";
        // Blanks are trimmed first, so the reason quotes an empty word.
        QTest::newRow("blanks") << "   " << "\"\" is not one word, so it was not added to the adventure's dictionary.";
        QTest::newRow("number") << "w001" << "\"w001\" is not one word, so it was not added to the adventure's dictionary.";
        QTest::newRow("hyphen") << "x-ray" << "\"x-ray\" is not one word, so it was not added to the adventure's dictionary.";
        // 65 letters is over the 64-letter limit, which has its own reason.
        QTest::newRow("too long") << QString(65, u'a')
                                  << "\"" + QString(65, u'a') + "\" is longer than 64 letters, so it was not added to the adventure's dictionary.";
    }

    void addWordRefusesWhatIsNoWord()
    {
        QFETCH(QString, word);
        QFETCH(QString, reason);
        const ConnectionPtr cn = AdventureFile::open(adventure());
        const QStringList before = schemaOf(*cn);
        const Result<Spelling::AddOutcome> added = Spelling::addWord(*cn, word);
        QCOMPARE(added.outcome, Spelling::AddOutcome::NotAWord);
        QCOMPARE(added.reason, reason);
        // A refusal creates no table and stores nothing.
        QCOMPARE(schemaOf(*cn), before);
        QVERIFY(Spelling::addedWords(*cn).isEmpty());
    }

    void languageIsASettingOfTheAdventure()
    {
        const QString file = adventure();
        {
            const ConnectionPtr cn = AdventureFile::open(file);
            // An adventure with no language set reports en_US.
            QCOMPARE(Spelling::language(*cn), kEnglish);
            const QStringList before = schemaOf(*cn);
            // A name shaped like a path is refused without touching the file.
            const Result<Spelling::LanguageOutcome> bad = Spelling::setLanguage(*cn, QStringLiteral("../hunspell/en_US"));
            QCOMPARE(bad.outcome, Spelling::LanguageOutcome::NotALanguage);
            QCOMPARE(bad.reason, QStringLiteral("\"../hunspell/en_US\" is not the name of a language, so the adventure's "
                                                "language was not changed."));
            QCOMPARE(schemaOf(*cn), before);
            // Setting the language twice leaves one row, holding the last name.
            QVERIFY(Spelling::setLanguage(*cn, QStringLiteral("de_DE")).ok());
            QVERIFY(Spelling::setLanguage(*cn, QStringLiteral("en_GB")).ok());
            cn->Close();
        }
        const ConnectionPtr cn = AdventureFile::open(file);
        QCOMPARE(Spelling::language(*cn), QStringLiteral("en_GB"));
        QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM AdventureLanguage")).toInt(), 1);
        QVERIFY(cn->scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'AdventureLanguage'")).toString().endsWith(
            QLatin1String("STRICT")));
    }

    void languageWithoutDictionaryChecksNothing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Spelling::Outcome>("outcome");
        QTest::addColumn<QString>("reason");
        // A well-formed name with no dictionary installed gives NoDictionary; a path or an empty
        // name gives NotALanguage.
        QTest::newRow("not installed") << "xx_YY" << Spelling::Outcome::NoDictionary
                                       << "No dictionary for xx_YY is installed, so the spelling was not checked.";
        QTest::newRow("a path") << "../hunspell/en_US" << Spelling::Outcome::NotALanguage
                                << "\"../hunspell/en_US\" is not the name of a language, so the spelling was not checked.";
        QTest::newRow("empty") << "" << Spelling::Outcome::NotALanguage
                               << "\"\" is not the name of a language, so the spelling was not checked.";
    }

    void languageWithoutDictionaryChecksNothing()
    {
        QFETCH(QString, language);
        QFETCH(Spelling::Outcome, outcome);
        QFETCH(QString, reason);
        const ConnectionPtr cn = AdventureFile::open(adventure(kMisspelt));
        const Spelling::Report report = Spelling::check(*cn, language);
        QCOMPARE(report.outcome, outcome);
        QCOMPARE(report.reason, reason);
        QVERIFY(report.findings.isEmpty());
        // A failed check's section is the heading followed by the reason only, with no total line.
        QCOMPARE(Spelling::sectionText(report, &FieldLabels::name), QStringLiteral("\r\n\r\nSpelling\r\n\r\n") + reason);
        // A checker for such a language is not ready and accepts every word, offering no
        // suggestions.
        Spelling::Checker checker(language);
        QVERIFY(!checker.ready());
        QVERIFY(checker.misspelt(QStringLiteral("orchad")).isEmpty());
        QVERIFY(checker.suggestions(QStringLiteral("orchad")).isEmpty());
    }

    void readingLeavesTheFileAsItWas()
    {
        const QString file = adventure(kMisspelt);
        const QByteArray digest = digestOf(file);
        QStringList before;
        {
            const ConnectionPtr cn = AdventureFile::open(file);
            before = schemaOf(*cn);
            // A check, a failed check and both reads of the file's settings all leave the schema
            // as it was.
            QVERIFY(!Spelling::check(*cn, kEnglish).findings.isEmpty());
            QVERIFY(!Spelling::check(*cn, QStringLiteral("xx_YY")).ok());
            QVERIFY(Spelling::addedWords(*cn).isEmpty());
            QCOMPARE(Spelling::language(*cn), kEnglish);
            QCOMPARE(schemaOf(*cn), before);
            cn->Close();
        }
        // The file's bytes are unchanged after closing.
        QCOMPARE(digestOf(file), digest);
        // It only reads: a connection that cannot write checks as well.
        const ConnectionPtr readOnly = Connection::openReadOnly(file);
        QCOMPARE(Spelling::check(*readOnly, kEnglish).findings.size(), qsizetype(5));
    }

    void ownWordsKeptByAListingImportAndCarriedByTheText()
    {
        const QString file = adventure();
        {
            const ConnectionPtr cn = AdventureFile::open(file);
            QVERIFY(Spelling::addWord(*cn, QStringLiteral("Zorkmid")).ok());
            QVERIFY(Spelling::setLanguage(*cn, QStringLiteral("en_GB")).ok());
            // Importing a listing must keep the words and the language already set.
            const ListingImport::Report imported =
                ListingImport::importListing(*cn, TestPaths::fixture(QStringLiteral("listing-small-game.txt")));
            QVERIFY2(imported.ok(), qPrintable(imported.reason));
            QCOMPARE(Spelling::addedWords(*cn), QStringList{QStringLiteral("Zorkmid")});
            QCOMPARE(Spelling::language(*cn), QStringLiteral("en_GB"));
            // The text carries the adventure's own words and language, and all of it comes back.
            const QByteArray text = AdventureText::exportText(*cn);
            // The text holds both settings as lists of rows with their ids.
            QVERIFY(text.contains("adventure-words:\n  - adw_id: 1\n    adw_text: \"Zorkmid\"\n"));
            QVERIFY(text.contains("adventure-language:\n  - lng_id: 1\n    lng_name: \"en_GB\"\n"));
            const QString copy = dir.filePath(QStringLiteral("copy%1.sk").arg(++serial));
            const AdventureText::ImportReport back = AdventureText::importText(text, copy, false);
            QVERIFY2(back.ok(), qPrintable(back.reason));
            const ConnectionPtr made = AdventureFile::open(copy);
            // Importing the text into a new file and exporting it again gives the same bytes.
            QCOMPARE(AdventureText::exportText(*made), text);
            QCOMPARE(Spelling::addedWords(*made), QStringList{QStringLiteral("Zorkmid")});
            QCOMPARE(Spelling::language(*made), QStringLiteral("en_GB"));
            // A word added after the import goes on from the numbers the text had.
            QVERIFY(Spelling::addWord(*made, QStringLiteral("Frobozz")).ok());
            QCOMPARE(Spelling::addedWords(*made), (QStringList{QStringLiteral("Zorkmid"), QStringLiteral("Frobozz")}));
        }
    }

    void sectionNamesTheFields()
    {
        const ConnectionPtr cn = AdventureFile::open(adventure(kMisspelt));
        // Allows at most two suggestions per word.
        const Spelling::Report report = Spelling::check(*cn, kEnglish, 2);
        // FieldLabels::name turns column names into field labels, such as loc_desc into
        // "Description" and sys_msg into "Message".
        const QString section = Spelling::sectionText(report, &FieldLabels::name);
        QVERIFY2(section.startsWith(QStringLiteral("\r\n\r\nSpelling\r\n\r\n[Locations] - Location [5] - Description - "
                                                   "\"celar\": ")),
                 qPrintable(section));
        QVERIFY(section.contains(QStringLiteral("\r\n[SysMsg] - System message [0] - Message - \"drak\": ")));
        QVERIFY(section.endsWith(QStringLiteral("\r\n\r\nSpelling complete...\r\nThere were 5 misspelling(s)")));
        // Every finding is one line starting with CR LF and "[", so five findings make five such
        // lines.
        QCOMPARE(section.count(QStringLiteral("\r\n[")), qsizetype(5));
        Spelling::Report none;
        // A default report has no findings and no reason, so its section is the heading and a
        // total of 0.
        QCOMPARE(Spelling::sectionText(none, {}),
                 QStringLiteral("\r\n\r\nSpelling\r\n\r\n\r\nSpelling complete...\r\nThere were 0 misspelling(s)"));
    }

    void twToolCheckSpelling_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("setLanguage"); // the adventure's own, when not empty
        // 0 is a finished check, 1 is a check with no dictionary, and 2 is a misuse of the
        // options, for which the output is not checked.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("shown");
        const QString lantern = QStringLiteral("[Objects] - Object [1] - Description - \"lantrn\": ");
        const QString noDictionary = QStringLiteral("No dictionary for xx_YY is installed, so the spelling was not checked.");
        QTest::newRow("the adventure's language") << QStringList{"--spelling"} << "" << 0 << lantern;
        QTest::newRow("total") << QStringList{"--spelling"} << "" << 0 << "\nSpelling complete...\nThere were 5 misspelling(s)\n";
        // --language overrides the adventure's own language, and the options may come in either
        // order.
        QTest::newRow("asked for") << QStringList{"--spelling", "--language", "en_US"} << "xx_YY" << 0 << lantern;
        QTest::newRow("no dictionary asked for") << QStringList{"--language", "xx_YY", "--spelling"} << "" << 1
                                                 << "\nSpelling\n\n" + noDictionary + "\n";
        // With no --language, the adventure's own language is used, and a missing dictionary ends
        // with code 1.
        QTest::newRow("no dictionary set") << QStringList{"--spelling"} << "xx_YY" << 1 << noDictionary;
        QTest::newRow("language alone") << QStringList{"--language", "en_US"} << "" << 2 << "";
        QTest::newRow("language without a name") << QStringList{"--spelling", "--language"} << "" << 2 << "";
        QTest::newRow("twice") << QStringList{"--spelling", "--spelling"} << "" << 2 << "";
        QTest::newRow("unknown option") << QStringList{"--spelling", "--quick"} << "" << 2 << "";
    }

    void twToolCheckSpelling()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, setLanguage);
        QFETCH(int, exitCode);
        QFETCH(QString, shown);
        const QString file = adventure(kMisspelt);
        if (!setLanguage.isEmpty()) {
            const ConnectionPtr cn = AdventureFile::open(file);
            QVERIFY(Spelling::setLanguage(*cn, setLanguage).ok());
        }
        int rc = -1;
        // A run without --spelling must succeed and print no spelling section; it is the baseline
        // the second run is compared with.
        const QString plain = QString::fromUtf8(run({QStringLiteral("check"), file}, &rc));
        QCOMPARE(rc, 0);
        QVERIFY(!plain.contains(QStringLiteral("Spelling")));
        const QString out = QString::fromUtf8(run(QStringList{QStringLiteral("check"), file} + options, &rc));
        QCOMPARE(rc, exitCode);
        // A usage error prints nothing worth comparing, so only the exit code is checked.
        if (exitCode == 2)
            return;
        // The further checks' section stands as it was, the spelling's after it.
        QVERIFY2(out.startsWith(plain.chopped(1) + QStringLiteral("\n\nSpelling\n\n")), qPrintable(out));
        QVERIFY2(out.contains(shown), qPrintable(out));
    }
};

// The tests need no GUI application object.
QTEST_GUILESS_MAIN(TestSpelling)
#include "tst_spelling.moc"
