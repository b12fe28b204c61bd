/*
 * Tests frmRun, the story window, together with its StoryEngine: history keys, the Y and N
 * play-again keys at game over, Return pressed during a turn, tidying of the story's end after
 * each turn, scrolling on resize, which window owns the engine's boxes, the open dialog preset,
 * and which debug windows stay on top. Most tests build an adventure from SQL rows with
 * EngineFixture, load it into a shown window, and type through the local typeLine. That helper
 * clears the input line, types the text and presses Return. Some tests drive the fixture's
 * headless engine instead.
 */
#include "EngineFixture.h"
#include "Engine/Ui/frmDebug.h"
#include "Engine/Ui/frmPlaySolution.h"
#include "Engine/Ui/frmRun.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

class TestStoryWindow : public QObject {
    Q_OBJECT

    static void typeLine(frmRun& w, const QString& line)
    {
        // Cleared first so that text left by the history keys or earlier typing does not join the
        // new command.
        w.txtInput->clear();
        QTest::keyClicks(w.txtInput, line);
        QTest::keyClick(w.txtInput, Qt::Key_Return);
    }

private slots:
    void historyKeys()
    {
        EngineFixture fx;
        const QString path = fx.adventure({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A room')"});
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        typeLine(w, QStringLiteral("look"));
        typeLine(w, QStringLiteral("yell"));
        StoryEngine& e = w.engine();
        // The story text uses CRLF breaks, and each command is echoed in brackets after a blank
        // line.
        QVERIFY(e.storyText().contains(QStringLiteral("\r\n\r\n[look]\r\n")));
        // Two commands fill slots 0 and 1, so the history position points at the unwritten slot 2.
        QCOMPARE(e.iHistoryPos, qint16(2));
        QCOMPARE(e.sHistory[1], QStringLiteral("yell"));
        QVERIFY(w.txtInput->text().isEmpty());

        // Up steps back one slot and shows its line. At slot 0 it stays put, and Down past the
        // last written line shows the empty slot 2.
        QTest::keyClick(w.txtInput, Qt::Key_Up);
        QCOMPARE(w.txtInput->text(), QStringLiteral("yell"));
        QTest::keyClick(w.txtInput, Qt::Key_Up);
        QCOMPARE(w.txtInput->text(), QStringLiteral("look"));
        QTest::keyClick(w.txtInput, Qt::Key_Up); // at slot 0 nothing happens
        QCOMPARE(e.iHistoryPos, qint16(0));
        QTest::keyClick(w.txtInput, Qt::Key_Down);
        QTest::keyClick(w.txtInput, Qt::Key_Down);
        QCOMPARE(w.txtInput->text(), QString()); // a slot never written
        QCOMPARE(e.iHistoryPos, qint16(2));
        // During play N and Y are letters.
        QTest::keyClicks(w.txtInput, QStringLiteral("Ny"));
        QCOMPARE(w.txtInput->text(), QStringLiteral("Ny"));
        QVERIFY(w.isVisible());
    }

    void fullHistoryDropsTheOldestLine()
    {
        EngineFixture fx;
        QVERIFY(fx.loadTables({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A room')"}));
        for (int i = 0; i < 140; ++i)
            fx.type(QStringLiteral("line %1").arg(i));
        QCOMPARE(fx.engine.iHistoryPos, qint16(StoryEngine::HistorySize));
        QCOMPARE(fx.engine.sHistory[128], QStringLiteral("line 139"));
        QCOMPARE(fx.engine.sHistory[0], QStringLiteral("line 11"));
        // Key code 38 passed to the engine's key-down handler puts the newest line into the
        // headless host's input, just as Up does in the window.
        fx.engine.txtInput_KeyDown(38);
        QCOMPARE(fx.host.input, QStringLiteral("line 139"));
    }

    // Both keys are tried with and without Shift, so the answer does not depend on case.
    void playAgainKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("N closes") << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("shift N closes") << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Y restarts") << int(Qt::Key_Y) << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("shift Y restarts") << int(Qt::Key_Y) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    void playAgainKeys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        EngineFixture fx;
        const QString path = fx.adventure({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A room')"});
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        typeLine(w, QStringLiteral("look"));
        StoryEngine& e = w.engine();
        // Game over is forced and flag 5 is set, so the Y row can show that a restart clears the
        // flags.
        e.bGameOver = true;
        e.lFlags[5] = 9;
        QTest::keyClick(w.txtInput, Qt::Key(key), modifiers);
        if (key == Qt::Key_N) {
            QVERIFY(!w.isVisible());
            return;
        }
        // Y restarts in the same window. The story begins again with the banner and without the
        // earlier command, while the command history is kept.
        QVERIFY(w.isVisible());
        QVERIFY(!e.bGameOver);
        QCOMPARE(e.lFlags[5], 0);
        QVERIFY(e.storyText().startsWith(QStringLiteral("Taleweave Runtime Engine. v1.0")));
        QVERIFY(!e.storyText().contains(QStringLiteral("[look]")));
        QVERIFY(e.storyText().contains(QStringLiteral(" Presents Your Adventure Name")));
        QCOMPARE(w.txtInput->text(), QString());
        QCOMPARE(e.sHistory[0], QStringLiteral("look")); // the history survives the restart
    }

    // The posted Return waits in the event queue until the turn started by the second Return lets
    // pending events run. It must be ignored then, so only one command enters the history.
    void enterDuringATurnStartsNoOtherTurn()
    {
        EngineFixture fx;
        // The event walk lets pending window messages run before every step.
        const QString path = fx.adventure({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A room')",
                                           "INSERT INTO Words VALUES (60, 'wait')",
                                           "INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                                           "VALUES ('wait', '_', 'at 0 at 0 at 0 message 0', 60, 255)"});
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        w.txtInput->setText(QStringLiteral("wait"));
        QCoreApplication::postEvent(w.txtInput, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QTest::keyClick(w.txtInput, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(w.engine().iHistoryPos, qint16(1));
        QCOMPARE(w.engine().lFlags[31], 1);
    }

    // The end of a turn tidies the story's end to one line break; the host's text follows,
    // headless and in the window alike. (No prompt: the engine holds no system messages.)
    void storyEndTidied_data()
    {
        // Each row is written in each of three turns, so the expected story is the row's text
        // repeated three times.
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("story");
        QTest::newRow("one break") << QStringList{"x"} << "x\r\n";
        QTest::newRow("an empty line after") << QStringList{"x\r\n"} << "x\r\n";
        QTest::newRow("lone breaks") << QStringList{"x\n\r"} << "x\r\n";
        QTest::newRow("breaks only") << QStringList{"\r\n"} << "";
        QTest::newRow("inner breaks stay") << QStringList{"a\r\n", "b\n"} << "a\r\n\r\nb\r\n";
    }

    void storyEndTidied()
    {
        QFETCH(QStringList, written);
        QFETCH(QString, story);
        EngineFixture fx;
        frmRun w;
        // After the first turn the window's text changes only at its end: the story is never
        // laid out again as a whole.
        int changesAtStart = 0;
        // The same writes go through the headless engine and the window's engine, and both must
        // end with the same story.
        for (StoryEngine* e : {&fx.engine, &w.engine()}) {
            e->ClearScreen();
            for (int turn = 0; turn < 3; ++turn) {
                // Watching starts only after the first turn, because the first turn fills an empty
                // document from position 0.
                if (turn == 1 && e == &w.engine())
                    connect(w.txtLocation->document(), &QTextDocument::contentsChange, this,
                            [&](int position) { changesAtStart += position == 0; });
                for (const QString& text : written)
                    e->WriteText(text);
                e->GetNextInput();
            }
            QCOMPARE(e->storyText(), story.repeated(3));
        }
        QCOMPARE(fx.host.story, fx.engine.storyText());
        QCOMPARE(w.txtLocation->toPlainText(), QString(story.repeated(3)).replace("\r\n", "\n"));
        // For the "breaks only" row the story is empty, so every change is at position 0 and the
        // count is not checked.
        if (!story.isEmpty())
            QCOMPARE(changesAtStart, 0);
    }

    // A story read at its end stays at its end when the window grows or shrinks.
    void resizeKeepsTheNewestTextInView()
    {
        // 200 long lines are enough to need scrolling and, in the narrow size, to wrap.
        frmRun w;
        w.show();
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("Line %1 of a story long enough to scroll, and to wrap in a narrow window.").arg(i);
        w.txtLocation->setPlainText(lines.join(u'\n'));
        QScrollBar* bar = w.txtLocation->verticalScrollBar();
        // Starting at the bottom, each resize (double, half, original) must leave the bar at its
        // new maximum, even though wrapping changes that maximum.
        bar->setValue(bar->maximum());
        for (const QSize size : {w.size() * 2, w.size() / 2, w.size()}) {
            w.resize(size);
            QCOMPARE(bar->value(), bar->maximum());
        }
        // Read further up, the story stays where the reader is.
        bar->setValue(0);
        w.resize(w.size() * 2);
        QCOMPARE(bar->value(), 0);
    }

    // The engine's boxes belong to the story window, which stays in front of the main window.
    void boxesBelongToTheStoryWindow_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("a load that ends the session") << "load";
        QTest::newRow("a turn") << "turn";
        QTest::newRow("a menu command") << "menu";
    }

    // Every box shown during the chosen work must have the story window as its owner.
    void boxesBelongToTheStoryWindow()
    {
        QFETCH(QString, work);
        EngineFixture fx;
        // Without a location the load ends the session with its box.
        QStringList sql;
        // The "load" row leaves out the location so the load itself fails and shows a box. The
        // other rows need a playable room.
        if (work != QLatin1String("load"))
            sql << QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A room')");
        const QString path = fx.adventure(sql);
        frmRun w;
        w.show();
        w.LoadScrivoGame(path);
        if (work == QLatin1String("turn"))
            typeLine(w, QStringLiteral("quit"));
        else if (work == QLatin1String("menu"))
            w.mnuSaveGame->trigger();
        QVERIFY(!fx.prompts.shown().isEmpty());
        for (const Prompts::Shown& box : fx.prompts.shown())
            QCOMPARE(box.owner, static_cast<QObject*>(&w));
    }

    // The open dialog comes up with "*.sk" in its file name box.
    void openDialogPreset()
    {
        // A prompt host that records file dialogs and declines every prompt, so the open command
        // stops after its dialog.
        struct DialogLog final : Prompts::Host {
            QList<Prompts::FileDialog> files;
            Prompts::Answer message(const Prompts::MessageBox&) override { return Prompts::Ok; }
            std::optional<QString> input(const Prompts::InputBox&) override { return std::nullopt; }
            std::optional<QString> file(const Prompts::FileDialog& d) override
            {
                files << d;
                return std::nullopt;
            }
            std::optional<QColor> colour(const QColor&, const QString&) override { return std::nullopt; }
            std::optional<QFont> font(const QFont&, const QString&) override { return std::nullopt; }
            int exec(QDialog&) override { return 0; }
        } log;
        frmRun w;
        // The host is installed only around the menu command and removed straight after, so no
        // other prompt reaches the local log.
        Prompts::setHost(&log);
        w.mnuLoadScrivo->trigger();
        Prompts::setHost(nullptr);
        QCOMPARE(log.files.size(), 1);
        QCOMPARE(log.files.first().mode, Prompts::FileDialog::Open);
        QCOMPARE(log.files.first().directory, QStringLiteral("*.sk"));
        QCOMPARE(log.files.first().filter, QStringLiteral("Scrivo Adventures (*.sk)"));
    }

    // Only the flags window stays above other windows; the solution window is an ordinary
    // window that never covers the story for good.
    void onlyTheFlagsWindowStaysOnTop()
    {
        Prompts::ScriptedPrompts prompts;
        frmRun w;
        w.show();
        w.mnuDebug->trigger();
        w.mnuShowFlags->trigger();
        // The debug menu shows the solution window. The flags command creates the flags window,
        // which is the only one expected to carry the stay-on-top hint.
        QVERIFY(w.frmSolution && w.frmSolution->isVisible());
        QCOMPARE(w.frmSolution->windowType(), Qt::Window);
        QVERIFY(!(w.frmSolution->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(w.flagsWindow());
        QVERIFY(w.flagsWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
    }
};

QTEST_MAIN(TestStoryWindow)
#include "tst_storywindow.moc"
