// Every command that writes a file the user names asks before it writes over one: Start
// Transcript…, Export Saved Game…, Export as Text…, Export Map… and the listing-tool dialog's
// output file. No, the default, leaves the file byte for byte; Yes lets the command write it;
// a name with nothing there is not asked about. None of them writes over the open adventure,
// whatever name or link leads to it.

#include "Engine/SavedGameCommands.h"
#include "Engine/Ui/frmRun.h"
#include "IDE/ToolWindows.h"
#include "IDE/Tools/frmDecompile.h"
#include "IDE/Tools/frmVisualMap.h"
#include "IdeFixture.h"
#include "Support/TestPaths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace Prompts;

namespace {

const QStringList World = {
    "UPDATE Sys SET sys_startlocation = 1",
    "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (1, 'A hut.', 'n 2')",
    "INSERT INTO Locations (loc_id, loc_desc, loc_exit1) VALUES (2, 'A field.', 's 1')",
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes that no command writes, with a zero byte inside.
const QByteArray Kept("kept as it was\n\0and more", 24);

struct NoImport final : DecompileHost {
    void mnuImport_Click() override {}
    void enableAdventureCommands() override {}
    QString openAdventureFile() const override { return adventure; }
    QString adventure;
};

// What a command did: the title its boxes carry, every box and dialog shown, and whether a
// transcript was started.
struct Outcome {
    QString title;
    QList<Shown> shown;
    bool transcriptStarted = false;
    QByteArray adventure; // the adventure's bytes just before the command (a saved game is in them)
};

} // namespace

class TestOverwriteQuestions : public QObject {
    Q_OBJECT
    IdeTest::Session session;

    // Runs `command` with `chosen` taken in its file dialog (typed into the box, for the
    // listing tool), and `answer` (0: none) queued for the box that follows, on `adventure`
    // (empty: a new one).
    Outcome run(const QString& command, const QString& chosen, int answer, QString adventure = {})
    {
        if (adventure.isEmpty())
            adventure = session.seeded(World);
        Outcome out;
        const auto queue = [&](ScriptedPrompts& prompts) {
            out.adventure = readAll(adventure);
            prompts.clear();
            prompts.queueText(chosen);
            if (answer)
                prompts.queueAnswer(Answer(answer));
        };
        if (command == QLatin1String("transcript") || command == QLatin1String("saved game")) {
            ScriptedPrompts prompts;
            frmRun w;
            w.show();
            w.LoadScrivoGame(adventure);
            if (command == QLatin1String("transcript")) {
                out.title = QStringLiteral("Start Transcript");
                queue(prompts);
                w.mnuStartTranscript->trigger();
                out.transcriptStarted = w.transcript() != nullptr;
            } else {
                out.title = QStringLiteral("Export Saved Game");
                prompts.queueText(QStringLiteral("Hut"));
                w.engine().SaveGame();
                queue(prompts);
                SavedGameCommands::exportSavedGame(w.engine(), QStringLiteral("Hut"));
            }
            out.shown = prompts.shown();
            return out;
        }
        if (command == QLatin1String("listing")) {
            ScriptedPrompts prompts;
            NoImport host;
            host.adventure = adventure;
            frmDecompile d(host);
            d.txtPath->setText(TestPaths::stubTool());
            d.txtSource->setText(QStringLiteral("game.SNA"));
            d.txtOutput->setText(chosen);
            d.show();
            if (answer)
                prompts.queueAnswer(Answer(answer));
            out.adventure = readAll(adventure);
            QSignalSpy ended(&d, &frmDecompile::runEnded);
            d.cmdOK->click();
            if (ended.isEmpty() && !ended.wait(20000))
                return out;
            out.title = d.windowTitle();
            out.shown = prompts.shown();
            return out;
        }
        IdeTest::OpenWindow fx(adventure);
        if (command == QLatin1String("text")) {
            out.title = QStringLiteral("Export as Text");
            queue(fx.prompts);
            fx.w.action("mnuExportText")->trigger();
        } else {
            fx.w.mnuMap_Click();
            auto* map = dynamic_cast<frmVisualMap*>(fx.w.mapWindow());
            if (!map)
                return out;
            out.title = QStringLiteral("Export Map");
            queue(fx.prompts);
            map->mnuExportMap->trigger();
        }
        out.shown = fx.prompts.shown();
        return out;
    }

private slots:
    void init() { session.init(); }
    void cleanup() { session.cleanup(); }

    void asksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("chosen");  // the name the user gives
        QTest::addColumn<QString>("written"); // the file the command writes
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("answer");      // 0: nothing queued, the default answers
        const QList<std::pair<const char*, const char*>> commands = {
            {"transcript", "play.txt"}, {"saved game", "hut.twsave"}, {"text", "adventure.yaml"},
            {"map", "map.svg"},         {"listing", "descrivoed.txt"},
        };
        for (const auto& c : commands) {
            const auto row = [&](const char* what, bool existing, int answer) {
                QTest::addRow("%s, %s", c.first, what) << c.first << c.second << c.second << existing << answer;
            };
            row("no", true, int(No));
            row("the default", true, 0);
            row("yes", true, int(Yes));
            row("nothing there", false, 0);
        }
        // The question names the file written, which has the suffix the name lacked.
        QTest::newRow("map without a suffix, no") << QStringLiteral("map") << "map" << "map.png" << true << int(No);
        QTest::newRow("map without a suffix, yes") << QStringLiteral("map") << "map" << "map.png" << true << int(Yes);
    }

    void asksBeforeReplacing()
    {
        QFETCH(QString, command);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        const QString folder = session.fresh(QStringLiteral("out%1"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(written);
        if (existing) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(Kept), Kept.size());
        }
        const Outcome did = run(command, QDir(folder).filePath(chosen), answer);
        QVERIFY(!did.title.isEmpty());

        QList<Shown> questions;
        for (const Shown& s : did.shown)
            if (s.kind == Shown::Message && s.text.contains(QStringLiteral("already exists")))
                questions << s;
        if (!existing) {
            QCOMPARE(questions.size(), 0);
            QVERIFY(QFileInfo::exists(path));
            return;
        }
        QCOMPARE(questions.size(), 1);
        const Shown& asked = questions.first();
        QCOMPARE(asked.text, QDir::toNativeSeparators(path) + QStringLiteral(" already exists. Do you want to replace it?"));
        QCOMPARE(asked.title, did.title);
        QCOMPARE(asked.buttons, Buttons::YesNo);
        QCOMPARE(asked.defaultButton, 2);
        if (answer == Yes) {
            QVERIFY(readAll(path) != Kept);
            if (command == QLatin1String("transcript"))
                QVERIFY(did.transcriptStarted);
            return;
        }
        QCOMPARE(asked.answer, No);
        QCOMPARE(readAll(path), Kept);
        QVERIFY(!did.transcriptStarted);
        // Nothing else was said or written: no report of an export, no spare file beside it.
        QCOMPARE(did.shown.last().text, asked.text);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{written});
    }

    // The open adventure chosen, by its own name, a link or a hard link, is refused with a box
    // that says so before any question: the adventure stays byte for byte, nothing is written.
    void neverWritesOverTheAdventure_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name"); // the file the command writes
        QTest::addColumn<QString>("via");
        const QList<std::pair<const char*, const char*>> commands = {
            {"transcript", "play.txt"}, {"saved game", "hut.twsave"}, {"text", "adventure.yaml"},
            {"map", "map.png"},         {"listing", "descrivoed.txt"},
        };
        for (const auto& c : commands)
            for (const char* via : {"itself", "link", "hard link"})
                QTest::addRow("%s, %s", c.first, via) << c.first << c.second << via;
    }
    void neverWritesOverTheAdventure()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(QString, via);
        const QString folder = session.fresh(QStringLiteral("out%1"));
        QVERIFY(QDir().mkpath(folder));
        const QString chosen = QDir(folder).filePath(name);
        // Under the name the command writes, so that a map's export takes it as it is.
        const QString adventure = via == QLatin1String("itself") ? IdeTest::seededAdventure(chosen, World) : session.seeded(World);
        if (via == QLatin1String("link"))
            QVERIFY(QFile::link(adventure, chosen));
        else if (via == QLatin1String("hard link"))
            QCOMPARE(::link(QFile::encodeName(adventure).constData(), QFile::encodeName(chosen).constData()), 0);
        const Outcome did = run(command, chosen, 0, adventure);
        QVERIFY(!did.adventure.isEmpty());
        QVERIFY(!did.title.isEmpty());
        QList<Shown> boxes;
        for (const Shown& s : did.shown)
            if (s.kind == Shown::Message)
                boxes << s;
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QDir::toNativeSeparators(chosen)
                                         + QStringLiteral(" is the open adventure itself, which is never written over. "
                                                          "Please choose another file."));
        QCOMPARE(boxes.first().title, did.title);
        QCOMPARE(boxes.first().buttons, Buttons::OkOnly);
        QCOMPARE(readAll(adventure), did.adventure);
        QVERIFY(!did.transcriptStarted);
    }
};

QTEST_MAIN(TestOverwriteQuestions)
#include "tst_overwritequestions.moc"
