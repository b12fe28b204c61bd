// The object editor, opened from the main window with its own editor factory.

#include "Common/Globals.h"
#include "IDE/Editors/frmObjects.h"
#include "IDE/RecordsetModel.h"
#include "IDE/frmMain2.h"
#include "IdeFixture.h"
#include "Platform/ProgramEnd.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"
#include "Support/StatementFaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QPointer>

using namespace Prompts;

// Drives frmObjects through a shown frmMain2 window and reads every result back through the
// window's own connection.
class TestObjectEditor : public QObject {
    Q_OBJECT
    IdeTest::Session session;

    // The standard adventure (next free word number 109) with objects 1 "a lamp" (word
    // "lamp", not in the vocabulary, at 5), 2 "a cloak" (worn, at 253), 3 "a ring" (carried,
    // at 254, worn), 4 "a coin" (carried, at 5) and 5 "a shadow" (not created, 252).
    QString adventure(const QStringList& more = {})
    {
        // session.fresh supplies a new path from the pattern. The five objects are inserted first
        // and the `more` statements are appended after them, so a row can delete or add words or
        // objects on top of the seed.
        return IdeTest::seededAdventure(
            session.fresh(QStringLiteral("o%1.sk")),
            QStringList{QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc, obj_carried, obj_worn) "
                                       "VALUES (1, 'a lamp', 'lamp', 5, 0, 0), (2, 'a cloak', 'cloa', 253, 0, 0), "
                                       "(3, 'a ring', 'ring', 254, 1, 1), (4, 'a coin', 'coin', 5, 1, 0), "
                                       "(5, 'a shadow', NULL, 252, 0, 0)")}
                + more);
    }

    // Looks up the object's rowid so the editor opens on that row. std::nullopt opens the editor
    // on a new object instead.
    static frmObjects* open(frmMain2& w, std::optional<int> id)
    {
        std::optional<qint64> rowid;
        if (id)
            rowid = w.adventure().connection()->scalar(QStringLiteral("SELECT rowid FROM Objects WHERE obj_id = ?"), {*id}).toLongLong();
        return IdeTest::openEditor<frmObjects>(w, 2, rowid);
    }

    // Joins the object's five columns with '|' and writes NULL as "<null>"; object 1 gives "a
    // lamp|lamp|5|0|0". A missing row gives an empty string, because the loop stops at EOF.
    static QString object(frmMain2& w, int id)
    {
        Recordset rs = w.adventure().connection()->OpenRecordset(
            QStringLiteral("SELECT obj_desc, obj_name, obj_startloc, obj_carried, obj_worn FROM Objects WHERE obj_id = ?"), {id});
        QStringList out;
        for (int i = 0; !rs.isEOF() && i < rs.fieldCount(); ++i)
            out << (rs.value(i).isNull() ? QStringLiteral("<null>") : rs.value(i).toString());
        return out.join(u'|');
    }

    // Renders each event as "word1 word2|action|word1no word2no" in evt_id order, for example "get
    // lant|get 7 ok|100 109".
    static QStringList events(frmMain2& w)
    {
        Recordset rs = w.adventure().connection()->OpenRecordset(QStringLiteral(
            "SELECT evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no FROM Events ORDER BY evt_id"));
        QStringList out;
        for (; !rs.isEOF(); rs.MoveNext())
            out << QStringLiteral("%1 %2|%3|%4 %5")
                       .arg(rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString(), rs.value(3).toString(),
                            rs.value(4).toString());
        return out;
    }

    // One letter per box, in the order Carried, Worn, Not created, with '-' when unticked; "CW-"
    // means carried and worn.
    static QString boxes(frmObjects* e)
    {
        return QStringLiteral("%1%2%3")
            .arg(e->chkCarried->isChecked() ? "C" : "-", e->chkWorn->isChecked() ? "W" : "-",
                 e->chkCreation->isChecked() ? "N" : "-");
    }

    // Runs pending deferred deletions, so an editor scheduled for deletion is really gone before a
    // QPointer to it is checked.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init() { session.init(); }

    void cleanup() { session.cleanup(); }

    // The boxes as an object opens, and what OK without a change stores: the start location
    // and description as they were, obj_name, obj_carried and obj_worn from the window.
    void opensAndSavesUnchanged_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("shown"); // Carried, Worn, Not created
        QTest::addColumn<QString>("stored");
        QTest::newRow("at a location") << 1 << "5" << "---" << "a lamp|lamp|5|0|0";
        QTest::newRow("at 253, not worn") << 2 << "253" << "---" << "a cloak|cloa|253|0|0";
        QTest::newRow("carried and worn") << 3 << "254" << "CW-" << "a ring|ring|254|1|1";
        QTest::newRow("carried, elsewhere") << 4 << "5" << "C--" << "a coin|coin|5|1|0";
        QTest::newRow("not created, no word") << 5 << "252" << "--N" << "a shadow||252|0|0";
    }

    void opensAndSavesUnchanged()
    {
        QFETCH(int, id);
        QFETCH(QString, start);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        ScriptedPrompts prompts;
        // Answers No in case the editor asks about a word missing from the vocabulary, as it may
        // for the lamp row.
        prompts.queueAnswer(No); // "lamp" is not in the vocabulary
        frmMain2 w;
        w.show();
        IdeTest::openThroughRecent(w, adventure());
        frmObjects* e = open(w, id);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Objects - ") + w.adventure().connection()->scalar(
                                       QStringLiteral("SELECT obj_desc FROM Objects WHERE obj_id = ?"), {id}).toString());
        // An existing object's number cannot be edited and the events box is hidden, so focus
        // starts in the description box.
        QVERIFY(!e->txtField[0]->isEnabled());
        QVERIFY(!e->chkEvent->isVisible());
        QCOMPARE(e->focusWidget(), e->txtField[1]);
        QCOMPARE(e->fieldText(2), start);
        QCOMPARE(boxes(e), shown);
        // There are five dirty flags, and none is set right after loading.
        QVERIFY(!e->bDirty.contains(true) && e->bDirty.size() == 5);
        QStringList updates;
        // The hook keeps only UPDATE statements, showing which columns an unchanged OK writes.
        Connection::setStatementHook([&](const QString& sql) {
            if (sql.startsWith(QLatin1String("UPDATE")))
                updates << sql;
        });

        e->cmdOK->click();

        Connection::setStatementHook({});
        QCOMPARE(updates.size(), 1);
        // Only obj_name, obj_carried and obj_worn are written, keyed by rowid. The description and
        // start location are not in the statement. For object 5 the empty word box turns the NULL
        // obj_name into an empty string.
        QCOMPARE(updates.first(), QStringLiteral("UPDATE \"Objects\" SET \"obj_name\" = ?,\"obj_carried\" = ?,\"obj_worn\" = ? "
                                                 "WHERE rowid = ?"));
        QCOMPARE(object(w, id), stored);
        // After saving, the editor is no longer among the window's open forms.
        QVERIFY(w.colOpenForms.isEmpty());
        // Saving an existing object adds no events: the six standard ones remain.
        QCOMPARE(events(w).size(), 6);
    }

    // The author's clicks on the three boxes and the start box, in order; then what is shown
    // and what OK stores.
    void startBoxesFollowClicks_data()
    {
        QTest::addColumn<QStringList>("clicks"); // C, W, N a click on that box; any other text typed into the start box and left
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stored"); // obj_startloc|obj_carried|obj_worn
        // Ticking Carried sets the start to 254. Worn sets 253 and ticks Carried as well. Not
        // created unticks both and sets 252.
        QTest::newRow("carried") << QStringList{"C"} << "C--" << "254" << "254|1|0";
        QTest::newRow("carried then worn") << QStringList{"C", "W"} << "CW-" << "253" << "253|1|1";
        QTest::newRow("not created clears both") << QStringList{"C", "W", "N"} << "--N" << "252" << "252|0|0";
        QTest::newRow("carried clears not created") << QStringList{"N", "C"} << "C--" << "254" << "254|1|0";
        // Unticking leaves the start box empty, and the save then stores 252 with both flags 0.
        QTest::newRow("unticking empties the start") << QStringList{"W", "W"} << "---" << "" << "252|0|0";
        QTest::newRow("not created unticked") << QStringList{"N", "N"} << "---" << "" << "252|0|0";
        // Typing 254 ticks only Carried. Typing 7 clears every box. " 253", with its blank, ticks
        // nothing, yet the database still stores 253.
        QTest::newRow("254 typed") << QStringList{"W", "254"} << "C--" << "254" << "254|1|0";
        QTest::newRow("7 typed") << QStringList{"C", "W", "7"} << "---" << "7" << "7|0|0";
        QTest::newRow("blank around 253") << QStringList{"N", " 253"} << "---" << " 253" << "253|0|0";
    }

    void startBoxesFollowClicks()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, shown);
        QFETCH(QString, start);
        QFETCH(QString, stored);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // std::nullopt opens a new object: the number box is enabled, and the events box is shown
        // unticked.
        frmObjects* e = open(w, std::nullopt);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Objects - New Object"));
        QVERIFY(e->txtField[0]->isEnabled() && e->chkEvent->isVisible() && !e->chkEvent->isChecked());
        QCOMPARE(boxes(e), QStringLiteral("---"));
        // Object 9 gets a description and the word "get", so the stored row starts "a hat|get|".
        IdeTest::typeInto(e->txtField[0], QStringLiteral("9"));
        IdeTest::typeInto(e->txtField[1], QStringLiteral("a hat"));
        IdeTest::typeInto(e->cmbWord, QStringLiteral("get"));
        for (const QString& c : clicks) {
            // Any click entry other than C, W or N is text typed into the start box.
            QCheckBox* box = c == u'C' ? e->chkCarried : c == u'W' ? e->chkWorn : c == u'N' ? e->chkCreation : nullptr;
            if (box) {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Space);
            } else {
                IdeTest::typeInto(e->txtField[2], c);
                // Moving on to the next control (a window losing the focus would not count).
                const QString ticked = boxes(e);
                QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QApplication::sendEvent(e->txtField[2], &away);
                // Compared with the boxes before the window-focus event, showing that event
                // changed nothing; only the tab-reason FocusOut below applies the typed start.
                QCOMPARE(boxes(e), ticked);
                QFocusEvent moved(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(e->txtField[2], &moved);
            }
        }
        QCOMPARE(boxes(e), shown);
        QCOMPARE(e->fieldText(2), start);

        e->cmdOK->click();

        // No box at all is shown: "get" is known and the events box stays unticked.
        QCOMPARE(prompts.shown().size(), 0);
        QCOMPARE(object(w, 9), QStringLiteral("a hat|get|") + stored);
    }

    // Enter in the start box presses OK; the boxes follow what was typed there before the
    // save, as they do when the focus leaves it.
    void enterInTheStartBox_data()
    {
        QTest::addColumn<QString>("clicked"); // C, W or N: a box clicked before the typing
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // obj_startloc|obj_carried|obj_worn
        // Typed 253 stores worn without carried, unlike clicking Worn, which also ticks Carried.
        QTest::newRow("254") << "" << "254" << "254|1|0";
        QTest::newRow("253") << "" << "253" << "253|0|1";
        QTest::newRow("7 after carried") << "C" << "7" << "7|0|0";
        // An emptied start box is stored as 252 with both flags cleared.
        QTest::newRow("emptied after worn") << "W" << "" << "252|0|0";
        QTest::newRow("252 after carried") << "C" << "252" << "252|0|0";
    }

    void enterInTheStartBox()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmObjects* e = open(w, std::nullopt);
        QVERIFY(e);
        IdeTest::typeInto(e->txtField[0], QStringLiteral("9"));
        IdeTest::typeInto(e->txtField[1], QStringLiteral("a hat"));
        IdeTest::typeInto(e->cmbWord, QStringLiteral("get"));
        if (!clicked.isEmpty()) {
            QCheckBox* box = clicked == u'C' ? e->chkCarried : clicked == u'W' ? e->chkWorn : e->chkCreation;
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        }
        IdeTest::typeInto(e->txtField[2], typed);

        // Return saves and closes the editor: no prompt is shown and no open forms remain.
        QTest::keyClick(e->txtField[2], Qt::Key_Return);

        QCOMPARE(prompts.shown().size(), 0);
        QVERIFY(w.colOpenForms.isEmpty());
        QCOMPARE(object(w, 9), QStringLiteral("a hat|get|") + stored);
    }

    // Tab runs through the boxes, the check boxes and the buttons in the window's order.
    void tabOrder()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmObjects* e = open(w, std::nullopt);
        QVERIFY(e);
        // The expected tab chain; each widget's next tab stop must be the one after it, and a new
        // object's editor starts with focus in the number box.
        const QList<QWidget*> order{e->txtField[0], e->txtField[1], e->cmbWord,    e->txtField[2], e->chkCarried,
                                    e->chkWorn,     e->chkCreation, e->chkEvent,   e->cmdOK,       e->cmdCancel};
        for (int i = 1; i < order.size(); ++i)
            QCOMPARE(IdeTest::nextTabStop(order[i - 1]), order[i]);
        QCOMPARE(e->focusWidget(), e->txtField[0]);
    }

    // A new object "lantern" with GET / DROP: the word is offered and stored as "lant", and
    // the two events take its new number.
    void newObjectWithEvents_data()
    {
        // answer is the reply to the vocabulary question. added lists the events expected after
        // the six standard ones.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("added"); // events after the six standard ones
        // "lantern" is cut to "lant" and takes 109, the next free word number. The events pair get
        // (100) and drop (101) with that word for object 7.
        QTest::newRow("Yes") << int(Yes) << QStringList{"get lant|get 7 ok|100 109", "drop lant|drop 7 ok|101 109"};
        QTest::newRow("No") << int(No) << QStringList();
    }

    void newObjectWithEvents()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, added);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmObjects* e = open(w, std::nullopt);
        QVERIFY(e);
        const QStringList before = events(w);
        IdeTest::typeInto(e->txtField[0], QStringLiteral("7"));
        IdeTest::typeInto(e->txtField[1], QStringLiteral("a brass lantern"));
        IdeTest::typeInto(e->cmbWord, QStringLiteral("lantern"));
        // Ticking the events box asks for GET and DROP events for the new object.
        e->chkEvent->setFocus();
        QTest::keyClick(e->chkEvent, Qt::Key_Space);
        QVERIFY(e->chkEvent->isChecked());
        prompts.queueAnswer(Answer(answer));
        // Counts grid model resets, so the test can show the grid is reset exactly once by the
        // save.
        QSignalSpy resets(w.gridModel(), &QAbstractItemModel::modelReset);

        e->cmdOK->click();

        QCOMPARE(object(w, 7), QStringLiteral("a brass lantern|lant|252|0|0"));
        const Shown& question = prompts.shown().first();
        QCOMPARE(question.text,
                 QStringLiteral("Do you want to automatically add lant to your vocabulary list (Hint: It will save you time) ?"));
        QCOMPARE(question.title, QStringLiteral("Objects"));
        QCOMPARE(question.icon, Icon::Question);
        QCOMPARE(question.buttons, Buttons::YesNo);
        QCOMPARE(question.defaultButton, 1);
        // The word row 109 'lant' exists only after Yes.
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Words WHERE wrd_id = 109 AND wrd_text = 'lant'")),
                 QVariant(answer == Yes ? 1 : 0));
        // With No, no events are added, because their word is not in the vocabulary.
        QCOMPARE(events(w), before + added);
        if (answer == Yes) {
            QCOMPARE(prompts.shown().size(), 1);
        } else {
            // Events that could never match are not made; the author is told.
            QCOMPARE(prompts.shown().size(), 2);
            const Shown& told = prompts.shown().at(1);
            QCOMPARE(told.text, QStringLiteral("The GET and DROP events were not created for this object, as the vocabulary "
                                               "lacks the word [lant]"));
            QCOMPARE(told.title, QStringLiteral("Objects"));
            QCOMPARE(told.buttons, Buttons::OkOnly);
        }
        // Whatever the answer, the save resets the grid model once and closes the editor.
        QCOMPARE(resets.size(), 1);
        QVERIFY(w.colOpenForms.isEmpty());
    }

    // Events are made only with words the vocabulary holds; a missing one is skipped and named.
    void missingWordsSkipEvents_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("told"); // empty: nothing
        // "take" is already in the vocabulary, so both events are made and no notice is shown.
        QTest::newRow("known word") << QStringList() << "take" << QStringList{"get take|get 8 ok|100 100", "drop take|drop 8 ok|101 100"}
                                    << "";
        // With 'drop' deleted, only the GET event is made, and the notice names the missing word.
        QTest::newRow("no drop") << QStringList{QStringLiteral("DELETE FROM Words WHERE wrd_text = 'drop'")} << "take"
                                 << QStringList{"get take|get 8 ok|100 100"}
                                 << "The DROP event was not created for this object, as the vocabulary lacks the word [drop]";
        // An empty word makes no events, and the notice names it as [].
        QTest::newRow("empty word") << QStringList() << "" << QStringList()
                                    << "The GET and DROP events were not created for this object, as the vocabulary lacks "
                                       "the word []";
        // With 'get' deleted and a blank word, the notice names both words, using the plural form.
        QTest::newRow("no get, no word")
            << QStringList{QStringLiteral("DELETE FROM Words WHERE wrd_text = 'get'")} << " " << QStringList()
            << "The GET and DROP events were not created for this object, as the vocabulary lacks the words [get] and [ ]";
        // A word at 254 fills the vocabulary, so "mug" cannot be added. A maximum-words notice
        // appears, checked below, and no events are made.
        QTest::newRow("vocabulary full")
            << QStringList{QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (254, 'last')")} << "mug" << QStringList()
            << "The GET and DROP events were not created for this object, as the vocabulary lacks the word [mug]";
    }

    void missingWordsSkipEvents()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, word);
        QFETCH(QStringList, added);
        QFETCH(QString, told);
        IdeTest::OpenWindow fx(adventure(sql));
        auto& [prompts, w] = fx;
        frmObjects* e = open(w, std::nullopt);
        QVERIFY(e);
        const QStringList before = events(w);
        IdeTest::typeInto(e->txtField[0], QStringLiteral("8"));
        IdeTest::typeInto(e->txtField[1], QStringLiteral("a mug"));
        IdeTest::typeInto(e->cmbWord, word);
        // Ticked directly, with no key click, since this test is about the events and not the box.
        e->chkEvent->setChecked(true);

        e->cmdOK->click();

        QCOMPARE(events(w), before + added);
        QList<Shown> messages;
        // Keeps only OK-only boxes titled Objects, which are the notices about skipped events,
        // leaving out the vocabulary question and any other box.
        for (const Shown& s : prompts.shown())
            if (s.buttons == Buttons::OkOnly && s.title == QLatin1String("Objects"))
                messages << s;
        QCOMPARE(messages.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty())
            QCOMPARE(messages.first().text, told);
        if (sql.value(0).contains(QLatin1String("254")))
            QCOMPARE(prompts.shown().at(1).text.left(33), QStringLiteral("The maximum number of words has b"));
        QVERIFY(w.colOpenForms.isEmpty());
        // No row ever adds an empty word to the vocabulary, including the empty-word row.
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Words WHERE wrd_text = ''")), QVariant(0));
    }

    // A failure of the vocabulary addition stops the save: the window stays open, no events are
    // made, and the next OK finishes the save without storing the object twice.
    // A failure after the object is stored, answered Abort, keeps the window on the stored
    // row: the next OK finishes the save instead of adding the object again.
    void failureAfterTheRowStopsTheSave_data()
    {
        QTest::addColumn<QString>("failing"); // the statement that fails once
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<bool>("askedAgain"); // the word is still missing at the second OK
        QTest::newRow("adding the word") << "INSERT INTO Words" << "[CheckandUpdateVocab]" << true;
        QTest::newRow("adding the events") << "INSERT INTO Events" << "[cmdOK_Click]" << false;
    }

    void failureAfterTheRowStopsTheSave()
    {
        QFETCH(QString, failing);
        QFETCH(QString, procedure);
        QFETCH(bool, askedAgain);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // A QPointer, so the check after settle can tell whether the editor was deleted.
        QPointer<frmObjects> e = open(w, std::nullopt);
        QVERIFY(e);
        const QStringList before = events(w);
        IdeTest::typeInto(e->txtField[0], QStringLiteral("7"));
        IdeTest::typeInto(e->txtField[1], QStringLiteral("a lantern"));
        IdeTest::typeInto(e->cmbWord, QStringLiteral("lantern"));
        e->chkEvent->setChecked(true);
        // The fault on the chosen statement stays in force until lift() below.
        TestSupport::StatementFault fault(failing);
        // Yes goes to the vocabulary question and Abort to the error box that follows.
        prompts.queueAnswer(Yes);
        prompts.queueAnswer(Abort);

        e->cmdOK->click();

        fault.lift();
        // Two boxes are shown: the question, then the error ending with the procedure name.
        QCOMPARE(prompts.shown().size(), 2);
        QVERIFY(prompts.shown().at(1).text.endsWith(procedure));
        settle();
        QVERIFY(e && e->isVisible());
        QCOMPARE(events(w), before);
        // The object row was stored before the failure and stays stored, with no events.
        QCOMPARE(object(w, 7), QStringLiteral("a lantern|lant|252|0|0"));

        // When the word insert failed, the word is still missing and the second OK asks again.
        // When the events insert failed, the word was added, so there is no question.
        if (askedAgain)
            prompts.queueAnswer(Yes);
        e->cmdOK->click();

        QCOMPARE(prompts.shown().size(), askedAgain ? 3 : 2);
        // Object 7 exists once, and the second OK makes both events.
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Objects WHERE obj_id = 7")), QVariant(1));
        const QStringList made{"get lant|get 7 ok|100 109", "drop lant|drop 7 ok|101 109"};
        QCOMPARE(events(w), before + made);
        QVERIFY(w.colOpenForms.isEmpty());
    }

    void checks_data()
    {
        // focus is the index of the txtField expected to hold focus after the message.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<int>("focus");
        const QString numberMessage = QStringLiteral("Object ID must be a numerical value [0-255]");
        // With both boxes empty, the description is checked first, so its message shows and focus
        // goes to the description box.
        QTest::newRow("both empty: description first") << "" << "" << "Object requires a description" << 1;
        QTest::newRow("blank description") << "7" << "  " << "Object requires a description" << 1;
        // 256, -1, abc and 2.5 are refused as not whole numbers in 0 to 255. 0 and 255, the
        // bounds, are accepted.
        QTest::newRow("256") << "256" << "a hat" << numberMessage << 0;
        QTest::newRow("-1") << "-1" << "a hat" << numberMessage << 0;
        QTest::newRow("abc") << "abc" << "a hat" << numberMessage << 0;
        QTest::newRow("2.5") << "2.5" << "a hat" << numberMessage << 0;
        QTest::newRow("0") << "0" << "a hat" << "" << 0;
        QTest::newRow("255") << "255" << "a hat" << "" << 0;
    }

    void checks()
    {
        QFETCH(QString, number);
        QFETCH(QString, description);
        QFETCH(QString, message);
        QFETCH(int, focus);
        // Removes any object 0, so the row saving number 0 does not meet an existing one.
        IdeTest::OpenWindow fx(adventure({QStringLiteral("DELETE FROM Objects WHERE obj_id = 0")}));
        auto& [prompts, w] = fx;
        frmObjects* e = open(w, std::nullopt);
        QVERIFY(e);
        IdeTest::typeInto(e->txtField[0], number);
        IdeTest::typeInto(e->txtField[1], description);
        // Moves focus off the number and description boxes before OK.
        e->cmbWord->setFocus();

        e->cmdOK->click();

        // An empty start location becomes 252 whether or not the checks pass.
        QCOMPARE(e->fieldText(2), QStringLiteral("252"));
        if (message.isEmpty()) {
            QCOMPARE(prompts.shown().size(), 0);
            // A saved row has no word, start 252 and both flags 0.
            QCOMPARE(object(w, number.toInt()), QStringLiteral("a hat||252|0|0"));
            return;
        }
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().text, message);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Objects"));
        // The editor stays open with an Information box, and focus goes to the field that failed.
        QCOMPARE(prompts.shown().first().icon, Icon::Information);
        QVERIFY(e->isVisible());
        QCOMPARE(e->focusWidget(), e->txtField[focus]);
    }

    // The start box is not checked by the editor: the database refuses a text that is not a
    // whole number, the error box says so, and after Abort the window keeps what was typed;
    // the next OK, with a number, stores the object once.
    void startLocationNotANumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("abc") << "abc";
        QTest::newRow("12abc") << "12abc";
    }

    void startLocationNotANumber()
    {
        QFETCH(QString, typed);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<frmObjects> e = open(w, std::nullopt);
        QVERIFY(e);
        IdeTest::typeInto(e->txtField[0], QStringLiteral("9"));
        IdeTest::typeInto(e->txtField[1], QStringLiteral("a hat"));
        IdeTest::typeInto(e->cmbWord, QStringLiteral("get"));
        IdeTest::typeInto(e->txtField[2], typed);
        // Abort is the reply to the database error.
        prompts.queueAnswer(Abort);

        e->cmdOK->click();

        QCOMPARE(prompts.shown().size(), 1);
        const QString error = prompts.shown().first().text;
        // The error names the column and ends with the procedure in brackets.
        QVERIFY2(error.contains(QLatin1String("Objects.obj_startloc")) && error.endsWith(QLatin1String("[cmdOK_Click]")),
                 qPrintable(error));
        settle();
        QVERIFY(e && e->isVisible());
        // The typed text is kept, and no object 9 was stored.
        QCOMPARE(e->fieldText(2), typed);
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Objects WHERE obj_id = 9")), QVariant(0));

        IdeTest::typeInto(e->txtField[2], QStringLiteral("12"));
        e->cmdOK->click();

        // The second OK shows no new box, so the count stays at the one error.
        QCOMPARE(prompts.shown().size(), 1);
        QVERIFY(w.colOpenForms.isEmpty());
        QCOMPARE(object(w, 9), QStringLiteral("a hat|get|12|0|0"));
    }

    // The word list leaves the movement words out; its first item is a single blank, which is
    // stored as the word and adds nothing.
    void wordList()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // An existing object shows its stored word "lamp" in the word box.
        frmObjects* e = open(w, 1);
        QVERIFY(e);
        QCOMPARE(e->cmbWord->currentText(), QStringLiteral("lamp"));
        QCOMPARE(e->cmbWord->itemText(0), QStringLiteral(" "));
        // The count equals the words numbered 13 or more plus the blank item, so lower-numbered
        // words such as "nort" are left out.
        QCOMPARE(e->cmbWord->count(),
                 w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Words WHERE wrd_id >= 13")).toInt() + 1);
        QCOMPARE(e->cmbWord->findText(QStringLiteral("nort")), -1);
        // "_" is in the list, past the blank.
        QVERIFY(e->cmbWord->findText(QStringLiteral("_")) > 0);
        const int words = w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Words")).toInt();
        // Choosing the blank stores " " as obj_name; no box is shown and the Words count does not
        // change.
        e->cmbWord->setCurrentIndex(0);
        e->cmdOK->click();
        QCOMPARE(prompts.shown().size(), 0);
        QCOMPARE(object(w, 1), QStringLiteral("a lamp| |5|0|0"));
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Words")).toInt(), words);
    }
};

QTEST_MAIN(TestObjectEditor)
#include "tst_objecteditor.moc"
