/*
 * Tests how the main window stores its settings under the Taleweave registry key and reads them
 * back. The settings covered are window geometry, the panel switches and the ring of three recent
 * files, together with recovery from off-screen or mistyped values, opening from that list, and
 * the password prompt of a protected adventure. Each test constructs frmMain2 afresh, so building
 * the window is what loads the stored values. Session init and cleanup run around every test.
 * ScriptedPrompts records shown messages and dialogs and lets a test queue answers or actions for
 * them.
 */
#include "Common/Format/AdventureFile.h"
#include "Common/Globals.h"
#include "Common/Registry.h"
#include "IDE/frmMain2.h"
#include "IdeFixture.h"
#include "IDE/frmPassword.h"
#include "Platform/ProgramEnd.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace Prompts;

class TestMainSettings : public QObject {
    Q_OBJECT
    IdeTest::Session session;

    QString adventure(const QString& password = {})
    {
        QStringList sql;
        if (!password.isEmpty())
            sql << QStringLiteral("UPDATE Sys SET sys_password = '%1'").arg(password);
        return session.seeded(sql);
    }

    // A value that is not stored reads as an empty string.
    static QString reg(const QString& name) { return GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, name).toString(); }

private slots:
    void init() { session.init(); }

    void cleanup() { session.cleanup(); }

    void firstStartUsesTheDesign()
    {
        frmMain2 w;
        // With nothing stored, the window opens at its design size, with both panels on and the
        // recent-file items hidden.
        QCOMPARE(w.size(), QSize(663, 438));
        QVERIFY(w.action("mnuButtonBar")->isChecked());
        QVERIFY(w.action("mnuFoldersList")->isChecked());
        for (QAction* a : {w.action("mnuMRU1"), w.action("mnuMRU2"), w.action("mnuMRU3"), w.action("mnugap6")})
            QVERIFY(!a->isVisible());
        QVERIFY(!w.action("mnuVerify")->isEnabled());
        QVERIFY(!w.action("mnuRunAdventure")->isEnabled());
    }

    void windowSettingsCarryToTheNextStart()
    {
        {
            frmMain2 w;
            w.setGeometry(40, 50, 500, 300);
            w.action("mnuButtonBar")->setChecked(false);
            w.SaveTaleweaveSettings();
        }
        // Width is stored at fifteen units per pixel: 500 pixels are kept as 7500.
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("Width")), QVariant(500 * 15));
        // A checked switch is stored as -1 and an unchecked one as 0.
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("ButtonBar")), QVariant(0));
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("FoldersList")), QVariant(-1));
        frmMain2 next;
        // The stored units are converted back, giving the same geometry on the next start.
        QCOMPARE(next.geometry(), QRect(40, 50, 500, 300));
        QVERIFY(!next.action("mnuButtonBar")->isChecked());
        QVERIFY(next.action("mnuFoldersList")->isChecked());
    }

    void panelSwitches_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("checked");
        QTest::newRow("0 hides") << QVariant(0) << false;
        QTest::newRow("-1 shows") << QVariant(-1) << true;
        // Only 0 hides the panel; any other number, such as 7, shows it.
        QTest::newRow("any other number shows") << QVariant(7) << true;
    }

    void panelSwitches()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, checked);
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("ButtonBar"), stored);
        frmMain2 w;
        QCOMPARE(w.action("mnuButtonBar")->isChecked(), checked);
    }

    void windowComesBackOnScreen()
    {
        // 900000 units is 60000 pixels, far off any screen, so the window must be pulled back and
        // shrunk into the available area.
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("Left"), 900000);
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("Top"), -900000);
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("Width"), 2000000);
        frmMain2 w;
        const QRect avail = w.screen()->availableGeometry();
        QVERIFY2(avail.contains(w.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
    }

    void textInAWindowValueIsReported()
    {
        ScriptedPrompts prompts;
        prompts.queueAnswer(Ignore);
        // Text in the numeric Top value raises error 13, reported with the loader's name; the
        // queued Ignore lets loading go on.
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("Top"), QStringLiteral("high"));
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("FoldersList"), 0);
        frmMain2 w;
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().text, QStringLiteral("Error: [13]  Type mismatch  [LoadTaleweaveSettings]"));
        // FoldersList is read after Top, so Ignore still let its stored 0 uncheck the panel.
        QVERIFY(!w.action("mnuFoldersList")->isChecked()); // Ignore went on with the next value
    }

    void recentFilesRing()
    {
        {
            frmMain2 w;
            // Three paths fill MRU1 to MRU3, and the counter wraps back to slot 1.
            for (const char* p : {"/adv/A.sk", "/adv/B.sk", "/adv/C.sk"})
                w.AddRecent(QString::fromLatin1(p), false, w.iNextMRU);
            QCOMPARE(w.iNextMRU, short(1));
            // The same path is not added again, and the counter stays.
            w.AddRecent(QStringLiteral("/adv/B.sk"), false, w.iNextMRU);
            QCOMPARE(w.iNextMRU, short(1));
            QCOMPARE(reg(QStringLiteral("MRU1")), QStringLiteral("/adv/A.sk"));
        }
        frmMain2 w;
        QCOMPARE(w.action("mnuMRU3")->data().toString(), QStringLiteral("/adv/C.sk"));
        QVERIFY(w.action("mnugap6")->isVisible());
        // The counter was at 1, so D replaces A in MRU1, leaving B and C where they were.
        w.AddRecent(QStringLiteral("/adv/D.sk"), false, w.iNextMRU);
        QCOMPARE(reg(QStringLiteral("MRU1")), QStringLiteral("/adv/D.sk"));
        QCOMPARE(reg(QStringLiteral("MRU2")), QStringLiteral("/adv/B.sk"));
        QCOMPARE(reg(QStringLiteral("MRU3")), QStringLiteral("/adv/C.sk"));
        QCOMPARE(w.action("mnuMRU1")->data().toString(), QStringLiteral("/adv/D.sk"));
        // Another letter case is another path.
        w.AddRecent(QStringLiteral("/adv/d.sk"), false, w.iNextMRU);
        QCOMPARE(reg(QStringLiteral("MRU2")), QStringLiteral("/adv/d.sk"));
        QCOMPARE(w.iNextMRU, short(3));
    }

    void recentFilesKeepTheFullPath_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        const QString here = QDir::currentPath();
        QTest::newRow("bare name") << QStringLiteral("maptest.sk") << here + QStringLiteral("/maptest.sk");
        // Relative paths are resolved against the current folder, and "." and ".." are removed.
        QTest::newRow("relative folder") << QStringLiteral("./games/../maptest.sk") << here + QStringLiteral("/maptest.sk");
        QTest::newRow("dots in a full path") << QStringLiteral("/adv/old/../A.sk") << QStringLiteral("/adv/A.sk");
        QTest::newRow("doubled slashes") << QStringLiteral("/adv//A.sk") << QStringLiteral("/adv/A.sk");
    }

    void recentFilesKeepTheFullPath()
    {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        frmMain2 w;
        w.AddRecent(given, false, w.iNextMRU);
        QCOMPARE(reg(QStringLiteral("MRU1")), kept);
        QCOMPARE(w.action("mnuMRU1")->data().toString(), kept);
        // The same file named the other way is the one listed already.
        w.AddRecent(kept, false, w.iNextMRU);
        // After one real add the counter is at 2, and re-adding the same file leaves it there.
        QCOMPARE(w.iNextMRU, short(2));
        QCOMPARE(reg(QStringLiteral("MRU2")), QString());
    }

    void recentPathWithAmpersandKeepsItsText()
    {
        frmMain2 w;
        w.AddRecent(QStringLiteral("/adv/Tom & Jerry.sk"), false, w.iNextMRU);
        QCOMPARE(w.action("mnuMRU1")->data().toString(), QStringLiteral("/adv/Tom & Jerry.sk"));
        // The ampersand is doubled in the menu text so that it is not taken as a shortcut marker,
        // while the item's data keeps the raw path.
        QCOMPARE(w.action("mnuMRU1")->text(), QStringLiteral("/adv/Tom && Jerry.sk"));
    }

    void indexTooHigh()
    {
        ScriptedPrompts prompts;
        frmMain2 w;
        // There are three slots, so index 4 returns a null value after showing "Index To High"
        // without an icon.
        QVERIFY(w.GetFromMRUList(4).isNull());
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().text, QStringLiteral("Index To High"));
        QCOMPARE(prompts.shown().first().icon, Icon::None);
        // Index 0 returns an empty string, not a null value.
        QCOMPARE(w.GetFromMRUList(0), QVariant(QString()));
    }

    void openingFromTheList()
    {
        const QString path = adventure();
        ScriptedPrompts prompts;
        frmMain2 w;
        w.AddRecent(path, false, w.iNextMRU);
        w.action("mnuMRU1")->trigger();
        QCOMPARE(w.adventure().sAdventureFile, path);
        QVERIFY(w.adventure().connection() && w.adventure().connection()->isOpen());
        QCOMPARE(w.adventure().connection()->path(), path);
        QCOMPARE(w.windowTitle(), QStringLiteral("Taleweave IDE - ") + path);
        QVERIFY(w.action("mnuVerify")->isEnabled());
        QVERIFY(w.action("mnuRunAdventure")->isEnabled());
        // Opening from the list does not add the path a second time, so the counter stays at 2.
        QCOMPARE(w.iNextMRU, short(2));
        QCOMPARE(reg(QStringLiteral("MRU2")), QString());
        QVERIFY(prompts.shown().isEmpty());
    }

    void openingAMissingFileKeepsTheOpenOne()
    {
        const QString path = adventure();
        ScriptedPrompts prompts;
        frmMain2 w;
        w.AddRecent(path, false, w.iNextMRU);
        w.AddRecent(session.dir.filePath(QStringLiteral("gone.sk")), false, w.iNextMRU);
        w.action("mnuMRU1")->trigger();
        ConnectionPtr open = w.adventure().connection();
        // The missing file is reported under LoadAdventureDatabase, while the adventure already
        // open keeps its connection and file name.
        w.action("mnuMRU2")->trigger();
        QCOMPARE(prompts.shown().size(), 1);
        QVERIFY(prompts.shown().first().text.contains(QStringLiteral("Could not find file")));
        QVERIFY(prompts.shown().first().text.endsWith(QStringLiteral("[LoadAdventureDatabase]")));
        QCOMPARE(w.adventure().connection(), open);
        QCOMPARE(w.adventure().sAdventureFile, path);
        // The failed open does not create the missing file.
        QVERIFY(!AdventureFile::exists(session.dir.filePath(QStringLiteral("gone.sk"))));
    }

    void protectedAdventure_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("escapeFirst");
        QTest::addColumn<bool>("opens");
        QTest::newRow("exact") << "Secret" << false << true;
        // Blanks around the typed password are ignored, but letter case counts.
        QTest::newRow("blanks around") << "  Secret " << false << true;
        QTest::newRow("one letter's case") << "secret" << false << false;
        QTest::newRow("closed without Enter") << "" << false << false;
        // Only Enter and the close box end the prompt.
        QTest::newRow("Esc first does nothing") << "Secret" << true << true;
    }

    void protectedAdventure()
    {
        QFETCH(QString, typed);
        QFETCH(bool, escapeFirst);
        QFETCH(bool, opens);
        const QString path = adventure(QStringLiteral("Secret"));
        ScriptedPrompts prompts;
        frmMain2 w;
        w.AddRecent(path, false, w.iNextMRU);
        // With nothing to type, no action is queued, so the prompt closes without Enter having
        // been pressed.
        if (!typed.isEmpty())
            prompts.queueAct([typed, escapeFirst](QDialog& d) {
                auto* box = d.findChild<QLineEdit*>(QStringLiteral("txtPassword"));
                QVERIFY(box);
                QCOMPARE(box->echoMode(), QLineEdit::Password);
                QTest::keyClicks(box, typed);
                // One "*" for every character typed.
                QCOMPARE(box->displayText(), QString(typed.size(), u'*'));
                if (escapeFirst) {
                    // Escape does not close the prompt; only Enter or the close box ends it.
                    QTest::keyClick(box, Qt::Key_Escape);
                    QVERIFY(d.isVisible());
                }
                QTest::keyClick(box, Qt::Key_Return);
            });
        w.action("mnuMRU1")->trigger();
        QCOMPARE(prompts.shown().first().kind, Shown::Dialog);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Taleweave Protected Adventure"));
        // bPasswordOK is the global outcome of the prompt.
        QCOMPARE(bPasswordOK, opens);
        if (opens) {
            QCOMPARE(prompts.shown().size(), 1);
            QCOMPARE(w.adventure().connection()->path(), path);
            QCOMPARE(session.programEnds, 0);
        } else {
            QCOMPARE(prompts.shown().size(), 2);
            QCOMPARE(prompts.shown().at(1).text, QStringLiteral("Invalid Password"));
            QCOMPARE(prompts.shown().at(1).title, QStringLiteral("Invalid Password"));
            QCOMPARE(prompts.shown().at(1).icon, Icon::Exclamation);
            // A wrong password shows "Invalid Password" and ends the program once, and no
            // adventure is left connected.
            QCOMPARE(session.programEnds, 1);
            QVERIFY(!w.adventure().connection());
            QVERIFY(w.windowTitle() != QStringLiteral("Taleweave IDE - ") + path);
        }
    }
};

QTEST_MAIN(TestMainSettings)
#include "tst_mainsettings.moc"
