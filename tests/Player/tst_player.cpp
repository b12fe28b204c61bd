/*
 * Checks the player program: taking the adventure file from the raw command line, the about box it
 * starts from, and the story window's menus, layout, scrolling, command history, end-of-game keys,
 * debug dump, Exit, help window and Ctrl+Z. It also checks saving when the adventure cannot or
 * must not be written, and a speech service that never answers. ProgramEnds counts program ends
 * instead of ending, Played opens a frmMain on a fixture's new adventure, and SilentService is a
 * Unix socket that accepts a speech client and never replies. ManualLimit is a speech time limit
 * that the test runs out by hand. Tests that repoint the settings file, statement hook, program
 * folder or speaker put them back with scope guards.
 */
#include "Player/CommandLine.h"
#include "Engine/DesktopStore.h"
#include "Support/CoreText.h"
#include "Player/frmAbout.h"
#include "Player/frmMain.h"
#include "Engine/Ui/frmLoadGame.h"
#include "Platform/SettingsStore.h"
#include "Support/StatementFaults.h"
#include "Platform/ProgramEnd.h"
#include "Platform/DataFiles.h"
#include "Platform/Shell.h"
#include "Platform/Speech.h"
#include "Platform/Widgets/HelpWindow.h"
#include "Common/Registry.h"
#include "tests/Engine/EngineFixture.h"
#include "Support/StoryTyping.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Player::frmAbout;
using Player::frmMain;

namespace {

// Counts the program's ends instead of ending it.
struct ProgramEnds {
    int count = 0;
    // Installed while the member is initialised; setHandler hands back the handler it replaced,
    // which the destructor reinstalls, so an end inside a test is only counted.
    std::function<void()> previous = ProgramEnd::setHandler([this] { ++count; });
    ~ProgramEnds() { ProgramEnd::setHandler(previous); }
};

// The smallest playable adventure: a single location, numbered 0.
const QStringList Room = {"INSERT INTO Locations (loc_id, loc_desc) VALUES (0, 'A quiet room')"};

// An open story window playing a new adventure with the caller's statements.
struct Played {
    // Declared before the window, so the fixture is built first and destroyed last, after the
    // window has closed.
    EngineFixture fx;
    frmMain w;
    explicit Played(const QStringList& sql = Room)
    {
        w.show();
        // Shown before the adventure opens, as in the program, so the opening text is printed into
        // a visible window.
        w.openAdventure(fx.adventure(sql));
    }
    StoryEngine& e() { return w.engine(); }
};

// A speech service that takes the connection and never answers: a listening socket that the
// client library is pointed at, as speech-dispatcher's own setting points it.
struct SilentService {
    QTemporaryDir dir;
    // -1 means no socket; the destructor closes the client only when one was accepted.
    int listener = -1, client = -1;
    // qgetenv gives a null array when the variable is unset, which lets the destructor tell unset
    // apart from empty.
    QByteArray previous = qgetenv("SPEECHD_ADDRESS");
    SilentService()
    {
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("speechd.sock")));
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // qstrncpy stops at the size of sun_path and always ends the copy with a terminator.
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0)
            qFatal("no socket for the silent speech service");
        // The speech client library reads this variable, so it connects here and not to a real
        // speech service.
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + path);
    }
    ~SilentService()
    {
        // The client's thread, given up, sees the service go.
        if (client >= 0)
            ::close(client);
        ::close(listener);
        if (previous.isNull())
            qunsetenv("SPEECHD_ADDRESS");
        else
            qputenv("SPEECHD_ADDRESS", previous);
    }
    // The first request of the client that connected, left unanswered. Empty when no client
    // came (the bound is a guard against a hung test, not a time the test measures).
    QByteArray firstRequest()
    {
        pollfd waiting{listener, POLLIN, 0};
        // Waits at most 30000 ms, 30 seconds, for a client to connect.
        if (::poll(&waiting, 1, 30000) != 1)
            return {};
        // Only the first client is accepted; its descriptor is kept open so the client keeps
        // waiting for an answer.
        client = ::accept(listener, nullptr, nullptr);
        pollfd reading{client, POLLIN, 0};
        if (client < 0 || ::poll(&reading, 1, 30000) != 1)
            return {};
        char buffer[256];
        // One read of up to 256 bytes, enough to see how the first request begins.
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
    }
};

// The speaker's time limit, run out by the test.
struct ManualLimit final : Speech::TimeLimit {
    // True between start and stop, so a test can see that the speaker is waiting for the service.
    bool running = false;
    std::function<void()> expired;
    // The length is ignored: the time runs out only when runOut is called.
    void start(std::chrono::milliseconds, std::function<void()> e) override
    {
        running = true;
        expired = std::move(e);
    }
    void stop() override { running = false; }
    void runOut()
    {
        // Cleared before the callback runs, as a real limit that expired would no longer be
        // running.
        running = false;
        expired();
    }
};

} // namespace

class TestPlayer : public QObject {
    Q_OBJECT

private slots:
    // The adventure is taken from the raw arguments before the toolkit reads them; "@" in a
    // case stands for an existing file, in the current folder, whose name follows it.
    void adventureArgument_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("none") << QStringList{} << QString() << QStringList{};
        // "@" makes the file "-reverse" exist, so the lone argument is taken as the adventure
        // although it looks like a toolkit option.
        QTest::newRow("file named like an option") << QStringList{"@-reverse"} << "@-reverse"
                                                   << QStringList{};
        // Without such a file the lone argument stays for the toolkit.
        QTest::newRow("option, no such file") << QStringList{"-reverse"} << QString()
                                              << QStringList{"-reverse"};
        // After "--" the next argument is the adventure even when no such file exists; "--" and
        // the adventure leave argv.
        QTest::newRow("after --") << QStringList{"-style", "fusion", "--", "-reverse"}
                                  << "-reverse" << QStringList{"-style", "fusion"};
        QTest::newRow("-- alone") << QStringList{"--"} << QString() << QStringList{};
        // With two arguments none is taken, even though game.sk exists.
        QTest::newRow("two arguments are the toolkit's")
            << QStringList{"-reverse", "@game.sk"} << QString()
            << QStringList{"-reverse", "@game.sk"};
    }
    void adventureArgument()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        QFETCH(QStringList, left);
        QTemporaryDir dir;
        const QString previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        // The current folder is restored however the test ends, so later rows and tests are not
        // left in a deleted folder.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previousFolder); });
        // Takes the "@" off and creates the file if it is missing, so a row can name an existing
        // file.
        const auto resolve = [&](QString a) {
            if (!a.startsWith(QLatin1Char('@')))
                return a;
            a = a.mid(1);
            QFile f(a);
            if (!f.exists())
                f.open(QIODevice::WriteOnly);
            return a;
        };
        // argv[0] is the program's name, as the system gives it; the arguments follow.
        std::vector<QByteArray> raw{QByteArrayLiteral("taleweave")};
        for (const QString& a : args)
            raw.push_back(resolve(a).toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : raw)
            argv.push_back(a.data());
        // argv ends with a null pointer, as main receives it.
        argv.push_back(nullptr);
        int argc = int(raw.size());

        // The call takes the adventure out of argv and lowers argc to match.
        QCOMPARE(Player::takeAdventureArgument(argc, argv.data()), resolve(file));
        QStringList rest;
        for (int i = 1; i < argc; ++i)
            rest << QString::fromLocal8Bit(argv[size_t(i)]);
        for (QString& a : left)
            a = resolve(a);
        QCOMPARE(rest, left);
        // The arguments left are moved down, and the null pointer still follows the last of them.
        QCOMPARE(argv[size_t(argc)], nullptr);
    }

    void startBox()
    {
        ProgramEnds ends;
        Prompts::ScriptedPrompts prompts;
        frmAbout box;
        box.show();
        QCOMPARE(box.objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        // Sizes and places are in twips, 15 to a pixel: 7455 by 3105 twips gives a 497 by 207
        // pixel box.
        QCOMPARE(box.size(), QSize(7455 / 15, 3105 / 15));
        QVERIFY(!(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!box.picLogo->pixmap().isNull());
        const QList<QPushButton*> buttons{box.cmdProceed, box.cmdWWW, box.cmdCancel};
        QStringList captions;
        for (QPushButton* b : buttons)
            captions << b->text();
        QCOMPARE(captions, (QStringList{"&Proceed", "&Taleweave Web", "&Cancel"}));
        QCOMPARE(box.cmdProceed->geometry(), QRect(3000 / 15, 2520 / 15, 1335 / 15, 375 / 15));
        QCOMPARE(box.cmdCancel->geometry(), QRect(5880 / 15, 2520 / 15, 1335 / 15, 375 / 15));
        // The web button does nothing in the player.
        QTest::mouseClick(box.cmdWWW, Qt::LeftButton);
        QVERIFY(box.isVisible());
        QCOMPARE(ends.count, 0);
        // No prompt is shown: the web button does nothing at all.
        QVERIFY(prompts.shown().isEmpty());
        QTest::mouseClick(box.cmdCancel, Qt::LeftButton);
        // Cancel ends the program once, through the handler that ProgramEnds counts.
        QCOMPARE(ends.count, 1);
    }

    void proceedOpensTheStoryWindow()
    {
        std::unique_ptr<frmMain> story;
        auto* box = new frmAbout;
        // The box deletes itself on close, and the QPointer turns null once it is gone.
        box->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmAbout> alive(box);
        // The window is built through this hook, so the test owns it and can inspect it.
        box->loadStoryWindow = [&] {
            story = std::make_unique<frmMain>();
            return story.get();
        };
        box->show();
        QTest::mouseClick(box->cmdProceed, Qt::LeftButton);
        QVERIFY(story && story->isVisible());
        QCOMPARE(story->windowTitle(), QStringLiteral("Taleweave Runtime Engine - "));
        QCOMPARE(story->engine().storyText(),
                 QStringLiteral("Taleweave Runtime Engine. v1.0 Build Release Candidate 1 Initialising......\r\n"));
        // Deletion is deferred to the event loop, so the pointer is polled until the box is gone.
        QTRY_VERIFY(!alive);
    }

    void menu()
    {
        frmMain w;
        QStringList items;
        for (QAction* m : w.menuBar()->actions()) {
            items << m->text();
            for (QAction* a : m->menu()->actions())
                items << (a->isSeparator() ? QStringLiteral("-")
                                           : a->text() + u' ' + a->shortcut().toString() + (a->isVisible() ? "" : " hidden"));
        }
        QCOMPARE(items, (QStringList{"&Adventure", "Load Tale&weave Adventure ", "-", "&Load Saved Game Ctrl+L",
                                     "&Save Game Ctrl+S", "-", "&Wrap Text  hidden", "Exit Ctrl+G", "&File",
                                     "Start &Transcript… ", "Sto&p Transcript ", "-", "&Export Saved Game… ",
                                     "&Import Saved Game… ", "&Edit", "&Undo Turn Ctrl+Z", "&View",
                                     "&Story So Far ", "-", "&Larger Text Ctrl++", "S&maller Text Ctrl+-",
                                     "&Normal Text Ctrl+0", "-", "&Colours ", "Leave Out the Command &Echo ",
                                     "Spea&k New Text ", "&Help", "How to Play F1", "&About Taleweave Ctrl+A"}));
    }

    // Speak New Text on, and a service that takes the connection and never answers: the window
    // shows and plays, and when the time limit runs out the player is told and it goes off
    // for good.
    void speechServiceThatNeverAnswers()
    {
        QTemporaryDir settings;
        // A temporary settings file, so turning speech on and off never touches the user's own
        // settings.
        SettingsStore::setInstanceFile(settings.filePath("Taleweave.ini"));
        SilentService service;
        // Ownership passes to the speaker; the raw pointer lets the test check and run out the
        // limit.
        auto* limit = new ManualLimit;
        const std::unique_ptr<Speech::Speaker> system = Speech::makeSystemSpeaker(std::unique_ptr<Speech::TimeLimit>(limit));
        // setSpeaker hands back the speaker it replaced, and the guard reinstalls it along with
        // the user's settings file.
        Speech::Speaker* previous = Speech::setSpeaker(system.get());
        const auto back = qScopeGuard([previous] {
            Speech::setSpeaker(previous);
            SettingsStore::setInstanceFile(QString());
        });
        // Skipped only after the guard exists, so the speaker and settings file are restored on
        // the skip too.
        if (!system->available())
            QSKIP("built without speech-dispatcher");
        const QString reading = TaleweaveKey + QStringLiteral("\\Reading");
        // Speech is switched on in the stored settings before the window opens, so the window
        // starts speaking at once.
        SetRegValue(HKEY_CURRENT_USER, reading, QStringLiteral("Speak New Text"), 1);

        Played p;
        QVERIFY(p.w.isVisible());
        QVERIFY(p.w.mnuSpeakNewText->isChecked());
        QVERIFY(p.w.engine().storyText().contains(u"A quiet room"));
        // The client's first request, which the service never answers, begins with "SET".
        const QByteArray asked = service.firstRequest();
        QVERIFY2(asked.startsWith("SET"), asked.constData());
        // The speaker waits for the service under its time limit.
        QVERIFY(limit->running);
        // The window plays on while the service keeps it waiting.
        typeLine(p.w, QStringLiteral("look"));
        QVERIFY(p.w.txtInput->isEnabled());
        QVERIFY(p.fx.prompts.shown().isEmpty());

        // Running out the limit must tell the player once, untick the menu item and store 0 for
        // the setting.
        limit->runOut();
        QCOMPARE(p.fx.boxes(), QStringList{QStringLiteral(
                                   "New text cannot be spoken, because no speech service could be reached (the speech "
                                   "service did not answer within 5 seconds). Speak New Text is turned off.")});
        QVERIFY(!p.w.mnuSpeakNewText->isChecked());
        QCOMPARE(GetRegValue(HKEY_CURRENT_USER, reading, QStringLiteral("Speak New Text")), QVariant(0));
        typeLine(p.w, QStringLiteral("look"));
        // Once speech is off, further turns show no more boxes.
        QCOMPARE(p.fx.boxes().size(), 1);
        // The next start does not try it again.
        frmMain again;
        // A new window reads the stored 0 and starts with speech off.
        QVERIFY(!again.mnuSpeakNewText->isChecked());
    }

    // An installed adventure that cannot be written: the player's window saves to the per-user
    // file, its chooser lists what is kept there, and File exports and imports a saved game.
    void readOnlyAdventureInTheWindow()
    {
        QTemporaryDir settings;
        SettingsStore::setInstanceFile(settings.filePath("Taleweave.ini"));
        const auto back = qScopeGuard([] {
            SettingsStore::setInstanceFile(QString());
            Connection::setStatementHook({});
        });
        EngineFixture fx;
        const QString path = fx.adventure(Room);
        // The file's bytes before play; the end of the test checks that nothing was written into
        // them.
        const QByteArray before = TestSupport::fileBytes(path);
        // The write probe fails as on a file that cannot be written, for the root user too.
        Connection::setStatementHook([](const QString& sql) {
            if (sql.startsWith(QLatin1String("UPDATE TaleweaveFile")))
                throw DatabaseError(QStringLiteral("attempt to write a readonly database"), DatabaseError::ReadOnly);
        });
        frmMain w;
        w.show();
        w.openAdventure(path);
        QVERIFY(w.engine().playingReadOnly());
        QVERIFY(fx.prompts.shown().isEmpty());

        // The queued text answers the prompt for the saved game's name.
        fx.prompts.queueText("Start");
        w.mnuSaveGame->trigger();
        QVERIFY2(w.engine().storyText().contains(u"Game has been saved as Start\r\n"), qPrintable(Core::toQString(w.engine().storyText()) + fx.boxes().join("|")));
        // Saves for a read-only adventure go to the per-user file beside the settings file.
        QVERIFY(QFile::exists(settings.filePath("SavedGames.sqlite")));

        // Export: the saved game picked from the list, then the file.
        emit w.mnuFile->aboutToShow();
        QVERIFY(w.mnuExportSavedGame->isEnabled());
        QVERIFY(w.mnuImportSavedGame->isEnabled());
        QStringList listed;
        // Runs on the chooser dialog: it records the listed names and picks the first one.
        fx.prompts.queueAct([&](QDialog& d) {
            auto* list = d.findChild<QListWidget*>("lstSavedGames");
            QVERIFY(list);
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            list->setCurrentRow(0);
            d.accept();
        });
        const QString out = settings.filePath("start.twsave");
        fx.prompts.queueText(out);
        w.mnuExportSavedGame->trigger();
        QCOMPARE(listed, QStringList{"Start"});
        QVERIFY(QFile::exists(out));
        QVERIFY(fx.prompts.shown().last().text.startsWith("The saved game \"Start\" has been exported"));

        // Import: the name is in use, so it is asked for anew.
        fx.prompts.queueText(out);
        fx.prompts.queueText("Start again");
        w.mnuImportSavedGame->trigger();
        QVERIFY2(w.engine().storyText().contains(u"Game has been imported as Start again\r\n"), qPrintable(fx.boxes().join("|")));

        QStringList names;
        for (const Core::Text& name : w.engine().store().savedNames())
            names << Core::toQString(name);
        // The chooser is built from the store's names; both saved games appear in the order they
        // were saved.
        w.showSavedGameChooser(names);
        auto* chooser = w.findChild<frmLoadGame*>();
        QVERIFY(chooser && chooser->isVisible());
        QCOMPARE(chooser->lstGames->count(), 2);
        QCOMPARE(chooser->lstGames->item(1)->text(), QString("Start again"));
        chooser->close();

        // Closed before the bytes are compared, so any pending write would already have reached
        // the file.
        DesktopStore::connectionOf(w.engine())->Close();
        QCOMPARE(TestSupport::fileBytes(path), before);
    }

    // Another program writing the adventure while the player saves: the box says the file is
    // in use, as opening does, and Retry saves once it is free.
    void saveWhileAnotherProgramWrites()
    {
        Played p;
        const QString path = DesktopStore::connectionOf(p.e())->path();
        int refused = 0;
        // refused counts every DELETE on Saves but throws only for the first, so a count of 2
        // means one refusal and one retry.
        Connection::setStatementHook([&refused](const QString& sql) {
            if (sql.startsWith(QLatin1String("DELETE FROM Saves ")) && refused++ == 0)
                throw DatabaseError(QStringLiteral("database is locked"), DatabaseError::Busy);
        });
        const auto back = qScopeGuard([] { Connection::setStatementHook({}); });
        p.fx.prompts.queueText("Kept");
        // The queued Retry answers the error box and runs the save again.
        p.fx.prompts.queueAnswer(Prompts::Retry);
        p.w.mnuSaveGame->trigger();
        QCOMPARE(refused, 2);
        QCOMPARE(p.fx.boxes().size(), 2); // the name, then the error
        QVERIFY2(p.fx.boxes().last().contains(
                     QStringLiteral("Could not use '%1'; the file is in use by another program (database is locked).").arg(path)),
                 qPrintable(p.fx.boxes().last()));
        QCOMPARE(p.fx.prompts.shown().last().buttons, Prompts::Buttons::AbortRetryIgnore);
        QVERIFY(p.e().storyText().contains(u"Game has been saved as Kept\r\n"));
        QCOMPARE(p.e().store().savedNames().size(), 1u);
    }

    // The package's own adventure, which this user could write: the player writes nothing
    // into it, and keeps its saved games in the per-user file.
    void installedAdventureIsNeverWritten()
    {
        QTemporaryDir settings;
        SettingsStore::setInstanceFile(settings.filePath("Taleweave.ini"));
        EngineFixture fx;
        QTemporaryDir prefix;
        // A prefix with bin and share folders; with the program folder set to bin, the copied
        // adventure counts as the package's own.
        QVERIFY(QDir(prefix.path()).mkpath("bin"));
        QVERIFY(QDir(prefix.path()).mkpath("share/taleweave"));
        const QString demo = prefix.filePath("share/taleweave/demo.sk");
        QVERIFY(QFile::copy(fx.adventure(Room), demo));
        const QString previous = DataFiles::setProgramDir(prefix.filePath("bin"));
        const auto back = qScopeGuard([previous] {
            DataFiles::setProgramDir(previous);
            SettingsStore::setInstanceFile(QString());
        });
        const QByteArray before = TestSupport::fileBytes(demo);
        {
            frmMain w;
            w.show();
            w.openAdventure(demo);
            QVERIFY(w.engine().playingReadOnly());
            fx.prompts.queueText("Mine");
            w.mnuSaveGame->trigger();
            QVERIFY2(w.engine().storyText().contains(u"Game has been saved as Mine\r\n"), qPrintable(fx.boxes().join("|")));
            QVERIFY(QFile::exists(settings.filePath("SavedGames.sqlite")));
            // Closed before the bytes are compared, so nothing the connection still holds could
            // reach the file later.
            DesktopStore::connectionOf(w.engine())->Close();
        }
        QCOMPARE(TestSupport::fileBytes(demo), before);
        // No journal or WAL file beside the adventure: nothing was even begun as a write to it.
        QVERIFY(!QFile::exists(demo + "-journal") && !QFile::exists(demo + "-wal"));
    }

    // The controls scale with the window's inner size, and come back to their places.
    void resizeScalesTheControls()
    {
        frmMain w;
        w.show();
        QWidget* inner = w.centralWidget();
        const QSize designed = inner->size();
        const QRect story = w.txtLocation->geometry(), input = w.txtInput->geometry();
        QCOMPARE(story, QRect(0, 0, 585, 401));
        QCOMPARE(input, QRect(7, 400, 578, 19));
        // The inner area is 585 by 419 as placed, so the window grows until it is 878 by 838,
        // where (585 × 3 + 1) / 2 = 878. The input 7, 400, 578, 19 then becomes 10, 800, 867, 38.
        const QSize grow((designed.width() * 3 + 1) / 2, designed.height() * 2);
        w.resize(w.size() + grow - designed);
        QCOMPARE(inner->size(), grow);
        // 150 % across, 200 % down, in twips, cut toward zero.
        QCOMPARE(w.txtInput->geometry(), QRect(10, 800, 867, 38));
        QCOMPARE(w.txtLocation->geometry(), QRect(0, 0, 877, 802));
        // Shrinking back has to return the exact first places; they are worked out from the placed
        // layout, not from the scaled one.
        w.resize(w.size() - grow + designed);
        QCOMPARE(w.txtLocation->geometry(), story);
        QCOMPARE(w.txtInput->geometry(), input);
    }

    // The resizer moves the story box too: the newest text stays in view.
    // A small window keeps the command line whole and its prompt shown, above the window's
    // bottom; the story takes what is left.
    void smallWindowKeepsTheCommandLine()
    {
        frmMain w;
        w.show();
        const QRect placedInput = w.txtInput->geometry(), placedPrompt = w.lblPrompt->geometry();
        // 320 by 240 is smaller than the placed layout, so scaling alone would squeeze the command
        // line.
        w.resize(320, 240);
        QWidget* inner = w.centralWidget();
        const QRect input = w.txtInput->geometry(), prompt = w.lblPrompt->geometry();
        QVERIFY2(input.height() >= placedInput.height(), qPrintable(QStringLiteral("%1").arg(input.height())));
        QVERIFY(input.height() >= w.txtInput->fontMetrics().height());
        QVERIFY(prompt.width() >= placedPrompt.width());
        QVERIFY(input.bottom() < inner->height());
        QVERIFY(input.left() >= prompt.right());
        QVERIFY(input.right() < inner->width());
        // The story box may overlap the input line by one pixel, and no more.
        QVERIFY(w.txtLocation->geometry().bottom() <= input.top() + 1);
        QVERIFY(w.txtLocation->height() > 0);
        // Back at its own size the controls stand as placed.
        w.resize(w.size() - inner->size() + QSize(585, 419));
        QCOMPARE(w.txtInput->geometry(), placedInput);
        QCOMPARE(w.lblPrompt->geometry(), placedPrompt);
    }

    void resizeKeepsTheNewestTextInView()
    {
        frmMain w;
        w.show();
        // 200 wrapped lines, far more than the box shows, so the scroll bar has a real range.
        w.txtLocation->setPlainText(QStringLiteral("A line of the story that wraps when the window is narrow.\n").repeated(200));
        QScrollBar* bar = w.txtLocation->verticalScrollBar();
        bar->setValue(bar->maximum());
        // Both doubling and halving change the wrapping, and so the scroll bar's maximum.
        for (const QSize size : {w.size() * 2, w.size() / 2}) {
            w.resize(size);
            QCOMPARE(bar->value(), bar->maximum());
        }
    }

    // Text printed outside a turn (a saved game's report) comes into view each time, as a
    // turn's does.
    void messagesOutsideATurnScrollIntoView()
    {
        // 80 lines in the room's description, so the story box overflows and can scroll.
        Played p({QStringLiteral("INSERT INTO Locations (loc_id, loc_desc) VALUES (0, '%1')")
                      .arg(QStringLiteral("A long hall.\n").repeated(80))});
        QScrollBar* bar = p.w.txtLocation->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        for (const QString& name : {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}) {
            // Scrolled to the top each time, so a report that did not scroll into view would show.
            bar->setValue(0);
            p.fx.prompts.queueText(name);
            p.w.mnuSaveGame->trigger();
            QVERIFY(p.w.engine().storyText().contains(QStringLiteral("Game has been saved as %1\r\n").arg(name)));
            QCOMPARE(bar->value(), bar->maximum());
        }
    }

    void minimisedWindowKeepsItsControls()
    {
        frmMain w;
        w.show();
        const QRect input = w.txtInput->geometry();
        w.setWindowState(Qt::WindowMinimized);
        // Resized while minimised, the controls stay where they were.
        w.resize(w.size() * 2);
        QCOMPARE(w.txtInput->geometry(), input);
    }

    void historyKeys()
    {
        Played p;
        for (const char* line : {"one", "two", "three"})
            typeLine(p.w, QLatin1String(line));
        QStringList shown;
        for (int i = 0; i < 4; ++i) {
            // Four Ups after three lines: the fourth stays on "one", the oldest; three Downs go
            // back to "three" and then to an empty line.
            QTest::keyClick(p.w.txtInput, Qt::Key_Up);
            shown << p.w.txtInput->text();
        }
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(p.w.txtInput, Qt::Key_Down);
            shown << p.w.txtInput->text();
        }
        QCOMPARE(shown, (QStringList{"three", "two", "one", "one", "two", "three", ""}));
    }

    void afterTheEnd_data()
    {
        QTest::addColumn<bool>("over");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("N ends") << true << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("shift N ends") << true << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Y restarts") << true << int(Qt::Key_Y) << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("shift Y restarts") << true << int(Qt::Key_Y) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("N during play") << false << int(Qt::Key_N) << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("Y during play") << false << int(Qt::Key_Y) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    void afterTheEnd()
    {
        QFETCH(bool, over);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        ProgramEnds ends;
        // "stop" runs the end action, which sets bGameOver; "look" comes first so the history
        // holds two lines.
        Played p(Room + QStringList{"INSERT INTO Words VALUES (60, 'stop')",
                                    "INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                                    "VALUES ('stop', '_', 'end', 60, 255)"});
        typeLine(p.w, QStringLiteral("look"));
        if (over)
            typeLine(p.w, QStringLiteral("stop"));
        QCOMPARE(p.e().bGameOver, over);
        // A flag is set by hand so the test can show that a restart clears flags.
        p.e().lFlags[5] = 9;
        QTest::keyClick(p.w.txtInput, Qt::Key(key), modifiers);
        if (!over) {
            // During play the key is only typed; toLower allows for the shifted capital.
            QCOMPARE(p.w.txtInput->text().toLower(), key == Qt::Key_N ? QStringLiteral("n") : QStringLiteral("y"));
            QCOMPARE(ends.count, 0);
            return;
        }
        if (key == Qt::Key_N) {
            QCOMPARE(ends.count, 1);
            QVERIFY(!p.w.isVisible());
            return;
        }
        QCOMPARE(ends.count, 0);
        const QString story = Core::toQString(p.e().storyText());
        QVERIFY(story.startsWith(QStringLiteral("Taleweave Runtime Engine. v1.0")));
        QVERIFY(story.contains(QStringLiteral("A quiet room")));
        QVERIFY(!story.contains(QStringLiteral("[look]")));
        QVERIFY(!p.e().bGameOver && !p.e().bQuitting);
        // The restart resets the flags: 9 comes back as 0.
        QCOMPARE(p.e().lFlags[5], 0);
        // The restart key leaves nothing in the emptied input line.
        QCOMPARE(p.w.txtInput->text(), QString());
        // The history stays: Up has nowhere to go, Down shows the second line typed.
        QTest::keyClick(p.w.txtInput, Qt::Key_Up);
        QCOMPARE(p.w.txtInput->text(), QString());
        QTest::keyClick(p.w.txtInput, Qt::Key_Down);
        QCOMPARE(p.w.txtInput->text(), QStringLiteral("stop"));
    }

    // The action "debug" prints the dump with every flag, 0 to 1024, on one line.
    void debugDump()
    {
        // "dump" runs the debug action; the dump lists lFlags from 0 to 1024, 1025 entries in all.
        Played p(Room + QStringList{"INSERT INTO Words VALUES (61, 'dump')",
                                    "INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                                    "VALUES ('dump', '_', 'debug', 61, 255)"});
        StoryEngine& e = p.e();
        e.lFlags[0] = 7;
        e.lFlags[5] = -3;
        e.lFlags[30] = 4;
        // The qint32 maximum, to show the dump prints full values.
        e.lFlags[1024] = 2147483647;
        e.lConveyable = 5;
        const qsizetype from = e.storyText().size();
        typeLine(p.w, QStringLiteral("dump"));
        QString flags;
        // Each entry is "[i]=value" followed by two blanks, the last one included.
        for (int i = 0; i <= 1024; ++i)
            flags += u'[' + QString::number(i) + QStringLiteral("]=") + QString::number(e.lFlags[i]) + QStringLiteral("  ");
        QVERIFY(flags.startsWith(QStringLiteral("[0]=7  [1]=0  ")));
        QVERIFY(flags.contains(QStringLiteral("  [5]=-3  ")));
        QVERIFY(flags.endsWith(QStringLiteral("  [1024]=2147483647  ")));
        // The turn counts before the entry runs.
        const QString dump = QStringLiteral("DEBUG: Current Location [0]\r\nDEBUG: Objects Conveyable [5]\r\n"
                                            "DEBUG: Turns [1]\r\nDEBUG: Score [4]\r\n\r\nlflags: ")
                             + flags + QStringLiteral("\r\n");
        QVERIFY2(e.storyText().mid(from).contains(dump), qPrintable(Core::toQString(e.storyText().mid(from).left(300))));
    }

    // Exit ends the player without a question, in play and while an action waits.
    void exitEndsTheProgram_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::newRow("in play") << false;
        QTest::newRow("during a pause") << true;
    }

    void exitEndsTheProgram()
    {
        QFETCH(bool, waiting);
        ProgramEnds ends;
        // The action waits 250 ms before it prints message 1.
        Played p(Room + QStringList{"INSERT INTO Words VALUES (62, 'wait')",
                                    "INSERT INTO Messages (msg_id, msg_text) VALUES (1, 'The pause is over')",
                                    "INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                                    "VALUES ('wait', '_', 'pause 250 message 1', 62, 255)"});
        if (waiting) {
            // Chosen while the pause waits: the menu runs from the wait's own message loop.
            QMetaObject::invokeMethod(p.w.mnuExit, &QAction::trigger, Qt::QueuedConnection);
            typeLine(p.w, QStringLiteral("wait"));
            // Exit during the pause ends the program before the message is printed.
            QVERIFY(!p.e().storyText().contains(QStringLiteral("The pause is over")));
        } else {
            p.w.mnuExit->trigger();
        }
        QCOMPARE(ends.count, 1);
        QVERIFY(!p.w.isVisible());
        QVERIFY(p.fx.prompts.shown().isEmpty());
    }

    void aboutFromTheMenu()
    {
        frmMain w;
        w.show();
        // No about box exists until one is asked for.
        QVERIFY(!w.aboutBox());
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.txtInput->setFocus();
        // Ctrl+A reaches the menu even though the input line has the focus.
        QTest::keyClick(w.txtInput, Qt::Key_A, Qt::ControlModifier);
        frmAbout* box = w.aboutBox();
        QVERIFY(box && box->isVisible());
        // The box has no parent window, and its Proceed and Cancel are disabled when it is opened
        // from the menu.
        QVERIFY(!box->parentWidget());
        QVERIFY(!box->cmdProceed->isEnabled());
        QVERIFY(!box->cmdCancel->isEnabled());
        w.mnuAbout->trigger();
        // Asking again returns the same box and does not open a second one.
        QCOMPARE(w.aboutBox(), box);
        int boxes = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            boxes += top->isVisible() && qobject_cast<frmAbout*>(top) ? 1 : 0;
        QCOMPARE(boxes, 1);
    }

    // F1 in the command line, as Help → "How to Play", opens the manual's page for players in
    // the program's help window: no web browser is asked for, and the window is the one the
    // program has, whoever asks for it.
    void howToPlayOpensItsPage()
    {
        QTemporaryDir cache;
        // The help cache goes to a temporary folder instead of the user's.
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        Prompts::ScriptedPrompts prompts;
        Shell::RecordingShell shell;
        frmMain w;
        w.show();
        QVERIFY(!HelpWindow::instance());
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.txtInput->setFocus();
        QTest::keyClick(w.txtInput, Qt::Key_F1);
        HelpWindow* help = HelpWindow::instance();
        QVERIFY(help && help->isVisible());
        // The help window belongs to the story window.
        QCOMPARE(help->parentWidget(), &w);
        QCOMPARE(help->browser()->source(), HelpWindow::pageUrl(QStringLiteral("play.html")));
        QCOMPARE(help->browser()->documentTitle(), QStringLiteral("How to Play"));
        const QString page = help->browser()->toPlainText();
        for (const char* caption : {"Undo Turn", "Export Saved Game", "Start Transcript", "Speak New Text"})
            QVERIFY2(page.contains(QLatin1String(caption)), caption);

        // Elsewhere in the manual, then the menu again: the same window, back on the page.
        emit help->browser()->anchorClicked(QUrl(QStringLiteral("index.html")));
        QCOMPARE(help->browser()->source(), HelpWindow::pageUrl(QStringLiteral("index.html")));
        w.mnuHowToPlay->trigger();
        QCOMPARE(HelpWindow::instance(), help);
        QCOMPARE(help->browser()->source(), HelpWindow::pageUrl(QStringLiteral("play.html")));
        // Asked for by a window of its own (the about box), still the one window.
        w.mnuAbout->trigger();
        QVERIFY(w.aboutBox());
        // Asked for with the about box as its owner, showPage still returns the one help window.
        QCOMPARE(HelpWindow::showPage(QStringLiteral("play.html"), w.aboutBox()), help);
        int windows = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            windows += qobject_cast<HelpWindow*>(top) ? 1 : 0;
        QCOMPARE(windows, 1);

        // No call reaches the shell, so no browser is started for help.
        QVERIFY(shell.calls.isEmpty());
        QVERIFY(prompts.shown().isEmpty());
    }

    // Without the help collection beside the player, How to Play says so and names the file.
    void howToPlayWithoutCollectionSaysWhere()
    {
        QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        QTemporaryDir program;
        // An empty temporary folder as the program folder, so the help collection is not found
        // beside the player.
        const QString previous = DataFiles::setProgramDir(program.path());
        const auto restore = qScopeGuard([&] { DataFiles::setProgramDir(previous); });
        Prompts::ScriptedPrompts prompts;
        Shell::RecordingShell shell;
        frmMain w;
        w.mnuHowToPlay->trigger();
        // No help window opens; one box names the file that was looked for.
        QVERIFY(!HelpWindow::instance());
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Help"));
        QCOMPARE(prompts.shown().first().text,
                 QStringLiteral("The help file was not found:\n%1/taleweave.qhc").arg(program.path()));
        QVERIFY(shell.calls.isEmpty());
    }

    // The player's menus take their shortcuts before the text boxes: Ctrl+Z is Undo Turn.
    void ctrlZUndoesATurn()
    {
        // Two rooms joined by north and south exits, so one turn changes lCurrentLocation.
        Played p({"INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (0, 'A quiet room', 'n 1')",
                  "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'A loud room', 's 0')"});
        QVERIFY(!p.w.mnuUndoTurn->isEnabled());
        typeLine(p.w, QStringLiteral("n"));
        QCOMPARE(p.e().lCurrentLocation, 1);
        QVERIFY(p.w.mnuUndoTurn->isEnabled());
        p.w.activateWindow();
        QCoreApplication::processEvents();
        QVERIFY(p.w.isActiveWindow());
        p.w.txtInput->setFocus();
        // Typed text gives the input line its own undo history, which Ctrl+Z must pass over for
        // the menu.
        QTest::keyClicks(p.w.txtInput, QStringLiteral("abc"));
        QTest::keyClick(p.w.txtInput, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.e().lCurrentLocation, 0);
        QVERIFY(!p.w.txtLocation->toPlainText().contains(QStringLiteral("A loud room")));
        // After one turn undone there is nothing left to undo, so the item turns off.
        QVERIFY(!p.w.mnuUndoTurn->isEnabled());
    }
};

QTEST_MAIN(TestPlayer)
#include "tst_player.moc"
