// The main window's way into the further checks, the search and "Used By": "Find in
// Adventure..." on the Edit menu, a match double-clicked opening its record's editor, a
// further-checks line of the verify window double-clicked doing the same, and "Used By..." on
// the grid's context menu and in an editor.

#include "FakeEditor.h"

#include "IDE/Tools/frmFind.h"
#include "IDE/Tools/frmUsedBy.h"
#include "IdeTestSupport.h"
#include "IDE/Tools/frmVerify.h"
#include "IDE/Tools/frmVisualMap.h"
#include "IDE/Tools/frmWalkthroughs.h"
#include "Engine/Ui/frmStorySoFar.h"
#include "Engine/Ui/frmRun.h"
#include "IDE/frmMain2.h"
#include "Authoring/UsedBy.h"
#include "IdeFixture.h"
#include "Platform/ScriptedPrompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTreeWidget>
#include <QTest>
#include <QPointer>

using namespace Prompts;

// Drives the main window through its find, verify and Used By tools against a small seeded
// adventure, and checks both what each tool lists and which record editor opens from it.
class TestFindAndCheck : public QObject {
    Q_OBJECT
    IdeTest::Session session;
    // Every editor the factory creates is appended here, so a test can count the editors a click
    // opened and read each one's kind and bookmark; QPointer turns an entry null if that editor is
    // deleted.
    QList<QPointer<FakeEditor>> made;

    // Builds a fresh file per call: two locations joined by exits d and u, message 4 that no
    // action prints, message 5 printed by the status entry at location 1; the find, verify and
    // Used By tests below all count on exactly these texts.
    QString adventure()
    {
        return IdeTest::seededAdventure(
            session.fresh(QStringLiteral("f%1.sk")),
            {QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'A hall.', 'd 1')"),
             QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'A damp cellar.', 'u 0')"),
             QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (4, 'The cellar door creaks.')"),
             QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (5, 'Printed.')"),
             QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (0, '', 'at 1 message 5')")});
    }

    void open(frmMain2& w, const QString& path)
    {
        // Installed before the adventure opens, so any editor the window asks for is a FakeEditor
        // recorded in made; the lambda captures w by reference, so it must not outlive the window.
        w.editorFactory = [this, &w](int kind, EditorHost& host) -> RecordEditor* {
            auto* e = new FakeEditor(kind, host, &w);
            made << e;
            return e;
        };
        IdeTest::openThroughRecent(w, path);
    }

    // Returns the first column of the query's result as a rowid, which tests compare with an
    // editor's bookmark to prove it opened on that exact row, not just a record of the right kind.
    static qint64 rowidOf(frmMain2& w, const QString& sql)
    {
        return w.adventure().connection()->scalar(sql).toLongLong();
    }

    // Clicks at the centre of the item's on-screen rectangle in viewport coordinates, so the
    // double click goes through the list's own mouse handling instead of emitting its signal
    // directly.
    static void doubleClick(QTreeWidget* list, QTreeWidgetItem* item)
    {
        IdeTest::doubleClickAt(list->viewport(), list->visualItemRect(item).center());
    }

private slots:
    // Runs before each test, including each data row; clearing made keeps editor counts starting
    // at zero.
    void init()
    {
        session.init();
        made.clear();
    }
    void cleanup() { session.cleanup(); }

    // The action starts disabled with nothing open and is enabled once an adventure is;
    // Ctrl+Shift+F is checked next to Ctrl+F so the two shortcuts stay apart.
    void menuItem()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        QAction* find = w.action(QStringLiteral("mnuFindInAdventure"));
        QVERIFY(find);
        QCOMPARE(find->text(), QStringLiteral("&Find in Adventure\u2026"));
        QCOMPARE(find->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
        QCOMPARE(w.action(QStringLiteral("mnuFoldersList"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QVERIFY(!find->isEnabled());
        open(w, adventure());
        QVERIFY(find->isEnabled());
    }

    // A whole-word, case-insensitive "Cellar" matches location 1's description and message 4, and
    // the message's row opens a Messages editor on its rowid.
    void findOpensTheRecord()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        w.action(QStringLiteral("mnuFindInAdventure"))->trigger();
        auto* finder = w.findChild<frmFind*>();
        QVERIFY(finder && finder->isVisible());
        finder->txtFind->setText(QStringLiteral("Cellar"));
        finder->chkMatchCase->setChecked(false);
        finder->chkWholeWord->setChecked(true);
        finder->cmdFind->click();
        // Only "A damp cellar." and "The cellar door creaks." hold the word, so there are two
        // matches, the message second.
        QCOMPARE(finder->lstResults->topLevelItemCount(), 2);
        QTreeWidgetItem* message = finder->lstResults->topLevelItem(1);
        QCOMPARE(message->text(0), QStringLiteral("Messages"));
        QCOMPARE(message->text(1), QStringLiteral("4"));
        QCOMPARE(message->text(2), QStringLiteral("Message"));
        QCOMPARE(message->text(3), QStringLiteral("The cellar door creaks."));
        doubleClick(finder->lstResults, message);
        QCOMPARE(made.size(), 1);
        // Kind 3 is the kind chosen for the Messages grid in usedByFromTheGrid.
        QCOMPARE(made[0]->kind, 3);
        QCOMPARE(*made[0]->bookmark, rowidOf(w, QStringLiteral("SELECT rowid FROM Messages WHERE msg_id = 4")));
        // The same window comes back with its matches.
        w.action(QStringLiteral("mnuFindInAdventure"))->trigger();
        // Triggering the action again reuses the open window rather than making a second one, and
        // its results are kept.
        QCOMPARE(w.findChildren<frmFind*>().size(), 1);
        QCOMPARE(finder->lstResults->topLevelItemCount(), 2);
        QVERIFY(prompts.shown().isEmpty());
    }

    // Each field is named as its editor labels it, and the match is marked in bold in the text
    // around it, which shows a record's own markup as typed.
    void findNamesTheFieldAndMarksTheMatch()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.adventure().connection()->Execute(
            QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (6, 'Say <b>d</b> & go d.')"));
        w.adventure().connection()->Execute(
            QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action) VALUES (7, 'd', '_', 'ok')"));
        w.action(QStringLiteral("mnuFindInAdventure"))->trigger();
        auto* finder = w.findChild<frmFind*>();
        QVERIFY(finder);
        finder->txtFind->setText(QStringLiteral("d"));
        finder->chkWholeWord->setChecked(true);
        finder->cmdFind->click();
        QCOMPARE(finder->lstResults->headerItem()->text(2), QStringLiteral("Field"));
        QStringList shown;
        for (int i = 0; i < finder->lstResults->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = finder->lstResults->topLevelItem(i);
            shown << QStringLiteral("%1 %2 %3: %4").arg(item->text(0), item->text(1), item->text(2),
                                                         item->data(3, frmFind::MarkedRole).toString());
        }
        // Each marked text is wrapped in a span that keeps its spaces, and the record's own <, >
        // and & are escaped, so typed markup shows literally and only the match is bold.
        const QString pre = QStringLiteral("<span style=\"white-space:pre\">");
        QCOMPARE(shown, (QStringList{
                            "Locations 0 Exits 1: " + pre + "<b>d</b> 1</span>",
                            "Messages 6 Message: " + pre + "Say &lt;b&gt;<b>d</b>&lt;/b&gt; &amp; go d.</span>",
                            "Messages 6 Message: " + pre + "Say &lt;b&gt;d&lt;/b&gt; &amp; go <b>d</b>.</span>",
                            "Events 7 Vocab 1: " + pre + "<b>d</b></span>",
                            "Vocab 10 Vocab: " + pre + "<b>d</b></span>",
                        }));
        // Column 3's display text stays the raw record text; the marked version is held only under
        // MarkedRole.
        QCOMPARE(finder->lstResults->topLevelItem(1)->text(3), QStringLiteral("Say <b>d</b> & go d."));
        // Only the presence of a delegate on column 3 is checked here, not how it paints.
        QVERIFY(finder->lstResults->itemDelegateForColumn(3));
        QVERIFY(prompts.shown().isEmpty());
    }

    // Every control of the find window that has an access key has its own.
    void findAccessKeysAreDistinct()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.action(QStringLiteral("mnuFindInAdventure"))->trigger();
        auto* finder = w.findChild<frmFind*>();
        QVERIFY(finder);
        QStringList texts;
        for (const QAbstractButton* b : finder->findChildren<QAbstractButton*>())
            texts << b->text();
        for (const QLabel* l : finder->findChildren<QLabel*>())
            texts << l->text();
        QHash<QChar, QString> keys;
        for (const QString& t : std::as_const(texts)) {
            const qsizetype amp = t.indexOf(u'&');
            // Texts with no & or with & as the last character give no key and are skipped.
            if (amp < 0 || amp + 1 >= t.size())
                continue;
            const QChar key = t[amp + 1].toLower();
            QVERIFY2(!keys.contains(key), qPrintable(QStringLiteral("%1 and %2").arg(keys.value(key), t)));
            keys.insert(key, t);
        }
        // The find window must offer exactly seven distinct keys; a control added or removed
        // changes this count.
        QCOMPARE(keys.size(), 7);
    }

    // Esc closes the tool windows, wherever the focus is in them.
    void escapeCloses_data()
    {
        // One row per tool window, named by the branch in escapeCloses that opens it.
        QTest::addColumn<QString>("window");
        for (const char* name : {"find", "used by", "map", "verify", "walkthroughs", "story so far"})
            QTest::newRow(name) << name;
    }
    // Each branch opens one tool window and picks a widget inside it to hold the focus when Esc is
    // pressed.
    void escapeCloses()
    {
        QFETCH(QString, window);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<QWidget> shown;
        QWidget* focus = nullptr;
        if (window == QLatin1String("find")) {
            w.action(QStringLiteral("mnuFindInAdventure"))->trigger();
            auto* finder = w.findChild<frmFind*>();
            QVERIFY(finder);
            shown = finder;
            focus = finder->txtFind;
        } else if (window == QLatin1String("used by")) {
            // Flag Used By first asks for a number; "5" is queued as the answer to that prompt.
            prompts.queueText(QStringLiteral("5"));
            w.action(QStringLiteral("mnuFlagUsedBy"))->trigger();
            auto* usedBy = w.findChild<frmUsedBy*>();
            QVERIFY(usedBy);
            shown = usedBy;
            focus = usedBy->lstUsedBy;
        } else if (window == QLatin1String("map")) {
            w.action(QStringLiteral("mnuMap"))->trigger();
            auto* map = dynamic_cast<frmVisualMap*>(w.mapWindow());
            QVERIFY(map);
            map->finishLayout();
            shown = map;
            focus = map->canvas;
        } else if (window == QLatin1String("verify")) {
            w.action(QStringLiteral("mnuVerify"))->trigger();
            // The verify window is a top-level widget, not a child of the main window, so it is
            // found by scanning the application's visible top-levels.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* v = dynamic_cast<frmVerify*>(top); v && v->isVisible())
                    shown = v;
            QVERIFY(shown);
            focus = static_cast<frmVerify*>(shown.data())->txtLog;
        } else if (window == QLatin1String("walkthroughs")) {
            w.action(QStringLiteral("mnuWalkthroughs"))->trigger();
            shown = w.walkthroughsWindow();
            QVERIFY(shown);
            focus = shown;
        } else {
            // The story-so-far window is reached from the running game's window, so the adventure
            // is run first.
            w.action(QStringLiteral("mnuRunAdventure"))->trigger();
            QVERIFY(w.storyWindow());
            w.storyWindow()->mnuStorySoFar->trigger();
            auto* story = w.storyWindow()->findChild<frmStorySoFar*>();
            QVERIFY(story);
            shown = story;
            focus = story->txtFind;
        }
        QVERIFY(shown->isVisible());
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        // A window deleted on close leaves the QPointer null, so a null pointer counts as closed
        // as well as a hidden window.
        QVERIFY(!shown || !shown->isVisible());
        // Runs pending deleteLater deletions now, inside the test, rather than leaving them queued
        // behind it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The find window keeps its texts and options when it closes: the next one opened, in this
    // run or a later one, starts from them.
    void findKeepsItsChoices()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        w.action(QStringLiteral("mnuFindInAdventure"))->trigger();
        QPointer<frmFind> finder = w.findChild<frmFind*>();
        QVERIFY(finder);
        QCOMPARE(finder->txtFind->text(), QString());
        finder->txtFind->setText(QStringLiteral("cellar"));
        finder->txtReplace->setText(QStringLiteral("vault"));
        finder->chkMatchCase->setChecked(true);
        finder->chkWholeWord->setChecked(true);
        // Closing with the Close button must store the texts and both options.
        finder->cmdClose->click();
        // After the deferred deletion the QPointer is null, proving the window was destroyed, so
        // the next one has to read the kept choices rather than be the same window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!finder);
        const auto kept = [](const frmFind& f) {
            return QStringList{f.txtFind->text(), f.txtReplace->text(), f.chkMatchCase->isChecked() ? "case" : "",
                               f.chkWholeWord->isChecked() ? "word" : ""};
        };
        const QStringList expected{"cellar", "vault", "case", "word"};
        w.action(QStringLiteral("mnuFindInAdventure"))->trigger();
        finder = w.findChild<frmFind*>();
        QVERIFY(finder);
        QCOMPARE(kept(*finder), expected);
        // The reopened window selects its kept find text, so typing replaces it at once.
        QCOMPARE(finder->txtFind->selectedText(), QStringLiteral("cellar"));
        // Match case is unchecked and the window closed with close() instead of the button; the
        // later window shows the option off, so this way of closing stores the choices too.
        finder->chkMatchCase->setChecked(false);
        finder->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A later run reads the same settings.
        frmFind later;
        QCOMPARE(kept(later), (QStringList{"cellar", "vault", "", "word"}));
        QVERIFY(prompts.shown().isEmpty());
    }

    // The verify window shows the further checks after the verifier's total, and a finding's
    // line double-clicked opens its record.
    void verifyLineOpensTheRecord()
    {
        // No action prints message 4 (the status entry prints 5), so the further checks report it
        // on a line of its own.
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        w.action(QStringLiteral("mnuVerify"))->trigger();
        frmVerify* verify = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* v = dynamic_cast<frmVerify*>(top))
                verify = v;
        QVERIFY(verify);
        const QString log = verify->txtLog->toPlainText();
        const QString line = QStringLiteral("[Messages] - Message [4] - no action prints it");
        // The verifier's total is followed by a blank line, the "Further checks" heading and
        // another blank line before the findings.
        QVERIFY2(log.contains(QStringLiteral("There were 0 warning(s)\n\nFurther checks\n\n")), qPrintable(log));
        QVERIFY(log.contains(line + QStringLiteral("\n")));
        // Walks the log's text blocks to the finding's line; the loop ends invalid if the line is
        // absent.
        QTextBlock block = verify->txtLog->document()->begin();
        while (block.isValid() && block.text() != line)
            block = block.next();
        QVERIFY(block.isValid());
        // A line that names no record does nothing.
        QVERIFY(!verify->txtLog_DblClick(0));
        QTextCursor at(block);
        verify->txtLog->setTextCursor(at);
        verify->txtLog->ensureCursorVisible();
        // Double-clicks at the centre of the cursor placed on that line, after scrolling it into
        // view, so the click lands on the finding.
        QTest::mouseDClick(verify->txtLog->viewport(), Qt::LeftButton, {}, verify->txtLog->cursorRect(at).center());
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0]->kind, 3);
        QCOMPARE(*made[0]->bookmark, rowidOf(w, QStringLiteral("SELECT rowid FROM Messages WHERE msg_id = 4")));
        verify->close();
    }

    // The verify window starts at its design size, can be made larger for long findings, and
    // opens the next time at the size it was left at.
    void verifyWindowKeepsItsSize()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        const auto verifyWindow = [] {
            frmVerify* found = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* v = dynamic_cast<frmVerify*>(top); v && v->isVisible())
                    found = v;
            return found;
        };
        w.action(QStringLiteral("mnuVerify"))->trigger();
        QPointer<frmVerify> first = verifyWindow();
        QVERIFY(first);
        // The window opens at 442 by 415, and its maximum size is larger in both directions, so it
        // can be resized.
        QCOMPARE(first->size(), QSize(442, 415));
        QVERIFY(first->maximumSize().width() > 442 && first->maximumSize().height() > 415);
        const QRect larger(10, 20, 560, 470);
        // Both position and size change, and both must come back when the window opens again.
        first->setGeometry(larger);
        // The log follows the window.
        QVERIFY(first->txtLog->width() > 442);
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        w.action(QStringLiteral("mnuVerify"))->trigger();
        frmVerify* second = verifyWindow();
        QVERIFY(second);
        QCOMPARE(second->geometry(), larger);
        second->close();
        QVERIFY(prompts.shown().isEmpty());
    }

    // The grid's "Used By..." lists what prints the message; one of them double-clicked opens
    // its editor.
    void usedByFromTheGrid()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        IdeTest::chooseKind(w, 3);
        const qint64 row = rowidOf(w, QStringLiteral("SELECT rowid FROM Messages WHERE msg_id = 5"));
        // The grid sits behind a sort proxy, so the source row holding message 5's rowid is mapped
        // through the proxy before it is selected.
        for (int r = 0; r < w.gridModel()->rowCount(); ++r)
            if (w.gridModel()->bookmarkAt(r) == row)
                w.grid()->setCurrentIndex(w.gridSort()->mapFromSource(w.gridModel()->index(r, 0)));
        QAction* usedBy = w.action(QStringLiteral("mnuUsedBy"));
        QVERIFY(usedBy);
        QCOMPARE(usedBy->text(), QStringLiteral("&Used By\u2026"));
        usedBy->trigger();
        auto* window = w.findChild<frmUsedBy*>();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Used By - Message 5"));
        // Only the status entry's "message 5" refers to message 5, so the list holds one entry.
        QCOMPARE(window->lstUsedBy->topLevelItemCount(), 1);
        QTreeWidgetItem* entry = window->lstUsedBy->topLevelItem(0);
        QCOMPARE(entry->text(0), QStringLiteral("Status"));
        QCOMPARE(entry->text(2), QStringLiteral("message 5"));
        doubleClick(window->lstUsedBy, entry);
        QCOMPARE(made.size(), 1);
        // The entry opens the editor of kind 5, the kind the Status entry's editor is made with.
        QCOMPARE(made[0]->kind, 5);
        QVERIFY(prompts.shown().isEmpty());
    }

    // Return on a line opens its record as a double click does, in the find window and in
    // the Used By window.
    void returnOpensTheRecord_data()
    {
        QTest::addColumn<bool>("find");
        QTest::newRow("a match") << true;
        QTest::newRow("a reference") << false;
    }

    // "creaks" occurs only in message 4, and only the status entry uses message 5, so either list
    // holds one line.
    void returnOpensTheRecord()
    {
        QFETCH(bool, find);
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        QTreeWidget* list = nullptr;
        QWidget* window = nullptr;
        if (find) {
            w.action(QStringLiteral("mnuFindInAdventure"))->trigger();
            auto* finder = w.findChild<frmFind*>();
            finder->txtFind->setText(QStringLiteral("creaks"));
            finder->cmdFind->click();
            list = finder->lstResults;
            window = finder;
        } else {
            IdeTest::chooseKind(w, 3);
            const qint64 row = rowidOf(w, QStringLiteral("SELECT rowid FROM Messages WHERE msg_id = 5"));
            for (int r = 0; r < w.gridModel()->rowCount(); ++r)
                if (w.gridModel()->bookmarkAt(r) == row)
                    w.grid()->setCurrentIndex(w.gridSort()->mapFromSource(w.gridModel()->index(r, 0)));
            w.action(QStringLiteral("mnuUsedBy"))->trigger();
            auto* usedBy = w.findChild<frmUsedBy*>();
            list = usedBy->lstUsedBy;
            window = usedBy;
        }
        QVERIFY(list && list->topLevelItemCount() == 1);
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0));
        QVERIFY(made.isEmpty());
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0]->kind, find ? 3 : 5);
        // Return opens the record but leaves the tool window open.
        QVERIFY(window->isVisible());
        QVERIFY(prompts.shown().isEmpty());
    }

    // A flag is asked for by its number; a number out of range is refused with a box.
    void flagUsedBy()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        open(w, adventure());
        w.adventure().connection()->Execute(
            QStringLiteral("UPDATE Status SET evt_action = 'at 1 zero 44 message 5 let 44-1' WHERE evt_id = 0"));
        // 2000 is out of range, so the number prompt is followed by a refusal box: two prompts
        // shown, and no Used By window.
        prompts.queueText(QStringLiteral("2000"));
        w.action(QStringLiteral("mnuFlagUsedBy"))->trigger();
        QCOMPARE(prompts.shown().size(), 2);
        QCOMPARE(prompts.shown()[1].text, QStringLiteral("Type a flag number from 0 to 1024."));
        QVERIFY(!w.findChild<frmUsedBy*>());
        prompts.queueText(QStringLiteral("44"));
        w.action(QStringLiteral("mnuFlagUsedBy"))->trigger();
        auto* window = w.findChild<frmUsedBy*>();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Used By - Flag 44"));
        QCOMPARE(window->lstUsedBy->topLevelItemCount(), 2);
        // Entries follow their order in the action, each tagged as a test or a set.
        QCOMPARE(window->lstUsedBy->topLevelItem(0)->text(2), QStringLiteral("zero 44 (tests)"));
        QCOMPARE(window->lstUsedBy->topLevelItem(1)->text(2), QStringLiteral("let 44-1 (sets)"));
        // Flag 44 gets no note, as the engine does not change it.
        QVERIFY(window->lblNote->isHidden());
        // A flag the engine counts down every turn says so.
        prompts.queueText(QStringLiteral("10"));
        // The open Used By window is reused for the new flag: the same pointer now shows flag 10.
        w.action(QStringLiteral("mnuFlagUsedBy"))->trigger();
        QCOMPARE(window->windowTitle(), QStringLiteral("Used By - Flag 10"));
        QVERIFY(window->lblNote->isVisible());
        // The note's text is the one UsedBy::engineChangeLine builds for the flag.
        QCOMPARE(window->lblNote->text(), UsedBy::engineChangeLine(10));
        QVERIFY(window->lblNote->text().contains(QStringLiteral("counts it down")));
    }

    // The real editors offer "Used By..." for a record they hold.
    void usedByFromAnEditor()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        // Opened without the editor factory, so the real editors are used here, not FakeEditor.
        IdeTest::openThroughRecent(w, adventure());
        IdeTest::chooseKind(w, 1);
        // Selects the second row of the sorted Locations grid before asking to edit it.
        w.grid()->setCurrentIndex(w.gridSort()->index(1, 0));
        w.action(QStringLiteral("mnuEditRecord"))->trigger();
        auto* button = w.findChild<QPushButton*>(QStringLiteral("cmdUsedBy"));
        QVERIFY(button && button->isVisible());
        button->click();
        auto* window = w.findChild<frmUsedBy*>();
        QVERIFY(window && window->isVisible());
        QVERIFY(window->windowTitle().startsWith(QStringLiteral("Used By - Location ")));
        // The edited location is referred to at least once, and the first reference comes from the
        // Locations table.
        QVERIFY(window->lstUsedBy->topLevelItemCount() >= 1);
        QCOMPARE(window->lstUsedBy->topLevelItem(0)->text(0), QStringLiteral("Locations"));
    }
};

// Creates the application object and runs each private slot as a test, with init before and
// cleanup after each; the moc include is needed because this Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestFindAndCheck)
#include "tst_findandcheck.moc"
