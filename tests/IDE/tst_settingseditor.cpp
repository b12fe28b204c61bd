// The adventure settings editor, opened from the main window on the settings row or for a
// new one.

#include "Common/Format/AdventurePassword.h"
#include "Common/Globals.h"
#include "IDE/Editors/frmSystem.h"
#include "IDE/RecordsetModel.h"
#include "IDE/frmMain2.h"
#include "IdeFixture.h"
#include "Platform/ProgramEnd.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QPointer>

using namespace Prompts;

// Each test function builds its own adventure through session and opens the settings row with
// openEditor, kind 8, either on the row's rowid or with std::nullopt for a new row.
class TestSettingsEditor : public QObject {
    Q_OBJECT
    IdeTest::Session session;

    // Returns the file session.seeded makes from the statements in sql; the tests pass the file to
    // the main window to open, and an empty list adds no statements of the test's own.
    QString adventure(const QStringList& sql = {})
    {
        return session.seeded(sql);
    }

    // Reads the rowid of the Sys row through the window's own connection; openEditor takes it to
    // open the editor on that row.
    static qint64 settingsRow(frmMain2& w) { return w.adventure().connection()->scalar(QStringLiteral("SELECT rowid FROM Sys")).toLongLong(); }
    // The column name goes into the SQL as it is, so name must be a bare column of Sys; the row
    // read is the one with the lowest rowid.
    static QVariant column(frmMain2& w, const QString& name)
    {
        return w.adventure().connection()->scalar(QStringLiteral("SELECT %1 FROM Sys ORDER BY rowid LIMIT 1").arg(name));
    }
    // The colour boxes, 5 for the back colour and 6 for the fore colour, show their colour as the
    // Base role of their palette, so the colour is read from there and not from their text.
    static QColor swatch(frmSystem* e, int index) { return e->txtField.at(index)->palette().color(QPalette::Base); }
    static void type(frmSystem* e, int index, const QString& text) { IdeTest::typeInto(e->txtField.at(index), text); }

    // Keeps only the prompts of one kind, in the order they were shown, so a test can compare
    // messages without counting colour dialogs or password prompts that came before.
    static QStringList texts(const ScriptedPrompts& p, Shown::Kind kind)
    {
        QStringList out;
        for (const Shown& s : p.shown())
            if (s.kind == kind)
                out << s.text;
        return out;
    }


private slots:
    // QtTest calls init before each test function and cleanup after it, so every test starts with
    // its own session state.
    void init() { session.init(); }

    void cleanup() { session.cleanup(); }

    // The seed gives the row an author and the stored form of "Secret", so the window asks for the
    // password on opening; typePassword queues that answer before the open.
    void editShowsTheRowAndWritesBackWhatItRead()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        IdeTest::typePassword(prompts, QStringLiteral("Secret"));
        IdeTest::openThroughRecent(w, adventure({QStringLiteral("UPDATE Sys SET sys_writtenby = 'Ann', sys_password = '%1'")
                                                     .arg(AdventurePassword::storedForm(QStringLiteral("Secret")))}));
        // The date and the password, joined in one value, must come back unchanged: the save
        // writes only what the form changed.
        const QVariant before = w.adventure().connection()->scalar(QStringLiteral("SELECT quote(sys_date) || sys_password FROM Sys"));
        // Kind 8 is the settings editor; the QVERIFY stops the test if no editor opened.
        frmSystem* e = IdeTest::openEditor<frmSystem>(w, 8, settingsRow(w));
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Adventure Settings - Your Adventure Name"));
        QCOMPARE(e->lblName->text(), QStringLiteral("Adventure Settings"));
        QStringList shown;
        // Boxes 0 to 4 hold the name, author, start location, carry limit and font size, here as
        // the seed left them.
        for (int i = 0; i <= 4; ++i)
            shown << e->fieldText(i);
        QCOMPARE(shown, (QStringList{"Your Adventure Name", "Ann", "0", "4", "10"}));
        QCOMPARE(e->cmbFont->currentText(), QStringLiteral("Courier New"));
        QCOMPARE(swatch(e, 5), QColor(0, 0, 160));
        QCOMPARE(swatch(e, 6), QColor(255, 255, 255));
        QCOMPARE(e->fieldText(7), QString()); // the stored password is never shown
        // Drops the record of the password prompt shown while opening, so the isEmpty check at the
        // end counts only what OK brings up.
        prompts.clear();
        const QStringList families = QFontDatabase::families();
        // The font list holds each family once, so its count is compared with the number of
        // distinct names QFontDatabase reports.
        QCOMPARE(e->cmbFont->count(), int(QSet<QString>(families.begin(), families.end()).size()));

        // A new name, the rest as it was: the colours go back as they were read, and the grid,
        // which shows the settings, follows.
        type(e, 0, QStringLiteral("The Cave"));
        // OK saves and closes the editor, so its "Cat8-" entry in colOpenForms goes and the table
        // still has a single row.
        e->cmdOK->click();
        QVERIFY(!w.colOpenForms.contains(QStringLiteral("Cat8-")));
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT count(*) FROM Sys")).toInt(), 1);
        QCOMPARE(column(w, "sys_advname").toString(), QStringLiteral("The Cave"));
        // Colours are stored as red + green×256 + blue×65536: the swatch read as (0, 0, 160) goes
        // back as 160×65536 = 10485760, and white as 16777215.
        QCOMPARE(column(w, "sys_backcolor").toString(), QStringLiteral("10485760"));
        QCOMPARE(column(w, "sys_forecolor").toString(), QStringLiteral("16777215"));
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT quote(sys_date) || sys_password FROM Sys")), before);
        QCOMPARE(w.gridSort()->index(0, 0).data().toString(), QStringLiteral("The Cave"));
        QVERIFY(prompts.shown().isEmpty());
    }

    void colourDialog_data()
    {
        QTest::addColumn<int>("index");
        // The test answers the colour dialog from the queue, so an invalid colour stands for
        // Cancel.
        QTest::addColumn<QColor>("chosen"); // invalid: cancelled
        QTest::addColumn<QString>("startsOn");
        QTest::addColumn<QString>("stored");
        // startsOn is the text the dialog is shown with, the swatch's colour; stored follows red +
        // green×256 + blue×65536, so red gives 255, green (0, 128, 0) gives 128×256 = 32768, and a
        // cancel keeps the value read.
        QTest::newRow("back, cancelled") << 5 << QColor() << "#0000a0" << "10485760";
        QTest::newRow("back, red") << 5 << QColor(255, 0, 0) << "#0000a0" << "255";
        QTest::newRow("fore, cancelled") << 6 << QColor() << "#ffffff" << "16777215";
        QTest::newRow("fore, green") << 6 << QColor(0, 128, 0) << "#ffffff" << "32768";
    }

    void colourDialog()
    {
        QFETCH(int, index);
        QFETCH(QColor, chosen);
        QFETCH(QString, startsOn);
        QFETCH(QString, stored);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmSystem* e = IdeTest::openEditor<frmSystem>(w, 8, settingsRow(w));
        QVERIFY(e);
        // The answer is queued before the click, because the dialog takes its answer from the
        // queue while the click is being handled.
        if (chosen.isValid())
            prompts.queueColour(chosen);
        else
            prompts.queueCancel();
        QTest::mouseClick(e->txtField.at(index), Qt::LeftButton);
        // The dialog is shown exactly once and opens on the swatch's present colour.
        QCOMPARE(texts(prompts, Shown::Colour), QStringList{startsOn});
        if (chosen.isValid())
            QCOMPARE(swatch(e, index), chosen);
        // A click on a box that is no swatch opens nothing.
        QTest::mouseClick(e->txtField.at(4), Qt::LeftButton);
        // Box 4 is the font size, no swatch: its click adds nothing to the one dialog already
        // shown.
        QCOMPARE(prompts.shown().size(), 1);
        e->cmdOK->click();
        QCOMPARE(column(w, index == 5 ? "sys_backcolor" : "sys_forecolor").toString(), stored);
    }

    void newRowStoresTheSystemColours()
    {
        // With the Sys row deleted there is no row to edit, and std::nullopt opens the editor for
        // a new one.
        IdeTest::OpenWindow fx(adventure({QStringLiteral("DELETE FROM Sys")}));
        auto& [prompts, w] = fx;
        frmSystem* e = IdeTest::openEditor<frmSystem>(w, 8, std::nullopt);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Adventure Settings"));
        // Both swatches of a new row start on the application palette's active Base colour.
        const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
        QCOMPARE(swatch(e, 5), window);
        QCOMPARE(swatch(e, 6), window);
        type(e, 0, QStringLiteral("New"));
        type(e, 2, QStringLiteral("1"));
        type(e, 3, QStringLiteral("5"));
        type(e, 4, QStringLiteral("12"));
        // A family the list does not hold is typed into the combo box and is stored as typed.
        IdeTest::typeInto(e->cmbFont, QStringLiteral("No Such Font Here"));
        e->cmdOK->click();
        QVERIFY(prompts.shown().isEmpty());
        // SQLite's || gives NULL when any part is NULL, so matching this string also proves that
        // the empty author is stored as empty text and not NULL; the date and password go through
        // quote(), which turns their NULLs into the text NULL.
        QCOMPARE(w.adventure().connection()->scalar(QStringLiteral("SELECT sys_advname || '|' || sys_writtenby || '|' || sys_startlocation "
                                                    "|| '|' || sys_objcarried || '|' || sys_fontsize || '|' || "
                                                    "sys_defaultfont || '|' || sys_backcolor || '|' || sys_forecolor || '|' "
                                                    "|| quote(sys_date) || '|' || quote(sys_password) FROM Sys")).toString(),
                 QStringLiteral("New||1|5|12|No Such Font Here|-2147483643|-2147483643|NULL|NULL"));
        // The grid now shows the single new row.
        QCOMPARE(w.gridModel()->rowCount(), 1);
        // One settings row is all an adventure has: no second one is offered.
        QVERIFY(!w.newRecordButton()->isEnabled());
        QVERIFY(!w.action("mnuNewRecord")->isEnabled());
    }

    void password_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty expected password marks a typed value that is refused with a message.
        QTest::addColumn<QString>("password"); // what the prompt then takes; empty: refused
        QTest::newRow("empty box keeps the password") << "" << "Secret";
        QTest::newRow("a new one replaces it") << "Opensesame" << "Opensesame";
        // Blanks at both ends are trimmed, so "  Key " saves the password "Key".
        QTest::newRow("blanks around are dropped") << "  Key " << "Key";
        QTest::newRow("blanks only") << "   " << "";
    }

    void password()
    {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        // The file name is kept, because the test opens the same adventure a second time at the
        // end.
        const QString file = adventure({QStringLiteral("UPDATE Sys SET sys_password = '%1'")
                                            .arg(AdventurePassword::storedForm(QStringLiteral("Secret")))});
        ScriptedPrompts prompts;
        frmMain2 w;
        w.show();
        IdeTest::typePassword(prompts, QStringLiteral("Secret"));
        IdeTest::openThroughRecent(w, file);
        const QString before = column(w, "sys_password").toString();
        frmSystem* e = IdeTest::openEditor<frmSystem>(w, 8, settingsRow(w));
        QVERIFY(e);
        // Clears the prompts shown while opening, so the checks below see only what the save
        // brought up.
        prompts.clear();
        type(e, 7, typed);
        // The box masks what is typed: its display text is one star for each character.
        QCOMPARE(e->txtField.at(7)->property("displayText").toString(), QString(typed.size(), u'*'));
        e->cmdOK->click();
        const QString after = column(w, "sys_password").toString();
        // Blanks only: one message, the editor stays open with the focus on the password box, and
        // the stored value keeps the old one.
        if (password.isEmpty()) {
            QCOMPARE(prompts.shown().size(), 1);
            QCOMPARE(prompts.shown().first().text, QStringLiteral("The password cannot be made of blanks only"));
            QVERIFY(e->isVisible());
            QCOMPARE(e->focusWidget(), e->txtField.at(7));
            QCOMPARE(after, before);
            return;
        }
        QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.shown().value(0).text));
        // A non-empty box always rewrites the stored form, even though "Secret" is kept only when
        // the box is left empty.
        QCOMPARE(after == before, typed.isEmpty());
        QVERIFY(after.startsWith(QLatin1String("pbkdf2-sha256$"))); // only the one-way form
        QVERIFY(AdventurePassword::matches(after, password));

        // The main window's prompt takes the password when the adventure is opened again.
        prompts.queueText(file);
        IdeTest::typePassword(prompts, password);
        w.action("mnuLoadAdventure")->trigger();
        QCOMPARE(w.adventure().sAdventureFile, file);
        QVERIFY(w.adventure().connection());
        QCOMPARE(prompts.pending(), 0);
    }

    void numbersAreChecked_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::newRow("start location 12abc") << 2 << "12abc" << "Start Location must be a whole number";
        // 3000000000 and 99999999999 are both beyond 2147483647, the largest signed 32-bit number.
        QTest::newRow("start location beyond 32 bits") << 2 << "3000000000" << "Start Location is out of range";
        QTest::newRow("font size beyond 32 bits") << 4 << "99999999999" << "Font Size is out of range";
        QTest::newRow("carry limit 2.5") << 3 << "2.5" << "Max Objects Conveyable must be a whole number";
        // An empty carry limit gets the whole-number message; an empty font size gets the message
        // about a number greater than zero.
        QTest::newRow("carry limit empty") << 3 << "" << "Max Objects Conveyable must be a whole number";
        QTest::newRow("font size empty") << 4 << "" << "Font Size must be a whole number greater than zero";
        QTest::newRow("font size 0") << 4 << "0" << "Font Size must be a whole number greater than zero";
        // The blanks around " 12 " are trimmed, and 12 is saved.
        QTest::newRow("start location with blanks") << 2 << " 12 " << "";
    }

    void numbersAreChecked()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        frmSystem* e = IdeTest::openEditor<frmSystem>(w, 8, settingsRow(w));
        QVERIFY(e);
        type(e, index, typed);
        e->cmdOK->click();
        // Only the row for box 2 expects a save, so the success branch checks the start location
        // alone.
        if (message.isEmpty()) {
            QVERIFY(prompts.shown().isEmpty());
            QCOMPARE(column(w, "sys_startlocation").toInt(), 12);
            return;
        }
        // On a refusal the message is shown once, the editor stays open with the focus on the bad
        // box, and the row keeps the start location 0 and carry limit 4 it was seeded with.
        QCOMPARE(texts(prompts, Shown::Message), QStringList{message});
        QVERIFY(e->isVisible());
        QCOMPARE(e->focusWidget(), e->txtField.at(index));
        QCOMPARE(column(w, "sys_startlocation").toInt(), 0);
        QCOMPARE(column(w, "sys_objcarried").toInt(), 4);
    }

    // A text longer than its column is refused by the database: the error box names the save,
    // and after Abort the window stays open with what was typed and the row keeps its text.
    void textLongerThanItsColumn_data()
    {
        QTest::addColumn<int>("index"); // the box typed into; -1: the font list
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("fits");
        // The name column takes 100 characters and refuses 101; the author and font name rows test
        // one past their own columns' limits.
        QTest::newRow("name of 101") << 0 << "sys_advname" << 101 << false;
        QTest::newRow("name of 100") << 0 << "sys_advname" << 100 << true;
        QTest::newRow("author of 51") << 1 << "sys_writtenby" << 51 << false;
        QTest::newRow("font name of 33") << -1 << "sys_defaultfont" << 33 << false;
    }

    void textLongerThanItsColumn()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(int, length);
        QFETCH(bool, fits);
        IdeTest::OpenWindow fx(adventure());
        auto& [prompts, w] = fx;
        // QPointer goes null if the editor is deleted, so the checks after the error can tell
        // whether the window was kept.
        QPointer<frmSystem> e = IdeTest::openEditor<frmSystem>(w, 8, settingsRow(w));
        QVERIFY(e);
        const QVariant before = column(w, name);
        const QString typed = QString(length, u'x');
        IdeTest::typeInto(index >= 0 ? e->txtField.at(index) : e->cmbFont, typed);
        // Queued before the click, the Abort answers the database error box raised during the
        // save.
        prompts.queueAnswer(Abort);

        e->cmdOK->click();

        if (fits) {
            QVERIFY(prompts.shown().isEmpty());
            QCOMPARE(column(w, name).toString(), typed);
            return;
        }
        const QStringList shown = texts(prompts, Shown::Message);
        QCOMPARE(shown.size(), 1);
        // The message names the column and ends with the handler tag "[cmdOK_Click]".
        QVERIFY2(shown.first().contains(name) && shown.first().endsWith(QLatin1String("[cmdOK_Click]")), qPrintable(shown.first()));
        // Runs any pending deleteLater, so an editor scheduled for deletion would be gone by the
        // next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(e && e->isVisible());
        QVERIFY(w.colOpenForms.contains(QStringLiteral("Cat8-")));
        QCOMPARE(column(w, name), before);
        QCOMPARE(index >= 0 ? e->fieldText(index) : e->cmbFont->currentText(), typed);
    }

    // A colour that is not a number is reported while the window fills; the window still opens.
    void unreadableColour()
    {
        IdeTest::OpenWindow fx(adventure({QStringLiteral("UPDATE Sys SET sys_backcolor = 'blue'")}));
        auto& [prompts, w] = fx;
        // Ignore answers the error box shown while the editor fills.
        prompts.queueAnswer(Ignore);
        frmSystem* e = IdeTest::openEditor<frmSystem>(w, 8, settingsRow(w));
        QVERIFY(e && e->isVisible());
        QCOMPARE(texts(prompts, Shown::Message), QStringList{"Error: [13]  Type mismatch  [EditRecord]"});
        // Filling goes on past the bad colour: the font is still read from the row.
        QCOMPARE(e->cmbFont->currentText(), QStringLiteral("Courier New"));
    }
};

// QTEST_MAIN supplies main, which runs every private slot as a test function.
QTEST_MAIN(TestSettingsEditor)
#include "tst_settingseditor.moc"
