// The adventure as text: export, import-text and export again give the same text and the same
// rows, for the largest adventure, an imported listing and a fixture of hostile values; a text
// that cannot be read is refused with its place, and nothing is written.

#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventurePassword.h"
#include "Common/Format/AdventureSchema.h"
#include "Common/Format/SpareFiles.h"
#include "Common/Format/StandardContent.h"
#include "TextFormat/AdventureText.h"
#include "Listing/ListingImporter.h"
#include "Platform/ScriptedPrompts.h"
#include "Support/SeededAdventure.h"
#include "Support/TestPaths.h"
#include "Walkthrough/WalkthroughStore.h"
#include "Common/Format/SpellingTables.h"
#include "tools/LargestAdventure.h"

#include <QDir>
#include <QIODevice>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstring>

using namespace AdventureText;

namespace {

QString fixture(const char* name) { return TestPaths::fixture(QLatin1String(name)); }

// Every table but the file's own mark, with its definition and its rows in stored order, each
// value as SQLite quotes it (so that a type, a Null or a byte that differs shows).
QString dump(const QString& path)
{
    // The rows are read through a plain Connection rather than AdventureFile, so a source and its
    // copy are opened the same way for the comparison.
    const ConnectionPtr cn = Connection::open(path);
    QStringList out;
    QStringList tables;
    {
        // Index definitions are listed beside the tables, so a copy that lacks an index or defines
        // one differently fails the comparison. Sorting by name makes the lines independent of the
        // order in which the objects were created.
        RowReader rows = cn->read(QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'index') AND name <> 'TaleweaveFile' ORDER BY name"));
        while (rows.next()) {
            // Indexes that SQLite makes on its own have no sql, so each adds an empty line. It
            // adds that line to both dumps alike.
            out << rows.value(1).toString();
            // Only the names of real tables are kept for the row dump below. Index entries
            // contribute just their definition line.
            if (rows.value(1).toString().startsWith(QLatin1String("CREATE TABLE")))
                tables << rows.value(0).toString();
        }
    }
    for (const QString& t : tables) {
        QStringList columns;
        RowReader info = cn->read(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {t});
        while (info.next())
            columns << QStringLiteral("quote(%1)").arg(Connection::quoted(info.value(0).toString()));
        // Each row becomes one text, joined with commas, in rowid order, so rows with the same
        // contents but a different stored order also differ. For example, a Messages row (1, 'a')
        // reads "Messages: 1,'a'".
        RowReader rows = cn->read(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                      .arg(columns.join(QStringLiteral(" || ',' || ")), Connection::quoted(t)));
        while (rows.next())
            out << t + QStringLiteral(": ") + rows.value(0).toString();
    }
    // The connection is closed once every line is collected, so the file is free for the next open
    // on it.
    cn->Close();
    // One newline-joined string lets QCOMPARE show both dumps in full when they differ.
    return out.join(u'\n');
}

// Export options default to empty. savedGamesOnlyWhenAskedFor passes {true} to include the saved
// games.
QByteArray exported(const QString& path, const ExportOptions& options = {})
{
    const ConnectionPtr cn = AdventureFile::open(path);
    QByteArray text = exportText(*cn, options);
    cn->Close();
    return text;
}

// The texts that a plain writer would lose or change.
QStringList hostileTexts()
{
    // Each index here becomes a data row name in eachHostileTextComesBack and a msg_id in
    // hostileAdventure, so the order of this list decides those names and numbers.
    return {
        QStringLiteral(""),
        QStringLiteral(" leading"),
        QStringLiteral("trailing "),
        QStringLiteral("  "),
        QStringLiteral("\ttab\tin\t"),
        QStringLiteral("two\r\nlines\r\nin CR LF"),
        QStringLiteral("ends in CR LF\r\n"),
        QStringLiteral("lone\rCR"),
        QStringLiteral("lone\nLF\n\n"),
        QStringLiteral("mixed\r\nand\nbreaks"),
        QStringLiteral("\nstarts with a break"),
        QStringLiteral("line\n  indented\n\ttabbed\n"),
        QStringLiteral("\"double\" and 'single' quotes"),
        QStringLiteral("# not a comment"),
        QStringLiteral("key: value"),
        QStringLiteral("- a list?"),
        QStringLiteral("007"),
        QStringLiteral("1e3"),
        QStringLiteral("yes"),
        QStringLiteral("No"),
        QStringLiteral("~"),
        QStringLiteral("null"),
        QStringLiteral("---"),
        QStringLiteral("..."),
        QStringLiteral("back\\slash \\n"),
        QStringLiteral("&anchor *alias !tag %directive @ `"),
        QStringLiteral("caf\u00e9 na\u00efve \u00a0nbsp"),
        QStringLiteral("\u4e2d\u6587 \u0627\u0644\u0639\u0631\u0628\u064a\u0629"),
        QString::fromUcs4(U"astral \U0001F600 \U0001D11E \U00010348"),
        QString::fromUcs4(U"controls \x01\x07\x1b\x7f \x85 \x9f \u2028 \u2029 \ufeff \ufffd end"),
        QString::fromUcs4(U"block with\nastral \U0001F600\nand caf\u00e9"),
        QStringLiteral("block\nwith # and: colons\n- dash\n"),
        QStringLiteral("   \n   "),
        QStringLiteral("a\n\n\nb\n\n"),
    };
}

// An adventure holding every hostile value in the columns that take it, Nulls beside empty
// texts, every exit, synonyms, and colours in its settings row.
QString hostileAdventure(const QString& path)
{
    // Standard content is loaded into the new file first. A failed creation returns an empty path,
    // which roundTrip_data checks with isEmpty.
    const ConnectionPtr cn = AdventureSchema::createAdventure(path, &StandardContent::LoadStandardContent);
    if (!cn)
        return {};
    // Kept in a local list so that each loop pass reads the same texts by index.
    const QStringList texts = hostileTexts();
    // In number order: the text stands sorted by number, and comes back in that order.
    cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit5) VALUES (-2147483648, ' ', ' 7 ')"));
    // Location i+1 gets text i. The empty text is stored as Null here, while Messages keep it as
    // '', so both forms are present. exit1 holds the next id as text, and exits 11 and 12 hold
    // "11" and "12 " (with a trailing space).
    for (int i = 0; i < texts.size(); ++i) {
        cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit11, loc_exit12) VALUES (?, ?, ?, ?, ?)"),
                    {i + 1, texts[i].isEmpty() ? QVariant() : texts[i], QStringLiteral("%1").arg(i + 2), QStringLiteral("11"),
                     QStringLiteral("12 ")});
        // Messages take every text, the empty one as '', numbered from 0.
        cn->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (?, ?)"), {i, texts[i]});
        // evt_word takes at most the first 255 characters of each text, while evt_action takes the
        // whole text.
        cn->Execute(QStringLiteral("INSERT INTO Status (evt_word, evt_action) VALUES (?, ?)"), {texts[i].left(255), texts[i]});
    }
    // A Null description sits in the same row as an empty exit, so the text must keep the two
    // apart.
    cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit2) VALUES (100, NULL, '')"));
    // The largest 32-bit id, with every other column left at its default. Together with
    // -2147483648 it covers both ends of the range that refusedWithItsPlace enforces.
    cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id) VALUES (2147483647)"));
    // Object values are positional. The name holds an astral character, which takes two UTF-16
    // units.
    cn->Execute(QStringLiteral("INSERT INTO Objects VALUES (1, ?, 'yes', 3, 1, 0)"), {QString::fromUcs4(U"a \U0001F600 gem")});
    // An empty name and an empty second text sit beside a Null number.
    cn->Execute(QStringLiteral("INSERT INTO Objects VALUES (2, '', '', NULL, 0, 1)"));
    // Null texts and a negative number, for comparison with the row above.
    cn->Execute(QStringLiteral("INSERT INTO Objects VALUES (3, NULL, NULL, -1, 0, 0)"));
    // Four astral characters, which are eight QChars, stored as one word.
    cn->Execute(QString::fromUcs4(U"INSERT INTO Words VALUES (200, '\U0001F600\U0001F600\U0001F600\U0001F600')"));
    cn->Execute(QStringLiteral("INSERT INTO Words VALUES (13, 'ZZZZ')")); // a synonym stored out of number order
    // A word number with a Null word.
    cn->Execute(QStringLiteral("INSERT INTO Words VALUES (201, NULL)"));
    // A Null number with an empty word.
    cn->Execute(QStringLiteral("INSERT INTO Words VALUES (NULL, '')"));
    // Inserting event 500 and then deleting it leaves the Events counter in sqlite_sequence at 500
    // with no row that holds it. The dump compares sqlite_sequence, so only a text that carries
    // the counter reproduces this.
    cn->Execute(QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                               "VALUES (500, 'yes', '#', ?, NULL, 255)"),
                {QStringLiteral("msg 1\r\nmsg 2\r\n")});
    cn->Execute(QStringLiteral("DELETE FROM Events WHERE evt_id = 500"));
    // Event 400 is stored below that counter, with an empty word and an empty action.
    cn->Execute(QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_action) VALUES (400, '', '')"));
    // A system message that ends in two CR LF pairs, so the trailing breaks must survive exactly.
    cn->Execute(QStringLiteral("INSERT INTO SysMsg (sys_id, sys_msg) VALUES (99, ?)"), {QStringLiteral("tail\r\n\r\n")});
    // The settings row gets an adventure name with quotes, a colon and a hash, an empty author,
    // colours and a font flag stored as text, and the password in its stored form only.
    cn->Execute(QStringLiteral("UPDATE Sys SET sys_advname = ?, sys_writtenby = '', sys_date = '2024-02-29 13:45:00', "
                               "sys_backcolor = '&H00FF00FF&', sys_forecolor = '0', sys_defaultfont = 'yes', "
                               "sys_fontsize = 12, sys_password = ?"),
                {QStringLiteral("\"Quoted\": #1"), AdventurePassword::storedForm(QStringLiteral("Open Sesame"))});
    // The path is returned only after the connection is closed, so callers can open the file at
    // once.
    cn->Close();
    return path;
}

} // namespace

// Every slot shares the one temporary folder, so files made by one test or data row are still
// there for the next. Several tests remove their target first, or import with replace, for this
// reason.
class TestAdventureText : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Paths are built inside the shared temporary folder. The name is read as Latin-1.
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // The files in the test folder whose names hold `part`.
    QStringList filesLike(const QString& part) const
    {
        // Hidden is included because spare files start with a dot. Without it, a leftover spare
        // would go unseen and the "nothing written" checks would pass falsely.
        return QDir(dir.path()).entryList({QStringLiteral("*") + part + QStringLiteral("*")},
                                          QDir::Files | QDir::Hidden | QDir::System);
    }

    // A ScriptedPrompts object is held for the length of the import, as
    // unmadeFileIsReportedWithoutABox does when it counts the boxes shown. The replace flag
    // defaults to false, so an existing target gives Exists.
    ImportReport importInto(const QByteArray& text, const QString& file, bool replace = false)
    {
        Prompts::ScriptedPrompts prompts;
        return importText(text, file, replace);
    }

private slots:
    // Spares that a killed import-text left beside its target go when the next one on that
    // file starts; one that a live import holds stays, and so do other files' spares.
    void killedRunsSparesAreSwept()
    {
        // A folder of its own keeps this sweep apart from the spares the shared folder may hold.
        QTemporaryDir own;
        const QString target = own.filePath(QStringLiteral("swept.sk"));
        // Each spare is a small file of junk bytes. The lambda returns the full path so the live
        // one can be held.
        const auto spare = [&own](const char* name) {
            QFile f(own.filePath(QLatin1String(name)));
            f.open(QIODevice::WriteOnly);
            f.write("half an adventure");
            return f.fileName();
        };
        // Both the spare and its journal for the target file are made. They carry the same
        // eight-character tag and should both be swept.
        spare(".swept.sk.0badcafe.part");
        spare(".swept.sk.0badcafe.part-journal");
        // This spare belongs to another file, so the sweep must leave it.
        spare(".other.sk.0badcafe.part");
        const QString live = spare(".swept.sk.12345678.part");
        QString why;
        // The live spare is held through SpareFiles::hold. If holding fails, the test stops with
        // the reason given in why.
        SpareFiles::Held held = SpareFiles::hold(live, &why);
        QVERIFY2(held.isHeld(), qPrintable(why));

        // The smallest hand-written text that imports: one message, and no record counts.
        const ImportReport report = importInto("taleweave-adventure: 1\nhand-written: yes\nmessages:\n"
                                               "  - msg_id: 1\n    msg_text: \"x\"\n", target);
        QVERIFY2(report.outcome == Outcome::Imported, qPrintable(report.reason));
        // The two swept names are gone, including the journal matched by *.part*. The held spare
        // and the other file's spare remain, listed in the name order QDir gives by default.
        QCOMPARE(QDir(own.path()).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral(".other.sk.0badcafe.part"), QStringLiteral(".swept.sk.12345678.part")}));
    }

    // A file that cannot be made ends the import with the reason, and the import shows no box
    // of its own: its caller shows the reason.
    void unmadeFileIsReportedWithoutABox()
    {
        // The prompts object records what is shown, so the test can show that no box appeared.
        Prompts::ScriptedPrompts prompts;
        // The folder does not exist, so the adventure file cannot be created.
        const QString file = path("no-such-folder/made.sk");
        // A text with the format line and hand-written: yes but no records. It would be accepted
        // if the file could be made.
        const ImportReport report = importText(formatLine() + "\nhand-written: yes\n", file, false);
        QCOMPARE(report.outcome, Outcome::Failed);
        QVERIFY(!report.ok());
        QVERIFY2(report.reason.startsWith(QStringLiteral("The adventure file could not be made (")), qPrintable(report.reason));
        // For a failed outcome, reportText is the reason alone, with no "Line …, column …:" prefix
        // as refusals have.
        QCOMPARE(reportText(report), report.reason);
        QCOMPARE(prompts.shown().size(), 0);
        // Nothing is left at the path after the failure.
        QVERIFY(!QFileInfo::exists(file));
    }

    // The three sources are built once into the shared folder. Each becomes one data row that
    // roundTrip reads as source.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("source");
        Prompts::ScriptedPrompts prompts;
        // The largest adventure is generated while a ScriptedPrompts object is alive.
        QVERIFY(LargestAdventure::generate(path("largest.sk")).ok());
        QTest::newRow("largest adventure") << path("largest.sk");

        // A seeded adventure receives the small listing fixture, so this row tests a file built by
        // the listing importer.
        QVERIFY(!TestSupport::seededAdventure(path("listing.sk")).isEmpty());
        {
            const ConnectionPtr cn = AdventureFile::open(path("listing.sk"));
            QCOMPARE(ListingImport::importListing(*cn, fixture("listing-small-game.txt")).outcome,
                     ListingImport::Outcome::Imported);
            cn->Close();
        }
        QTest::newRow("imported listing") << path("listing.sk");

        // Building the hostile fixture must succeed, as shown by the path coming back non-empty.
        QVERIFY(!hostileAdventure(path("hostile.sk")).isEmpty());
        QTest::newRow("hostile values") << path("hostile.sk");
    }

    // There are three checks. The export-import-export cycle gives the same bytes, the copy holds
    // the same schema and rows as the source, and a second export of the source repeats the first.
    void roundTrip()
    {
        QFETCH(QString, source);
        const QByteArray first = exported(source);
        // Each export begins with the format line on its own line.
        QVERIFY(first.startsWith(formatLine() + '\n'));
        // The copy sits beside its source under a ".copy.sk" suffix, so each data row has its own
        // copy.
        const QString copy = source + QStringLiteral(".copy.sk");
        const ImportReport report = importInto(first, copy);
        QVERIFY2(report.outcome == Outcome::Imported, qPrintable(reportText(report)));
        const QByteArray second = exported(copy);
        // Equal text alone could hide a difference that the text does not show. The dump below
        // also compares value types, Nulls and the counters.
        QCOMPARE(second, first);
        QCOMPARE(dump(copy), dump(source));
        QCOMPARE(exported(source), first); // two exports of one file are the same bytes
    }

    // Rows are named by index, "0" to "33", in the order of hostileTexts.
    void eachHostileTextComesBack_data()
    {
        QTest::addColumn<QString>("text");
        const QStringList texts = hostileTexts();
        for (int i = 0; i < texts.size(); ++i)
            QTest::addRow("%d", i) << texts[i];
    }

    // Each hostile text is stored alone as message 1 in a fresh seeded adventure. It must come
    // back unchanged and as text.
    void eachHostileTextComesBack()
    {
        QFETCH(QString, text);
        const QString source = path("one.sk");
        const QString copy = path("one-copy.sk");
        // Both files are removed first because the folder is shared between data rows. An existing
        // copy would make the import end as Exists.
        QFile::remove(source);
        QFile::remove(copy);
        QVERIFY(!TestSupport::seededAdventure(source).isEmpty());
        {
            const ConnectionPtr cn = AdventureFile::open(source);
            cn->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, ?)"), {text});
            cn->Close();
        }
        QCOMPARE(importInto(exported(source), copy).outcome, Outcome::Imported);
        const ConnectionPtr cn = AdventureFile::open(copy);
        const QVariant back = cn->scalar(QStringLiteral("SELECT msg_text FROM Messages WHERE msg_id = 1"));
        // Null is checked on its own line because toString of a Null is also empty. Without this
        // check, the empty text could come back as Null and still pass the comparison below.
        QVERIFY(!back.isNull());
        QCOMPARE(back.toString(), text);
        // typeof must be text, so values such as "007", "1e3" or "null" do not come back as a
        // number or a Null.
        QCOMPARE(cn->scalar(QStringLiteral("SELECT typeof(msg_text) FROM Messages WHERE msg_id = 1")).toString(),
                 QStringLiteral("text"));
    }

    // A multi-line text is written as a block under its field, indented six spaces.
    void multiLineTextsStandAsBlocks()
    {
        const QString source = path("blocks.sk");
        QVERIFY(!TestSupport::seededAdventure(source, {QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES "
                                                                      "(1, 'A damp cellar.' || char(13, 10) || 'Steps lead up.')"),
                                                       QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES "
                                                                      "(2, 'A hall.' || char(10) || 'Doors.' || char(10))")})
                     .isEmpty());
        const QByteArray text = exported(source);
        // Location 1 uses CR LF and has no final break. It is written with the !crlf tag and the
        // |- style, which strips the last break.
        QVERIFY(text.contains("    loc_desc: !crlf |-\n      A damp cellar.\n      Steps lead up.\n"));
        // Location 2 uses LF and ends in one break, so it is written in the plain | style with no
        // tag.
        QVERIFY(text.contains("    loc_desc: |\n      A hall.\n      Doors.\n"));
    }

    // Stable block output means that changing one line of a description changes exactly one line
    // of the export. This keeps text diffs small.
    void oneChangedDescriptionIsOneChangedLine()
    {
        const QString source = path("diff.sk");
        QVERIFY(!TestSupport::seededAdventure(
                     source, {QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (1, 'Line one.' || char(13, 10) || "
                                             "'Line two.' || char(13, 10) || 'Line three.')"),
                              QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'Elsewhere.')")})
                     .isEmpty());
        // The export is split on LF. The CR LF inside the description is not part of the written
        // lines, as multiLineTextsStandAsBlocks shows.
        const QList<QByteArray> before = exported(source).split('\n');
        {
            const ConnectionPtr cn = AdventureFile::open(source);
            // Only the middle line of location 1 is changed, in place, in the stored text.
            cn->Execute(QStringLiteral("UPDATE Locations SET loc_desc = replace(loc_desc, 'Line two.', 'Line 2, changed.') "
                                       "WHERE loc_id = 1"));
            cn->Close();
        }
        const QList<QByteArray> after = exported(source).split('\n');
        // The same number of lines lets each line be compared by position.
        QCOMPARE(after.size(), before.size());
        QList<QByteArray> changed;
        for (int i = 0; i < before.size(); ++i)
            if (before[i] != after[i])
                changed << after[i];
        // The one changed line is the new middle line, with its six-space block indent.
        QCOMPARE(changed, QList<QByteArray>{"      Line 2, changed."});
    }

    // Exporting onto the open adventure's own path must throw and must leave the file byte for
    // byte.
    void exportNeverReplacesItsAdventure()
    {
        const QString source = path("self.sk");
        QVERIFY(!TestSupport::seededAdventure(source).isEmpty());
        // The raw bytes are read before the attempt, so any write at all would be detected.
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const ConnectionPtr cn = AdventureFile::open(source);
        // VbError is the exception exportToFile raises when the target is the source.
        QVERIFY_THROWS_EXCEPTION(VbError, exportToFile(*cn, source));
        cn->Close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // Only the stored form of the password may appear in the export, quoted as a string.
    void passwordOnlyInItsStoredForm()
    {
        const QString source = path("password.sk");
        const QString stored = AdventurePassword::storedForm(QStringLiteral("Open Sesame"));
        // The stored form is spliced into the SQL as a quoted literal.
        QVERIFY(!TestSupport::seededAdventure(source, {QStringLiteral("UPDATE Sys SET sys_password = '%1'").arg(stored)}).isEmpty());
        const QByteArray text = exported(source);
        QVERIFY(!text.contains("Open Sesame"));
        QVERIFY(text.contains("sys_password: \"" + stored.toUtf8() + '"'));
    }

    // Walkthrough sections appear in the text only when the adventure has the walkthrough tables.
    // The import creates those tables only from such sections.
    void walkthroughsGoWithTheText()
    {
        const QString source = path("walk.sk");
        QVERIFY(!TestSupport::seededAdventure(source).isEmpty());
        const QString copy = path("walk-copy.sk");
        // Without the tables the text has no walkthrough sections and the import makes none.
        QVERIFY(!exported(source).contains("walkthroughs"));
        QCOMPARE(importInto(exported(source), copy).outcome, Outcome::Imported);
        QVERIFY(!AdventureFile::open(copy)->tableNames().contains(QStringLiteral("Walkthroughs")));
        // The copy is removed so that the second import below does not end as Exists.
        QFile::remove(copy);
        {
            const ConnectionPtr cn = AdventureFile::open(source);
            // The tables are made first. The rows then cover a number beyond 32 bits, a CR LF
            // text, an empty text and a Null.
            Walkthrough::Store::ensureTables(*cn);
            cn->Execute(QStringLiteral("INSERT INTO Walkthroughs VALUES (1, 'Whole game', 4294967295, '2025-01-01T10:00:00', '')"));
            cn->Execute(QStringLiteral("INSERT INTO WalkthroughSteps VALUES (1, 1, 'start', '', 'You wake.\r\n')"));
            cn->Execute(QStringLiteral("INSERT INTO WalkthroughSteps VALUES (1, 2, 'line', 'get lamp', NULL)"));
            cn->Close();
        }
        const QByteArray text = exported(source);
        // The section follows the same two-space list layout as the built-in sections.
        QVERIFY(text.contains("walkthroughs:\n  - wlk_id: 1\n"));
        QCOMPARE(importInto(text, copy).outcome, Outcome::Imported);
        // With walkthroughs present, the round trip must still repeat the text exactly and the
        // rows must match the source.
        QCOMPARE(exported(copy), text);
        QCOMPARE(dump(copy), dump(source));
    }

    // The spelling's own words and language travel in sections of their own, as the
    // walkthroughs do; a text without them makes a file without their tables.
    void spellingTablesGoWithTheText()
    {
        const QString source = path("words.sk");
        QVERIFY(!TestSupport::seededAdventure(source).isEmpty());
        const QString copy = path("words-copy.sk");
        // The text has no section whose name starts with "adventure-", so neither adventure-words
        // nor adventure-language appears.
        QVERIFY(!exported(source).contains("adventure-"));
        QCOMPARE(importInto(exported(source), copy).outcome, Outcome::Imported);
        // With no such sections, the copy has no words table at all, not even an empty one.
        QVERIFY(!AdventureFile::open(copy)->tableNames().contains(QLatin1String(SpellingTables::WordsTable)));
        // The copy is removed so that the next import into it is not refused as Exists.
        QFile::remove(copy);
        {
            const ConnectionPtr cn = AdventureFile::open(source);
            SpellingTables::ensureWords(*cn);
            SpellingTables::ensureLanguage(*cn);
            // The ids are 3 and 7, so a gap in the numbering must survive the round trip.
            cn->Execute(QStringLiteral("INSERT INTO AdventureWords (adw_id, adw_text) VALUES (3, 'Zorkmid'), (7, 'grue')"));
            // A single language with lng_id 1. A record numbered 2 is refused in
            // refusedWithItsPlace.
            cn->Execute(QStringLiteral("INSERT INTO AdventureLanguage (lng_id, lng_name) VALUES (1, 'de_DE')"));
            cn->Close();
        }
        const QByteArray text = exported(source);
        QVERIFY(text.contains("adventure-words:\n  - adw_id: 3\n    adw_text: \"Zorkmid\"\n  - adw_id: 7\n"));
        QVERIFY(text.contains("adventure-language:\n  - lng_id: 1\n    lng_name: \"de_DE\"\n"));
        QCOMPARE(importInto(text, copy).outcome, Outcome::Imported);
        QCOMPARE(exported(copy), text);
        QCOMPARE(dump(copy), dump(source));
    }

    // Saved games go into the text only when the first export option is set.
    void savedGamesOnlyWhenAskedFor()
    {
        const QString source = path("saves.sk");
        QVERIFY(!TestSupport::seededAdventure(source, {QStringLiteral("INSERT INTO Saves VALUES (1, 'before the door', 3)"),
                                                       QStringLiteral("INSERT INTO SavesFlags VALUES (1, '0,1,0')")})
                     .isEmpty());
        // A plain export leaves the Saves and SavesFlags rows out entirely.
        QVERIFY(!exported(source).contains("saves"));
        const QByteArray text = exported(source, {true});
        QVERIFY(text.contains("saves:\n  - sav_id: 1\n    sav_name: \"before the door\"\n"));
        const QString copy = path("saves-copy.sk");
        QCOMPARE(importInto(text, copy).outcome, Outcome::Imported);
        // The dump covers Saves and SavesFlags, so their rows come back with the option set.
        QCOMPARE(dump(copy), dump(source));
    }

    // Lines and columns count from 1. A row with an empty reason checks only the place.
    void refusedWithItsPlace_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("why");
        const QByteArray head = formatLine() + "\nlocations:\n  - loc_id: 1\n";
        // In `    loc_desc: "closed" too soon"`, the opening quote is column 15 and "closed" ends
        // at column 22. The refusal points at column 24, the first character after the closed
        // quote.
        QTest::newRow("syntax") << head + "    loc_desc: \"closed\" too soon\"\n" << 4 << 24 << QString();
        // Three spaces instead of four put the field at column 4, which is the reported column.
        QTest::newRow("bad indent") << head + "   loc_desc: ~\n  x\n" << 4 << 4 << QString();
        // "  - loc_id: " is 12 characters long, so the number starts at column 13.
        QTest::newRow("number past 32 bits") << formatLine() + "\nlocations:\n  - loc_id: 2147483648\n" << 3 << 13
                                             << QStringLiteral("locations, record 1, field loc_id: 2147483648 is out of range");
        // Nine characters is too long for an exit. The value starts at column 16, after "
        // loc_exit3: ".
        QTest::newRow("exit too long") << head + "    loc_exit3: \"123456789\"\n" << 4 << 16
                                       << QStringLiteral("locations, record 1 (loc_id 1), field loc_exit3: the text is 9 characters long");
        // A yes/no field takes only 0 or 1. The value 2 is at column 18, after "    obj_carried:
        // ".
        QTest::newRow("yes/no of 2") << formatLine() + "\nobjects:\n  - obj_id: 4\n    obj_carried: 2\n" << 4 << 18
                                     << QStringLiteral("objects, record 1 (obj_id 4), field obj_carried: 2 is out of range");
        QTest::newRow("not a number") << head + "    loc_exit1: ~\n  - loc_id: one\n" << 5 << 13
                                      << QStringLiteral("locations, record 2, field loc_id: \"one\" is not a whole number");
        // An unknown field is reported at its key, at column 5.
        QTest::newRow("unknown field") << head + "    loc_colour: \"red\"\n" << 4 << 5
                                       << QStringLiteral("there is no field loc_colour in locations");
        QTest::newRow("a second language") << formatLine() + "\nadventure-language:\n  - lng_id: 2\n    lng_name: \"en_GB\"\n"
                                           << 3 << 13
                                           << QStringLiteral("adventure-language, record 1, field lng_id: 2 is out of range");
        QTest::newRow("missing number") << formatLine() + "\nmessages:\n  - msg_text: \"hi\"\n" << 3 << 5
                                        << QStringLiteral("messages, record 1, field msg_id: the field is missing");
        QTest::newRow("no format line") << QByteArray("locations: []\n") << 1 << 1
                                        << QStringLiteral("This is not an adventure text");
        // The version value follows the 21-character key and space, at column 22.
        QTest::newRow("other version") << QByteArray("taleweave-adventure: 9\n") << 1 << 22
                                       << QStringLiteral("Version 9 of the adventure text is not known");
        QTest::newRow("unknown section") << formatLine() + "\nmonsters: []\n" << 2 << 1
                                         << QStringLiteral("There is no section monsters");
        QTest::newRow("section twice") << formatLine() + "\nmessages: []\nmessages: []\n" << 3 << 1
                                       << QStringLiteral("The section messages appears twice");
        // Anchors and aliases are refused at the anchor itself, at column 13.
        QTest::newRow("anchor and alias") << formatLine() + "\nmessages:\n  - msg_id: &n 1\n  - msg_id: *n\n" << 3 << 13
                                          << QStringLiteral("anchors");
        QTest::newRow("anchor on a list") << formatLine() + "\nmessages: &all\n  - msg_id: 1\n" << 2 << 11
                                          << QStringLiteral("anchors");
        // The outer bracket at column 15 is reported, not the inner list.
        QTest::newRow("nested value") << head + "    loc_desc: [1, [2]]\n" << 4 << 15
                                      << QStringLiteral("A list is not expected here");
        QTest::newRow("duplicate number") << head + "  - loc_id: 1\n" << 4 << 5
                                          << QStringLiteral("locations, record 2 (loc_id 1): the record cannot be stored");
        // The column counts bytes. In `"caf` the bad byte comes after 18 of them, so it is
        // reported at column 19.
        QTest::newRow("not UTF-8") << head + "    loc_desc: \"caf\xe9\"\n" << 4 << 19 << QStringLiteral("The text is not UTF-8");
        QTest::newRow("empty") << QByteArray() << 1 << 1 << QStringLiteral("The text is empty");
        // The first bracket is at column 12. The 33rd, the first one past 32, is at 12 + 32 = 44.
        QTest::newRow("deep nesting") << formatLine() + "\nlocations: " + QByteArray(5000, '[') << 2 << 44
                                      << QStringLiteral("nest more than 32 deep");
    }

    // The check is a refusal at the expected place, with a reason that contains the row's text. No
    // file may be left under the name, and no hidden spare either.
    void refusedWithItsPlace()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, why);
        const QString file = path("refused.sk");
        const ImportReport report = importInto(text, file);
        QCOMPARE(report.outcome, Outcome::Refused);
        QCOMPARE(report.line, line);
        // The column is compared whenever a row gives one, including the syntax rows, which give a
        // column but no reason.
        if (why.isEmpty() || column > 0)
            QCOMPARE(report.column, column);
        QVERIFY2(report.reason.contains(why), qPrintable(report.reason));
        // reportText for a refusal starts with the line and column, in the form "Line N, column M:
        // ".
        QVERIFY(reportText(report).startsWith(QStringLiteral("Line %1, column %2: ").arg(line).arg(report.column)));
        // Nothing written: neither the adventure nor the file it was built in.
        QVERIFY(!AdventureFile::exists(file));
        QCOMPARE(filesLike(QStringLiteral("refused")), QStringList());
    }

    // An existing file is replaced only when replace is asked for and the text imports.
    void existingFileOnlyReplacedWhenAsked()
    {
        const QString file = path("existing.sk");
        QVERIFY(!TestSupport::seededAdventure(file, {QStringLiteral("INSERT INTO Messages VALUES (1, 'old')")}).isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // The new text has one message and no vocabulary. It is marked hand-written, so it needs
        // no record counts.
        const QByteArray text = formatLine() + "\nhand-written: yes\nmessages:\n  - msg_id: 1\n    msg_text: \"new\"\n";

        // Without replace, the existing file ends the import as Exists.
        QCOMPARE(importInto(text, file).outcome, Outcome::Exists);
        // A refused text leaves the old file byte for byte, even when replacing was asked for.
        QCOMPARE(importInto(text + "  - msg_id: x\n", file, true).outcome, Outcome::Refused);
        // The old bytes are unchanged after the refusal.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        f.close();
        // No spare is left behind by the refused replacement.
        QCOMPARE(filesLike(QStringLiteral(".part")), QStringList());

        // With replace and a good text, the file is rebuilt from the text.
        QCOMPARE(importInto(text, file, true).outcome, Outcome::Imported);
        const ConnectionPtr cn = AdventureFile::open(file);
        QCOMPARE(cn->scalar(QStringLiteral("SELECT msg_text FROM Messages")).toString(), QStringLiteral("new"));
        // Words is empty because the text has no vocabulary section. The check passes only if none
        // of the old file's Words rows is carried over.
        QCOMPARE(cn->scalar(QStringLiteral("SELECT count(*) FROM Words")).toInt(), 0);
    }

    // A large text is read in pieces; whatever a piece cannot settle is read whole, so the
    // answer is the one a whole reading gives: a refusal deep in the text names its own line,
    // and a quoted text that runs over lines reads as it does in a small text.
    void largeTextReadsAsAWhole()
    {
        // A ScriptedPrompts object is alive while the largest adventure is generated.
        Prompts::ScriptedPrompts prompts;
        const QString source = path("large.sk");
        QVERIFY(LargestAdventure::generate(source).ok());
        const QByteArray text = exported(source);
        // The text must be larger than 1 << 18 bytes (262144), so it is read in pieces.
        QVERIFY(text.size() > (qsizetype(1) << 18));

        const QByteArray key = "    evt_word1no: ";
        // Searching for the key with a leading LF finds it at the start of a line. Adding 1 skips
        // the LF, so at is where that line begins.
        const qsizetype at = text.lastIndexOf("\n" + key) + 1;
        const qsizetype eol = text.indexOf('\n', at);
        QByteArray bad = text;
        // The last event's word number is set to 2147483648, just past 32 bits, deep in the text.
        bad.replace(at, eol - at, key + "2147483648");
        const ImportReport refusedReport = importInto(bad, path("large-bad.sk"));
        QCOMPARE(refusedReport.outcome, Outcome::Refused);
        // The expected line is the count of LFs before the edited line plus one.
        QCOMPARE(refusedReport.line, int(text.left(at).count('\n')) + 1);
        // The key is 17 characters long, so the bad value starts at column 18.
        QCOMPARE(refusedReport.column, int(key.size()) + 1);
        QVERIFY(!AdventureFile::exists(path("large-bad.sk")));

        // The quoted text contains lines that look like a new section and a list item. A piece
        // read on its own could take them as structure, but read whole they stay inside the quote.
        const QByteArray quoted = "    sys_msg: \"What\nstatus: []\n  - now?\"\n";
        QByteArray runOn = text;
        // The export must hold this system message, which the replacement below depends on.
        const qsizetype msg = runOn.indexOf("    sys_msg: \"What now?\"\n");
        QVERIFY(msg > 0);
        runOn.replace(msg, qsizetype(strlen("    sys_msg: \"What now?\"\n")), quoted);
        // The same quoted value in a small hand-written text gives the answer a whole reading
        // gives.
        const QByteArray small = formatLine() + "\nhand-written: yes\nsystem-messages:\n  - sys_id: 2\n" + quoted;
        const ImportReport big = importInto(runOn, path("large-runon.sk"));
        const ImportReport little = importInto(small, path("small-runon.sk"));
        QCOMPARE(big.outcome, little.outcome);
        // Either both import and hold the same message, or both are refused for the same reason.
        if (big.outcome == Outcome::Imported) {
            const auto message = [](const QString& file) {
                return AdventureFile::open(file)->scalar(QStringLiteral("SELECT sys_msg FROM SysMsg WHERE sys_id = 2"));
            };
            QCOMPARE(message(path("large-runon.sk")), message(path("small-runon.sk")));
        } else {
            QCOMPARE(big.reason, little.reason);
        }
    }

    // Only a whole text has its record counts, last: a text cut anywhere, at a record's end
    // or inside a quoted or block text, is refused, and nothing is written.
    void cutTextIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("at every line end") << QStringLiteral("lines");
        QTest::newRow("inside quoted texts") << QStringLiteral("quoted");
        QTest::newRow("inside block texts") << QStringLiteral("block");
    }

    // Each cut of a whole export must be refused, so only complete texts import.
    void cutTextIsRefused()
    {
        QFETCH(QString, kind);
        const QString source = path("small.sk");
        // small.sk is made once and kept in the shared folder for the later data rows. With no
        // content loader, the only records are the ones inserted here.
        if (!AdventureFile::exists(source)) {
            const ConnectionPtr cn = AdventureSchema::createAdventure(source, nullptr);
            QVERIFY(cn);
            cn->Execute(QStringLiteral("INSERT INTO Sys (sys_advname, sys_objcarried, sys_startlocation) VALUES ('Small', 4, 1)"));
            // This description has three lines, so it is exported as a block text for the "block"
            // cuts.
            cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, ?, '2')"),
                        {QStringLiteral("A damp cellar.\nSteps lead up.\nA door stands to the north.")});
            // This one-line description is exported as a quoted text long enough to be cut inside.
            cn->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'A hall with a long quoted description')"));
            cn->Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'The door creaks open.')"));
            cn->Execute(QStringLiteral("INSERT INTO Events (evt_word1, evt_action) VALUES ('open', 'at 1 message 1 done')"));
            cn->Close();
        }
        const QByteArray whole = exported(source);
        // The record counts close the text and name every section with its count, including the
        // empty ones.
        QVERIFY(whole.endsWith("record-counts:\n  settings: 1\n  locations: 2\n  objects: 0\n  messages: 1\n"
                               "  system-messages: 0\n  vocabulary: 0\n  events: 1\n  status: 0\n"));
        // Replace is set because whole.sk already exists from an earlier data row.
        QCOMPARE(importInto(whole, path("whole.sk"), true).outcome, Outcome::Imported);

        QList<qsizetype> cuts;
        // The loop stops one short of the end, so every cut keeps at most all but the last byte
        // and never gives back the whole text.
        for (qsizetype i = 0; i < whole.size() - 1; ++i) {
            const char c = whole[i];
            // A cut after each LF ends the text at the start of a line, that is, at the end of a
            // record or field.
            if (kind == QLatin1String("lines") && c == '\n')
                cuts << i + 1;
            // Within a quoted text: between its quotes, after its first character.
            if (kind == QLatin1String("quoted") && c == '"' && i > 0 && whole[i - 1] == ' ')
                cuts << i + 2 << whole.indexOf('"', i + 1) - 1 << whole.indexOf('"', i + 1);
            // Within a block text's lines.
            if (kind == QLatin1String("block") && whole.mid(i, 7) == "\n      ")
                cuts << i + 8 << whole.indexOf('\n', i + 1);
        }
        // At least three cuts are required, so the text really has the lines, quoted texts or
        // blocks that the row is about.
        QVERIFY(cuts.size() >= 3);
        for (const qsizetype at : cuts) {
            const QString file = path("cut.sk");
            const ImportReport report = importInto(whole.left(at), file);
            // On failure, the message shows the cut position, the twelve bytes before it, and the
            // report.
            QVERIFY2(report.outcome == Outcome::Refused,
                     qPrintable(QStringLiteral("cut at %1 (%2): %3").arg(at).arg(QString::fromUtf8(whole.mid(at - 12, 12)), reportText(report))));
            QVERIFY(!AdventureFile::exists(file));
            // Every cut is imported into the same name, so a spare left by any of them shows up
            // here.
            QCOMPARE(filesLike(QStringLiteral("cut")), QStringList());
        }
    }

    // The counts are checked against the text, and stand last.
    void recordCountsMustFitTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        // The head holds one message, so a correct count for messages is 1.
        const QByteArray head = formatLine() + "\nmessages:\n  - msg_id: 1\n    msg_text: \"a\"\n";
        QTest::newRow("no counts") << head << QStringLiteral("The text ends before its last table; it may be cut off.");
        QTest::newRow("a count too many") << head + "record-counts:\n  messages: 2\n"
                                          << QStringLiteral("record-counts: messages holds 1 records in the text, not 2");
        QTest::newRow("a section without its count")
            << head + "events: []\nrecord-counts:\n  messages: 1\n" << QStringLiteral("it may be cut off");
        QTest::newRow("a count of no section") << head + "record-counts:\n  messages: 1\n  events: 0\n"
                                               << QStringLiteral("record-counts: the text has no section events");
        QTest::newRow("a section after the counts") << head + "record-counts:\n  messages: 1\nevents: []\n"
                                                    << QStringLiteral("events comes after record-counts");
        // hand-written must follow the format line directly. Placed anywhere else, it is refused.
        QTest::newRow("hand-written not at the top") << head + "hand-written: yes\n"
                                                     << QStringLiteral("hand-written stands right after the first line");
        // "hand-written: no" does not lift the need for record counts, so a text without them is
        // refused as cut off.
        QTest::newRow("hand-written no") << formatLine() + "\nhand-written: no\nmessages: []\n"
                                         << QStringLiteral("it may be cut off");
    }

    // After each refusal, a good text imports into the same name, which shows that nothing was
    // left there to make it Exists. The file is removed afterwards so that the next data row
    // starts clean.
    void recordCountsMustFitTheText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        const QString file = path("counts.sk");
        const ImportReport report = importInto(text, file);
        QCOMPARE(report.outcome, Outcome::Refused);
        QVERIFY2(report.reason.contains(why), qPrintable(report.reason));
        QVERIFY(report.line > 0);
        QVERIFY(!AdventureFile::exists(file));
        QCOMPARE(importInto(formatLine() + "\nmessages:\n  - msg_id: 1\n    msg_text: \"a\"\nrecord-counts:\n  messages: 1\n", file).outcome,
                 Outcome::Imported);
        AdventureFile::remove(file);
    }

    // Brackets cost the parser memory and time beyond their size; they are refused at their
    // place before it reads them, and quickly. Brackets in texts are texts.
    void hostileShapesRefusedAtTheirPlace_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("why");
        // "    loc_desc: " is 14 characters, so the first bracket is at column 15.
        const QByteArray head = formatLine() + "\nlocations:\n  - loc_id: 1\n    loc_desc: ";
        const QString deep = QStringLiteral("nest more than 32 deep");
        const QString wide = QStringLiteral("holds more than 50000 values");
        // The 33rd bracket is at 15 + 32 = 47.
        QTest::newRow("unclosed [ in a record") << head + QByteArray(400000, '[') << 4 << 47 << deep;
        // Replacing "{{" with "[{" gives an alternating run starting with '[' at column 12. The
        // 33rd bracket is at column 44.
        QTest::newRow("unclosed [{ in a section") << formatLine() + "\nlocations: " + QByteArray(400000, '{').replace("{{", "[{")
                                                  << 2 << 44 << deep;
        // Each unit `["]]", ` is seven characters and opens one list. The quoted brackets inside
        // do not count toward the depth.
        QTest::newRow("brackets between quoted brackets") << formatLine() + "\nlocations: " + QByteArray("[\"]]\", ").repeated(60000)
                                                          << 2 << 12 + 32 * 7 << deep; // the 33rd list
        QTest::newRow("many values in brackets") << formatLine() + "\nlocations: [[" + QByteArray("a, ").repeated(60000) << 2 << 14 + 24999 * 3 << wide; // the 50001st value
        // The first line is 22 characters, so its lone CR is at column 23.
        QTest::newRow("CR-only line ends") << QByteArray("taleweave-adventure: 1\rsettings: []\r") << 1 << 23
                                           << QStringLiteral("The lines of the text end in CR only");
        // A column of 0 means only the line is checked for the long key.
        QTest::newRow("long key") << formatLine() + "\n" + QByteArray(400000, 'k') + ": 1\n" << 2 << 0 << QString();
        // The reason names the section but stays short. The size check in the test below keeps it
        // under 400 characters.
        QTest::newRow("long section name") << formatLine() + "\n" + QByteArray(1000, 'k') + ": []\n" << 2 << 1
                                           << QStringLiteral("There is no section kkkk");
    }

    // Each hostile shape must be refused, at its place when a column is given, with a short reason
    // and nothing written.
    void hostileShapesRefusedAtTheirPlace()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, why);
        const QString file = path("shape.sk");
        const ImportReport report = importInto(text, file);
        QCOMPARE(report.outcome, Outcome::Refused);
        QCOMPARE(report.line, line);
        if (column > 0)
            QCOMPARE(report.column, column);
        QVERIFY2(report.reason.contains(why), qPrintable(report.reason));
        // The refusal quotes no more than the start of a value.
        QVERIFY2(report.reason.size() < 400, qPrintable(report.reason.left(400)));
        QVERIFY(!AdventureFile::exists(file));
        QCOMPARE(filesLike(QStringLiteral("shape")), QStringList());
    }

    // Brackets inside quoted, block and plain texts are text and must not count toward the nesting
    // limits.
    void bracketsInTextsAreTexts()
    {
        const QString source = path("brackets.sk");
        // Each side holds 200 brackets, far past the 32-deep limit, with a quote and a hash
        // between them.
        const QString many = QString(200, u'[') + QStringLiteral(" \"{ # ") + QString(200, u'{');
        QVERIFY(!TestSupport::seededAdventure(source, {QStringLiteral("INSERT INTO Messages VALUES (1, '%1')").arg(many),
                                                       QStringLiteral("INSERT INTO Messages VALUES (2, '%1')").arg(many + u'\n' + many),
                                                       QStringLiteral("INSERT INTO Messages VALUES (3, '\" [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[')")})
                     .isEmpty());
        const QByteArray text = exported(source);
        const QString file = path("brackets-back.sk");
        const ImportReport report = importInto(text, file);
        QVERIFY2(report.outcome == Outcome::Imported, qPrintable(reportText(report)));
        // The round trip must repeat the export byte for byte.
        QCOMPARE(exported(file), text);
        // Written by hand: brackets in plain texts, over lines too.
        const QByteArray hand = formatLine() + "\nhand-written: yes\nmessages:\n  - msg_id: 1\n    msg_text: a " + QByteArray(40, '[')
            + " b\n      \"c " + QByteArray(40, '{') + "\n  - msg_id: 2\n    msg_text: |\n      \"" + QByteArray(40, '[') + "\n";
        const ImportReport handReport = importInto(hand, path("brackets-hand.sk"));
        QVERIFY2(handReport.outcome == Outcome::Imported, qPrintable(reportText(handReport)));
    }

    void refusalQuotesAtMost80Characters()
    {
        // The id has 1 << 20 digits, far too long to quote in a reason.
        const QByteArray longNumber(1 << 20, '7');
        const ImportReport report = importInto(formatLine() + "\nmessages:\n  - msg_id: " + longNumber + "\n", path("long.sk"));
        QCOMPARE(report.outcome, Outcome::Refused);
        // The reason quotes exactly 80 digits followed by a horizontal ellipsis.
        QVERIFY2(report.reason.contains(QString(80, u'7') + QChar(0x2026)), qPrintable(report.reason.left(300)));
        QVERIFY(!report.reason.contains(QString(81, u'7')));
    }

    // Values the player cannot load are stored as written, with a warning that names the
    // record, the field and what the player does.
    void warnsOfValuesThePlayerCannotLoad_data()
    {
        // Each row supplies the records to import and the start or part of the one warning
        // expected.
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("warning");
        QTest::newRow("message past 255") << QByteArray("messages:\n  - msg_id: 1025\n    msg_text: \"x\"\n")
                                          << QStringLiteral("messages, record 1 (msg_id 1025), field msg_id: 1025 is past what the story "
                                                            "engine holds (numbers 0 to 255); it and any like it are imported, but the "
                                                            "player shows \"Subscript out of range\"");
        QTest::newRow("system message -1") << QByteArray("system-messages:\n  - sys_id: -1\n    sys_msg: \"x\"\n")
                                           << QStringLiteral("system-messages, record 1 (sys_id -1), field sys_id: -1 is past");
        QTest::newRow("missing text") << QByteArray("system-messages:\n  - sys_id: 3\n")
                                      << QStringLiteral("system-messages, record 1 (sys_id 3), field sys_msg: the field is missing, so it "
                                                        "holds no value (~); it and any like it are imported, but the player shows "
                                                        "\"Invalid use of Null\"");
        QTest::newRow("settings without a start") << QByteArray("settings:\n  - sys_advname: \"A\"\n    sys_objcarried: 4\n")
                                                  << QStringLiteral("field sys_startlocation: the field is missing");
        QTest::newRow("event word past 16 bits") << QByteArray("events:\n  - evt_id: 1\n    evt_action: \"x\"\n    evt_word1no: 40000\n    evt_word2no: 0\n")
                                                 << QStringLiteral("field evt_word1no: 40000 is past what the story engine holds (word "
                                                                   "numbers -32768 to 32767); it and any like it are imported, but the "
                                                                   "player shows \"Overflow\"");
    }

    // A warning does not stop the import. A second record of the same kind adds no second warning.
    void warnsOfValuesThePlayerCannotLoad()
    {
        QFETCH(QByteArray, records);
        QFETCH(QString, warning);
        const QString file = path("warned.sk");
        QFile::remove(file);
        // The text is hand-written, so the records import without record counts.
        const ImportReport report = importInto(formatLine() + "\nhand-written: yes\n" + records, file);
        QVERIFY2(report.outcome == Outcome::Imported, qPrintable(reportText(report)));
        QCOMPARE(report.warnings.size(), 1);
        QVERIFY2(report.warnings.first().startsWith(warning) || report.warnings.first().contains(warning),
                 qPrintable(report.warnings.first()));
        // One of a kind is enough.
        QFile::remove(file);
        // The same records are copied with their numbers changed, and the section's first line is
        // dropped so the copy joins the same section. For example, "messages:" gains a second
        // record with msg_id 1026.
        const ImportReport twice = importInto(formatLine() + "\nhand-written: yes\n" + records
                                                  + QByteArray(records).replace("1025", "1026").replace("-1", "-2").replace(": 3\n", ": 4\n")
                                                        .replace("40000", "40001").mid(records.indexOf('\n') + 1),
                                              file);
        // In the settings row none of the replacements applies, so the second record repeats the
        // first. The warning count is checked only when the import succeeds.
        if (twice.outcome == Outcome::Imported)
            QCOMPARE(twice.warnings.size(), 1);
    }

    // An export of the demo adventure must import with no warnings.
    void exportedAdventuresGiveNoWarnings()
    {
        const ImportReport report = importInto(exported(TestPaths::demo()), path("demo-back.sk"));
        QCOMPARE(report.outcome, Outcome::Imported);
        QCOMPARE(report.warnings, QStringList());
    }

    // A pipe is read only as far as the largest text, not to its end.
    void endlessInputIsReadOnlyToTheLimit()
    {
        // A sequential device that fills every read with spaces and never ends. given counts the
        // bytes it has handed out.
        class Endless : public QIODevice {
        public:
            qint64 given = 0;
            // Sequential means the reader cannot ask for a size and must read until it stops on
            // its own.
            bool isSequential() const override { return true; }

        protected:
            qint64 readData(char* data, qint64 most) override
            {
                std::memset(data, ' ', size_t(most));
                given += most;
                return most;
            }
            // The device is for reading only, so any write fails with -1.
            qint64 writeData(const char*, qint64) override { return -1; }
        } input;
        // Unbuffered sends each read straight to readData, so given counts only what the import
        // asked for.
        QVERIFY(input.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        constexpr qsizetype Largest = qsizetype(1) << 20;
        // The limit is 1 MiB. The import must stop reading once the text exceeds it.
        const ImportReport report = importTextFrom(input, path("endless.sk"), false, Largest);
        QCOMPARE(report.outcome, Outcome::Refused);
        QCOMPARE(report.reason, QStringLiteral("The text is too large for an adventure."));
        // The import may read past the limit, but by no more than three times its size.
        QVERIFY2(input.given <= 3 * Largest, qPrintable(QString::number(input.given)));
        QVERIFY(!AdventureFile::exists(path("endless.sk")));
    }

    // The text checks a hand-written file end to end.
    void handWrittenTextIsRead()
    {
        // What an author may write by hand: plain texts, fields left out (Null), an empty
        // section, counters, and no record counts, which it says at its top.
        const QByteArray text = formatLine() + "\n"
                                               "hand-written: yes\n"
                                               "# the cellar\n"
                                               "locations:\n"
                                               "  - loc_id: 1\n"
                                               "    loc_desc: A cellar\n"
                                               "    loc_exit1: 2\n"
                                               "objects:\n"
                                               "messages:\n"
                                               "counters:\n"
                                               "  Events: 40\n";
        const QString file = path("hand.sk");
        const ImportReport report = importInto(text, file);
        QVERIFY2(report.outcome == Outcome::Imported, qPrintable(reportText(report)));
        // One record is counted: the location. The empty sections and the counter are not records.
        QCOMPARE(report.records, 1);
        const ConnectionPtr cn = AdventureFile::open(file);
        QCOMPARE(cn->scalar(QStringLiteral("SELECT loc_exit1 FROM Locations")).toString(), QStringLiteral("2"));
        // loc_exit2 was never written, so it is Null, not an empty text.
        QVERIFY(cn->scalar(QStringLiteral("SELECT loc_exit2 FROM Locations")).isNull());
        // The counters section sets the Events sequence to 40.
        QCOMPARE(cn->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Events'")).toInt(), 40);
        // With AUTOINCREMENT, the next event id is one past the stored sequence, so it becomes 41.
        cn->Execute(QStringLiteral("INSERT INTO Events (evt_action) VALUES ('x')"));
        QCOMPARE(cn->scalar(QStringLiteral("SELECT max(evt_id) FROM Events")).toInt(), 41);
    }
};

// A test main without a GUI application.
QTEST_GUILESS_MAIN(TestAdventureText)
#include "tst_adventuretext.moc"
