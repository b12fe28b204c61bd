// The File menu's text commands and the file named on the command line: "Export as Text…"
// writes what the headless export writes, "New Adventure from Text…" makes and opens the
// adventure, asks before it replaces a file and leaves everything as it was when the text is
// refused; a file named at start opens as Load Adventure opens it, and a bad one gets its box.

#include "Common/Format/AdventureFile.h"
#include "Common/Format/Backups.h"
#include "IDE/frmMain2.h"
#include "IdeFixture.h"
#include "TextFormat/AdventureText.h"
#include "Support/BackupFaults.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTest>

using namespace Prompts;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened for writing and every byte was written; a short write counts as a
// failure.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Produces the same text the headless export writes, so window output can be compared byte for
// byte. The connection is closed before returning, so the helper leaves no open connection on the
// file.
QByteArray exportOf(const QString& adventure)
{
    const ConnectionPtr cn = AdventureFile::open(adventure);
    QByteArray text = AdventureText::exportText(*cn);
    cn->Close();
    return text;
}

} // namespace

// The session's init and cleanup run around each test; it supplies seeded adventures and fresh
// unused paths.
class TestAdventureTextCommands : public QObject {
    Q_OBJECT
    IdeTest::Session session;

private slots:
    void init() { session.init(); }
    void cleanup() { session.cleanup(); }

    // Checks both captions, including their ampersand access keys, and that Export starts disabled
    // while New from Text is usable with nothing open.
    void menuItems()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        QCOMPARE(w.action("mnuExportText")->text(), QStringLiteral("Exp&ort as Text…"));
        QCOMPARE(w.action("mnuNewFromText")->text(), QStringLiteral("New Adventure fro&m Text…"));
        // Nothing to export until an adventure is open.
        QVERIFY(!w.action("mnuExportText")->isEnabled());
        QVERIFY(w.action("mnuNewFromText")->isEnabled());
        // The items before them keep their places and keys.
        QCOMPARE(w.action("mnuLoadAdventure")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    }

    // An open one-location adventure is exported through a single file dialog. The written file
    // must equal exportOf on the same adventure, and the status bar must name the output with
    // native separators.
    void exportAsText()
    {
        const QString adventure = session.seeded({QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (1, 'A hut.')")});
        IdeTest::OpenWindow fx(adventure);
        auto& [prompts, w] = fx;
        QVERIFY(w.action("mnuExportText")->isEnabled());
        const QString out = session.fresh(QStringLiteral("export%1.yaml"));
        // Drops prompts recorded while the fixture opened the adventure, so shown() holds only the
        // export's own.
        prompts.clear();
        prompts.queueText(out);
        w.action("mnuExportText")->trigger();
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().kind, Shown::File);
        QCOMPARE(readAll(out), exportOf(adventure));
        QCOMPARE(w.statusBar()->currentMessage(),
                 QStringLiteral("Adventure exported as text to %1.").arg(QDir::toNativeSeparators(out)));
    }

    // An export that could not be written gets its error box, and no word of success, whether
    // the box is answered Abort or Ignore.
    void exportThatFailsSaysNothing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("abort") << int(Abort);
        QTest::newRow("ignore") << int(Ignore);
    }

    // The output path lies in a folder that does not exist, so the write fails. The command shows
    // the dialog and then an Abort/Retry/Ignore box; with either answer, no file and no status
    // message appear.
    void exportThatFailsSaysNothing()
    {
        QFETCH(int, answer);
        IdeTest::OpenWindow fx(session.seeded());
        auto& [prompts, w] = fx;
        const QString out = session.fresh(QStringLiteral("missing%1/export.yaml"));
        prompts.clear();
        prompts.queueText(out);
        prompts.queueAnswer(Answer(answer));
        w.action("mnuExportText")->trigger();
        QCOMPARE(prompts.shown().size(), 2);
        QCOMPARE(prompts.shown().at(1).buttons, Buttons::AbortRetryIgnore);
        QVERIFY(!QFile::exists(out));
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
    }

    // A seeded adventure is exported to text, then a new file is built from it: the text dialog
    // comes first, then the save dialog. The window opens the made file and enables Export, and
    // exporting it again gives the source's text, so the round trip keeps every value.
    void newFromTextOpensTheAdventure()
    {
        const QString source = session.seeded({QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (7, 'A tower.')")});
        const QString text = session.fresh(QStringLiteral("t%1.yaml"));
        QVERIFY(writeAll(text, exportOf(source)));
        const QString target = session.fresh(QStringLiteral("made%1.sk"));
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        prompts.queueText(text);
        prompts.queueText(target);
        w.action("mnuNewFromText")->trigger();
        QCOMPARE(prompts.shown().size(), 2); // the two file dialogs, no box
        QCOMPARE(w.adventure().sAdventureFile, target);
        QCOMPARE(w.windowTitle(), QStringLiteral("Taleweave IDE - ") + target);
        QVERIFY(w.action("mnuExportText")->isEnabled());
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT loc_desc FROM Locations")).toString(),
                 QStringLiteral("A tower."));
        QCOMPARE(exportOf(target), exportOf(source));
    }

    // Values the player cannot load are shown, then the adventure opens as made.
    void newFromTextShowsItsWarnings()
    {
        const QString text = session.fresh(QStringLiteral("t%1.yaml"));
        // A text written by hand rather than exported, holding one message whose msg_id the
        // warning box must name.
        QVERIFY(writeAll(text, AdventureText::formatLine() + "\nhand-written: yes\nmessages:\n  - msg_id: 1025\n    msg_text: \"far\"\n"));
        const QString target = session.fresh(QStringLiteral("warned%1.sk"));
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        prompts.queueText(text);
        prompts.queueText(target);
        w.action("mnuNewFromText")->trigger();
        // Two dialogs and then one box with the Exclamation icon; the adventure still opens
        // afterwards.
        QCOMPARE(prompts.shown().size(), 3);
        const Shown& box = prompts.shown().at(2);
        QCOMPARE(box.icon, Icon::Exclamation);
        QCOMPARE(box.title, QStringLiteral("New Adventure from Text"));
        QVERIFY2(box.text.contains(QStringLiteral("messages, record 1 (msg_id 1025), field msg_id: 1025 is past what the story engine holds")),
                 qPrintable(box.text));
        QCOMPARE(w.adventure().sAdventureFile, target);
    }

    // Yes lets the command replace the file; No keeps it.
    void newFromTextOverAFileAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("replace") << int(Yes);
        QTest::newRow("keep") << int(No);
    }

    // The text's message differs from the target's, so the outcome shows which content won. In
    // both rows the window ends on the target with an open connection. Yes gives the text's
    // message, an export equal to the source's, and exactly one backup with reason Text that still
    // holds 'old'; No leaves every byte of the target untouched.
    void newFromTextOverAFileAsksFirst()
    {
        QFETCH(int, answer);
        const QString source = session.seeded({QStringLiteral("INSERT INTO Messages VALUES (1, 'from the text')")});
        const QString text = session.fresh(QStringLiteral("t%1.yaml"));
        QVERIFY(writeAll(text, exportOf(source)));
        // The file replaced is the open adventure itself.
        const QString target = session.seeded({QStringLiteral("INSERT INTO Messages VALUES (1, 'old')")});
        const QByteArray before = readAll(target);
        IdeTest::OpenWindow fx(target);
        auto& [prompts, w] = fx;
        prompts.clear();
        prompts.queueText(text);
        prompts.queueText(target);
        // Answers the overwrite question, the third prompt, after both dialogs.
        prompts.queueAnswer(Answer(answer));
        w.action("mnuNewFromText")->trigger();
        QCOMPARE(prompts.shown().size(), 3);
        const Shown& asked = prompts.shown().at(2);
        QCOMPARE(asked.title, QStringLiteral("New Adventure from Text"));
        QCOMPARE(asked.buttons, Buttons::YesNo);
        // Keeping the file is what Enter does.
        QCOMPARE(asked.defaultButton, 2);
        QVERIFY(asked.text.contains(QStringLiteral("already exists")));
        QCOMPARE(w.adventure().sAdventureFile, target);
        QVERIFY(w.adventure().connection()->isOpen());
        const QString message = w.adventure().connection()->scalar(QStringLiteral("SELECT msg_text FROM Messages")).toString();
        if (answer == Yes) {
            QCOMPARE(message, QStringLiteral("from the text"));
            QCOMPARE(exportOf(target), exportOf(source));
            // What was replaced is in a backup.
            const QList<Backups::Entry> backups = Backups::list(target);
            QCOMPARE(backups.size(), 1);
            QCOMPARE(backups[0].reason, Backups::Reason::Text);
            QCOMPARE(AdventureFile::open(backups[0].path)->scalar(QStringLiteral("SELECT msg_text FROM Messages")).toString(),
                     QStringLiteral("old"));
        } else {
            QCOMPARE(message, QStringLiteral("old"));
            QCOMPARE(readAll(target), before);
        }
    }

    // The name proposed for the new adventure is one that no file has: a text exported from the
    // open adventure would otherwise propose that adventure itself.
    void newFromTextProposesAFreeName()
    {
        const QString open = session.seeded({QStringLiteral("INSERT INTO Messages VALUES (1, 'old')")});
        const QFileInfo openInfo(open);
        const QString text = openInfo.dir().filePath(openInfo.completeBaseName() + QStringLiteral(".yaml"));
        QVERIFY(writeAll(text, exportOf(open)));
        // For an open adventure X.sk, the text is X.yaml and X 2.sk is taken here, so the first
        // free name, and the one expected in the dialog, is X 3.sk.
        const QString taken = openInfo.dir().filePath(openInfo.completeBaseName() + QStringLiteral(" 2.sk"));
        QVERIFY(writeAll(taken, "in the way"));
        IdeTest::OpenWindow fx(open);
        auto& [prompts, w] = fx;
        prompts.clear();
        prompts.queueText(text);
        // The dialog cancelled: nothing is made.
        w.action("mnuNewFromText")->trigger();
        // The text dialog and the save dialog; the save dialog gets no answer, so the open
        // adventure stays.
        QCOMPARE(prompts.shown().size(), 2);
        const Shown& proposal = prompts.shown().at(1);
        QCOMPARE(proposal.kind, Shown::File);
        QCOMPARE(proposal.directory, openInfo.dir().filePath(openInfo.completeBaseName() + QStringLiteral(" 3.sk")));
        QCOMPARE(w.adventure().sAdventureFile, open);
    }

    // When the file to be replaced cannot be backed up, it is not replaced.
    void newFromTextWithoutABackupChangesNothing()
    {
        const QString source = session.seeded({QStringLiteral("INSERT INTO Messages VALUES (1, 'from the text')")});
        const QString text = session.fresh(QStringLiteral("t%1.yaml"));
        QVERIFY(writeAll(text, exportOf(source)));
        const QString target = session.seeded({QStringLiteral("INSERT INTO Messages VALUES (1, 'old')")});
        // Puts a file where the target's backups would be kept, so no backup of it can be taken.
        QVERIFY(TestSupport::blockBackups(target));
        const QByteArray before = readAll(target);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        prompts.queueText(text);
        prompts.queueText(target);
        prompts.queueAnswer(Yes);
        w.action("mnuNewFromText")->trigger();
        // Four prompts: both dialogs, the Yes to replacing, and a critical box. The target keeps
        // its bytes and is not opened.
        QCOMPARE(prompts.shown().size(), 4);
        const Shown& box = prompts.shown().at(3);
        QCOMPARE(box.icon, Icon::Critical);
        QVERIFY2(box.text.endsWith(QStringLiteral("Without a backup nothing was changed.")), qPrintable(box.text));
        QCOMPARE(readAll(target), before);
        QVERIFY(w.adventure().sAdventureFile != target);
    }

    // A message whose msg_id the reader refuses leads to one critical box, giving the line and
    // column of the value. No target file is made, and the window keeps its earlier connection and
    // file.
    void refusedTextChangesNothing()
    {
        const QString open = session.seeded({QStringLiteral("INSERT INTO Messages VALUES (1, 'open')")});
        const QString text = session.fresh(QStringLiteral("t%1.yaml"));
        QVERIFY(writeAll(text, AdventureText::formatLine() + "\nmessages:\n  - msg_id: 99999999999\n"));
        IdeTest::OpenWindow fx(open);
        auto& [prompts, w] = fx;
        const ConnectionPtr before = w.adventure().connection();
        const QString target = session.fresh(QStringLiteral("never%1.sk"));
        prompts.clear();
        prompts.queueText(text);
        prompts.queueText(target);
        w.action("mnuNewFromText")->trigger();
        QCOMPARE(prompts.shown().size(), 3);
        const Shown& box = prompts.shown().at(2);
        QCOMPARE(box.title, QStringLiteral("New Adventure from Text"));
        QCOMPARE(box.icon, Icon::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral("Line 3, column 13: messages, record 1, field msg_id: ")),
                 qPrintable(box.text));
        QVERIFY(!AdventureFile::exists(target));
        QCOMPARE(w.adventure().connection(), before);
        QCOMPARE(w.adventure().sAdventureFile, open);
    }

    // A file that cannot be made gets one box, the command's own, naming why.
    void unmadeFileGetsOneBox()
    {
        const QString source = session.seeded({QStringLiteral("INSERT INTO Messages VALUES (1, 'from the text')")});
        const QString text = session.fresh(QStringLiteral("t%1.yaml"));
        QVERIFY(writeAll(text, exportOf(source)));
        // The target lies in a subfolder that does not exist, so the file cannot be created.
        const QString target = QFileInfo(text).dir().filePath(QStringLiteral("gone/never.sk"));
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        prompts.queueText(text);
        prompts.queueText(target);
        w.action("mnuNewFromText")->trigger();
        // Exactly three prompts, both dialogs and a single OK-only critical box, so no other layer
        // adds a box of its own.
        QCOMPARE(prompts.shown().size(), 3);
        const Shown& box = prompts.shown().at(2);
        QCOMPARE(box.title, QStringLiteral("New Adventure from Text"));
        QCOMPARE(box.icon, Icon::Critical);
        QCOMPARE(box.buttons, Buttons::OkOnly);
        QVERIFY2(box.text.startsWith(QStringLiteral("The adventure file could not be made (")), qPrintable(box.text));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(w.adventure().sAdventureFile != target);
    }

    // openAdventureFile is the path a start-up file name takes. It opens without any prompt, sets
    // the caption, enables Run, and puts the file first in the recent list.
    void fileNamedAtStartOpens()
    {
        const QString adventure = session.seeded();
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        w.openAdventureFile(adventure);
        QVERIFY(prompts.shown().isEmpty());
        QCOMPARE(w.adventure().sAdventureFile, adventure);
        QCOMPARE(w.windowTitle(), QStringLiteral("Taleweave IDE - ") + adventure);
        QVERIFY(w.action("mnuRunAdventure")->isEnabled());
        QCOMPARE(w.mruItem(1)->data().toString(), adventure);
    }

    // First records the error text Load Adventure shows for a non-adventure file, in a window of
    // its own. A second window then opens the same file through openAdventureFile and must show
    // exactly that box and nothing more, leaving no connection and Run disabled.
    void badFileNamedAtStartGetsLoadsBox()
    {
        const QString broken = session.fresh(QStringLiteral("broken%1.sk"));
        QVERIFY(writeAll(broken, "not an adventure"));
        QString loadsText;
        {
            ScriptedPrompts prompts;
            frmMain2 w;
            w.show();
            prompts.queueText(broken);
            w.action("mnuLoadAdventure")->trigger();
            QCOMPARE(prompts.shown().size(), 2);
            loadsText = prompts.shown().at(1).text;
        }
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        w.openAdventureFile(broken);
        QCOMPARE(prompts.shown().size(), 1);
        // The box names the procedure that failed, which is the same one.
        QCOMPARE(prompts.shown().first().text, loadsText);
        QVERIFY(!w.adventure().connection());
        QVERIFY(!w.action("mnuRunAdventure")->isEnabled());
    }
};

// Generates main(), which runs each private slot as a test with init and cleanup around it.
QTEST_MAIN(TestAdventureTextCommands)
#include "tst_adventuretextcommands.moc"
