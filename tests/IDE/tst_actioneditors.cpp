// The event and status editors and their action keyword picker, opened from the main window
// with its own editor factory.

#include "Common/Globals.h"
#include "IDE/Editors/ActionPicker.h"
#include "IDE/Editors/frmEvents.h"
#include "IDE/Editors/frmStatus.h"
#include "IDE/frmMain2.h"
#include "IdeFixture.h"
#include "Platform/ProgramEnd.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"
#include "Platform/Shell.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>

using namespace Prompts;

// The test class for the events and status editors and their action picker. Qt Test runs each
// private slot as one test, and data-driven slots run once per row of their _data table. The
// session member provides the seeded adventures and the setup and teardown that init and cleanup
// hand on.
class TestActionEditors : public QObject {
    Q_OBJECT
    IdeTest::Session session;
    // Created with the test object and removed when it is destroyed; initTestCase points
    // XDG_CACHE_HOME at it, so whatever the help window caches lands in this throwaway directory.
    QTemporaryDir helpCache; // the help window's own collection

    // The standard adventure (next free word number 109) with objects 3 "a ring" and 4
    // "a coin", location 5 of a long text, message 12, message 13 without a text and status
    // entry 1.
    QString adventure()
    {
        // The four statements are handed to the session, which returns the string that the tests
        // pass to OpenWindow or openThroughRecent. longText holds no single quote, so putting it
        // inside the quoted SQL literal needs no escaping.
        return session.seeded(
            {QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (3, 'a ring', 5), (4, 'a coin', 5)"),
             QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (5, '%1')").arg(longText()),
             QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (12, 'The door creaks.'), (13, NULL)"),
             QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (1, 'AT 5', 'at 5 message 12')")});
    }

    // Each piece is 24 characters and is repeated five times, giving 120. That is longer than the
    // 75 characters the tips test cuts the location text to, so the cut can be seen.
    static QString longText() { return QStringLiteral("You are in a long hall. ").repeated(5); }

    // Reads the row with the highest evt_id, which is the event a save in the test has just added.
    // It joins word1, word2 and the action with '|' and the two word numbers with a blank, e.g.
    // "Lant|zork|present 3 message 12|109 110".
    static QString lastEvent(frmMain2& w)
    {
        Recordset rs = w.adventure().connection()->OpenRecordset(QStringLiteral(
            "SELECT evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no FROM Events ORDER BY evt_id DESC LIMIT 1"));
        return QStringLiteral("%1|%2|%3|%4 %5")
            .arg(rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString(), rs.value(3).toString(),
                 rs.value(4).toString());
    }

    // The table name is appended to the SQL unquoted, so callers pass only fixed table names such
    // as "Events", "Words" or "Status".
    static int rows(frmMain2& w, const char* table)
    {
        return w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    }

    // Flattens every recorded box to "title:text", the form that question() and emptyWord() build.
    // The buttons and the icon of a box are checked separately by the tests that care about them.
    static QStringList shownTexts(const ScriptedPrompts& prompts)
    {
        QStringList out;
        for (const Shown& s : prompts.shown())
            out << s.title + u':' + s.text;
        return out;
    }

    // which is "first" or "second" and names the word box the refusal points at.
    static QString emptyWord(const char* which)
    {
        return QStringLiteral("Events:You must enter the %1 Vocab word; \"_\" stands for any word").arg(QLatin1String(which));
    }

    // word is the text as the editor will store it, so a test that types "Lantern" expects
    // question("Lant").
    static QString question(const QString& word)
    {
        return QStringLiteral("Error:The word [") + word
            + QStringLiteral("] is not defined in the vocabulary, Do you want me to automatically add it to the vocabulary "
                             "table?");
    }

private slots:
    void initTestCase()
    {
        // Stops the whole run before an invalid, empty path could be exported as the cache
        // location.
        QVERIFY(helpCache.isValid());
        // Set once, before any test creates the help window, so every later HelpWindow::instance()
        // writes under helpCache.
        qputenv("XDG_CACHE_HOME", helpCache.path().toLocal8Bit());
    }

    // Qt Test calls init before, and cleanup after, every test slot and every data row, so each
    // test starts from its own session state.
    void init() { session.init(); }

    void cleanup() { session.cleanup(); }

    void keywordListInOrder()
    {
        // The fixture opens the seeded adventure in a main window; the structured binding exposes
        // its recorded prompts and the window.
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // Kind 5 is the status editor, as helpOnTheEditor's table shows; std::nullopt asks for a
        // new record instead of an existing rowid.
        frmStatus* e = IdeTest::openEditor<frmStatus>(w, 5, std::nullopt);
        QVERIFY(e);
        QStringList items;
        // Collects the combo's items in display order, so the comparison below checks order as
        // well as content.
        for (int i = 0; i < e->picker->cmbAction->count(); ++i)
            items << e->picker->cmbAction->itemText(i);
        // The leading blank item is a real entry: addKeyword shows that adding it inserts blanks
        // into the actions text.
        const QStringList expected{" ",      "ok",   "absent", "present", "carried", "notcarr", "at",    "notat",
                                   "isat",   "worn", "notworn", "atgt",   "atlt",    "chance",  "zero",  "notzero",
                                   "eq",     "gt",   "lt",     "quit",    "done",    "end",     "turns", "anykey",
                                   "goto",   "message", "get", "wear",    "drop",    "destroy", "create", "swap",
                                   "set",    "clear", "plus",  "minus",   "let",     "beep"};
        // Guards the literal itself: a dropped or doubled keyword fails here before the list
        // comparison.
        QCOMPARE(expected.size(), 38);
        QCOMPARE(items, expected);
        // A freshly opened picker shows no tip.
        QVERIFY(e->picker->tipLabel->text().isEmpty());
        // The status editor's tip label is named lblTipText, while the events editor's is
        // lblTextTip, as the tips test checks.
        QCOMPARE(e->picker->tipLabel->objectName(), QStringLiteral("lblTipText"));
    }

    // Two undefined words: a question for each, the first word's first; both are added and
    // the event is stored with their new numbers and its action in lower case.
    void newEventAddsBothWords()
    {
        // Both answers are queued before the window exists and are consumed in order, one per
        // vocabulary question.
        ScriptedPrompts prompts;
        prompts.queueAnswer(Yes);
        prompts.queueAnswer(Yes);
        frmMain2 w;
        w.show();
        // Builds its own prompts and window instead of using OpenWindow, then loads the adventure
        // through the recent-files path.
        IdeTest::openThroughRecent(w, adventure());
        // Kind 4 is the events editor; std::nullopt makes it a new event, hence the "New Event"
        // title.
        frmEvents* e = IdeTest::openEditor<frmEvents>(w, 4, std::nullopt);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Events - New Event"));
        // Both word boxes begin with the blank item and the "_" wildcard.
        QCOMPARE(e->cmbWord1->itemText(0), QStringLiteral(" "));
        QCOMPARE(e->cmbWord1->itemText(1), QStringLiteral("_"));
        // Only the first four letters of "Lantern" are kept, which is why the question and the
        // stored word read "Lant".
        IdeTest::typeInto(e->cmbWord1, QStringLiteral("Lantern"));
        IdeTest::typeInto(e->cmbWord2, QStringLiteral("zork"));
        IdeTest::typeInto(e->picker->txtActions, QStringLiteral("PRESENT 3 MESSAGE 12"));

        e->cmdOK->click();

        // Word1 is asked about before word2, each in its own Yes/No box.
        QCOMPARE(shownTexts(prompts), (QStringList{question("Lant"), question("zork")}));
        QCOMPARE(prompts.shown().at(0).buttons, Buttons::YesNo);
        QCOMPARE(prompts.shown().at(0).icon, Icon::Information);
        // 109 is the adventure's next free word number, so the first added word takes 109 and the
        // second 110.
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT wrd_id FROM Words WHERE wrd_text = 'Lant'")).toInt(), 109);
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT wrd_id FROM Words WHERE wrd_text = 'zork'")).toInt(), 110);
        // The event carries both new numbers, and its action is stored lower-cased from "PRESENT 3
        // MESSAGE 12".
        QCOMPARE(lastEvent(w), QStringLiteral("Lant|zork|present 3 message 12|109 110"));
        // A successful save closes the editor and takes it out of the main window's open-forms
        // list.
        QVERIFY(w.colOpenForms.isEmpty());
    }

    // The look-ups of the two words before anything is written.
    void wordLookups_data()
    {
        QTest::addColumn<QString>("word1");
        QTest::addColumn<QString>("word2");
        QTest::addColumn<bool>("lookupFails");
        // Each entry has the form "title:text"; an error box is reduced to "GetWordID error" by
        // wordLookups.
        QTest::addColumn<QStringList>("shown"); // title:text of every box
        QTest::addColumn<QString>("stored");    // the new event; empty: none is stored
        // "_" on both sides needs no look-up or question; the row expects 255 as both word numbers
        // and "OK" stored as "ok".
        QTest::newRow("any word") << "_" << "_" << false << QStringList{} << "_|_|ok|255 255";
        // Declining the offer stops the save: nothing is stored and the editor stays open.
        QTest::newRow("no is declined") << "abcd" << "_" << false << QStringList{question("abcd")} << "";
        // An empty word would never match: refused, without an offer to add it.
        QTest::newRow("empty word refused") << "" << "_" << false << QStringList{emptyWord("first")} << "";
        // The blank item " " in the second box counts as empty.
        QTest::newRow("blank item refused") << "_" << " " << false << QStringList{emptyWord("second")} << "";
        // The statement hook makes every read of Words throw; the queued Abort answers the
        // resulting error box.
        QTest::newRow("look-up error aborted") << "abcd" << "_" << true << QStringList{"GetWordID error"} << "";
    }

    void wordLookups()
    {
        QFETCH(QString, word1);
        QFETCH(QString, word2);
        QFETCH(bool, lookupFails);
        QFETCH(QStringList, shown);
        QFETCH(QString, stored);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmEvents* e = IdeTest::openEditor<frmEvents>(w, 4, std::nullopt);
        QVERIFY(e);
        e->cmbWord1->setEditText(word1);
        e->cmbWord2->setEditText(word2);
        IdeTest::typeInto(e->picker->txtActions, QStringLiteral("OK"));
        // Counted before the click so the check afterwards shows whether exactly one event was
        // added.
        const int events = rows(w, "Events");
        // Drops any boxes shown while opening, so only those raised by the save are compared.
        prompts.clear();
        // A single answer serves every row: Abort for the failing look-up's error box and No for a
        // vocabulary question. Rows that show no box leave it unused.
        prompts.queueAnswer(lookupFails ? Abort : No);
        if (lookupFails) {
            // The hook sees each statement's text before it runs; throwing from it makes any query
            // that touches Words fail the way a failed look-up would.
            Connection::setStatementHook([](const QString& sql) {
                if (sql.contains(QLatin1String("FROM Words")))
                    throw VbError(3000, QStringLiteral("disk gone"));
            });
        }

        e->cmdOK->click();

        // Reset right after the click so the later reads in rows() and lastEvent() are not
        // intercepted.
        Connection::setStatementHook({});
        QStringList titles;
        for (const QString& s : shownTexts(prompts))
            titles << (s.endsWith(QLatin1String("[GetWordID]")) ? QStringLiteral("GetWordID error") : s);
        QCOMPARE(titles, shown);
        // For refused or declined saves the editor must still be open and registered, with the
        // Events row count unchanged.
        if (stored.isEmpty()) {
            QCOMPARE(rows(w, "Events"), events);
            QVERIFY(!w.colOpenForms.isEmpty());
            QVERIFY(e->isVisible());
        } else {
            QCOMPARE(rows(w, "Events"), events + 1);
            QCOMPARE(lastEvent(w), stored);
        }
        QCOMPARE(rows(w, "Words"), 37); // the standard vocabulary: nothing was added
    }

    // An empty word, or one of blanks, is refused before any word is looked up or offered:
    // the message names the box, the focus goes there, and nothing is stored.
    void emptyWordRefused_data()
    {
        QTest::addColumn<QString>("word1");
        QTest::addColumn<QString>("word2");
        QTest::addColumn<int>("box"); // 1 or 2: the word named
        QTest::newRow("first empty") << "" << "_" << 1;
        // Blanks alone count as empty, and the refusal comes before the defined word "take" in the
        // second box matters.
        QTest::newRow("first blanks") << "   " << "take" << 1;
        QTest::newRow("second, the blank item") << "_" << " " << 2;
        // With both boxes empty only one message appears, and it names the first.
        QTest::newRow("both empty: the first named") << "" << "" << 1;
        // The empty second word is reported before the undefined "abcd" is offered, so no
        // vocabulary question appears.
        QTest::newRow("second empty, first undefined") << "abcd" << "" << 2;
    }

    void emptyWordRefused()
    {
        QFETCH(QString, word1);
        QFETCH(QString, word2);
        QFETCH(int, box);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmEvents* e = IdeTest::openEditor<frmEvents>(w, 4, std::nullopt);
        QVERIFY(e);
        IdeTest::typeInto(e->cmbWord1, word1);
        IdeTest::typeInto(e->cmbWord2, word2);
        IdeTest::typeInto(e->picker->txtActions, QStringLiteral("ok"));
        // Moves the focus away first, so the final check proves the refusal itself put the focus
        // into the named box.
        e->cmdCancel->setFocus();
        const int events = rows(w, "Events");

        e->cmdOK->click();

        QCOMPARE(shownTexts(prompts), QStringList{emptyWord(box == 1 ? "first" : "second")});
        // The refusal is a plain OK box, unlike the Yes/No vocabulary question.
        QCOMPARE(prompts.shown().first().buttons, Buttons::OkOnly);
        QCOMPARE(prompts.shown().first().icon, Icon::Information);
        QCOMPARE(rows(w, "Events"), events);
        QCOMPARE(rows(w, "Words"), 37);
        QVERIFY(e->isVisible());
        QCOMPARE(e->focusWidget(), box == 1 ? e->cmbWord1 : e->cmbWord2);
    }

    // At a full vocabulary (254 taken) an undefined word answered Yes is not added: the limit
    // box is shown and the save ends with the window open.
    void fullVocabulary()
    {
        ScriptedPrompts prompts;
        prompts.queueAnswer(Yes);
        frmMain2 w;
        w.show();
        IdeTest::openThroughRecent(w, adventure());
        // With word number 254 taken, the Yes answer reaches the limit box instead of adding
        // "abcd".
        w.adventure().connection()->Execute(QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (254, 'last')"));
        frmEvents* e = IdeTest::openEditor<frmEvents>(w, 4, std::nullopt);
        QVERIFY(e);
        IdeTest::typeInto(e->cmbWord1, QStringLiteral("abcd"));
        IdeTest::typeInto(e->cmbWord2, QStringLiteral("_"));
        IdeTest::typeInto(e->picker->txtActions, QStringLiteral("ok"));
        const int events = rows(w, "Events");

        e->cmdOK->click();

        QCOMPARE(shownTexts(prompts),
                 (QStringList{question("abcd"), QStringLiteral("Error:The maximum number of words has been reached, please "
                                                               "re-use any spare numbers you may have deleted")}));
        QCOMPARE(prompts.shown().at(1).icon, Icon::Exclamation);
        QCOMPARE(prompts.shown().at(1).buttons, Buttons::OkOnly);
        QCOMPARE(rows(w, "Events"), events);
        // The 37 standard words plus "last": "abcd" was not inserted.
        QCOMPARE(rows(w, "Words"), 38);
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Words WHERE wrd_text = 'abcd'")), QVariant(0));
        QVERIFY(e->isVisible());
        QVERIFY(!w.colOpenForms.isEmpty());
    }

    // The word question comes first; the word stays added though the empty action then
    // stops the save.
    void emptyActionAfterAddedWord()
    {
        ScriptedPrompts prompts;
        prompts.queueAnswer(Yes);
        frmMain2 w;
        w.show();
        IdeTest::openThroughRecent(w, adventure());
        frmEvents* e = IdeTest::openEditor<frmEvents>(w, 4, std::nullopt);
        QVERIFY(e);
        const int events = rows(w, "Events");
        // The words are typed after the count; the actions box is left empty on purpose.
        IdeTest::typeInto(e->cmbWord1, QStringLiteral("wxyz"));
        IdeTest::typeInto(e->cmbWord2, QStringLiteral("_"));

        e->cmdOK->click();

        QCOMPARE(shownTexts(prompts),
                 (QStringList{question("wxyz"), QStringLiteral("Events:You must define at least one action")}));
        // The word keeps number 109 even though the save then stops, so adding a word is not
        // undone by the later refusal.
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT wrd_id FROM Words WHERE wrd_text = 'wxyz'")).toInt(), 109);
        QCOMPARE(rows(w, "Events"), events);
        // The missing-action refusal puts the focus into the actions box.
        QCOMPARE(e->focusWidget(), e->picker->txtActions);
    }

    void editEventShowsRow()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // Word1 is stored with a leading blank. The title keeps it, which gives two blanks after
        // the dash, while the combo shows it trimmed.
        w.adventure().connection()->Execute(QStringLiteral("INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                                            "VALUES (' get', 'ring', 'get 3', 1, 2)"));
        // openEditor takes the table's rowid, not evt_id, to pick the record to edit.
        const qint64 rowid = w.adventure().connection()->scalar(QStringLiteral("SELECT MAX(rowid) FROM Events")).toLongLong();
        frmEvents* e = IdeTest::openEditor<frmEvents>(w, 4, rowid);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Events -  get ring"));
        QCOMPARE(e->cmbWord1->currentText(), QStringLiteral("get"));
        QCOMPARE(e->picker->actionsText(), QStringLiteral("get 3"));
        // When an existing event is edited, the first field is disabled.
        QVERIFY(!e->txtField[0]->isEnabled());
        QCOMPARE(e->focusWidget(), e->cmbWord1);
    }

    void addKeyword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("expected");
        // The keyword is added with a trailing blank, and with a leading blank only when the text
        // doesn't already end in one. An empty box counts as not ending in one: "" plus "get"
        // gives " get ".
        QTest::newRow("to an empty box") << "" << "get" << " get ";
        QTest::newRow("after a blank") << " get " << "ok" << " get ok ";
        QTest::newRow("after another character") << "get 3" << "ok" << "get 3 ok ";
        // The blank item is added like any keyword: "get 3" gets a separating blank, the item and
        // a trailing blank, giving three blanks.
        QTest::newRow("blank item after a character") << "get 3" << " " << "get 3   ";
        QTest::newRow("blank item after a blank") << "get " << " " << "get   ";
        // Edit text that is not one of the items is added exactly as typed, upper case included.
        QTest::newRow("typed, kept as typed") << "x" << "GOTO" << "x GOTO ";
    }

    void addKeyword()
    {
        QFETCH(QString, text);
        QFETCH(QString, keyword);
        QFETCH(QString, expected);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmEvents* e = IdeTest::openEditor<frmEvents>(w, 4, std::nullopt);
        QVERIFY(e);
        e->picker->setActionsText(text);
        e->picker->cmbAction->setEditText(keyword);
        // A stale tip is set so the check below shows that adding a keyword clears it.
        e->picker->tipLabel->setText(QStringLiteral("old tip"));

        e->picker->cmdAdd->click();

        QCOMPARE(e->picker->actionsText(), expected);
        QVERIFY(e->picker->tipLabel->text().isEmpty());
        // After adding, the focus returns to the actions box.
        QCOMPARE(e->focusWidget(), e->picker->txtActions);
        QVERIFY(prompts.shown().isEmpty());
    }

    void tips_data()
    {
        QTest::addColumn<QString>("highlighted");
        QTest::addColumn<QString>("tip");
        // The statement hook records every read; an empty table means the tip is found without any
        // query.
        QTest::addColumn<QString>("table"); // the one table read; empty: none
        QTest::addColumn<bool>("error");
        // The first 75 characters of location 5's 120-character text.
        const QString hall = longText().left(75);
        QTest::newRow("at, cut to 75") << "AT 5" << hall << "Locations" << false;
        QTest::newRow("notat") << "notat 5" << hall << "Locations" << false;
        // "&H5" is read as hexadecimal 5, which is location 5.
        QTest::newRow("goto, hexadecimal") << "goto &H5" << hall << "Locations" << false;
        // Blanks around the action are ignored, and the blanks inside "1 2" are dropped, so
        // message 12 is read.
        QTest::newRow("message with blanks") << "   message    1 2  " << "The door creaks." << "Messages" << false;
        // Every keyword in this list reads the Objects table, and object 3 is "a ring".
        for (const char* k : {"worn", "notworn", "carried", "notcarr", "remove", "wear", "drop", "get", "create",
                              "destroy", "present", "absent"})
            QTest::newRow(k) << QString::fromLatin1(k) + QStringLiteral(" 3") << "a ring" << "Objects" << false;
        // 2.5 rounds to even 2, for which there is no object. Objects is still read, and the tip
        // stays empty.
        QTest::newRow("half to even") << "get 2.5" << "" << "Objects" << false;
        // 3.5 rounds to even 4, object "a coin".
        QTest::newRow("half to even, up") << "get 3.5" << "a coin" << "Objects" << false;
        QTest::newRow("no such row") << "goto 99" << "" << "Locations" << false;
        // Message 13's text is Null, which shows an error box and leaves the tip empty.
        QTest::newRow("shown column Null") << "message 13" << "" << "Messages" << true;
        QTest::newRow("isat has none") << "isat 3 5" << "" << "" << false;
        QTest::newRow("swap has none") << "swap 3" << "" << "" << false;
        // A keyword with nothing after it reads nothing and shows no tip.
        QTest::newRow("no blank") << "get" << "" << "" << false;
        QTest::newRow("nothing highlighted") << "" << "" << "" << false;
        // 40000 fails the number conversion, which raises an error box before any read.
        QTest::newRow("overflow") << "get 40000" << "" << "" << true;
        // swap has no tip table, yet 40000 still raises the error, so the number is converted
        // before the keyword is checked.
        QTest::newRow("overflow before the keyword") << "swap 40000" << "" << "" << true;
    }

    // The number is bound, never written into the statement.
    void tips()
    {
        QFETCH(QString, highlighted);
        QFETCH(QString, tip);
        QFETCH(QString, table);
        QFETCH(bool, error);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmEvents* e = IdeTest::openEditor<frmEvents>(w, 4, std::nullopt);
        QVERIFY(e);
        QCOMPARE(e->picker->tipLabel->objectName(), QStringLiteral("lblTextTip"));
        // The selection is put between "ok " and " done" so that only the highlighted part, not
        // the whole text, may be used for the tip.
        e->picker->setActionsText(QStringLiteral("ok ") + highlighted + QStringLiteral(" done"));
        QTextCursor c = e->picker->txtActions->textCursor();
        // The anchor goes after "ok ", at position 3, and the cursor moves highlighted's length
        // further, which selects exactly that text.
        c.setPosition(3);
        c.setPosition(3 + int(highlighted.size()), QTextCursor::KeepAnchor);
        e->picker->txtActions->setTextCursor(c);
        // A stale tip must be replaced by the new one or cleared.
        e->picker->tipLabel->setText(QStringLiteral("old tip"));
        QStringList reads;
        Connection::setStatementHook([&](const QString& sql) { reads << sql; });

        e->picker->cmdTip->click();

        Connection::setStatementHook({});
        QCOMPARE(e->picker->tipLabel->text(), tip);
        // A tip links to its keyword's entry in the manual.
        QCOMPARE(e->picker->lblTipMore->isVisibleTo(e), !tip.isEmpty());
        if (!tip.isEmpty()) {
            // The manual anchor comes from the selection's first word, trimmed and lower-cased,
            // e.g. "AT 5" gives kw-at.
            const QString keyword = highlighted.trimmed().section(u' ', 0, 0).toLower();
            QCOMPARE(e->picker->lblTipMore->text(), QStringLiteral("<a href=\"kw-%1\">More...</a>").arg(keyword));
        }
        if (table.isEmpty()) {
            QVERIFY(reads.isEmpty());
        } else {
            const QString id = table == QLatin1String("Objects")     ? QStringLiteral("obj_id")
                               : table == QLatin1String("Locations") ? QStringLiteral("loc_id")
                                                                     : QStringLiteral("msg_id");
            // Exactly one read per tip, with a placeholder in place of the number.
            QCOMPARE(reads, QStringList{QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, id)});
        }
        QCOMPARE(prompts.shown().size(), error ? 1 : 0);
        // A failure box names its routine in brackets at the end of its text.
        if (error)
            QVERIFY(prompts.shown().first().text.endsWith(QLatin1String("[FindTip]")));
    }

    // The tip's "More..." opens the keyword's entry in the help window; a new tip, or none,
    // takes the link's place.
    void tipLinkOpensTheKeyword()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmEvents* e = IdeTest::openEditor<frmEvents>(w, 4, std::nullopt);
        QVERIFY(e);
        e->picker->setActionsText(QStringLiteral("goto 5"));
        // Selects the whole "goto 5", so the tip is location 5 and the link appears.
        e->picker->txtActions->selectAll();
        e->picker->cmdTip->click();
        QVERIFY(e->picker->lblTipMore->isVisibleTo(e));

        // The signal is emitted directly with the href the label carries, as a click on the link
        // would.
        emit e->picker->lblTipMore->linkActivated(QStringLiteral("kw-goto"));

        // On failure, the texts of any boxes shown are printed to explain why.
        QVERIFY2(prompts.shown().isEmpty(), qPrintable(shownTexts(prompts).join(u'\n')));
        HelpWindow* help = HelpWindow::instance();
        QVERIFY(help && help->isVisible());
        QVERIFY(help->browser()->source().path().endsWith(QStringLiteral("/reference/actions.html")));
        QCOMPARE(help->browser()->source().fragment(), QStringLiteral("kw-goto"));

        // Setting new actions text alone hides the link, without another click on the tip button.
        e->picker->setActionsText(QStringLiteral("goto 5 done"));
        QVERIFY(!e->picker->lblTipMore->isVisibleTo(e));
    }

    // The tip button says what it does, spelt right.
    void tipButtonTooltip()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmEvents* e = IdeTest::openEditor<frmEvents>(w, 4, std::nullopt);
        QVERIFY(e);
        QCOMPARE(e->picker->cmdTip->toolTip(), QStringLiteral("Highlight Action and Number to Show What This Is"));
    }

    void tipClearedByClick()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmStatus* e = IdeTest::openEditor<frmStatus>(w, 5, std::nullopt);
        QVERIFY(e);
        e->picker->tipLabel->setText(QStringLiteral("old tip"));
        // Clicks the viewport, the widget of a QPlainTextEdit that receives mouse presses.
        QTest::mouseClick(e->picker->txtActions->viewport(), Qt::LeftButton);
        QVERIFY(e->picker->tipLabel->text().isEmpty());
    }

    // A new status entry: the "Vocab:" text as typed, the action in lower case; an action
    // that holds nothing but blanks is refused as an empty one is.
    void newStatus_data()
    {
        QTest::addColumn<QString>("vocab");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("stored"); // empty: refused
        // The stored form is "vocab|action"; an empty vocab is kept as an empty string.
        QTest::newRow("empty vocab") << "" << "OK" << "|ok";
        // The vocab keeps its blanks and case, while the action is lower-cased.
        QTest::newRow("vocab as typed") << "  Mixed Case " << "Set 1 Message 12" << "  Mixed Case |set 1 message 12";
        QTest::newRow("empty action") << "x" << "" << "";
        QTest::newRow("blanks only") << "x" << "   " << "";
        // Line breaks count as blanks when the action is tested for being empty.
        QTest::newRow("blanks and line breaks") << "x" << " \n  " << "";
    }

    void newStatus()
    {
        QFETCH(QString, vocab);
        QFETCH(QString, action);
        QFETCH(QString, stored);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmStatus* e = IdeTest::openEditor<frmStatus>(w, 5, std::nullopt);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Status - New Status"));
        // Field 1 holds the "Vocab:" text.
        e->setFieldText(1, vocab);
        e->picker->setActionsText(action);

        e->cmdOK->click();

        if (stored.isEmpty()) {
            // The status editor shows the same refusal, titled "Events".
            QCOMPARE(shownTexts(prompts), QStringList{QStringLiteral("Events:You must define at least one action")});
            // Only the seeded status entry 1 remains.
            QCOMPARE(rows(w, "Status"), 1);
            QCOMPARE(e->focusWidget(), e->picker->txtActions);
        } else {
            QVERIFY(prompts.shown().isEmpty());
            QCOMPARE(rows(w, "Status"), 2);
            Recordset rs = w.adventure().connection()->OpenRecordset(
                QStringLiteral("SELECT evt_word, evt_action FROM Status ORDER BY evt_id DESC LIMIT 1"));
            QCOMPARE(rs.value(0).toString() + u'|' + rs.value(1).toString(), stored);
            QVERIFY(w.colOpenForms.isEmpty());
        }
    }

    // The status editor reports a column without a value while it fills; Ignore opens the
    // window with that box empty, Abort leaves it closed.
    void statusRowWithNull_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("vocab"); // shown after Ignore
        QTest::addColumn<QString>("actions");
        QTest::newRow("word Null, Ignore") << "evt_word" << int(Ignore) << "" << "at 5 message 12";
        QTest::newRow("action Null, Ignore") << "evt_action" << int(Ignore) << "AT 5" << "";
        QTest::newRow("word Null, Abort") << "evt_word" << int(Abort) << "" << "";
    }

    void statusRowWithNull()
    {
        QFETCH(QString, column);
        QFETCH(int, answer);
        QFETCH(QString, vocab);
        QFETCH(QString, actions);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // The column name comes from the data row and is put into the SQL directly.
        w.adventure().connection()->Execute(QStringLiteral("UPDATE Status SET %1 = NULL WHERE evt_id = 1").arg(column));
        const qint64 rowid = w.adventure().connection()->scalar(QStringLiteral("SELECT rowid FROM Status WHERE evt_id = 1")).toLongLong();
        // The answer was stored in the table as an int and is cast back to Answer here.
        prompts.queueAnswer(Answer(answer));

        // A QPointer turns null when the editor is deleted, which the Abort branch checks.
        QPointer<frmStatus> e = IdeTest::openEditor<frmStatus>(w, 5, rowid);

        QCOMPARE(shownTexts(prompts).size(), 1);
        QCOMPARE(prompts.shown().first().text, QStringLiteral("Error: [94]  Invalid use of Null  [EditRecord]"));
        if (answer == Abort) {
            // The editor goes through a deferred delete; flushing those events lets the QPointer
            // become null before the check.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!e);
            QVERIFY(w.colOpenForms.isEmpty());
            return;
        }
        QVERIFY(e && e->isVisible());
        // The title of an existing status entry shows its evt_id.
        QCOMPARE(e->windowTitle(), QStringLiteral("Status - 1"));
        QCOMPARE(e->fieldText(1), vocab);
        QCOMPARE(e->picker->actionsText(), actions);
    }

    // F1 opens the manual's entry of the keyword at the cursor, in the help window; on no
    // keyword, the editor's section of the page of the editors.
    void helpOnKeyword_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("anchor");
        const QString actions = QStringLiteral("/reference/actions.html");
        const QString editors = QStringLiteral("/editors.html");
        // Cursor 8 lies inside "carried" (positions 5 to 11) and gives its anchor.
        QTest::newRow("in a condition") << 4 << "at 5 carried 3 get 3" << 8 << actions << "kw-carried";
        // Cursor 9 is just past the last letter of "GOTO", which still counts as on the keyword;
        // the anchor is lower-cased.
        QTest::newRow("just after an action, in capitals") << 4 << "at 5 GOTO 7" << 9 << actions << "kw-goto";
        // Cursor 4 is just past "5", a number, so F1 falls back to the events section of the
        // editors page.
        QTest::newRow("on a number") << 4 << "at 5 carried 3" << 4 << editors << "events";
        QTest::newRow("on a word that is no keyword") << 4 << "xyzzy 5" << 2 << editors << "events";
        // Cursor 12 lies inside "message", which starts at 10.
        QTest::newRow("in the status editor") << 5 << "notzero 7 message 12" << 12 << actions << "kw-message";
        // Cursor 9 is just past "7", so F1 opens the status section instead of an entry.
        QTest::newRow("on no keyword in the status editor") << 5 << "notzero 7" << 9 << editors << "status";
    }

    void helpOnKeyword()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, page);
        QFETCH(QString, anchor);
        // Records shell calls instead of running them; the empty check at the end shows that help
        // is shown in the help window, not handed to the shell.
        Shell::RecordingShell shell;
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // Both editor kinds are opened as EditorFrame, and their picker is found as a child, so
        // one test covers both.
        EditorFrame* e = IdeTest::openEditor<EditorFrame>(w, kind, std::nullopt);
        QVERIFY(e);
        ActionPicker* picker = e->findChild<ActionPicker*>();
        QVERIFY(picker);
        picker->setActionsText(text);
        picker->txtActions->setFocus();
        QTextCursor at = picker->txtActions->textCursor();
        at.setPosition(cursor);
        picker->txtActions->setTextCursor(at);
        // F1 is sent only after the editor window is really active.
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));

        QTest::keyClick(picker->txtActions, Qt::Key_F1);

        QVERIFY2(prompts.shown().isEmpty(), qPrintable(shownTexts(prompts).join(u'\n')));
        HelpWindow* help = HelpWindow::instance();
        QVERIFY(help && help->isVisible());
        const QUrl shown = help->browser()->source();
        QVERIFY2(shown.path().endsWith(page), qPrintable(shown.toString()));
        QCOMPARE(shown.fragment(), anchor);
        // Checks the page's text too, so a URL pointing at a page that failed to load does not
        // pass.
        QVERIFY(help->browser()->toPlainText().contains(
            page.contains(u"actions") ? QStringLiteral("The action language") : QStringLiteral("The record editors")));
        QVERIFY(shell.calls.isEmpty());
    }

    // F1 in each record editor opens its section of the page of the editors.
    void helpOnTheEditor_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("section");
        QTest::newRow("locations") << 1 << "" << "locations";
        QTest::newRow("objects") << 2 << "" << "objects";
        QTest::newRow("messages") << 3 << "" << "messages";
        QTest::newRow("events") << 4 << "" << "events";
        QTest::newRow("status") << 5 << "" << "status";
        // These kinds edit an existing record, so the lowest rowid of the named table is passed;
        // the first five open new records.
        QTest::newRow("system messages") << 6 << "SysMsg" << "system-messages";
        QTest::newRow("vocabulary") << 7 << "Words" << "vocabulary";
        QTest::newRow("settings") << 8 << "Sys" << "settings";
    }

    void helpOnTheEditor()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, section);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        std::optional<qint64> row;
        if (!table.isEmpty())
            row = w.adventure().connection()->scalar(QStringLiteral("SELECT min(rowid) FROM ") + table).toLongLong();
        EditorFrame* e = IdeTest::openEditor<EditorFrame>(w, kind, row);
        QVERIFY(e);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));

        // F1 goes to the focused widget, or to the frame itself when nothing inside has focus.
        QTest::keyClick(e->focusWidget() ? e->focusWidget() : e, Qt::Key_F1);

        QVERIFY2(prompts.shown().isEmpty(), qPrintable(shownTexts(prompts).join(u'\n')));
        HelpWindow* help = HelpWindow::instance();
        QVERIFY(help && help->isVisible());
        // The whole URL must match, page and section anchor alike.
        QCOMPARE(help->browser()->source(), HelpWindow::pageUrl(QStringLiteral("editors.html#") + section));
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("The record editors")));
    }

    // F1 with the focus in the keyword list: the entry of the keyword picked there.
    void helpOnPickedKeyword()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmEvents* e = IdeTest::openEditor<frmEvents>(w, 4, std::nullopt);
        QVERIFY(e);
        // The actions text holds a different keyword, so the anchor shows that the picked list
        // entry wins when the list has the focus.
        e->picker->setActionsText(QStringLiteral("at 5"));
        // Picks "notworn" by its position in ActionPicker::keywords(), so the combo must list the
        // keywords in that same order.
        e->picker->cmbAction->setCurrentIndex(int(ActionPicker::keywords().indexOf(QStringLiteral("notworn"))));
        e->picker->cmbAction->setFocus();
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QTest::keyClick(e->picker->cmbAction, Qt::Key_F1);
        QVERIFY(HelpWindow::instance());
        QCOMPARE(HelpWindow::instance()->browser()->source().fragment(), QStringLiteral("kw-notworn"));
    }

    void editStatusShowsRow()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        const qint64 rowid = w.adventure().connection()->scalar(QStringLiteral("SELECT rowid FROM Status WHERE evt_id = 1")).toLongLong();
        frmStatus* e = IdeTest::openEditor<frmStatus>(w, 5, rowid);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Status - 1"));
        QCOMPARE(e->fieldText(1), QStringLiteral("AT 5"));
        QCOMPARE(e->picker->actionsText(), QStringLiteral("at 5 message 12"));
        // The stored result shows the old actions replaced and lower-cased.
        IdeTest::typeInto(e->picker->txtActions, QStringLiteral("GOTO 5"));
        e->cmdOK->click();
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT evt_action FROM Status WHERE evt_id = 1")).toString(),
                 QStringLiteral("goto 5"));
        QVERIFY(prompts.shown().isEmpty());
    }
};

// QTEST_MAIN creates the application and runs every slot; the moc include supplies the Q_OBJECT
// code for a class defined in this .cpp.
QTEST_MAIN(TestActionEditors)
#include "tst_actioneditors.moc"
