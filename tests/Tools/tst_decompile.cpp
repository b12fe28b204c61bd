// The listing-tool dialog over a stub tool: the argument vector, the tool's output in the
// output file, the import and the deletion only after a good end, failures reported with
// the tool's last complaints and nothing lost, the remembered tool path, the browse buttons,
// and the main window's one dialog with its Verify and Run items.

#include "Common/Globals.h"
#include "Common/Registry.h"
#include "IDE/ToolWindows.h"
#include "IDE/Tools/frmDecompile.h"
#include "IDE/frmMain2.h"
#include "Platform/ProgramEnd.h"
#include "Platform/ScriptedPrompts.h"
#include "Platform/SettingsStore.h"
#include "Support/TestPaths.h"
#include "tests/IDE/IdeTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QPointer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Prompts;

namespace {

// What a well-ended stub run leaves in the output file; tests compare the output file, and what
// the import saw, with it.
const QString kListing = QStringLiteral("Descrivo stub listing\n----------\nLocations: 1\n0 A small room.\n");

// Stands in for the window the dialog reports to: it counts imports and re-enabled adventure
// commands, and onImport lets a test read or change files at the moment of the import.
struct FakeHost final : DecompileHost {
    int imports = 0;
    int enables = 0;
    std::function<void()> onImport;
    void mnuImport_Click() override
    {
        ++imports;
        if (onImport)
            onImport();
    }
    void enableAdventureCommands() override { ++enables; }
};

// A file that cannot be opened reads as an empty string, so a missing arguments or output file
// simply compares unequal.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// 8 KB that any truncation or rewrite would change: every byte value, over and over.
QByteArray keepMe()
{
    // 7 shares no factor with 256, so each 256-byte block holds every byte value once, and i / 256
    // shifts each block by one more; for example byte 1 is 7 and byte 256 is (1792 + 1) % 256 = 1.
    QByteArray b(8192, '\0');
    for (qsizetype i = 0; i < b.size(); ++i)
        b[i] = char((i * 7 + i / 256) % 256);
    return b;
}

// Files beside `out` that carry its name: what a run may have left behind.
QStringList leftovers(const QString& out)
{
    // The pattern takes any name that contains the output's name, hidden entries included, so a
    // copy named after the output anywhere in its name is found.
    const QFileInfo info(out);
    QStringList found = info.absoluteDir().entryList({u'*' + info.fileName() + u'*'},
                                                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The output file itself is no leftover; an empty list means nothing else carries its name.
    found.removeAll(info.fileName());
    return found;
}

// Sets NAME=value pairs in the environment.
void setEnvironment(const QByteArrayList& pairs)
{
    for (const QByteArray& p : pairs) {
        // Splits at the first '=', so a value may itself contain '='.
        const qsizetype eq = p.indexOf('=');
        qputenv(p.left(eq).constData(), p.mid(eq + 1));
    }
}

// What this process writes on its standard error while it lives, kept in a file.
class CapturedStandardError {
public:
    explicit CapturedStandardError(const QString& file) : m_file(file)
    {
        // Flushes first, so text already buffered for the real standard error does not land in the
        // file.
        std::fflush(stderr);
        // Keeps the real descriptor 2 to put back later; a child process that inherits this
        // process's standard error meanwhile writes into the file too.
        m_saved = ::dup(2);
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // If the file cannot be opened, standard error stays as it was and text() finds nothing.
        if (fd >= 0) {
            ::dup2(fd, 2);
            ::close(fd);
        }
    }
    ~CapturedStandardError() { restore(); }
    QString text()
    {
        // Puts standard error back before reading, so the file is complete and later output goes
        // where it went before.
        restore();
        return readAll(m_file);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        // Marks the descriptor as restored, so text() followed by the destructor puts descriptor 2
        // back only once.
        m_saved = -1;
    }
    QString m_file;
    int m_saved = -1;
};

} // namespace

class TestDecompile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Raised by init before each test function and data row, so each run gets its own settings
    // file, arguments file, gate and output names.
    int serial = 0;
    // Reset by init, which also drops an onImport that still captures a finished test's locals by
    // reference.
    FakeHost host;
    // Guarded pointers: a dialog that deleted itself after a good run reads as null, and cleanup
    // deletes only those still there.
    QList<QPointer<frmDecompile>> opened;
    // The current test's FIFO, so cleanup can release a stub still blocked on it.
    QString waitingGate;

    QString path(const QString& name) const { return dir.filePath(name); }
    // The stub writes its arguments there, one per line; init points STUB_ARGS at a per-test file,
    // so a missing file means the stub never ran.
    QString argsFile() const { return QString::fromLocal8Bit(qgetenv("STUB_ARGS")); }

    // A new dialog over the stub tool, with the snapshot and output boxes filled.
    frmDecompile* dialog(const QString& snapshot = QStringLiteral("game.SNA"), const QString& output = QString())
    {
        // Owned through opened; cleanup deletes it unless it has already gone.
        auto* d = new frmDecompile(host);
        opened << d;
        d->txtPath->setText(TestPaths::stubTool());
        d->txtSource->setText(snapshot);
        // With no output given, a per-test file in the temporary folder that does not exist yet,
        // so no replace question is asked.
        d->txtOutput->setText(output.isEmpty() ? path(QStringLiteral("out%1.txt").arg(serial)) : output);
        // Shown, so that visibility and focus can be checked.
        d->show();
        return d;
    }

    // "&Decompile", then waits until the dialog has dealt with the run.
    static bool decompile(frmDecompile& d)
    {
        // The spy exists before the click because a run that fails before the tool starts emits
        // runEnded inside the click; hence the isEmpty check before waiting up to 20 s.
        QSignalSpy ended(&d, &frmDecompile::runEnded);
        d.cmdOK->click();
        return !ended.isEmpty() || ended.wait(20000);
    }

    static bool gone(QPointer<frmDecompile>& d)
    {
        // A deleteLater takes effect only when deferred deletes are delivered; sending them here
        // lets the guarded pointer turn null now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return d.isNull();
    }

    // A FIFO the stub waits on before it prints anything.
    QString gate()
    {
        const QString g = path(QStringLiteral("gate%1").arg(serial));
        // Empty when the FIFO cannot be made; callers check this before starting a run.
        if (::mkfifo(QFile::encodeName(g).constData(), 0600) != 0)
            return {};
        // Set before the dialog starts the tool, so the tool's environment carries it.
        qputenv("STUB_GATE", QFile::encodeName(g));
        waitingGate = g;
        return g;
    }

    // Lets the stub waiting on `g` go on; opening the FIFO for writing blocks until the stub
    // has opened it for reading.
    static void openGate(const QString& g)
    {
        const int fd = ::open(QFile::encodeName(g).constData(), O_WRONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "go\n", 3), ssize_t(3));
        ::close(fd);
    }

    static void waitUntilRunning(QProcess* tool)
    {
        // The process may already be running, its started signal gone; waiting for the signal then
        // would time out.
        if (tool->state() == QProcess::Running)
            return;
        QSignalSpy started(tool, &QProcess::started);
        QVERIFY(started.wait(20000));
    }

    static QList<Shown> messages(const ScriptedPrompts& prompts)
    {
        QList<Shown> out;
        // Keeps message boxes only and drops file dialogs and other kinds.
        for (const Shown& s : prompts.shown())
            if (s.kind == Shown::Message)
                out << s;
        return out;
    }

    // The boxes after the question whether an existing output file may be replaced, which
    // must have been asked once, first.
    static QList<Shown> afterReplacing(const ScriptedPrompts& prompts)
    {
        QList<Shown> out = messages(prompts);
        // Only the question's end is matched, after the file name it mentions.
        const bool asked = !out.isEmpty() && out.first().text.endsWith(QStringLiteral(" already exists. Do you want to replace it?"));
        if (!asked) {
            qWarning("the output file was not asked about");
            // One empty entry, so the callers' isEmpty and size checks fail along with the
            // warning.
            return {Shown{}};
        }
        out.removeFirst();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The stub must be executable, or every run would fail for that alone.
        QVERIFY(QFileInfo(TestPaths::stubTool()).isExecutable());
        // Relative output names are taken from the current folder.
        QVERIFY(QDir::setCurrent(dir.path()));
    }

    void init()
    {
        ++serial;
        // A settings file per test keeps a tool path stored by one test from showing in the next.
        SettingsStore::setInstanceFile(path(QStringLiteral("s%1.ini").arg(serial)));
        // An earlier test or row may have set any of these; the stub reads them to choose how it
        // behaves, and qputenv in a test is never undone otherwise.
        for (const char* name : {"STUB_GATE", "STUB_SILENT", "STUB_CRASH", "STUB_EXIT", "STUB_STDERR", "STUB_STDERR_LINES",
                                 "STUB_STDERR_SPEW"})
            qunsetenv(name);
        qputenv("STUB_ARGS", QFile::encodeName(path(QStringLiteral("args%1").arg(serial))));
        host = FakeHost();
    }

    void cleanup()
    {
        for (const QPointer<frmDecompile>& d : std::as_const(opened)) {
            // A tool still running is killed and waited for before its dialog goes, so no process
            // outlives the test.
            if (d && d->tool()) {
                d->tool()->kill();
                d->tool()->waitForFinished();
            }
            // Deleting a null guarded pointer does nothing, so dialogs that already went are
            // skipped.
            delete d;
        }
        opened.clear();
        // A test that failed before it opened its gate leaves no stub waiting on it.
        if (!waitingGate.isEmpty()) {
            // With O_NONBLOCK, opening a FIFO for writing fails at once when no reader has it
            // open, so cleanup never blocks when no stub is waiting.
            const int fd = ::open(QFile::encodeName(waitingGate).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                if (::write(fd, "go\n", 3) != 3)
                    qWarning("the stub's gate could not be opened");
                ::close(fd);
            }
            waitingGate.clear();
        }
        // Undoes the do-nothing handler that the main-window tests set.
        ProgramEnd::setHandler({});
    }

    // Clears the per-test settings file after the last test.
    void cleanupTestCase() { SettingsStore::setInstanceFile({}); }

    void argumentVector_data()
    {
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<bool>("older");
        QTest::addColumn<bool>("zxml");
        QTest::addColumn<QStringList>("expected");
        // Two blanks in a row and a blank before the extension, to show the path reaches the tool
        // as one argument, unchanged.
        const QString blanks = QStringLiteral("/games/my  spectrum/The Hobbit.SNA");
        QTest::newRow("no switch") << blanks << false << false << QStringList{blanks};
        QTest::newRow("older") << blanks << true << false << QStringList{blanks, QStringLiteral("-L")};
        QTest::newRow("zxml") << blanks << false << true << QStringList{blanks, QStringLiteral("-TZ")};
        QTest::newRow("both") << blanks << true << true
                              << QStringList{blanks, QStringLiteral("-L"), QStringLiteral("-TZ")};
        // A snapshot name starting with '-' is passed as "./-TZ.SNA", so the tool cannot take it
        // for its -TZ switch; switches follow the snapshot, -L before -TZ.
        QTest::newRow("snapshot named like a switch")
            << QStringLiteral("-TZ.SNA") << true << false << QStringList{QStringLiteral("./-TZ.SNA"), QStringLiteral("-L")};
    }

    void argumentVector()
    {
        QFETCH(QString, snapshot);
        QFETCH(bool, older);
        QFETCH(bool, zxml);
        QFETCH(QStringList, expected);
        ScriptedPrompts prompts;
        // Blanks around the name are trimmed; those inside it are kept.
        QPointer<frmDecompile> d = dialog(QStringLiteral("  ") + snapshot + QStringLiteral(" "));
        // Ticking and unticking leaves a switch empty.
        d->chkOlder->setChecked(true);
        // The switch must follow the box's last state, not stay set from the first tick.
        d->chkOlder->setChecked(older);
        d->chkZXML->setChecked(zxml);
        // The boxes set these strings directly: -L when Older is ticked, -TZ for ZXML, empty when
        // unticked.
        QCOMPARE(d->OlderSwitch, older ? QStringLiteral("-L") : QString());
        QCOMPARE(d->ZxmlSwitch, zxml ? QStringLiteral("-TZ") : QString());
        QVERIFY(decompile(*d));
        // SkipEmptyParts drops the empty piece after the last newline.
        QCOMPARE(readAll(argsFile()).split(u'\n', Qt::SkipEmptyParts), expected);
        // No box at all: the output file did not exist, so nothing was asked, and the run ended
        // well.
        QVERIFY(messages(prompts).isEmpty());
        // A well-ended run closes and deletes the dialog.
        QVERIFY(gone(d));
    }

    void standardOutputGoesToTheOutputFile()
    {
        ScriptedPrompts prompts;
        // A relative name is a file in the current folder; what was there is replaced.
        writeFile(path(QStringLiteral("descrivoed.txt")), QByteArray(4000, 'x'));
        // Answers the question whether the existing 4000-byte file, longer than the listing, may
        // be replaced; a rewrite that did not truncate would leave x's behind.
        prompts.queueAnswer(Yes);
        QPointer<frmDecompile> d = dialog(QStringLiteral("game.SNA"), QStringLiteral(" descrivoed.txt "));
        QVERIFY(decompile(*d));
        // The replace question was the only box, so the run ended without a message.
        QVERIFY(afterReplacing(prompts).isEmpty());
        // The tool gets the snapshot alone, since no switch is ticked.
        QCOMPARE(readAll(argsFile()), QStringLiteral("game.SNA\n"));
        QCOMPARE(readAll(path(QStringLiteral("descrivoed.txt"))), kListing);
        // Import is not ticked by default, so nothing is imported.
        QCOMPARE(host.imports, 0);
        QVERIFY(gone(d));
    }

    void importAndRemovalWaitForTheTool_data()
    {
        QTest::addColumn<bool>("import");
        QTest::addColumn<bool>("remove");
        QTest::newRow("import and remove") << true << true;
        QTest::newRow("import only") << true << false;
        QTest::newRow("remove only") << false << true;
        QTest::newRow("neither") << false << false;
    }

    void importAndRemovalWaitForTheTool()
    {
        QFETCH(bool, import);
        QFETCH(bool, remove);
        ScriptedPrompts prompts;
        const QString g = gate();
        QVERIFY(!g.isEmpty());
        QPointer<frmDecompile> d = dialog();
        const QString out = d->txtOutput->text();
        QString seenByImport;
        // Reads the output file at the moment of the import, to show that the listing is in place
        // by then.
        host.onImport = [&] { seenByImport = readAll(out); };
        d->chkImport->setChecked(import);
        d->chkRemove->setChecked(remove);
        // An existing output file, so the replace question comes first and is answered Yes.
        writeFile(out, "old listing\n");
        prompts.queueAnswer(Yes);
        QSignalSpy ended(d.data(), &frmDecompile::runEnded);
        d->cmdOK->click();

        // The tool is running and waits: nothing is imported or deleted yet, and the old
        // output file is untouched until the tool has ended well.
        QVERIFY(d->tool());
        // Until the tool runs, the state below could still change.
        waitUntilRunning(d->tool());
        QVERIFY(!d->cmdOK->isEnabled());
        QCOMPARE(host.imports, 0);
        QCOMPARE(readAll(out), QStringLiteral("old listing\n"));
        // The dialog stays open while the tool runs.
        QVERIFY(d->isVisible());

        openGate(g);
        // A failed check inside openGate returns only from openGate, so the failure is caught here
        // before waiting.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(ended.wait(20000));
        QCOMPARE(host.imports, import ? 1 : 0);
        // The adventure commands are re-enabled once per import, and not at all without one.
        QCOMPARE(host.enables, import ? 1 : 0);
        if (import)
            QCOMPARE(seenByImport, kListing);
        // Removal comes after the import, which still saw the listing; without removal the listing
        // stays in the file.
        QCOMPARE(QFileInfo::exists(out), !remove);
        if (!remove)
            QCOMPARE(readAll(out), kListing);
        // No temporary copy is left beside the output in any of the four cases.
        QCOMPARE(leftovers(out), QStringList());
        // Besides the replace question, no box was shown.
        QVERIFY(afterReplacing(prompts).isEmpty());
        QVERIFY(gone(d));
    }

    // A failed run imports nothing and leaves the output file as it was: an existing file
    // byte for byte, no file where there was none, and nothing half-written beside it.
    void failingToolIsReported_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QByteArray>("existing");
        const QByteArray none;
        QTest::newRow("exit 1") << QByteArray("STUB_EXIT") << QStringLiteral("exit code 1") << none;
        QTest::newRow("exit 1, keep-me.txt") << QByteArray("STUB_EXIT") << QStringLiteral("exit code 1") << keepMe();
        QTest::newRow("writes nothing") << QByteArray("STUB_SILENT") << QStringLiteral("wrote nothing") << none;
        QTest::newRow("writes nothing, keep-me.txt") << QByteArray("STUB_SILENT") << QStringLiteral("wrote nothing") << keepMe();
        QTest::newRow("crashes") << QByteArray("STUB_CRASH") << QStringLiteral("stopped abnormally") << none;
        QTest::newRow("crashes, keep-me.txt") << QByteArray("STUB_CRASH") << QStringLiteral("stopped abnormally") << keepMe();
    }

    void failingToolIsReported()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, says);
        QFETCH(QByteArray, existing);
        ScriptedPrompts prompts;
        // Each row sets one of the stub's failure variables; init unsets it before the next row.
        qputenv(variable.constData(), "1");
        // A folder per run, so leftovers() sees only what this run could have left.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("run%1").arg(serial)));
        const QString out = path(QStringLiteral("run%1/keep-me.txt").arg(serial));
        if (!existing.isEmpty()) {
            writeFile(out, existing);
            // The replace question is asked only when the file already exists.
            prompts.queueAnswer(Yes);
        }
        QPointer<frmDecompile> d = dialog(QStringLiteral("game.SNA"), out);
        d->chkImport->setChecked(true);
        // Both are ticked to show that neither happens after a failure.
        d->chkRemove->setChecked(true);
        QVERIFY(decompile(*d));
        const QList<Shown> shown = existing.isEmpty() ? messages(prompts) : afterReplacing(prompts);
        // One error box after any replace question, saying what went wrong.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(says), qPrintable(shown[0].text));
        // The box names the output file.
        QVERIFY(shown[0].text.contains(out));
        QCOMPARE(host.imports, 0);
        QCOMPARE(host.enables, 0);
        // The box tells which outcome applies: no file was made, or the old one was kept byte for
        // byte.
        if (existing.isEmpty()) {
            QVERIFY2(shown[0].text.contains(QStringLiteral("the output file was not written")), qPrintable(shown[0].text));
            QVERIFY(!QFileInfo::exists(out));
        } else {
            QVERIFY2(shown[0].text.contains(QStringLiteral("the output file was left as it is")), qPrintable(shown[0].text));
            QCOMPARE(readBytes(out), existing);
        }
        QCOMPARE(leftovers(out), QStringList());
        QVERIFY(d->isVisible());
        QVERIFY(d->cmdOK->isEnabled());
    }

    // The failure box ends with the last lines of the tool's error output, however much it
    // wrote; none of it reaches the program's own standard error.
    void failureBoxShowsTheToolsComplaint_data()
    {
        QTest::addColumn<QByteArrayList>("environment");
        QTest::addColumn<QStringList>("shownLines");
        QTest::addColumn<QStringList>("absentLines");
        QTest::newRow("a hint") << QByteArrayList{"STUB_EXIT=1", "STUB_STDERR=Try including the -L option"}
                                << QStringList{QStringLiteral("Try including the -L option")} << QStringList{};
        // Fifty lines: only 41 to 50 show, and 40 does not.
        QTest::newRow("the last ten of fifty lines")
            << QByteArrayList{"STUB_EXIT=1", "STUB_STDERR_LINES=50"}
            << QStringList{QStringLiteral("complaint 41"), QStringLiteral("complaint 45"), QStringLiteral("complaint 50")}
            << QStringList{QStringLiteral("complaint 1"), QStringLiteral("complaint 40")};
        // Three million bytes with no newline, then a short line: the long one shows as an
        // ellipsis and the last line in full.
        QTest::newRow("megabytes on one line, then a last line")
            << QByteArrayList{"STUB_EXIT=1", "STUB_STDERR_SPEW=3000000", "STUB_STDERR=last words"}
            << QStringList{QString(QChar(0x2026)), QStringLiteral("last words")} << QStringList{};
        // Only the line's end is kept, and shown as far as a line goes.
        QTest::newRow("megabytes on one line alone")
            << QByteArrayList{"STUB_EXIT=1", "STUB_STDERR_SPEW=3000000"}
            << QStringList{QChar(0x2026) + QString(71, u'x')} << QStringList{};
        // 120000 lines with exit code 2: the last ten, 119991 to 120000, show, and 119990 does
        // not.
        QTest::newRow("megabytes of lines")
            << QByteArrayList{"STUB_EXIT=2", "STUB_STDERR_LINES=120000"}
            << QStringList{QStringLiteral("complaint 119991"), QStringLiteral("complaint 120000")}
            << QStringList{QStringLiteral("complaint 1"), QStringLiteral("complaint 119990")};
        // A good exit code with no listing still fails, and the tool's error output is shown.
        QTest::newRow("no listing, a good exit")
            << QByteArrayList{"STUB_SILENT=1", "STUB_STDERR=no Scrivo game found in the snapshot"}
            << QStringList{QStringLiteral("no Scrivo game found in the snapshot")} << QStringList{};
    }

    void failureBoxShowsTheToolsComplaint()
    {
        QFETCH(QByteArrayList, environment);
        QFETCH(QStringList, shownLines);
        QFETCH(QStringList, absentLines);
        ScriptedPrompts prompts;
        // Set after init cleared the stub's variables, so only this row's apply.
        setEnvironment(environment);
        QPointer<frmDecompile> d = dialog();
        bool ended = false;
        QString ownError;
        {
            // Captures this process's own standard error during the run, in a block so it is put
            // back before the checks.
            CapturedStandardError captured(path(QStringLiteral("stderr%1").arg(serial)));
            ended = decompile(*d);
            ownError = captured.text();
        }
        QVERIFY(ended);
        const QList<Shown> shown = messages(prompts);
        QCOMPARE(shown.size(), 1);
        const QString& text = shown[0].text;
        const QStringList lines = text.split(u'\n');
        for (const QString& l : shownLines)
            QVERIFY2(lines.contains(l), qPrintable(l + QStringLiteral(" missing from:\n") + text));
        for (const QString& l : absentLines)
            QVERIFY2(!lines.contains(l), qPrintable(l + QStringLiteral(" shown in:\n") + text));
        // The complaint comes after what went wrong and before what was kept.
        QVERIFY(text.indexOf(shownLines.constLast()) > text.indexOf(QStringLiteral("DESCRIVO")));
        QVERIFY(text.indexOf(shownLines.constLast()) < text.indexOf(QStringLiteral("Nothing was imported")));
        // However much the tool wrote, the box stays under 3000 characters.
        QVERIFY2(text.size() < 3000, qPrintable(QString::number(text.size())));
        // The tool's error output goes into the box and does not pass through to this process's
        // standard error.
        QVERIFY2(!ownError.contains(shownLines.constLast()), qPrintable(ownError.left(500)));
        QVERIFY(!ownError.contains(QStringLiteral("complaint")));
        QCOMPARE(host.imports, 0);
    }

    // A well-ended tool's listing takes the output file's place as that file: a new file is
    // made as any new file, an old one keeps its permissions, and a link stays a link.
    void outputReplacedInPlace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("new file") << QStringLiteral("new");
        QTest::newRow("existing file, owner and group only") << QStringLiteral("existing");
        QTest::newRow("link to a file elsewhere") << QStringLiteral("link");
    }

    void outputReplacedInPlace()
    {
        QFETCH(QString, kind);
        ScriptedPrompts prompts;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("place%1/elsewhere").arg(serial)));
        const QString out = path(QStringLiteral("place%1/listing.txt").arg(serial));
        const QString target = path(QStringLiteral("place%1/elsewhere/real.txt").arg(serial));
        // A fresh file shows which permissions a new file gets here, which a newly made output
        // file must match.
        const QString reference = path(QStringLiteral("place%1/reference").arg(serial));
        writeFile(reference, "x");
        QFile::Permissions expected = QFile::permissions(reference);
        if (kind == QLatin1String("existing")) {
            writeFile(out, keepMe());
            // Owner read and write plus group read, set explicitly, so the check shows that the
            // replaced file kept them.
            expected = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
            QVERIFY(QFile::setPermissions(out, expected));
        } else if (kind == QLatin1String("link")) {
            writeFile(target, keepMe());
            // The output path is a symbolic link to a file in another folder.
            QVERIFY(QFile::link(target, out));
        }
        if (kind != QLatin1String("new"))
            prompts.queueAnswer(Yes);
        QPointer<frmDecompile> d = dialog(QStringLiteral("game.SNA"), out);
        QVERIFY(decompile(*d));
        QVERIFY(kind == QLatin1String("new") ? messages(prompts).isEmpty() : afterReplacing(prompts).isEmpty());
        // The output path reads as the listing in all three cases.
        QCOMPARE(readAll(out), kListing);
        if (kind == QLatin1String("link")) {
            // The link itself is kept, and the listing is written into its target.
            QVERIFY(QFileInfo(out).isSymLink());
            QCOMPARE(readAll(target), kListing);
            // Nothing is left beside the target either.
            QCOMPARE(leftovers(target), QStringList());
        } else {
            // A new file matches the reference file's permissions; an existing one keeps those set
            // above.
            QCOMPARE(QFile::permissions(out), expected);
        }
        QCOMPARE(leftovers(out), QStringList());
    }

    // The listing cannot take the output file's place (a folder stands there by the end):
    // the error box says so, nothing is imported, and what stands there is left alone.
    void listingThatCannotBePutInPlace_data()
    {
        QTest::addColumn<QList<int>>("answers");
        // Abort answers the one error box.
        QTest::newRow("abort") << QList<int>{Abort};
        // Retry tries again, meets the same folder and shows the box a second time; Ignore then
        // gives up.
        QTest::newRow("retry, then ignore") << QList<int>{Retry, Ignore};
    }

    void listingThatCannotBePutInPlace()
    {
        QFETCH(QList<int>, answers);
        ScriptedPrompts prompts;
        for (int a : answers)
            prompts.queueAnswer(Answer(a));
        const QString g = gate();
        QVERIFY(!g.isEmpty());
        QPointer<frmDecompile> d = dialog();
        const QString out = d->txtOutput->text();
        d->chkImport->setChecked(true);
        QSignalSpy ended(d.data(), &frmDecompile::runEnded);
        d->cmdOK->click();
        QVERIFY(d->tool());
        waitUntilRunning(d->tool());
        // Made while the tool waits on its gate, so a folder with an entry stands where the
        // listing must go.
        QVERIFY(QDir().mkpath(out + QStringLiteral("/inside")));
        openGate(g);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(ended.wait(20000));
        const QList<Shown> shown = messages(prompts);
        // One box per queued answer.
        QCOMPARE(shown.size(), answers.size());
        for (const Shown& s : shown) {
            // Each box starts with error number 75 and ends with the handler's name in brackets.
            QVERIFY2(s.text.startsWith(QStringLiteral("Error: [75]")), qPrintable(s.text));
            QVERIFY2(s.text.contains(out), qPrintable(s.text));
            QVERIFY(s.text.endsWith(QStringLiteral("[cmdOK_Click]")));
        }
        QCOMPARE(host.imports, 0);
        // The folder and its entry are left where they were.
        QVERIFY(QFileInfo(out + QStringLiteral("/inside")).isDir());
        QCOMPARE(leftovers(out), QStringList());
        QVERIFY(d->isVisible());
        QVERIFY(d->cmdOK->isEnabled());
    }

    // The import ran, but the output file cannot be removed: the error box names the file
    // and why; Abort keeps the dialog open, Ignore closes it, and nothing claims success.
    void removalThatFails_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("abort") << QList<int>{Abort} << true;
        // Retry meets the same folder again, so a second box shows before Abort.
        QTest::newRow("retry, then abort") << QList<int>{Retry, Abort} << true;
        // Ignore gives up on the removal, and the dialog closes as after a good run.
        QTest::newRow("ignore") << QList<int>{Ignore} << false;
    }

    void removalThatFails()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, staysOpen);
        ScriptedPrompts prompts;
        for (int a : answers)
            prompts.queueAnswer(Answer(a));
        QPointer<frmDecompile> d = dialog();
        const QString out = d->txtOutput->text();
        // Something the import does puts a folder with content where the listing was.
        host.onImport = [&] {
            QFile::remove(out);
            QDir().mkpath(out + QStringLiteral("/inside"));
        };
        d->chkImport->setChecked(true);
        d->chkRemove->setChecked(true);
        QVERIFY(decompile(*d));
        // The import ran once, before the failed removal.
        QCOMPARE(host.imports, 1);
        QCOMPARE(host.enables, 1);
        const QList<Shown> shown = messages(prompts);
        QCOMPARE(shown.size(), answers.size());
        for (const Shown& s : shown) {
            QVERIFY2(s.text.startsWith(QStringLiteral("Error: [75]")), qPrintable(s.text));
            QVERIFY2(s.text.contains(QStringLiteral("could not be removed")), qPrintable(s.text));
            QVERIFY2(s.text.contains(out), qPrintable(s.text));
            QVERIFY(s.text.endsWith(QStringLiteral("[cmdOK_Click]")));
        }
        // The folder the import left is not removed.
        QVERIFY(QFileInfo(out + QStringLiteral("/inside")).isDir());
        if (staysOpen) {
            QVERIFY(d->isVisible());
            QVERIFY(d->cmdOK->isEnabled());
        } else {
            QVERIFY(gone(d));
        }
    }

    void toolThatCannotStart_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("oldTextKept");
        // Only a tool path that passes the checks gets as far as asking about the output file.
        QTest::newRow("missing, abort") << QStringLiteral("missing/descrivo") << QList<int>{Abort} << true;
        QTest::newRow("missing, retry then abort") << QStringLiteral("missing/descrivo") << QList<int>{Retry, Abort} << true;
        // A path of blanks alone counts as empty.
        QTest::newRow("empty path, ignore") << QStringLiteral("   ") << QList<int>{Ignore} << true;
        // A folder fails the checks as well.
        QTest::newRow("a folder") << QStringLiteral(".") << QList<int>{Ignore} << true;
        // Only the start itself can tell, and the output file is still untouched.
        QTest::newRow("no program, retry then ignore") << QStringLiteral("notaprogram") << QList<int>{Yes, Retry, Ignore} << true;
    }

    void toolThatCannotStart()
    {
        QFETCH(QString, tool);
        QFETCH(QList<int>, answers);
        QFETCH(bool, oldTextKept);
        // A text file that its owner may run: it passes the checks made before the start, and only
        // the start itself fails.
        writeFile(path(QStringLiteral("notaprogram")), "just text\n");
        QFile::setPermissions(path(QStringLiteral("notaprogram")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ScriptedPrompts prompts;
        for (int a : answers)
            prompts.queueAnswer(Answer(a));
        QPointer<frmDecompile> d = dialog();
        const QString out = d->txtOutput->text();
        writeFile(out, "old listing\n");
        // Given as ./notaprogram, a path into the current folder; the other rows use their path as
        // it stands.
        d->txtPath->setText(tool == QLatin1String("notaprogram") ? QStringLiteral("./notaprogram") : tool);
        d->chkImport->setChecked(true);
        d->chkRemove->setChecked(true);
        QSignalSpy ended(d.data(), &frmDecompile::runEnded);
        d->cmdOK->click();
        QVERIFY(!ended.isEmpty() || ended.wait(20000));
        // runEnded comes once, however many times Retry was answered.
        QCOMPARE(ended.size(), 1);
        // Only the row whose first answer is Yes gets as far as the replace question; the others
        // fail before it.
        const bool asked = answers.first() == Yes;
        const QList<Shown> shown = asked ? afterReplacing(prompts) : messages(prompts);
        // Each remaining answer closes one error box.
        QCOMPARE(shown.size(), answers.size() - (asked ? 1 : 0));
        for (const Shown& s : shown) {
            QVERIFY2(s.text.startsWith(QStringLiteral("Error: [")), qPrintable(s.text));
            QVERIFY(s.text.endsWith(QStringLiteral("[cmdOK_Click]")));
        }
        QCOMPARE(host.imports, 0);
        // The output file still exists after a run that never started.
        QVERIFY(QFileInfo::exists(out));
        if (oldTextKept)
            QCOMPARE(readAll(out), QStringLiteral("old listing\n"));
        QCOMPARE(leftovers(out), QStringList());
        QVERIFY(d->isVisible());
        QVERIFY(d->cmdOK->isEnabled());
        // No process object is left after a failed start.
        QVERIFY(!d->tool());
    }

    // Boxes that cannot make a run: nothing starts, and no file is touched.
    void badBoxStartsNothing_data()
    {
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("focusOnSnapshot");
        // A snapshot of blanks alone sends the focus to the snapshot box; every other row's fault
        // lies in the output box.
        QTest::newRow("no snapshot") << "  " << "out.txt" << true;
        QTest::newRow("no output file") << "game.SNA" << "  " << false;
        // Relative to the current folder, this names the snapshot file itself.
        QTest::newRow("output is the snapshot") << "game.SNA" << "./game.SNA" << false;
        QTest::newRow("output is the tool") << "game.SNA" << TestPaths::stubTool() << false;
        QTest::newRow("output in a folder that does not exist") << "game.SNA" << "nowhere/out.txt" << false;
        QTest::newRow("output is a folder") << "game.SNA" << "." << false;
    }

    void badBoxStartsNothing()
    {
        QFETCH(QString, snapshot);
        QFETCH(QString, output);
        QFETCH(bool, focusOnSnapshot);
        ScriptedPrompts prompts;
        writeFile(path(QStringLiteral("game.SNA")), "snapshot");
        // The stub's text, read first so it can be checked unchanged afterwards.
        const QString tool = readAll(TestPaths::stubTool());
        QPointer<frmDecompile> d = dialog(snapshot, output);
        d->cmdOK->click();
        // Exactly one box, about the bad field.
        QCOMPARE(messages(prompts).size(), 1);
        QVERIFY(!d->tool());
        QCOMPARE(d->focusWidget(), focusOnSnapshot ? d->txtSource : d->txtOutput);
        // The stub never ran, or it would have written its arguments.
        QVERIFY(!QFileInfo::exists(argsFile()));
        // Naming the snapshot as the output must not empty it.
        QCOMPARE(readAll(path(QStringLiteral("game.SNA"))), QStringLiteral("snapshot"));
        QCOMPARE(readAll(TestPaths::stubTool()), tool);
    }

    void toolPathIsStoredOnlyByClose()
    {
        ScriptedPrompts prompts;
        // The default lies in a descrivo folder beside the program.
        const QString defaultPath = QCoreApplication::applicationDirPath() + QStringLiteral("/descrivo/descrivo.exe");
        // Reads the stored tool path; an empty string when none is stored.
        const auto stored = [] { return GetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("DescrivoPath")); };
        const auto fresh = [&] {
            auto* d = new frmDecompile(host);
            opened << d;
            return QPointer<frmDecompile>(d);
        };

        QPointer<frmDecompile> d = fresh();
        QCOMPARE(d->txtPath->text(), defaultPath);
        QCOMPARE(d->focusWidget(), d->txtSource);
        d->txtPath->setText(QStringLiteral("/opt/elsewhere/descrivo"));
        // Closing the window any way but the Close button stores nothing.
        d->close();
        QCOMPARE(stored(), QVariant(QString()));

        // "&Decompile" closes the dialog without storing the path it used.
        d = dialog();
        QVERIFY(decompile(*d));
        QVERIFY(gone(d));
        QCOMPARE(stored(), QVariant(QString()));
        QCOMPARE(fresh()->txtPath->text(), defaultPath);

        d = fresh();
        d->txtPath->setText(QStringLiteral("  /opt/tools/descrivo  "));
        d->chkZXML->setChecked(true);
        d->txtSource->setText(QStringLiteral("x.SNA"));
        // The Close button stores the path, trimmed of its blanks.
        d->cmdClose->click();
        QVERIFY(gone(d));
        QCOMPARE(stored(), QVariant(QStringLiteral("/opt/tools/descrivo")));

        // The next opening shows it, and everything else afresh.
        d = fresh();
        QCOMPARE(d->txtPath->text(), QStringLiteral("/opt/tools/descrivo"));
        QCOMPARE(d->txtSource->text(), QString());
        QCOMPARE(d->txtOutput->text(), QString());
        // Only the tool path carries over between openings.
        for (QCheckBox* c : {d->chkZXML, d->chkOlder, d->chkImport, d->chkRemove})
            QVERIFY(!c->isChecked());
        // The switch string is empty again too, though the closed dialog had ZXML ticked.
        QCOMPARE(d->ZxmlSwitch, QString());

        // A stored empty path counts as none.
        SetRegValue(HKEY_CURRENT_USER, TaleweaveKey, QStringLiteral("DescrivoPath"), QString());
        // A stored empty string falls back to the default path.
        QCOMPARE(fresh()->txtPath->text(), defaultPath);
    }

    void browse_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("filter");
        const QString snapshots = QStringLiteral("Spectrum Snapshot Files (*.SNA)");
        const QString outputs = QStringLiteral("Descrivo 0.6 Output Files(*.txt)");
        const QString tools = QStringLiteral("Descrivo Executable File(*.exe);;All files (*)");
        QTest::newRow("snapshot, cancelled") << 1 << false << snapshots;
        QTest::newRow("snapshot, chosen") << 1 << true << snapshots;
        QTest::newRow("output, cancelled") << 2 << false << outputs;
        QTest::newRow("output, chosen") << 2 << true << outputs;
        QTest::newRow("tool, cancelled") << 3 << false << tools;
        QTest::newRow("tool, chosen") << 3 << true << tools;
    }

    void browse()
    {
        QFETCH(int, button);
        QFETCH(bool, choose);
        QFETCH(QString, filter);
        ScriptedPrompts prompts;
        QPointer<frmDecompile> d = dialog();
        // The data's button number, 1 to 3, picks the matching box and browse button.
        QLineEdit* box = QList<QLineEdit*>{d->txtSource, d->txtOutput, d->txtPath}[button - 1];
        QPushButton* browser = QList<QPushButton*>{d->cmdBrowse1, d->cmdBrowse2, d->cmdBrowse3}[button - 1];
        box->setText(QStringLiteral("/typed/by hand"));
        // Queues the path the file dialog returns, or else a cancelled dialog that leaves the
        // typed text as it was.
        if (choose)
            prompts.queueText(QStringLiteral("/chosen/file name"));
        else
            prompts.queueCancel();
        browser->click();
        // Exactly one file dialog, and no message.
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown()[0].kind, Shown::File);
        // The box's text is the file dialog's type filter.
        QCOMPARE(prompts.shown()[0].text, filter);
        QCOMPARE(box->text(), choose ? QStringLiteral("/chosen/file name") : QStringLiteral("/typed/by hand"));
    }

    // Closed while the tool runs: the tool goes on, and its listing takes the output file's
    // place only when it ends well; nothing is imported or asked.
    void closedWhileRunningLeavesTheToolAlone_data()
    {
        QTest::addColumn<QByteArray>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ends well") << QByteArray("0") << kListing;
        // A failing tool leaves the old listing in place.
        QTest::newRow("fails") << QByteArray("1") << QStringLiteral("old listing\n");
    }

    void closedWhileRunningLeavesTheToolAlone()
    {
        QFETCH(QByteArray, exitCode);
        QFETCH(QString, expected);
        ScriptedPrompts prompts;
        qputenv("STUB_EXIT", exitCode);
        // 2000 lines of error output, so there is error output to deal with after the dialog is
        // gone.
        qputenv("STUB_STDERR_LINES", "2000");
        const QString g = gate();
        QVERIFY(!g.isEmpty());
        QPointer<frmDecompile> d = dialog();
        const QString out = d->txtOutput->text();
        writeFile(out, "old listing\n");
        prompts.queueAnswer(Yes);
        d->chkImport->setChecked(true);
        d->chkRemove->setChecked(true);
        d->cmdOK->click();
        // Guards the process object, which must outlive the dialog.
        QPointer<QProcess> tool = d->tool();
        QVERIFY(tool);
        waitUntilRunning(tool);
        d->close();
        QVERIFY(gone(d));
        // The process object survives the dialog, and the tool still runs.
        QVERIFY(tool);
        QCOMPARE(tool->state(), QProcess::Running);
        openGate(g);
        if (QTest::currentTestFailed())
            return;
        // The process object deletes itself once the tool ends; if it has already gone there is
        // nothing to wait for.
        if (tool) {
            QSignalSpy destroyed(tool.data(), &QObject::destroyed);
            QVERIFY(destroyed.wait(20000));
        }
        QCOMPARE(readAll(out), expected);
        QCOMPARE(leftovers(out), QStringList());
        // Import and removal were ticked, but a closed dialog does neither.
        QCOMPARE(host.imports, 0);
        QVERIFY(afterReplacing(prompts).isEmpty());
    }

    // ---- From the main window ----

    void mainWindowKeepsOneDialog()
    {
        // A do-nothing program-end handler for this test; cleanup sets it back to none.
        ProgramEnd::setHandler([] {});
        ScriptedPrompts prompts;
        frmMain2 w;
        QAction* command = w.action(QStringLiteral("mnuDecompile"));
        const auto openDialogs = [] {
            QList<frmDecompile*> out;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<frmDecompile*>(t); d && d->isVisible())
                    out << d;
            return out;
        };
        command->trigger();
        QCOMPARE(openDialogs().size(), 1);
        QPointer<frmDecompile> first = openDialogs().constFirst();
        // The dialog is a top-level window with no parent.
        QVERIFY(!first->parentWidget());
        first->txtSource->setText(QStringLiteral("typed.SNA"));
        command->trigger();
        // A second trigger brings back the same dialog, with what was typed in it.
        QCOMPARE(openDialogs(), QList<frmDecompile*>{first.data()});
        QCOMPARE(first->txtSource->text(), QStringLiteral("typed.SNA"));

        // After a close, the command opens a fresh dialog.
        first->close();
        command->trigger();
        QCOMPARE(openDialogs().size(), 1);
        // After the close the command makes a new dialog with empty boxes.
        QCOMPARE(openDialogs().constFirst()->txtSource->text(), QString());
    }

    void verifyAndRunFollowTheAdventure_data()
    {
        QTest::addColumn<bool>("adventureOpen");
        QTest::newRow("no adventure") << false;
        QTest::newRow("an adventure open") << true;
    }

    void verifyAndRunFollowTheAdventure()
    {
        QFETCH(bool, adventureOpen);
        ProgramEnd::setHandler([] {});
        ScriptedPrompts prompts;
        frmMain2 w;
        // Opens a seeded adventure through the recent-files list when the row wants one.
        if (adventureOpen)
            IdeTest::openThroughRecent(w, IdeTest::seededAdventure(path(QStringLiteral("a%1.sk").arg(serial))));
        w.action(QStringLiteral("mnuDecompile"))->trigger();
        frmDecompile* d = nullptr;
        // Finds the visible dialog the command opened.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<frmDecompile*>(t); found && found->isVisible())
                d = found;
        QVERIFY(d);
        d->txtPath->setText(TestPaths::stubTool());
        d->txtSource->setText(QStringLiteral("game.SNA"));
        d->txtOutput->setText(path(QStringLiteral("out%1.txt").arg(serial)));
        d->chkImport->setChecked(true);
        // The import's questions take their defaults, and its file dialogs are cancelled.
        QVERIFY(decompile(*d));
        // At least one file dialog was shown, so the import did run.
        QVERIFY(std::any_of(prompts.shown().begin(), prompts.shown().end(),
                            [](const Shown& s) { return s.kind == Shown::File; }));
        // After the import, Verify and Run are enabled exactly when an adventure is open.
        QCOMPARE(w.action(QStringLiteral("mnuVerify"))->isEnabled(), adventureOpen);
        QCOMPARE(w.action(QStringLiteral("mnuRunAdventure"))->isEnabled(), adventureOpen);
    }
};

QTEST_MAIN(TestDecompile)
#include "tst_decompile.moc"
