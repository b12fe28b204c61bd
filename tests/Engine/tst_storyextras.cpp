/*
 * Tests the story window's extras: the Undo Turn command and its Ctrl+Z shortcut, transcripts
 * started and stopped from the menu, and the Story So Far window with its find. Each test builds a
 * Played, which loads the two-room adventure from world() into a shown frmRun, and plays it with
 * typeLine. Prompts are answered by the fixture's scripted prompts, so each answer must be queued
 * before the command that asks for it. NotingPrompts stands in front of those scripted prompts to
 * record whether Undo Turn was enabled while each message box was up.
 */
#include "EngineFixture.h"
#include "Engine/Transcript.h"
#include "Engine/Ui/frmRun.h"
#include "Engine/Ui/frmStorySoFar.h"
#include "Support/StoryTyping.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

// The adventure starts in room 1. Room 1 exits north to room 2 and room 2 exits south to room 1.
// The one-word command "wipe" (word 120) runs an event that clears the screen and shows message 1,
// "Cleared.", which later tests use to empty the window while the session text keeps everything.
QStringList world()
{
    return {
        "UPDATE Sys SET sys_startlocation = 1",
        // One prompt, whichever is drawn.
        "UPDATE SysMsg SET sys_msg = 'What now?' WHERE sys_id BETWEEN 2 AND 5",
        "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'Room 1', 'n 2')",
        "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (2, 'Room 2', 's 1')",
        "INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'Cleared.')",
        "INSERT INTO Words (wrd_id, wrd_text) VALUES (120, 'wipe')",
        "INSERT INTO Events (evt_id, evt_word1no, evt_word2no, evt_action) VALUES (10, 120, 255, 'cls message 1 done')",
    };
}

// The IDE's story window playing the test adventure.
struct Played {
    // Declared before w, so the fixture exists when the window is built and loaded and is
    // destroyed after it.
    EngineFixture fx;
    frmRun w;
    Played()
    {
        w.show();
        w.LoadScrivoGame(fx.adventure(world()));
    }
    StoryEngine& e() { return w.engine(); }
    // A file that cannot be opened reads as "<unreadable>" rather than as an empty string, so a
    // transcript comparison against it fails instead of matching by accident.
    QString file(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>");
    }
    // Keeps only message boxes, in the order they were shown; file, input and other prompts are
    // left out, so a queued file path never counts as a message.
    QStringList messages() const
    {
        QStringList out;
        for (const Prompts::Shown& s : fx.prompts.shown())
            if (s.kind == Prompts::Shown::Message)
                out << s.text;
        return out;
    }
};

// Answers through the scripted prompts, and notes whether Undo Turn was on when a box came.
class NotingPrompts final : public Prompts::Host {
public:
    // Replaces the current prompt host for its own lifetime and puts the saved host back on
    // destruction, so it must be destroyed before the host it saved.
    NotingPrompts(Prompts::ScriptedPrompts& scripted, QAction* undo) : m_scripted(scripted), m_undo(undo)
    {
        m_previous = Prompts::setHost(this);
    }
    ~NotingPrompts() override { Prompts::setHost(m_previous); }
    QList<bool> undoOn;
    Prompts::Answer message(const Prompts::MessageBox& box) override
    {
        // Recorded before the scripted answer is taken, so the value is the action's state while
        // the box is still showing.
        undoOn << m_undo->isEnabled();
        return m_scripted.message(box);
    }
    // Every other kind of prompt goes straight to the scripted prompts without being noted.
    std::optional<QString> input(const Prompts::InputBox& box) override { return m_scripted.input(box); }
    std::optional<QString> file(const Prompts::FileDialog& d) override { return m_scripted.file(d); }
    std::optional<QColor> colour(const QColor& c, const QString& t) override { return m_scripted.colour(c, t); }
    std::optional<QFont> font(const QFont& f, const QString& t) override { return m_scripted.font(f, t); }
    int exec(QDialog& dialog) override { return m_scripted.exec(dialog); }

private:
    Prompts::ScriptedPrompts& m_scripted;
    QAction* m_undo;
    Prompts::Host* m_previous = nullptr;
};

} // namespace

class TestStoryExtras : public QObject {
    Q_OBJECT
private slots:
    // The story text is captured before the move so the undo can be checked to restore it exactly.
    // The window must show the same text as plain lines.
    void undoTurnIsOnOnlyWithATurnToUndo()
    {
        Played p;
        QVERIFY(!p.w.mnuUndoTurn->isEnabled());
        const QString start = Core::toQString(p.e().storyText());
        typeLine(p.w, QStringLiteral("n"));
        QCOMPARE(p.e().lCurrentLocation, 2);
        QVERIFY(p.w.mnuUndoTurn->isEnabled());
        p.w.mnuUndoTurn->trigger();
        QCOMPARE(p.e().lCurrentLocation, 1);
        QCOMPARE(p.e().storyText(), start);
        QCOMPARE(p.w.txtLocation->toPlainText(), SessionText::plainLines(start));
        QVERIFY(!p.w.mnuUndoTurn->isEnabled());
        // A disabled command does nothing even when asked.
        p.w.mnuUndoTurn_Click();
        QCOMPARE(p.e().storyText(), start);
    }

    // After "n" then "s" the player is back in room 1 with two turns. One Ctrl+Z brings back room
    // 2 and a turn count of 1.
    void ctrlZInTheInputLineUndoesTheTurn()
    {
        Played p;
        typeLine(p.w, QStringLiteral("n"));
        typeLine(p.w, QStringLiteral("s"));
        // Keyboard shortcuts reach only an active window, so activation is confirmed before any
        // key is sent.
        p.w.activateWindow();
        QCoreApplication::processEvents();
        QVERIFY(p.w.isActiveWindow());
        p.w.txtInput->setFocus();
        QTest::keyClicks(p.w.txtInput, QStringLiteral("abc"));
        QTest::keyClick(p.w.txtInput, Qt::Key_Left);
        QTest::keyClick(p.w.txtInput, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.e().lCurrentLocation, 2);
        QCOMPARE(p.e().lFlags[StoryEngine::FLAG_TURNS], 1);
        // The half-typed command stays as it was typed, and so does the cursor.
        QCOMPARE(p.w.txtInput->text(), QString("abc"));
        // "abc" followed by Left leaves the cursor at 2, and the undo must not move it.
        QCOMPARE(p.w.txtInput->cursorPosition(), 2);
        typeLine(p.w, QStringLiteral("s"));
        // From the story text too.
        p.w.txtLocation->setFocus();
        QTest::keyClick(p.w.txtLocation, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.e().lCurrentLocation, 2);
        p.w.txtInput->setFocus();
        QTest::keyClick(p.w.txtInput, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.e().lCurrentLocation, 1);
        // With nothing to undo the key does nothing, not the line's own undo either.
        QTest::keyClicks(p.w.txtInput, QStringLiteral("xy"));
        QTest::keyClick(p.w.txtInput, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.w.txtInput->text(), QStringLiteral("xy"));
    }

    // "quit" asks a yes/no question. It is answered No, so play goes on, and Undo Turn must come
    // back on once the box closes.
    void undoTurnIsOffWhileABoxIsShown()
    {
        Played p;
        typeLine(p.w, QStringLiteral("n"));
        QVERIFY(p.w.mnuUndoTurn->isEnabled());
        // Built after the fixture, so it wraps the fixture's scripted prompts and restores them
        // when the test ends.
        NotingPrompts noting(p.fx.prompts, p.w.mnuUndoTurn);
        p.fx.prompts.queueAnswer(Prompts::No);
        typeLine(p.w, QStringLiteral("quit"));
        QCOMPARE(noting.undoOn, QList<bool>{false});
        QVERIFY(p.w.mnuUndoTurn->isEnabled());
    }

    // While a walkthrough records, the turn just typed cannot be undone, even by calling the slot
    // directly.
    void undoTurnIsOffWhileAWalkthroughRecords()
    {
        Played p;
        p.w.mnuRecordWalkthrough_Click();
        QVERIFY(p.w.recording());
        typeLine(p.w, QStringLiteral("n"));
        QVERIFY(!p.w.mnuUndoTurn->isEnabled());
        p.w.mnuUndoTurn_Click();
        QCOMPARE(p.e().lCurrentLocation, 2);
    }

    // The file lags one step behind play. After "n" it ends at "What now?", and the line breaks
    // that close a turn are written only when the next turn's text comes or when the transcript
    // stops. Turns played after stopping are not written.
    void transcriptFromTheMenu()
    {
        Played p;
        const QString path = p.fx.dir.filePath(QStringLiteral("play.txt"));
        QVERIFY(!p.w.mnuStopTranscript->isEnabled());
        // Queued as the path the menu command's file prompt returns.
        p.fx.prompts.queueText(path);
        p.w.mnuStartTranscript->trigger();
        QVERIFY(p.w.transcript());
        QVERIFY(!p.w.mnuStartTranscript->isEnabled());
        QVERIFY(p.w.mnuStopTranscript->isEnabled());
        typeLine(p.w, QStringLiteral("n"));
        QCOMPARE(p.file(path), QStringLiteral("[n]\nRoom 2\n\nWhat now?"));
        typeLine(p.w, QStringLiteral("wipe"));
        p.w.mnuStopTranscript->trigger();
        QVERIFY(!p.w.transcript());
        typeLine(p.w, QStringLiteral("s"));
        QCOMPARE(p.file(path), QStringLiteral("[n]\nRoom 2\n\nWhat now?\n\n[wipe]\nCleared.\n\nWhat now?\n"));
        // No message box at all: neither starting nor stopping asks or reports anything on
        // success.
        QVERIFY(p.messages().isEmpty());
    }

    // Closing the window stops the transcript and writes the final line break, as stopping from
    // the menu does.
    void transcriptEndsWithTheWindow()
    {
        Played p;
        const QString path = p.fx.dir.filePath(QStringLiteral("closed.txt"));
        p.fx.prompts.queueText(path);
        p.w.mnuStartTranscript->trigger();
        typeLine(p.w, QStringLiteral("n"));
        p.w.close();
        QVERIFY(!p.w.transcript());
        QCOMPARE(p.file(path), QStringLiteral("[n]\nRoom 2\n\nWhat now?\n"));
    }

    // The parent folder does not exist, so opening fails. The result is one message, the menu
    // staying ready for another try, and play carrying on.
    void transcriptThatCannotBeOpened()
    {
        Played p;
        p.fx.prompts.queueText(p.fx.dir.filePath(QStringLiteral("missing/play.txt")));
        p.w.mnuStartTranscript->trigger();
        QVERIFY(!p.w.transcript());
        QCOMPARE(p.messages().size(), 1);
        QVERIFY(p.messages()[0].startsWith(QStringLiteral("The transcript could not be started")));
        QVERIFY(p.w.mnuStartTranscript->isEnabled());
        typeLine(p.w, QStringLiteral("n"));
        QCOMPARE(p.e().lCurrentLocation, 2);
    }

    // Opening /dev/full succeeds, but every write to it fails for lack of space, so the failure
    // shows up only at the first turn. Systems without the device skip the test.
    void transcriptWriteFailureIsToldAndPlayGoesOn()
    {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("needs /dev/full");
        Played p;
        p.fx.prompts.queueText(QStringLiteral("/dev/full"));
        // It is there already, so it is asked about first.
        p.fx.prompts.queueAnswer(Prompts::Yes);
        p.w.mnuStartTranscript->trigger();
        QVERIFY(p.w.transcript());
        typeLine(p.w, QStringLiteral("n"));
        // The first message is the replace question, the second the write failure. After the
        // failure the transcript is closed, so the later turn adds no message.
        QCOMPARE(p.messages().size(), 2);
        QCOMPARE(p.messages()[0], QStringLiteral("/dev/full already exists. Do you want to replace it?"));
        QVERIFY(p.messages()[1].startsWith(QStringLiteral("The transcript could not be written")));
        QVERIFY(!p.w.transcript());
        QVERIFY(p.w.mnuStartTranscript->isEnabled());
        typeLine(p.w, QStringLiteral("s"));
        QCOMPARE(p.e().lCurrentLocation, 1);
        QCOMPARE(p.messages().size(), 2);
    }

    // "wipe" clears the window, but the session text keeps "Room 2", and that text is what Story
    // So Far shows, read-only.
    void storySoFarAfterAClearScreen()
    {
        Played p;
        typeLine(p.w, QStringLiteral("n"));
        typeLine(p.w, QStringLiteral("wipe"));
        QVERIFY(!p.w.txtLocation->toPlainText().contains(QStringLiteral("Room 2")));
        p.w.mnuStorySoFar->trigger();
        frmStorySoFar* story = p.w.storySoFarWindow();
        QVERIFY(story);
        QVERIFY(story->isVisible());
        QVERIFY(story->txtStory->isReadOnly());
        QCOMPARE(story->txtStory->toPlainText(), SessionText::plainLines(p.e().sessionText().text()));
        QVERIFY(story->txtStory->toPlainText().contains(QStringLiteral("[n]\nRoom 2\n")));

        // It follows the play while open, the tidied ends of turns included.
        typeLine(p.w, QStringLiteral("s"));
        QCOMPARE(story->txtStory->toPlainText(), SessionText::plainLines(p.e().sessionText().text()));
        QVERIFY(story->txtStory->toPlainText().endsWith(QStringLiteral("[s]\nRoom 1\n\nWhat now?\n")));

        // An undone turn leaves it.
        p.w.mnuUndoTurn->trigger();
        QCOMPARE(story->txtStory->toPlainText(), SessionText::plainLines(p.e().sessionText().text()));
        QVERIFY(!story->txtStory->toPlainText().contains(QStringLiteral("[s]")));
    }

    // The three moves show "Room 2" twice, after the first "n" and after the last. The search
    // ignores case, so "room 2" finds both.
    void storySoFarFinds()
    {
        Played p;
        typeLine(p.w, QStringLiteral("n"));
        typeLine(p.w, QStringLiteral("s"));
        typeLine(p.w, QStringLiteral("n"));
        p.w.mnuStorySoFar->trigger();
        frmStorySoFar* story = p.w.storySoFarWindow();
        story->txtFind->setText(QStringLiteral("room 2"));
        // The search starts from the end of the text and wraps around, so the first hit is the
        // earlier "Room 2".
        QVERIFY(story->findNext()); // from the end, round to the first
        const int first = story->txtStory->textCursor().selectionStart();
        QCOMPARE(story->txtStory->textCursor().selectedText(), QStringLiteral("Room 2"));
        QVERIFY(story->findNext());
        const int second = story->txtStory->textCursor().selectionStart();
        QVERIFY(second > first);
        QVERIFY(story->findPrevious());
        QCOMPARE(story->txtStory->textCursor().selectionStart(), first);
        QVERIFY(story->lblFound->text().isEmpty());

        // A failed search leaves the previous selection in place and puts a message in lblFound.
        story->txtFind->setText(QStringLiteral("nowhere"));
        QVERIFY(!story->findNext());
        QCOMPARE(story->txtStory->textCursor().selectionStart(), first);
        QVERIFY(!story->lblFound->text().isEmpty());
        // One window, brought forward again.
        p.w.mnuStorySoFar->trigger();
        QCOMPARE(p.w.storySoFarWindow(), story);
    }
};

QTEST_MAIN(TestStoryExtras)
#include "tst_storyextras.moc"
