// The location editor, opened from the main window with its own editor factory.

#include "Common/Globals.h"
#include "IDE/Editors/frmLocations.h"
#include "IDE/RecordsetModel.h"
#include "IDE/frmMain2.h"
#include "IdeFixture.h"
#include "Platform/ProgramEnd.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QPointer>

using namespace Prompts;

namespace {

// Location 1's exits as stored: 1 to 10, then 11 and 12, which the editor never shows.
const QStringList Hall = {QStringLiteral("nort 12"), QStringLiteral("n 5"), QStringLiteral("n  5"), QStringLiteral("e5"),
                          QStringLiteral(""),       QString(),            QStringLiteral("x abc"), QStringLiteral("sout 300"),
                          QStringLiteral("up 3 4"), QStringLiteral("w 3"), QStringLiteral("out 7"), QStringLiteral("in 8")};

} // namespace

// Drives frmLocations through the main window: it opens the editor on location 1 or on a new row,
// types into its boxes and combos, presses OK, and then compares the Locations row column by
// column and the prompts that were shown. Each test seeds a fresh adventure file.
class TestLocationEditor : public QObject {
    Q_OBJECT
    IdeTest::Session session;

    // The standard adventure with location 1 "Hall" (exits above), location 12 "Cellar" without
    // exits, and objects 1 "a lamp" and 2 "a key" starting at 1, 3 "a coin" at 12.
    QString adventure()
    {
        // NULL is written unquoted so that the sixth exit is stored as SQL Null, not as an empty
        // string.
        QStringList exits;
        for (const QString& e : Hall)
            exits << (e.isNull() ? QStringLiteral("NULL") : u'\'' + e + u'\'');
        // The %1 in the session file name gives each test its own adventure file.
        return IdeTest::seededAdventure(
            session.fresh(QStringLiteral("l%1.sk")),
            {QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit2, loc_exit3, loc_exit4, loc_exit5, "
                            "loc_exit6, loc_exit7, loc_exit8, loc_exit9, loc_exit10, loc_exit11, loc_exit12) "
                            "VALUES (1, 'Hall', %1)")
                 .arg(exits.join(u',')),
             QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (12, 'Cellar')"),
             QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (1, 'a lamp', 1), (2, 'a key', 1), "
                            "(3, 'a coin', 12)")});
    }

    static qint64 rowOf(frmMain2& w, int id)
    {
        // The editor is opened by the row's rowid, so the loc_id is first looked up here.
        return w.adventure().connection()->scalar(QStringLiteral("SELECT rowid FROM Locations WHERE loc_id = ?"), {id}).toLongLong();
    }

    static frmLocations* open(frmMain2& w, std::optional<int> id)
    {
        // Passing no id opens the editor on a new, unsaved location.
        return IdeTest::openEditor<frmLocations>(w, 1, id ? std::optional<qint64>(rowOf(w, *id)) : std::nullopt);
    }

    // Every column of a location, Null shown as <null>, so that a change of any byte shows.
    static QStringList row(frmMain2& w, int id)
    {
        // SELECT * gives loc_id at index 0, loc_desc at 1 and loc_exit1 to loc_exit12 at 2 to 13;
        // the expected lists below index by these positions.
        Recordset rs = w.adventure().connection()->OpenRecordset(QStringLiteral("SELECT * FROM Locations WHERE loc_id = ?"), {id});
        QStringList out;
        // A missing location gives an empty list, which no saved row can equal.
        if (rs.isEOF())
            return out;
        for (int i = 0; i < rs.fieldCount(); ++i)
            out << (rs.value(i).isNull() ? QStringLiteral("<null>") : u'[' + rs.value(i).toString() + u']');
        return out;
    }

    // Runs pending deleteLater calls, so a closed editor is actually destroyed before a QPointer
    // is checked.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init() { session.init(); }

    void cleanup() { session.cleanup(); }

    void opensOnTheRow()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmLocations* e = open(w, 1);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Locations - 1"));
        QCOMPARE(e->fieldText(0), QStringLiteral("1"));
        QCOMPARE(e->fieldText(1), QStringLiteral("Hall"));
        // The number is shown, not edited: the window opens in the description.
        QVERIFY(qobject_cast<QLineEdit*>(e->txtField[0])->isReadOnly());
        QCOMPARE(e->focusWidget(), e->txtField[1]);
        // Twelve dirty flags start cleared; the window opens with nothing to save.
        QVERIFY(!e->bDirty.contains(true) && e->bDirty.size() == 12);
        QVERIFY(!e->cmdOK->isDefault());
        // Every combo offers an empty item, then the vocabulary as stored.
        const int words = w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Words")).toInt();
        // Each exit combo holds one row per word plus the leading empty item; the empty item is
        // how an exit is cleared.
        for (QComboBox* c : e->cmbMove) {
            QCOMPARE(c->count(), words + 1);
            QCOMPARE(c->itemText(0), QString());
            QVERIFY(c->isEditable());
        }
        // "n" comes before "nort", following the order in which the Words table returns them.
        QCOMPARE(e->cmbMove[0]->itemText(1), QStringLiteral("n"));
        QCOMPARE(e->cmbMove[0]->itemText(2), QStringLiteral("nort"));
        QCOMPARE(e->lstObjects->count(), 2);
        QCOMPARE(e->lstObjects->item(0)->text(), QStringLiteral("a lamp"));
        QCOMPARE(e->lstObjects->item(1)->text(), QStringLiteral("a key"));
        QVERIFY(e->lstObjects->isVisible() && e->lblField[2]->isVisible());
        QCOMPARE(e->lblField[2]->text(), QStringLiteral("Objects:"));
        QCOMPARE(e->lblField[3]->text(), QStringLiteral("Exits:"));
        // Tab: number, description, each exit's word then destination, OK, Cancel, objects.
        QList<QWidget*> order{e->txtField[0], e->txtField[1]};
        for (int i = 0; i < frmLocations::Exits; ++i)
            order << e->cmbMove[i] << e->txtField[i + 2];
        order << e->cmdOK << e->cmdCancel << e->lstObjects;
        // Each widget's next tab stop must be the next widget in the list, which checks the whole
        // chain from the number box to the objects list.
        for (int i = 1; i < order.size(); ++i)
            QCOMPARE(IdeTest::nextTabStop(order[i - 1]), order[i]);
        QCOMPARE(prompts.shown().size(), 0);
    }

    // Each stored exit text as the editor shows it: the word before the first blank, trimmed,
    // and everything after that blank.
    void storedExitsSplit()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmLocations* e = open(w, 1);
        QVERIFY(e);
        // Traced from Hall: "n  5" gives "n" and " 5"; "e5" has no blank, so both parts are empty;
        // "" and Null show empty; "up 3 4" gives "up" and "3 4". Only ten exits are shown, so "out
        // 7" and "in 8" never appear.
        const QStringList words{"nort", "n", "n", "", "", "", "x", "sout", "up", "w"};
        const QStringList destinations{"12", "5", " 5", "", "", "", "abc", "300", "3 4", "3"};
        for (int n = 1; n <= frmLocations::Exits; ++n) {
            QCOMPARE(e->cmbMove[n - 1]->currentText(), words[n - 1]);
            QCOMPARE(e->fieldText(n + 1), destinations[n - 1]);
        }
    }

    void exitsSplitAndJoin_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("destination");
        QTest::newRow("word and number") << "nort 12" << "nort" << "12";
        QTest::newRow("two blanks") << "n  5" << "n" << " 5";
        QTest::newRow("no blank") << "e5" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("leading blank") << " n 5" << "" << "n 5";
        QTest::newRow("word only, blank after") << "n " << "n" << "";
    }

    void exitsSplitAndJoin()
    {
        QFETCH(QString, stored);
        QFETCH(QString, word);
        QFETCH(QString, destination);
        // splitExit is static, so the split is tested without opening a window.
        const frmLocations::Exit e = frmLocations::splitExit(stored);
        QCOMPARE(e.word, word);
        QCOMPARE(e.destination, destination);
        // A join is checked only where it can reproduce the stored text exactly: "n  5" splits
        // into "n" and " 5", and an empty part cannot be rebuilt.
        if (!word.isEmpty() && !destination.isEmpty() && !destination.startsWith(u' '))
            QCOMPARE(frmLocations::joinExit(e.word, e.destination), stored);
    }

    // What OK stores for exit 2 after the author typed a word and a destination into it.
    void typedExitsJoin_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("stored");
        QTest::newRow("word and number") << "e" << "7" << "e 7";
        // " e " and "7 " are stored as "e  7", with two blanks between word and number.
        QTest::newRow("blanks around") << " e " << "7 " << "e  7";
        QTest::newRow("both cleared") << "" << "" << "";
        QTest::newRow("longest") << "nort" << "255" << "nort 255";
        QTest::newRow("location 0") << "dn" << "0" << "dn 0";
    }

    void typedExitsJoin()
    {
        QFETCH(QString, word);
        QFETCH(QString, destination);
        QFETCH(QString, stored);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmLocations* e = open(w, 1);
        QVERIFY(e);
        IdeTest::typeInto(e->cmbMove[1], word);
        IdeTest::typeInto(e->txtField[3], destination);
        QStringList expected = row(w, 1);
        // Index 3 is loc_exit2; every other column must stay as read before OK.
        expected[3] = u'[' + stored + u']';

        e->cmdOK->click();

        QCOMPARE(prompts.shown().size(), 0);
        // A successful OK closes the editor, which removes it from the main window's open forms.
        QVERIFY(w.colOpenForms.isEmpty());
        QCOMPARE(row(w, 1), expected);
    }

    // Only what was changed is written; every other exit, 11 and 12 too, keeps its stored
    // text byte for byte, Null included.
    void untouchedExitsSurvive_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column"); // of row(w): 1 loc_desc, 2 to 13 the exits
        QTest::addColumn<QString>("stored");
        // The description's typed line break is stored as CR LF.
        QTest::newRow("description") << 1 << "Great hall\nwith pillars" << 1 << "[Great hall\r\nwith pillars]";
        // Box 7 is exit 6's destination (exits start at box 2), and that exit is Null before the
        // edit.
        QTest::newRow("exit 6, Null before") << 7 << "9" << 7 << "<null>";
        // Box 11 is exit 10's destination, so "w 3" becomes "w 4" with its word kept.
        QTest::newRow("exit 10 destination") << 11 << "4" << 11 << "[w 4]";
    }

    void untouchedExitsSurvive()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(QString, stored);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmLocations* e = open(w, 1);
        QVERIFY(e);
        QStringList expected = row(w, 1);
        // Exit 6 had no word, so a destination alone would fail the checks; "se" is typed first
        // and the expected text becomes "se 9".
        if (box == 7) {
            // A new exit needs its word too.
            IdeTest::typeInto(e->cmbMove[5], QStringLiteral("se"));
            stored = QStringLiteral("[se 9]");
        }
        IdeTest::typeInto(e->txtField[box], text);
        expected[column] = stored;
        // Exactly one grid reset is expected per save, so the grid refreshes once and not once per
        // column.
        QSignalSpy resets(w.gridModel(), &QAbstractItemModel::modelReset);

        e->cmdOK->click();

        QCOMPARE(prompts.shown().size(), 0);
        QCOMPARE(row(w, 1), expected);
        QCOMPARE(resets.size(), 1);
        QVERIFY(w.colOpenForms.isEmpty());
    }

    // A new direction word alone is a change of its exit, and is stored.
    void directionChangeAloneIsStored()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmLocations* e = open(w, 1);
        QVERIFY(e);
        QStringList expected = row(w, 1);
        // Only exit 1's word is typed, so its stored destination 12 is kept: "nort 12" becomes
        // "sout 12".
        expected[2] = QStringLiteral("[sout 12]");
        IdeTest::typeInto(e->cmbMove[0], QStringLiteral("sout"));
        QSignalSpy resets(w.gridModel(), &QAbstractItemModel::modelReset);

        e->cmdOK->click();

        QCOMPARE(prompts.shown().size(), 0);
        QCOMPARE(row(w, 1), expected);
        QCOMPARE(resets.size(), 1);
        // Picking a word from the list counts the same.
        e = open(w, 1);
        QVERIFY(e);
        // Choosing "west" by index, with no typing, turns exit 2's "n 5" into "west 5".
        e->cmbMove[1]->setCurrentIndex(e->cmbMove[1]->findText(QStringLiteral("west")));
        expected[3] = QStringLiteral("[west 5]");
        e->cmdOK->click();
        QCOMPARE(row(w, 1), expected);
    }

    // The editor's OK is one step of Edit → Undo: undone, the row is as it was; redone, as saved.
    void okIsUndoneAndRedone()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        const QStringList before = row(w, 1);
        frmLocations* e = open(w, 1);
        QVERIFY(e);
        IdeTest::typeInto(e->cmbMove[0], QStringLiteral("sout"));
        e->cmdOK->click();
        const QStringList saved = row(w, 1);
        QVERIFY(saved != before);
        // The undo entry is labelled with the location's number.
        QCOMPARE(w.action(QStringLiteral("mnuUndo"))->text(), QStringLiteral("U&ndo Edit Location 1"));

        w.action(QStringLiteral("mnuUndo"))->trigger();
        QCOMPARE(row(w, 1), before);
        // The save was the only step in the history, so once it is undone, Undo has nothing left
        // and is disabled.
        QVERIFY(!w.action(QStringLiteral("mnuUndo"))->isEnabled());
        w.action(QStringLiteral("mnuRedo"))->trigger();
        QCOMPARE(row(w, 1), saved);
        QCOMPARE(prompts.shown().size(), 0);
    }

    // OK without any change closes the window: nothing is written, the grid is not refreshed.
    void okWithoutChangesWritesNothing()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        QPointer<frmLocations> e = open(w, 1);
        QVERIFY(e);
        QStringList writes;
        // What the edit history reads and copies (into databases of its own, named tw_undo_…)
        // writes nothing to the adventure.
        Connection::setStatementHook([&](const QString& sql) {
            if (!sql.startsWith(QLatin1String("SELECT")) && !sql.contains(QLatin1String("tw_undo_"))
                && !sql.startsWith(QLatin1String("PRAGMA main.data_version")))
                writes << sql;
        });
        QSignalSpy resets(w.gridModel(), &QAbstractItemModel::modelReset);

        e->cmdOK->click();

        // The hook is removed before the comparisons, because a failing QCOMPARE returns early and
        // would leave it installed.
        Connection::setStatementHook({});
        QCOMPARE(writes, QStringList());
        QCOMPARE(resets.size(), 0);
        QCOMPARE(prompts.shown().size(), 0);
        QVERIFY(w.colOpenForms.isEmpty());
        settle();
        // The editor is deleted after settle, not just hidden.
        QVERIFY(!e);
    }

    // Enter is no OK here: in the description it types a line break, elsewhere nothing.
    void enterDoesNotPressOk()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmLocations* e = open(w, 1);
        QVERIFY(e);
        // Return in a destination box and in a combo's line edit must neither click OK nor close
        // the window.
        QTest::keyClick(e->txtField[2], Qt::Key_Return);
        QTest::keyClick(e->cmbMove[0]->lineEdit(), Qt::Key_Return);
        IdeTest::typeInto(e->txtField[1], QStringLiteral("Hall\nNorth wall"));
        QVERIFY(e->isVisible());
        // A typed line break in the description is read back as CR LF.
        QCOMPARE(e->fieldText(1), QStringLiteral("Hall\r\nNorth wall"));
        // Shift+Enter's break inside a paragraph is stored as a line break too.
        IdeTest::typeInto(e->txtField[1], QStringLiteral("Hall\nNorth wall"), Qt::ShiftModifier);
        QCOMPARE(e->fieldText(1), QStringLiteral("Hall\r\nNorth wall"));
        // Return in the combo adds no item: the count is still the words plus the empty item.
        QCOMPARE(e->cmbMove[0]->count(), w.adventure().connection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Words")).toInt() + 1);
        QCOMPARE(prompts.shown().size(), 0);
    }

    // The checks, in order: the first that fails shows its message with the focus given, and
    // nothing is written.
    void checks_data()
    {
        QTest::addColumn<int>("location");       // 0: a new one, described "Attic"
        QTest::addColumn<QStringList>("typing"); // box or combo name, then its text, in pairs
        QTest::addColumn<QString>("message");    // empty: saved
        QTest::addColumn<QString>("focus");      // object name of the focus afterwards; empty: not moved
        const QString number = QStringLiteral("Location ID must be a numerical value [0-255]");
        const QString location = QStringLiteral("Invalid movement, Please enter a valid location to move to");
        const QString direction = QStringLiteral("Invalid movement, Please enter a valid direction");
        const QString length =
            QStringLiteral("Invalid movement, the direction and the location together cannot be longer than 8 characters");
        // A description of blanks only counts as blank, and the focus is not moved.
        QTest::newRow("blank description") << 1 << QStringList{"txtField(1)", "   "} << "Location description cannot be blank"
                                           << "";
        // For a new location with both the description and the number empty, the description check
        // comes first.
        QTest::newRow("blank description before the number")
            << 0 << QStringList{"txtField(1)", "", "txtField(0)", ""} << "Location description cannot be blank" << "";
        QTest::newRow("number empty") << 0 << QStringList{"txtField(0)", ""} << number << "";
        QTest::newRow("number 12a") << 0 << QStringList{"txtField(0)", "12a"} << number << "";
        QTest::newRow("number -1") << 0 << QStringList{"txtField(0)", "-1"} << number << "";
        QTest::newRow("number 256") << 0 << QStringList{"txtField(0)", "256"} << number << "";
        // Blanks around a number are accepted, so " 14 " saves.
        QTest::newRow("number between blanks") << 0 << QStringList{"txtField(0)", " 14 "} << "" << "";
        // Exit 1, "nort 12", with its destination cleared keeps a word but no location, and the
        // focus goes to that destination box.
        QTest::newRow("word without destination") << 1 << QStringList{"txtField(2)", ""} << location << "txtField(2)";
        // Exit 2, "n 5", with its word cleared keeps a destination but no direction.
        QTest::newRow("destination without word") << 1 << QStringList{"cmbMove(1)", ""} << direction << "cmbMove(1)";
        QTest::newRow("destination abc") << 1 << QStringList{"txtField(2)", "abc"} << location << "txtField(2)";
        QTest::newRow("destination 256") << 1 << QStringList{"txtField(2)", "256"} << location << "txtField(2)";
        QTest::newRow("destination -1") << 1 << QStringList{"txtField(2)", "-1"} << location << "txtField(2)";
        QTest::newRow("destination 1 2") << 1 << QStringList{"txtField(2)", "1 2"} << location << "txtField(2)";
        QTest::newRow("destination 2.5") << 1 << QStringList{"txtField(2)", "2.5"} << location << "txtField(2)";
        // cmbMove(7) is exit 8, stored as "sout 300"; changing its word makes the exit checked,
        // and 300 is beyond 255, so the focus goes to its destination box txtField(9).
        QTest::newRow("word changed, stored destination 300")
            << 1 << QStringList{"cmbMove(7)", "s"} << location << "txtField(9)";
        // "northe" with "12" joins to "northe 12", nine characters including the blank, which is
        // one too many; "north 12" in the next row is exactly eight.
        QTest::newRow("nine characters") << 1 << QStringList{"cmbMove(0)", "northe", "txtField(2)", "12"} << length
                                         << "cmbMove(0)";
        QTest::newRow("eight characters") << 1 << QStringList{"cmbMove(0)", "north", "txtField(2)", "12"} << "" << "";
        // Odd stored exits such as "e5", "x abc" and "sout 300" are not checked when only the
        // description changed.
        QTest::newRow("untouched odd exits pass") << 1 << QStringList{"txtField(1)", "Hall!"} << "" << "";
        // Exit 2's destination "x" and exit 10's cleared word would both fail; exit 2 is checked
        // first, so its message and focus win.
        QTest::newRow("first failing exit wins")
            << 1 << QStringList{"txtField(3)", "x", "cmbMove(9)", ""} << location << "txtField(3)";
    }

    void checks()
    {
        QFETCH(int, location);
        QFETCH(QStringList, typing);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // A location of 0 in the data opens the editor on a new row.
        frmLocations* e = open(w, location ? std::optional<int>(location) : std::nullopt);
        QVERIFY(e);
        // The new location gets a description, so only the listed typing decides which check
        // fails.
        if (!location)
            IdeTest::typeInto(e->txtField[1], QStringLiteral("Attic"));
        // The typing list is read in pairs: a child object name, then the text typed into it.
        for (int i = 0; i + 1 < typing.size(); i += 2) {
            auto* box = e->findChild<QWidget*>(typing[i]);
            QVERIFY2(box, qPrintable(typing[i]));
            IdeTest::typeInto(box, typing[i + 1]);
        }
        QWidget* before = e->focusWidget();
        // Row 1 is snapshotted to prove a failed check writes nothing.
        const QStringList stored = row(w, 1);

        e->cmdOK->click();

        if (message.isEmpty()) {
            QCOMPARE(prompts.shown().size(), 0);
            QVERIFY(w.colOpenForms.isEmpty());
            return;
        }
        QCOMPARE(prompts.shown().size(), 1);
        const Shown& box = prompts.shown().first();
        QCOMPARE(box.text, message);
        QCOMPARE(box.title, QStringLiteral("Taleweave IDE"));
        QCOMPARE(box.icon, Icon::Exclamation);
        QCOMPARE(box.buttons, Buttons::OkOnly);
        QVERIFY(e->isVisible());
        QCOMPARE(row(w, 1), stored);
        if (focus.isEmpty()) {
            QCOMPARE(e->focusWidget(), before);
        } else {
            QWidget* expected = e->findChild<QWidget*>(focus);
            // Focus lands on a widget's focus proxy when it has one, so the proxy is compared
            // instead.
            QCOMPARE(e->focusWidget(), expected->focusProxy() ? expected->focusProxy() : expected);
        }
    }

    // A new location with a number and a description only: its exits stay Null, and the
    // window never showed an objects list.
    void newLocation()
    {
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmLocations* e = open(w, std::nullopt);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Locations - New Location"));
        // A new location has no objects to list, so the list and its label stay hidden.
        QVERIFY(!e->lstObjects->isVisible() && !e->lblField[2]->isVisible());
        QVERIFY(e->cmbMove[0]->count() > 1);
        QVERIFY(!e->bDirty.contains(true));
        IdeTest::typeInto(e->txtField[0], QStringLiteral("40"));
        IdeTest::typeInto(e->txtField[1], QStringLiteral("Attic"));
        IdeTest::typeInto(e->cmbMove[4], QStringLiteral("d"));
        IdeTest::typeInto(e->txtField[6], QStringLiteral("1"));
        QSignalSpy resets(w.gridModel(), &QAbstractItemModel::modelReset);

        e->cmdOK->click();

        QCOMPARE(prompts.shown().size(), 0);
        QStringList expected{"[40]", "[Attic]"};
        // Only exit 5 was filled (cmbMove[4] and txtField[6]), so every other exit column must
        // stay Null.
        for (int n = 1; n <= 12; ++n)
            expected << (n == 5 ? QStringLiteral("[d 1]") : QStringLiteral("<null>"));
        QCOMPARE(row(w, 40), expected);
        QCOMPARE(resets.size(), 1);
    }

    // An existing location keeps its number: its number box takes no typing, and a number
    // beyond the new-location range (an imported one) does not stop the rest being saved.
    void existingKeepsItsNumber_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("objects");
        QTest::newRow("location 12") << 12 << 1;
        QTest::newRow("imported location 300") << 300 << 0;
    }

    void existingKeepsItsNumber()
    {
        QFETCH(int, id);
        QFETCH(int, objects);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // Location 300 is inserted directly, past the 0 to 255 range a new location may take.
        w.adventure().connection()->Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (300, 'Far away')"));
        frmLocations* e = open(w, id);
        QVERIFY(e);
        QCOMPARE(e->lstObjects->count(), objects);
        auto* number = qobject_cast<QLineEdit*>(e->txtField[0]);
        QVERIFY(number->isReadOnly());
        number->setFocus();
        // Keys typed into the read-only number box change neither its text nor its dirty flag.
        QTest::keyClick(number, Qt::Key_End);
        QTest::keyClicks(number, QStringLiteral("3"));
        QTest::keyClick(number, Qt::Key_Backspace);
        QCOMPARE(number->text(), QString::number(id));
        QVERIFY(!e->bDirty[0]);
        IdeTest::typeInto(e->txtField[1], QStringLiteral("Wine cellar"));

        e->cmdOK->click();

        QCOMPARE(prompts.shown().size(), 0);
        QVERIFY(w.colOpenForms.isEmpty());
        // group_concat returns the one id carrying the new description, so no row with another
        // number was written.
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT group_concat(loc_id) FROM Locations WHERE loc_desc = 'Wine cellar'")),
                 QVariant(QString::number(id)));
    }
};

QTEST_MAIN(TestLocationEditor)
#include "tst_locationeditor.moc"
