#include "Engine/DesktopStore.h"
#include "EngineFixture.h"
#include "Engine/Ui/frmLoadGame.h"
#include "Support/StatementFaults.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Three described locations and three objects, the player at location 1.
struct SavesFixture : EngineFixture {
    SavesFixture()
    {
        QVERIFY(loadTables({
            "INSERT INTO Locations (loc_id, loc_desc) VALUES (1, 'A hall')",
            "INSERT INTO Locations (loc_id, loc_desc) VALUES (2, 'A cellar')",
            "INSERT INTO Locations (loc_id, loc_desc) VALUES (3, 'A roof')",
            "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (1, 'a cloak', 'cloa', 1)",
            "INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc) VALUES (2, 'a key', 'key', 2)",
            "INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (7, 'a coin', 3)",
        }));
        engine.lCurrentLocation = 1;
        engine.lFlags.fill(0);
    }
    Connection& cn() { return *DesktopStore::connectionOf(engine); }
    void save(const QString& name)
    {
        prompts.queueText(name);
        engine.SaveGame();
    }
    int count(const QString& sql, const QVariantList& params = {})
    {
        return cn().scalar(sql, params).toInt();
    }
    // The message boxes shown (the name box is an input box).
    QStringList messages() const
    {
        QStringList out;
        for (const Prompts::Shown& s : prompts.shown())
            if (s.kind == Prompts::Shown::Message)
                out << s.text;
        return out;
    }
    void put(int n, qint32 location, bool carried, bool worn)
    {
        ObjectInfo& o = engine.aObjects[n];
        o.obj_location = location;
        o.obj_carried = carried;
        o.obj_worn = worn;
    }
    QList<int> state(int n) const
    {
        const ObjectInfo& o = engine.aObjects[n];
        return {o.obj_location, o.obj_carried, o.obj_worn};
    }
};

} // namespace

class TestSavedGames : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        Connection::setStatementHook({});
        sSavedGameChoice.clear();
        bSavedGameChosen = false;
    }

    void flagsText()
    {
        SavesFixture fx;
        fx.engine.lFlags[1] = 3;
        fx.engine.lFlags[31] = 12;
        fx.engine.lFlags[38] = 5;
        fx.engine.lFlags[1024] = -2147483647 - 1;
        QCOMPARE(fx.engine.savedFlagsText(), QString("1:3  31:12  38:5  1024:-2147483648"));
        fx.engine.lFlags.fill(0);
        QCOMPARE(fx.engine.savedFlagsText(), QString());
    }

    // A bad entry is reported; Ignore skips it and the entries after it are still read.
    void restoreFlagsReadsEveryEntry()
    {
        SavesFixture fx;
        fx.engine.lFlags[9] = 4;
        fx.prompts.queueAnswer(Prompts::Ignore);
        Core::Text text = u"2:-100  2000:1  7:-2";
        fx.engine.RestoreSavedFlags(text);
        QCOMPARE(fx.engine.lFlags[2], -100);
        QCOMPARE(fx.engine.lFlags[7], -2);
        QCOMPARE(fx.engine.lFlags[9], 4); // not named: left alone here
        QCOMPARE(text, QString());
        QCOMPARE(fx.messages().size(), 1);
        QVERIFY(fx.messages().at(0).startsWith("Error: [9]"));
    }

    // Save, change everything, restore: objects, marks, location and every flag come back,
    // also a flag that was 0 at the save.
    void roundTrip()
    {
        SavesFixture fx;
        fx.engine.lCurrentLocation = 2;
        fx.put(1, 253, true, true);
        fx.put(2, 254, true, false);
        fx.put(7, 252, false, false);
        fx.engine.lFlags[1] = 1;
        fx.engine.lFlags[38] = 2;
        fx.engine.lFlags[200] = -100;
        const auto savedFlags = fx.engine.lFlags;
        auto m = fx.mark();
        fx.save("Slot");
        QCOMPARE(fx.since(m), QString("Game has been saved as Slot\n\n"));

        fx.engine.lCurrentLocation = 3;
        fx.put(1, 3, false, false);
        fx.put(2, 252, false, false);
        fx.put(7, 254, true, false);
        fx.engine.lFlags[5] = 9; // 0 at the save
        fx.engine.lFlags[200] = 1;
        fx.engine.lFlags[38] = 3;
        fx.host.choices = {"Slot"};
        m = fx.mark();
        fx.engine.LoadGame();

        QCOMPARE(fx.since(m), QString("A cellar\nGame Slot loaded\n"));
        QCOMPARE(fx.engine.lCurrentLocation, 2);
        QCOMPARE(fx.state(1), (QList<int>{253, 1, 1}));
        QCOMPARE(fx.state(2), (QList<int>{254, 1, 0}));
        QCOMPARE(fx.state(7), (QList<int>{252, 0, 0}));
        QCOMPARE(fx.engine.aObjects[1].obj_desc, QString("a cloak"));
        QVERIFY(fx.engine.lFlags == savedFlags);
        QVERIFY(fx.messages().isEmpty());
    }

    // Numbers: a new name takes the largest plus 1, a name saved again (in any capitals) keeps
    // its number and has its rows replaced.
    void numbering()
    {
        SavesFixture fx;
        fx.save("Save Game 1");
        fx.save("Other");
        fx.engine.aObjects[2].obj_desc.clear(); // no longer saved
        fx.engine.lFlags[4] = 8;
        fx.save("SAVE GAME 1");

        QCOMPARE(fx.count("SELECT sav_id FROM Saves WHERE sav_name = 'SAVE GAME 1'"), 1);
        QCOMPARE(fx.count("SELECT sav_id FROM Saves WHERE sav_name = 'Other'"), 2);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Saves"), 2);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM SavesObjects WHERE sav_id = 1"), 3); // objects 0, 1, 7
        QCOMPARE(fx.count("SELECT COUNT(*) FROM SavesObjects WHERE sav_id = 2"), 4);
        QCOMPARE(fx.cn().scalar("SELECT sav_flags FROM SavesFlags WHERE sav_id = 1").toString(), QString("4:8"));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM SavesFlags WHERE sav_id = 2"), 0); // every flag was 0
    }

    void namesThatSaveNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cancel"); // Cancel in the name box
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("refused");
        QTest::newRow("quit") << "quit" << false << false << false;
        QTest::newRow("Quit") << "Quit" << false << false << false;
        QTest::newRow("QUIT") << "QUIT" << false << false << false;
        QTest::newRow("blank quit") << " quit" << false << true << false;
        QTest::newRow("cancel") << "" << true << false << false;
        QTest::newRow("empty") << "" << false << true << false;
        QTest::newRow("50 characters") << QString(50, u'x') << false << true << false;
        QTest::newRow("51 characters") << QString(51, u'x') << false << false << true;
    }
    void namesThatSaveNothing()
    {
        QFETCH(QString, name);
        QFETCH(bool, cancel);
        QFETCH(bool, saved);
        QFETCH(bool, refused);
        SavesFixture fx;
        fx.save("Earlier");
        const auto m = fx.mark();
        if (cancel)
            fx.prompts.queueCancel();
        else
            fx.prompts.queueText(name);
        fx.engine.SaveGame();

        QCOMPARE(fx.count("SELECT COUNT(*) FROM Saves"), saved ? 2 : 1);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM SavesObjects"), saved ? 8 : 4);
        QCOMPARE(fx.since(m).isEmpty(), !saved);
        QCOMPARE(fx.messages().size(), refused ? 1 : 0);
        if (refused)
            QVERIFY(fx.messages().at(0).endsWith("[SaveGame]"));
    }

    // A damaged saved game is refused whole: the box says what is wrong, and the play keeps
    // its objects, location, flags and story as they were.
    void damagedSavedGame_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("box");
        const auto box = [](int number, const QString& text, const char* procedure) {
            return QStringLiteral("Error: [%1]  %2  [%3]").arg(number).arg(text, QLatin1String(procedure));
        };
        QTest::newRow("location outside 0 to 255")
            << "UPDATE Saves SET sav_loc = 300" << box(9, "The saved location 300 is outside 0 to 255", "LoadGame");
        QTest::newRow("location without a description")
            << "UPDATE Saves SET sav_loc = 9" << box(9, "The saved location 9 does not exist", "LoadGame");
        QTest::newRow("no location") << "UPDATE Saves SET sav_loc = NULL" << box(94, "Invalid use of Null", "LoadGame");
        QTest::newRow("object number outside 0 to 255")
            << "UPDATE SavesObjects SET obj_id = 300 WHERE obj_id = 7"
            << box(9, "The saved object 300 is outside 0 to 255", "LoadGame");
        QTest::newRow("negative object number")
            << "UPDATE SavesObjects SET obj_id = -1 WHERE obj_id = 7"
            << box(9, "The saved object -1 is outside 0 to 255", "LoadGame");
        QTest::newRow("object without a location")
            << "UPDATE SavesObjects SET obj_location = NULL WHERE obj_id = 7"
            << box(94, "Invalid use of Null", "LoadGame");
        QTest::newRow("flag number outside 0 to 1024")
            << "UPDATE SavesFlags SET sav_flags = '1:1  2000:5'"
            << box(9, "The saved flags text names flag 2000, outside 0 to 1024", "RestoreSavedFlags");
        QTest::newRow("flag value beyond 32 bits")
            << "UPDATE SavesFlags SET sav_flags = '1:1  38:99999999999'"
            << box(6, "The saved value of flag 38 does not fit in 32 bits", "RestoreSavedFlags");
        QTest::newRow("flag number not a number")
            << "UPDATE SavesFlags SET sav_flags = '1:1  x:4'"
            << box(13, "The saved flags entry \"x:4\" is not two whole numbers", "RestoreSavedFlags");
        QTest::newRow("flag value not a number")
            << "UPDATE SavesFlags SET sav_flags = '1:1  38:two  5:5'"
            << box(13, "The saved flags entry \"38:two\" is not two whole numbers", "RestoreSavedFlags");
    }
    void damagedSavedGame()
    {
        QFETCH(QString, damage);
        SavesFixture fx;
        fx.engine.lCurrentLocation = 2;
        fx.put(1, 254, true, false);
        fx.put(2, 253, true, true);
        fx.put(7, 1, false, false);
        fx.engine.lFlags[1] = 4;
        fx.engine.lFlags[38] = 2;
        fx.save("Bad");
        fx.cn().Execute(damage);

        fx.engine.lCurrentLocation = 3;
        fx.put(1, 3, false, false);
        fx.put(2, 252, false, false);
        fx.put(7, 254, true, false);
        fx.engine.lFlags.fill(0);
        fx.engine.lFlags[5] = 9;
        fx.engine.lFlags[38] = 3;
        const auto objects = fx.engine.aObjects;
        const auto flags = fx.engine.lFlags;
        fx.host.choices = {"Bad"};
        const auto m = fx.mark();
        fx.engine.sessionWork([&] { fx.engine.LoadGame(); }); // the error box answers Abort

        QVERIFY(!fx.engine.sessionEnded());
        QCOMPARE(fx.since(m), QString());
        QCOMPARE(fx.engine.lCurrentLocation, 3);
        for (int n = 0; n < 256; ++n)
            QCOMPARE(fx.state(n), (QList<int>{objects[n].obj_location, objects[n].obj_carried, objects[n].obj_worn}));
        QVERIFY(fx.engine.lFlags == flags);
        QTEST(fx.messages().join(u'|'), "box");
    }

    // Ignore in the box skips the damaged entry; the rest of the position is restored.
    void ignoredDamagedEntryIsSkipped()
    {
        SavesFixture fx;
        fx.engine.lCurrentLocation = 2;
        fx.put(1, 254, true, false);
        fx.put(7, 1, false, false);
        fx.engine.lFlags[1] = 4;
        fx.save("Bad");
        fx.cn().Execute("UPDATE SavesObjects SET obj_id = 300 WHERE obj_id = 7");
        fx.cn().Execute("UPDATE SavesFlags SET sav_flags = '1:4  2000:5  38:2'");
        fx.engine.lCurrentLocation = 3;
        fx.put(1, 3, false, false);
        fx.put(7, 252, false, false);
        fx.engine.lFlags.fill(0);
        fx.host.choices = {"Bad"};
        fx.prompts.queueAnswer(Prompts::Ignore);
        fx.prompts.queueAnswer(Prompts::Ignore);
        fx.engine.LoadGame();

        QCOMPARE(fx.messages().size(), 2);
        QCOMPARE(fx.engine.lCurrentLocation, 2);
        QCOMPARE(fx.state(1), (QList<int>{254, 1, 0}));
        QCOMPARE(fx.state(7), (QList<int>{252, 0, 0}));
        QCOMPARE(fx.engine.lFlags[1], 4);
        QCOMPARE(fx.engine.lFlags[38], 2);
        QVERIFY(fx.engine.storyText().endsWith(u"Game Bad loaded\r\n"));
    }

    // A slot numbered 0 or below is saved over like any other: all of its rows are replaced.
    void savingOverASlotNumberedBelowOne_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("0") << 0;
        QTest::newRow("-5") << -5;
    }
    void savingOverASlotNumberedBelowOne()
    {
        QFETCH(int, id);
        SavesFixture fx;
        fx.cn().Execute("INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (?, 'Slot', 3)", {id});
        for (int obj : {1, 2})
            fx.cn().Execute("INSERT INTO SavesObjects (sav_id, obj_id, obj_desc, obj_location) VALUES (?, ?, 'old', 3)",
                            {id, obj});
        fx.cn().Execute("INSERT INTO SavesFlags (sav_id, sav_flags) VALUES (?, '9:9')", {id});
        fx.engine.lFlags[4] = 8;
        const auto m = fx.mark();
        fx.save("Slot");

        QVERIFY(fx.messages().isEmpty());
        QCOMPARE(fx.since(m), QString("Game has been saved as Slot\n\n"));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Saves"), 1);
        QCOMPARE(fx.count("SELECT sav_id FROM Saves WHERE sav_name = 'Slot'"), id);
        QCOMPARE(fx.count("SELECT sav_loc FROM Saves"), 1);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM SavesObjects WHERE sav_id = ?", {id}), 4); // objects 0, 1, 2, 7
        QCOMPARE(fx.count("SELECT COUNT(*) FROM SavesObjects"), 4);
        QCOMPARE(fx.cn().scalar("SELECT sav_flags FROM SavesFlags WHERE sav_id = ?", {id}).toString(), QString("4:8"));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM SavesFlags"), 1);
    }

    // Long saved flags texts read the same as short ones: every entry in order, a later entry
    // of a flag winning, and a tail without a colon left unread.
    void longFlagsText_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::newRow("to the end") << QString();
        QTest::newRow("tail without a colon") << QString("  7 8 9");
    }
    void longFlagsText()
    {
        QFETCH(QString, tail);
        SavesFixture fx;
        QString text;
        std::array<qint32, StoryEngine::FlagCount> expected{};
        for (int i = 0; i < 50000; ++i) {
            const int flag = (i * 7) % StoryEngine::FlagCount;
            const qint32 value = i % 3 == 0 ? -i : i;
            if (i > 0)
                text += i % 2 ? QStringLiteral("  ") : QStringLiteral("   ");
            text += QString::number(flag) + u':' + QString::number(value);
            expected[flag] = value;
        }
        text += tail;
        Core::Text restored = text;
        fx.engine.RestoreSavedFlags(restored);
        QVERIFY(fx.engine.lFlags == expected);
        QCOMPARE(restored, tail.isEmpty() ? QString() : QString("7 8 9"));
        QVERIFY(fx.messages().isEmpty());
    }

    // The headless chooser always answers: a queued text is its answer as it stands, and an
    // empty name is no choice, as a closed chooser.
    void headlessChooserAlwaysAnswers_data()
    {
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("nothing queued") << QStringList{} << "Cancel" << false;
        QTest::newRow("empty name") << QStringList{""} << "Cancel" << false;
        QTest::newRow("a name") << QStringList{"Slot"} << "Slot" << false;
        QTest::newRow("the cancel answer") << QStringList{"Cancel"} << "Cancel" << false;
    }
    void headlessChooserAlwaysAnswers()
    {
        QFETCH(QStringList, queued);
        HeadlessHost host;
        for (const QString& name : queued)
            host.choices.push_back(name);
        sSavedGameChoice.clear();
        bSavedGameChosen = false;
        host.showSavedGameChooser();
        QTEST(sSavedGameChoice, "choice");
        QTEST(bSavedGameChosen, "chosen");
        QVERIFY(host.choices.empty());
    }

    // A statement failing in the middle of a save, answered Abort: the position saved before
    // under that name is kept whole, and nothing claims the save.
    void failedSaveKeepsThePreviousPosition()
    {
        SavesFixture fx;
        fx.engine.lFlags[3] = 6;
        fx.put(1, 254, true, false);
        fx.save("Slot");
        fx.engine.lFlags[3] = 1;
        fx.put(1, 1, false, false);
        fx.engine.lCurrentLocation = 3;
        TestSupport::StatementFault fault(QStringLiteral("INSERT INTO SavesObjects"), 1, -1,
                                          TestSupport::diskError(QStringLiteral("Disk full")));
        fx.prompts.queueText("Slot");
        fx.prompts.queueAnswer(Prompts::Abort);
        const auto m = fx.mark();
        fx.engine.SaveGame();
        fault.lift();

        QCOMPARE(fx.messages().size(), 1);
        QVERIFY(fx.messages().at(0).contains("Disk full"));
        QCOMPARE(fx.since(m), QString());
        QCOMPARE(fx.cn().transactionDepth(), 0);
        QCOMPARE(fx.count("SELECT sav_loc FROM Saves WHERE sav_name = 'Slot'"), 1);
        QCOMPARE(fx.count("SELECT obj_location FROM SavesObjects WHERE obj_id = 1"), 254);
        QCOMPARE(fx.cn().scalar("SELECT sav_flags FROM SavesFlags").toString(), QString("3:6"));
    }

    // Only a real choice restores: the cancel answer stops silently, a position named "cancel"
    // picked in the chooser is restored, a name that has gone is reported.
    void choices_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("chosen"); // the chooser marks a picked name
        QTest::addColumn<int>("location"); // after the restore
        QTest::addColumn<QString>("box");
        QTest::newRow("cancel answer") << "Cancel" << false << 3 << "";
        QTest::newRow("cancel answer, any case") << "CANCEL" << false << 3 << "";
        QTest::newRow("position named cancel") << "cancel" << true << 2 << "";
        QTest::newRow("position saved under the empty name") << "" << true << 1 << "";
        QTest::newRow("gone") << "Nowhere" << true << 3 << "The saved game you have specified could not be found";
    }
    void choices()
    {
        QFETCH(QString, answer);
        QFETCH(bool, chosen);
        SavesFixture fx;
        fx.save("");
        fx.engine.lCurrentLocation = 2;
        fx.save("cancel");
        fx.engine.lCurrentLocation = 3;
        // The chooser answers while the restore waits.
        fx.host.choices = {std::nullopt};
        fx.host.onEvents = [&] {
            sSavedGameChoice = answer;
            bSavedGameChosen = chosen;
        };
        fx.engine.LoadGame();

        QTEST(fx.engine.lCurrentLocation, "location");
        QFETCH(QString, box);
        QCOMPARE(fx.messages().join(""), box);
    }

    // A second restore waits for a choice of its own, a restore started inside the wait shows
    // no chooser of its own, and the window closing meanwhile ends the session instead of
    // leaving the wait hanging.
    void closedWindowEndsTheWait()
    {
        SavesFixture fx;
        fx.save("Slot");
        fx.engine.LoadGame(); // the host's chooser cancels
        fx.host.choices = {std::nullopt};
        int waits = 0;
        fx.host.onEvents = [&] {
            if (++waits == 1)
                fx.engine.LoadGame(); // typed meanwhile: no second chooser, no second wait
            if (waits == 3)
                fx.host.closed = true;
        };
        bool returned = false;
        fx.engine.sessionWork([&] {
            fx.engine.LoadGame();
            returned = true;
        });
        QVERIFY(!returned);
        QVERIFY(fx.engine.sessionEnded());
        QCOMPARE(fx.host.choosersShown.size(), 2);
        QCOMPARE(waits, 3);
    }

    // Another adventure loaded while the chooser was open: its saved games are not the ones
    // listed, so the picked name restores nothing there.
    void otherAdventureLoadedDuringTheWait()
    {
        SavesFixture fx;
        fx.save("Slot");
        const QString other = fx.adventure({"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A field')",
                                            "INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (1, 'Slot', 0)"},
                                           "other.sk");
        fx.host.choices = {std::nullopt};
        fx.host.onEvents = [&] {
            fx.host.onEvents = nullptr;
            QVERIFY(fx.engine.loadAdventure(other));
            sSavedGameChoice = "Slot";
            bSavedGameChosen = true;
        };
        fx.engine.lCurrentLocation = 7;
        const auto m = fx.mark();
        fx.engine.LoadGame();
        QCOMPARE(fx.engine.lCurrentLocation, 0); // as the other adventure's load left it
        QVERIFY(!fx.since(m).contains("loaded"));
    }

    // The real chooser, offscreen.
    void chooser()
    {
        SavesFixture fx;
        QPointer<frmLoadGame> none = frmLoadGame::open(&fx.cn(), nullptr);
        QVERIFY(!none); // no saved position: closed at once
        QCOMPARE(sSavedGameChoice, QString("Cancel"));
        QVERIFY(!bSavedGameChosen);

        fx.save("First");
        fx.save("Cancel");
        fx.save("Third");
        const auto openChooser = [&] {
            sSavedGameChoice.clear();
            bSavedGameChosen = true;
            QPointer<frmLoadGame> c = frmLoadGame::open(&fx.cn(), nullptr);
            return c;
        };
        const auto gone = [](QPointer<frmLoadGame>& c) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return c.isNull();
        };

        QPointer<frmLoadGame> c = openChooser();
        QVERIFY(c && c->isVisible());
        QCOMPARE(c->windowTitle(), QString("Load Game"));
        QCOMPARE(c->cmd[0]->text(), QString("Load"));
        QCOMPARE(c->cmd[1]->text(), QString("Cancel"));
        QCOMPARE(c->lstGames->count(), 3);
        QCOMPARE(c->lstGames->item(1)->text(), QString("Cancel"));
        // The first game is chosen when the chooser opens.
        QCOMPARE(c->lstGames->currentRow(), 0);
        QVERIFY(c->cmd[0]->isEnabled());
        // Load without a selection does nothing; the chooser waits for a choice.
        c->lstGames->clearSelection();
        QVERIFY(!c->cmd[0]->isEnabled());
        c->cmd[0]->click();
        QVERIFY(c->isVisible());
        QCOMPARE(sSavedGameChoice, QString());
        // The position named "Cancel" is a chosen name, not the cancel answer.
        c->lstGames->setCurrentRow(1);
        QTest::mouseClick(c->cmd[0], Qt::LeftButton);
        QCOMPARE(sSavedGameChoice, QString("Cancel"));
        QVERIFY(bSavedGameChosen);
        QVERIFY(gone(c));

        c = openChooser();
        c->lstGames->setCurrentRow(2);
        QTest::mouseClick(c->cmd[1], Qt::LeftButton);
        QCOMPARE(sSavedGameChoice, QString("Cancel"));
        QVERIFY(!bSavedGameChosen);
        QVERIFY(gone(c));

        c = openChooser();
        c->close(); // the title bar's close
        QCOMPARE(sSavedGameChoice, QString("Cancel"));
        QVERIFY(!bSavedGameChosen);
        QVERIFY(gone(c));
    }

    // The chooser by the keyboard alone: the list is named for a screen reader and has the
    // keys, the first game is chosen, the arrows move the choice and Return loads it.
    void chooserByKeyboard_data()
    {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("one game") << QStringList{"Only"} << 0 << "Only";
        QTest::newRow("one game, Down") << QStringList{"Only"} << 1 << "Only";
        QTest::newRow("the second of three") << QStringList{"First", "Second", "Third"} << 1 << "Second";
    }
    void chooserByKeyboard()
    {
        QFETCH(QStringList, saved);
        QFETCH(int, downs);
        QFETCH(QString, loaded);
        SavesFixture fx;
        for (const QString& name : saved)
            fx.save(name);
        sSavedGameChoice.clear();
        bSavedGameChosen = false;
        QPointer<frmLoadGame> c = frmLoadGame::open(&fx.cn(), nullptr);
        QVERIFY(c && c->isVisible());
        QCOMPARE(c->lstGames->accessibleName(), QString("Saved games"));
        c->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(c));
        QCOMPARE(QApplication::focusWidget(), c->lstGames);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(c->lstGames, Qt::Key_Down);
        QCOMPARE(sSavedGameChoice, QString());
        QTest::keyClick(c->lstGames, Qt::Key_Return);
        QCOMPARE(sSavedGameChoice, loaded);
        QVERIFY(bSavedGameChosen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(c.isNull());
    }

    // A note beside a name says where the saved game comes from; the choice is the name.
    void chooserShowsNotes()
    {
        sSavedGameChoice.clear();
        bSavedGameChosen = false;
        QPointer<frmLoadGame> c =
            frmLoadGame::open({"Mine", "Tour", "Old"}, nullptr, {QString(), "read-only", "another version"});
        QVERIFY(c && c->isVisible());
        QStringList shown;
        for (int i = 0; i < c->lstGames->count(); ++i)
            shown << c->lstGames->item(i)->text();
        QCOMPARE(shown, (QStringList{"Mine", "Tour (read-only)", "Old (another version)"}));
        c->lstGames->setCurrentRow(1);
        c->cmd[0]->click();
        QCOMPARE(sSavedGameChoice, QString("Tour"));
        QVERIFY(bSavedGameChosen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(c.isNull());
    }
};

QTEST_MAIN(TestSavedGames)
#include "tst_savedgames.moc"
