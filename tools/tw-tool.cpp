// A developer tool: makes adventures and plays them without a window, for checks and
// benchmarks.
//
//   tw-tool create FILE          a new adventure with the standard content
//   tw-tool generate-largest FILE  the largest adventure the format holds (for load checks)
//   tw-tool play FILE [--seed N] plays FILE with the lines of standard input
//   tw-tool import LISTING FILE [--no-backup]
//                                imports a listing into the adventure FILE, prints the summary;
//                                the adventure is backed up first, as the IDE does, unless
//                                --no-backup is given
//   tw-tool verify FILE          prints the verifier's log of FILE
//   tw-tool check FILE [--spelling [--language xx_YY]]
//                                prints the verifier's log of FILE and then its further checks;
//                                with --spelling then the misspelt words of its texts, in the
//                                adventure's language or the one given. Exit 0 when the checks
//                                ran (whatever they found), 1 when the file cannot be read or a
//                                check could not run (no dictionary for the language)
//   tw-tool record FILE NAME [--seed N]  plays the lines of standard input and stores them,
//                                with what each turn printed, as the walkthrough NAME
//   tw-tool test FILE [NAME...] [--junit OUT.xml [--force]]  replays the walkthroughs: PASS or
//                                FAIL with a diff for each; exit 0 all pass, 1 some fail, 2 the
//                                file or a walkthrough cannot be read, or the report cannot be
//                                written (an existing one is replaced only with --force)
//   tw-tool export FILE [OUT] [--saved-games] [--force]
//                                writes FILE as text to OUT (standard output when OUT is "-"
//                                or left out, as git's textconv calls it); saved games only
//                                when asked for; an existing OUT is replaced only with --force
//   tw-tool import-text IN FILE [--force]
//                                makes the adventure FILE from the text IN ("-" for standard
//                                input); an existing FILE is replaced only with --force, and
//                                backed up first; values the player cannot load are warned of
//   tw-tool release-web FILE OUTDIR [--runtime FILE.js] [--fake-runtime]
//                                writes the adventure as a web page into OUTDIR (made when
//                                missing): index.html, page.css, page.js, icon.png,
//                                adventure.json and the runtime taleweave-web.js that make
//                                web builds (or FILE.js);
//                                --fake-runtime puts in the page's test stand-in instead, for
//                                testing the page only. Exit 0 released, 1 refused or failed
//   tw-tool explore FILE [--goal message N | --goal score S] [--max-states N] [--max-memory MB]
//                [--threads T] [--save-walkthrough NAME] [--junit OUT [--force]]
//                                plays every path the adventure's commands can take, breadth
//                                first, and prints its endings, the goal's shortest path, the
//                                dead ends and what no path reaches; exit 0 complete, the goal
//                                reached and no dead end, 1 a dead end or no ending, 2 the file
//                                cannot be read, 3 stopped at the limit of states or of memory
//                                (--max-memory, half the machine's memory when not given)
//   tw-tool play-web OUTDIR [--seed N]  plays a release's runtime (OUTDIR's taleweave-web.js
//                                over its adventure.json) under node with the lines of standard
//                                input, in the same notation and with the same output as play
//   tw-tool --version            prints "tw-tool" and the version of Taleweave it belongs to
//   tw-tool map FILE OUT.svg|OUT.png [--force]
//                                draws the adventure's map as the map window's "Export Map…"
//                                does, without a display; an existing OUT is replaced only with
//                                --force. Exit 0 written, 1 refused or not written, 2 the file
//                                cannot be read
//
// While playing, a line that begins with "?" is not typed: it answers the next box or
// dialog (?yes ?no ?ok ?cancel ?abort ?retry ?ignore, ?text SOME TEXT for an input box,
// ?choose NAME for the saved-game chooser, ?choose alone to close it without a choice). A
// box with no answer gets its default button; a chooser with none is cancelled.
// At the end the story text goes to standard output and every box shown to standard error.

#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventureSchema.h"
#include "Common/Format/Backups.h"
#include "Common/Format/FileReplacing.h"
#include "Common/Format/SpareFiles.h"
#include "Common/Globals.h"
#include "Common/Version.h"
#include "Common/Format/StandardContent.h"
#include "Engine/HeadlessHost.h"
#include "IDE/Editors/FieldLabels.h"
#include "Platform/QtText.h"
#include "Core/StoryEngine.h"
#include "TextFormat/AdventureText.h"
#include "Listing/AdventureVerifier.h"
#include "Authoring/Explorer.h"
#include "Authoring/FurtherChecks.h"
#include "Authoring/Spelling.h"
#include "Listing/ListingImporter.h"
#include "Map/MapLayout.h"
#include "Map/MapPainter.h"
#include "Release/WebRelease.h"
#include "Platform/ScriptedPrompts.h"
#include "tools/LargestAdventure.h"
#include "Walkthrough/AnswerNotation.h"
#include "Walkthrough/JUnitReport.h"
#include "Walkthrough/Replay.h"
#include "Walkthrough/TurnDiff.h"
#include "Walkthrough/WalkthroughStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSysInfo>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: tw-tool create FILE\n       tw-tool generate-largest FILE\n"
                 "       tw-tool play FILE [--seed N]\n"
                 "       tw-tool import LISTING FILE [--no-backup]\n       tw-tool verify FILE\n"
                 "       tw-tool check FILE [--spelling [--language xx_YY]]\n"
                 "       tw-tool record FILE NAME [--seed N] < COMMANDS\n"
                 "       tw-tool test FILE [NAME...] [--junit OUT.xml [--force]]\n"
                 "       tw-tool export FILE [OUT] [--saved-games] [--force]\n"
                 "       tw-tool import-text IN FILE [--force]\n"
                 "       tw-tool release-web FILE OUTDIR [--runtime FILE.js] [--fake-runtime]\n"
                 "       tw-tool play-web OUTDIR [--seed N] < COMMANDS\n"
                 "       tw-tool map FILE OUT.svg|OUT.png [--force]\n"
                 "       tw-tool explore FILE [--goal message N | --goal score S] [--max-states N] [--max-memory MB]\n"
                 "                       [--threads T] [--save-walkthrough NAME] [--junit OUT [--force]]\n"
                 "       tw-tool --version\n";
    return 2;
}

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\n"));
    return text;
}

void reportBoxes(const Prompts::ScriptedPrompts& prompts)
{
    QTextStream err(stderr);
    for (const Prompts::Shown& s : prompts.shown())
        err << "[box] " << oneLine(s.title) << ": " << oneLine(s.text) << '\n';
}

int create(const QString& file)
{
    Prompts::ScriptedPrompts prompts;
    if (AdventureFile::exists(file)) {
        std::cerr << "tw-tool: " << file.toStdString() << " already exists\n";
        return 1;
    }
    const ConnectionPtr cn = AdventureSchema::createAdventure(file, &StandardContent::LoadStandardContent);
    reportBoxes(prompts);
    if (!cn)
        return 1;
    cn->Close();
    return 0;
}

int generateLargest(const QString& file)
{
    Prompts::ScriptedPrompts prompts;
    const Result<LargestAdventure::Outcome> made = LargestAdventure::generate(file);
    reportBoxes(prompts);
    if (!made.ok())
        std::cerr << "tw-tool: " << made.reason.toStdString() << '\n';
    return made.ok() ? 0 : 1;
}

// Queues the answer a "?" line names; false when the line names none.
bool queueAnswer(Prompts::ScriptedPrompts& prompts, HeadlessHost& host, const QString& line)
{
    const std::optional<Walkthrough::BoxAnswer> answer = Walkthrough::parseAnswer(line);
    if (!answer)
        return false;
    switch (answer->kind) {
    case Walkthrough::BoxAnswer::Button: prompts.queueAnswer(answer->button); break;
    // Cancel answers a box with a Cancel button, and cancels an input box.
    case Walkthrough::BoxAnswer::Cancel: prompts.queueCancel(); break;
    case Walkthrough::BoxAnswer::Text: prompts.queueText(answer->text); break;
    case Walkthrough::BoxAnswer::Choose: host.choices.push_back(answer->text); break;
    }
    return true;
}

// The lines of standard input, each without its line break.
QStringList inputLines()
{
    QStringList lines;
    std::string raw;
    while (std::getline(std::cin, raw)) {
        QString line = QString::fromStdString(raw);
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines << line;
    }
    return lines;
}

ConnectionPtr openAdventure(const QString& file, bool readOnly = false);

// 1, after saying why, when FILE is no adventure that opens: a play that never began is no
// success. The engine's own errors while it plays are boxes, as in the windows.
int play(const QString& file, quint32 seed)
{
    if (const ConnectionPtr cn = openAdventure(file, true))
        cn->Close();
    else
        return 1;
    Prompts::ScriptedPrompts prompts;
    HeadlessHost host(seed);
    StoryEngine engine(host, EngineSettings::ide());
    engine.Form_Load();
    engine.sessionWork([&] { engine.LoadScrivoGame(file); });

    std::string raw;
    while (!host.closed && !engine.sessionEnded() && std::getline(std::cin, raw)) {
        QString line = QString::fromStdString(raw);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'?')) {
            if (!queueAnswer(prompts, host, line))
                std::cerr << "tw-tool: unknown answer " << raw << '\n';
            continue;
        }
        host.input = line;
        int key = 13;
        engine.txtInput_KeyPress(key);
    }

    QString story = Core::toQString(engine.storyText());
    story.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextStream(stdout) << story;
    reportBoxes(prompts);
    return 0;
}

// As the windows ask before they write over a file, the commands ask for --force: true (after
// saying so) when `out` is there, a dangling link included, and may not be replaced. The
// adventure `readFrom` is never replaced, whatever name or link leads to it. A folder is left
// to fail as it would.
bool refusesToReplace(const QString& out, bool force, const QString& readFrom)
{
    if (FileReplacing::sameFile(out, readFrom)) {
        QTextStream(stderr) << "tw-tool: " << QDir::toNativeSeparators(out) << " is the adventure "
                            << QDir::toNativeSeparators(readFrom) << " itself, which is never written over.\n";
        return true;
    }
    if (force || !Prompts::wouldReplace(out))
        return false;
    QTextStream(stderr) << "tw-tool: " << QDir::toNativeSeparators(out) << " already exists. Give --force to replace it.\n";
    return true;
}

// Opens an existing adventure; null (after saying why) when it cannot be opened.
// `readOnly` for work that only reads the file: one that cannot be written opens all the same.
ConnectionPtr openAdventure(const QString& file, bool readOnly)
{
    if (!AdventureFile::exists(file)) {
        std::cerr << "tw-tool: " << file.toStdString() << " does not exist\n";
        return nullptr;
    }
    try {
        // Only a Taleweave adventure made under this database password is opened.
        return readOnly ? AdventureFile::openForReading(file) : AdventureFile::open(file);
    } catch (const std::exception& e) {
        std::cerr << "tw-tool: " << e.what() << '\n';
        return nullptr;
    }
}

// Every box the import asks is answered Yes (an error box gets its default, Abort, so that a
// failure leaves the file as it was). The adventure is backed up once the listing is known to
// hold records, before anything is replaced; without a backup nothing is changed.
int importListing(const QString& listing, const QString& file, bool backUp)
{
    Prompts::ScriptedPrompts prompts;
    const ConnectionPtr cn = openAdventure(file);
    if (!cn)
        return 1;
    Backups::Taken backup;
    const ListingImport::Report report = ListingImport::importListing(*cn, listing, {}, [&] {
        if (!backUp)
            return true;
        backup = Backups::take(*cn, file, Backups::Reason::Import);
        return backup.ok();
    });
    cn->Close();
    reportBoxes(prompts);
    if (report.outcome == ListingImport::Outcome::NoRecords)
        QTextStream(stderr) << "tw-tool: " << report.reason << '\n';
    if (!backup.ok())
        QTextStream(stderr) << "tw-tool: " << backup.reason << " Without a backup nothing was changed.\n";
    if (!report.ok())
        return 1;
    QString text = ListingImport::summaryText(report);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextStream out(stdout);
    out << text << '\n' << ListingImport::noticeText() << '\n';
    if (!backup.path.isEmpty())
        out << "The adventure as it was is backed up in " << QDir::toNativeSeparators(backup.path) << '\n';
    return 0;
}

int verify(const QString& file)
{
    Prompts::ScriptedPrompts prompts;
    const ConnectionPtr cn = openAdventure(file, true);
    if (!cn)
        return 1;
    QString log;
    const qint32 warnings = AdventureVerify::verify(*cn, {[&](const QString& s) { log += s; }, {}});
    cn->Close();
    log.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextStream(stdout) << log << '\n';
    reportBoxes(prompts);
    return warnings < 0 ? 1 : 0;
}

// What check is asked for beyond the verifier and the further checks.
struct SpellingArgs {
    bool spelling = false;
    QString language; // empty: the adventure's own
};

// The verifier's log and then the further checks' section; with --spelling then the spelling's
// section. Misspelt words are findings like the others; a language without a dictionary is
// a check that could not run.
int checkAdventure(const QString& file, const SpellingArgs& asked = {})
{
    Prompts::ScriptedPrompts prompts;
    const ConnectionPtr cn = openAdventure(file, true);
    if (!cn)
        return 1;
    QString log;
    const qint32 findings = FurtherChecks::verifyAll(*cn, {[&](const QString& s) { log += s; }, {}});
    bool ran = findings >= 0;
    if (ran && asked.spelling) {
        try {
            const Spelling::Report report =
                Spelling::check(*cn, asked.language.isEmpty() ? Spelling::language(*cn) : asked.language);
            log += Spelling::sectionText(report, &FieldLabels::name);
            ran = report.ok();
        } catch (const std::exception& e) {
            QTextStream(stderr) << "tw-tool: the spelling could not be checked: " << e.what() << '\n';
            ran = false;
        }
    }
    cn->Close();
    log.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextStream(stdout) << log << '\n';
    reportBoxes(prompts);
    return ran ? 0 : 1;
}

// Reads check's options after FILE; false when they are not --spelling [--language L].
bool spellingArgs(QStringList args, SpellingArgs& a)
{
    if (const qsizetype at = args.indexOf(QStringLiteral("--language")); at >= 0) {
        if (at + 1 >= args.size() || args[at + 1].isEmpty())
            return false;
        a.language = args[at + 1];
        args.remove(at, 2);
    }
    a.spelling = args.removeAll(QStringLiteral("--spelling")) == 1;
    return a.spelling && args.isEmpty();
}

// OUT "-" writes to standard output, which is what git's textconv reads.
int exportText(const QString& file, const QString& out, bool savedGames, bool force)
{
    Prompts::ScriptedPrompts prompts;
    if (out != QLatin1String("-") && refusesToReplace(out, force, file))
        return 1;
    const ConnectionPtr cn = openAdventure(file, true);
    if (!cn)
        return 1;
    try {
        AdventureText::exportToFile(*cn, out, {savedGames});
    } catch (const std::exception& e) {
        std::cerr << "tw-tool: " << e.what() << '\n';
        return 1;
    }
    cn->Close();
    reportBoxes(prompts);
    return 0;
}

int importText(const QString& in, const QString& file, bool force)
{
    Prompts::ScriptedPrompts prompts;
    // The adventure replaced is backed up first, as the IDE does; without a backup it stays.
    Backups::Taken backup;
    if (force && AdventureFile::exists(file)) {
        backup = Backups::takeOfFile(file, Backups::Reason::Text);
        if (!backup.ok()) {
            reportBoxes(prompts);
            QTextStream(stderr) << "tw-tool: " << backup.reason << " Without a backup nothing was changed.\n";
            return 1;
        }
    }
    const AdventureText::ImportReport report = AdventureText::importTextFile(in, file, force);
    reportBoxes(prompts);
    QString text = AdventureText::reportText(report);
    if (report.outcome == AdventureText::Outcome::Exists)
        text += QStringLiteral(" Give --force to replace it.");
    const QString backedUp = backup.path.isEmpty()
        ? QString()
        : QStringLiteral("The adventure as it was is backed up in %1.\n").arg(QDir::toNativeSeparators(backup.path));
    if (report.outcome != AdventureText::Outcome::Imported) {
        QTextStream(stderr) << "tw-tool: " << text << '\n' << backedUp;
        return 1;
    }
    QTextStream(stdout) << text << '\n' << backedUp;
    QTextStream warnings(stderr);
    for (const QString& w : report.warnings)
        warnings << "tw-tool: warning: " << w << '\n';
    return 0;
}

int releaseWeb(const QString& file, const QString& folder, const WebRelease::Options& options)
{
    Prompts::ScriptedPrompts prompts;
    const ConnectionPtr cn = openAdventure(file, true);
    if (!cn)
        return 1;
    const WebRelease::Report report = WebRelease::release(*cn, folder, options);
    cn->Close();
    reportBoxes(prompts);
    if (!report.ok()) {
        QTextStream(stderr) << "tw-tool: " << report.reason << '\n';
        return 1;
    }
    QTextStream(stdout) << report.reason << '\n';
    return 0;
}

// Runs the release's runtime under node with standard input, and hands on what it prints. The
// runtime and its adventure are passed as arguments, never through a shell.
int playWeb(const QString& folder, quint32 seed)
{
    const QDir dir(folder);
    const QString runtime = dir.filePath(QString::fromLatin1(WebRelease::RuntimeFile));
    const QString adventure = dir.filePath(QStringLiteral("adventure.json"));
    for (const QString& needed : {runtime, adventure}) {
        if (!QFileInfo(needed).isFile()) {
            QTextStream(stderr) << "tw-tool: " << needed << " does not exist; release the adventure there first\n";
            return 1;
        }
    }
    QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
    if (node.isEmpty()) {
        std::cerr << "tw-tool: play-web needs node, which is not installed (scripts/install-deps --web)\n";
        return 1;
    }
    const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    QProcess process;
    process.setProgram(node);
    process.setArguments({runtime, QStringLiteral("--play"), adventure, QStringLiteral("--seed"), QString::number(seed)});
    process.start();
    if (!process.waitForStarted(-1)) {
        QTextStream(stderr) << "tw-tool: " << node << " could not be started: " << process.errorString() << '\n';
        return 1;
    }
    process.write(input.data(), qint64(input.size()));
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    std::cout.write(out.constData(), out.size());
    std::cout.flush();
    std::cerr.write(err.constData(), err.size());
    if (process.exitStatus() != QProcess::NormalExit) {
        std::cerr << "tw-tool: the web runtime stopped abnormally\n";
        return 1;
    }
    return process.exitCode();
}

// Opens the adventure that a walkthrough named `name` is to be stored in; null, after saying
// why, when it cannot be opened or the name cannot be taken.
ConnectionPtr openForWalkthrough(const QString& file, const QString& name)
{
    ConnectionPtr cn = openAdventure(file);
    if (!cn)
        return nullptr;
    QString problem;
    try {
        problem = Walkthrough::Store::nameProblem(*cn, name);
    } catch (const std::exception& e) {
        problem = QString::fromUtf8(e.what());
    }
    if (!problem.isEmpty()) {
        QTextStream(stderr) << "tw-tool: " << problem << '\n';
        return nullptr;
    }
    return cn;
}

// Stores what was recorded, after naming its warnings; false, after saying why, when it was
// not recorded or could not be stored.
bool storeRecording(Connection& cn, const Walkthrough::Recording& recording)
{
    QTextStream err(stderr);
    for (const QString& warning : recording.warnings)
        err << "tw-tool: " << warning << '\n';
    if (!recording.ok()) {
        err << "tw-tool: " << recording.reason << '\n';
        return false;
    }
    try {
        Walkthrough::Store::add(cn, recording.walkthrough);
    } catch (const std::exception& e) {
        err << "tw-tool: " << e.what() << '\n';
        return false;
    }
    cn.Close();
    return true;
}

// Records a walkthrough from the lines of standard input and stores it in the adventure.
int recordWalkthrough(const QString& file, const QString& name, quint32 seed)
{
    // Copies that killed recordings left in the temporary folder go before a new one is made.
    SpareFiles::sweep(QDir::tempPath(), {Walkthrough::copyFolderPattern()});
    Prompts::ScriptedPrompts prompts;
    const ConnectionPtr cn = openForWalkthrough(file, name);
    if (!cn)
        return 1;
    const Walkthrough::Recording recording = Walkthrough::record(file, name, seed, inputLines());
    if (!storeRecording(*cn, recording))
        return 1;
    reportBoxes(prompts);
    QTextStream(stdout) << "Recorded " << oneLine(name) << " (" << recording.walkthrough.typedTurns() << " turns)\n";
    return 0;
}

// Writes a JUnit report over its place (FileReplacing), so that a failed write leaves an
// earlier report whole. False, after saying why, when it could not be written.
bool writeJUnit(const QString& path, const QString& suite, const QList<Walkthrough::CaseReport>& reports)
{
    const QByteArray bytes = Walkthrough::junitXml(suite, reports, QDateTime::currentDateTimeUtc(), QSysInfo::machineHostName());
    if (const FileReplacing::Report written = FileReplacing::replace(path, bytes); !written.ok()) {
        QTextStream(stderr) << "tw-tool: the report " << QDir::toNativeSeparators(path) << " could not be written: "
                            << written.cause << '\n';
        return false;
    }
    return true;
}

// Runs the adventure's walkthroughs (or those named): 0 when all pass, 1 when any fails, 2
// when the file or a walkthrough in it cannot be read.
int testWalkthroughs(const QString& file, const QStringList& names, const std::optional<QString>& junit, bool force)
{
    QTextStream out(stdout), err(stderr);
    if (junit && junit->isEmpty()) {
        err << "tw-tool: --junit needs the name of the report's file\n";
        return 2;
    }
    if (junit && refusesToReplace(*junit, force, file))
        return 2;
    Prompts::ScriptedPrompts prompts;
    const ConnectionPtr cn = openAdventure(file, true);
    if (!cn)
        return 2;
    QList<qint64> ids;
    try {
        // Walkthroughs that are named but cannot be read are no "none to run".
        if (const QString problem = Walkthrough::Store::storageProblem(*cn); !problem.isEmpty()) {
            err << "tw-tool: " << problem << '\n';
            return 2;
        }
        if (names.isEmpty()) {
            for (const Walkthrough::Summary& s : Walkthrough::Store::list(*cn))
                ids << s.id;
        }
        for (const QString& name : names) {
            const std::optional<qint64> id = Walkthrough::Store::idOf(*cn, name);
            if (!id) {
                err << "tw-tool: no walkthrough is named " << oneLine(name) << '\n';
                return 2;
            }
            ids << *id;
        }
    } catch (const std::exception& e) {
        err << "tw-tool: " << e.what() << '\n';
        return 2;
    }
    if (ids.isEmpty())
        err << "tw-tool: " << file << " has no walkthroughs\n";

    int status = 0;
    QList<Walkthrough::CaseReport> reports;
    for (const qint64 id : ids) {
        QElapsedTimer clock;
        clock.start();
        QString error;
        std::optional<Walkthrough::Walkthrough> w;
        try {
            Walkthrough::Store::Loaded loaded = Walkthrough::Store::load(*cn, id);
            if (loaded.ok())
                w = std::move(loaded.walkthrough);
            else
                error = loaded.reason;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        Walkthrough::CaseReport report;
        if (!w) {
            report.name = QStringLiteral("#%1").arg(id);
            report.outcome = Walkthrough::CaseReport::Broken;
            report.message = report.details = error;
            out << "ERROR " << report.name << ": " << oneLine(error) << '\n';
            status = 2;
            reports << report;
            continue;
        }
        report.name = w->name;
        const Walkthrough::RunResult result = Walkthrough::check(file, *w);
        report.seconds = double(clock.nsecsElapsed()) / 1e9;
        if (!result.error.isEmpty()) {
            report.outcome = Walkthrough::CaseReport::Broken;
            report.message = report.details = result.error;
            out << "ERROR " << oneLine(w->name) << ": " << oneLine(result.error) << '\n';
            status = 2;
        } else if (const int k = result.firstFailure(); k >= 0) {
            const Walkthrough::TurnOutcome& t = result.turns[k];
            const QString command = k == 0 ? QStringLiteral("(opening)") : t.command;
            report.outcome = Walkthrough::CaseReport::Failed;
            report.message = QStringLiteral("at turn %1 [%2]").arg(k).arg(oneLine(command));
            QString details;
            for (const QString& p : t.problems)
                details += p + u'\n';
            QString diff = Walkthrough::unifiedDiff(t.approved, t.actual);
            details += diff;
            report.details = details;
            out << "FAIL " << oneLine(w->name) << ' ' << report.message << '\n' << details;
            if (!details.endsWith(u'\n') && !details.isEmpty())
                out << '\n';
            status = qMax(status, 1);
        } else {
            out << "PASS " << oneLine(w->name) << " (" << w->typedTurns() << " turns)\n";
        }
        reports << report;
    }
    cn->Close();
    out.flush();
    if (junit && !writeJUnit(*junit, QFileInfo(file).completeBaseName(), reports))
        return 2;
    return status;
}

struct ExploreArgs {
    QString file;
    Explore::Options options;
    std::optional<QString> walkthrough, junit;
    bool force = false;
};

// The findings as JUnit cases: what makes the exit status 1 fails, a search that stopped is
// an error, everything else passes, so that a CI server lists every finding.
QList<Walkthrough::CaseReport> exploreCases(const Explore::Report& report)
{
    QList<Walkthrough::CaseReport> cases;
    for (const Explore::Finding& f : report.findings) {
        Walkthrough::CaseReport c;
        c.name = f.line;
        const bool failed = f.kind == Explore::Finding::DeadEnd || f.kind == Explore::Finding::GoalMissed;
        if (failed || (f.kind == Explore::Finding::Explored && !report.complete)) {
            c.outcome = failed ? Walkthrough::CaseReport::Failed : Walkthrough::CaseReport::Broken;
            c.message = f.line;
            c.details = Explore::scriptOf(f.path).join(u'\n');
        }
        cases << c;
    }
    if (report.endings == 0) {
        Walkthrough::CaseReport c;
        c.name = QStringLiteral("ENDING");
        c.outcome = Walkthrough::CaseReport::Failed;
        c.message = QStringLiteral("no path ends the game");
        cases.prepend(c);
    }
    return cases;
}

int exploreAdventure(const ExploreArgs& a)
{
    QTextStream out(stdout), err(stderr);
    SpareFiles::sweep(QDir::tempPath(), {Explore::copyFolderPattern(), Walkthrough::copyFolderPattern()});
    if (a.junit && refusesToReplace(*a.junit, a.force, a.file))
        return 2;
    ConnectionPtr cn;
    Prompts::ScriptedPrompts prompts;
    // The name is checked before the search, which may take long.
    if (a.walkthrough && !(cn = openForWalkthrough(a.file, *a.walkthrough)))
        return 2;
    const Explore::Report report = Explore::explore(a.file, a.options);
    if (!report.ok()) {
        err << "tw-tool: " << report.reason << '\n';
        return 2;
    }
    if (!report.threadFailure.isEmpty())
        err << "tw-tool: the search played on " << report.threads << " thread(s) only, as no more could play: "
            << report.threadFailure << '\n';
    for (const QString& line : report.lines())
        out << oneLine(line) << '\n';
    out.flush();
    int status = report.exitStatus();
    if (a.junit && !writeJUnit(*a.junit, QFileInfo(a.file).completeBaseName(), exploreCases(report)))
        status = 2;
    if (a.walkthrough) {
        if (!report.goalReached) {
            err << "tw-tool: no path reaches the goal, so no walkthrough was stored\n";
            return 2;
        }
        const Walkthrough::Recording recording =
            Walkthrough::record(a.file, *a.walkthrough, a.options.seed, Explore::scriptOf(report.goalPath),
                                Explore::openingAnswersOf(report.goalPath));
        if (!storeRecording(*cn, recording))
            return 2;
        out << "Stored the goal's path as the walkthrough " << oneLine(*a.walkthrough) << " ("
            << recording.walkthrough.typedTurns() << " turns)\n";
    }
    return status;
}

// Reads the explorer's options; false when one is unknown or its value is bad.
bool exploreArgs(QStringList args, ExploreArgs& a)
{
    if (args.isEmpty())
        return false;
    a.file = args.takeFirst();
    const auto number = [](const QString& text, qint64 least, qint64& value) {
        bool ok = false;
        value = text.toLongLong(&ok);
        return ok && value >= least;
    };
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        qint64 value = 0;
        if (option == QLatin1String("--force")) {
            a.force = true;
        } else if (args.isEmpty()) {
            return false;
        } else if (option == QLatin1String("--goal") && args.size() >= 2) {
            const QString kind = args.takeFirst();
            if (!number(args.takeFirst(), INT32_MIN, value) || value > INT32_MAX)
                return false;
            if (kind == QLatin1String("message") && value >= 0 && value < StoryEngine::RecordCount)
                a.options.goal = {Explore::Goal::Message, std::int32_t(value)};
            else if (kind == QLatin1String("score"))
                a.options.goal = {Explore::Goal::Score, std::int32_t(value)};
            else
                return false;
        } else if (option == QLatin1String("--max-states") && number(args.takeFirst(), 1, value)) {
            a.options.maxStates = value;
        } else if (option == QLatin1String("--max-memory") && number(args.takeFirst(), 1, value)
                   && value <= INT64_MAX / (1024 * 1024)) {
            a.options.maxMemory = value * 1024 * 1024;
        } else if (option == QLatin1String("--threads") && number(args.takeFirst(), 1, value) && value <= 256) {
            a.options.threads = int(value);
        } else if (option == QLatin1String("--save-walkthrough")) {
            a.walkthrough = args.takeFirst();
        } else if (option == QLatin1String("--junit")) {
            a.junit = args.takeFirst();
            if (a.junit->isEmpty())
                return false;
        } else {
            return false;
        }
    }
    return !a.force || a.junit;
}

// Reads "--seed N" from args at `at`, if it is there; false when it is there but bad.
bool takeSeed(QStringList& args, quint32& seed)
{
    const qsizetype at = args.indexOf(QStringLiteral("--seed"));
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    bool ok = false;
    seed = args[at + 1].toUInt(&ok);
    args.remove(at, 2);
    return ok;
}

// The map's painting takes its fonts from a GUI application, which this one makes before any
// other: offscreen unless a platform is named, since the tool needs no display.
int drawMap(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(2);
    const qsizetype force = args.removeAll(QStringLiteral("--force"));
    if (args.size() != 2 || force > 1)
        return usage();
    const QString& file = args[0];
    const QString& out = args[1];
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png")) {
        QTextStream(stderr) << "tw-tool: " << QDir::toNativeSeparators(out) << " is no .svg or .png file\n";
        return 2;
    }
    Prompts::ScriptedPrompts prompts;
    if (refusesToReplace(out, force != 0, file))
        return 1;
    // Only read: a file that cannot be written, or that another program is writing, is drawn.
    const ConnectionPtr cn = openAdventure(file, true);
    if (!cn)
        return 2;
    MapLayout::Adventure adventure;
    try {
        adventure = MapLayout::read(*cn);
    } catch (const std::exception& e) {
        std::cerr << "tw-tool: " << e.what() << '\n';
        return 2;
    }
    cn->Close();
    const MapLayout::Map map = MapLayout::layout(adventure);
    // Written beside OUT and renamed over it once whole, as the window's export does.
    const FileReplacing::Report written = suffix == QLatin1String("svg") ? MapPainter::writeSvg(out, adventure, map)
                                                                         : MapPainter::writePng(out, adventure, map);
    reportBoxes(prompts);
    if (!written.ok()) {
        QTextStream(stderr) << "tw-tool: the map could not be written to " << QDir::toNativeSeparators(out) << ": "
                            << written.cause << '\n';
        return 1;
    }
    QTextStream(stdout) << "Wrote the map of " << adventure.locations.size() << " locations to "
                        << QDir::toNativeSeparators(out) << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "map") == 0)
        return drawMap(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && args[0] == QLatin1String("--version")) {
        std::cout << "tw-tool " << Version::Text << '\n';
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("create"))
        return create(args[1]);
    if (args.size() == 2 && args[0] == QLatin1String("generate-largest"))
        return generateLargest(args[1]);
    if ((args.size() == 3 || (args.size() == 4 && args[3] == QLatin1String("--no-backup")))
        && args[0] == QLatin1String("import"))
        return importListing(args[1], args[2], args.size() == 3);
    if (args.size() == 2 && args[0] == QLatin1String("verify"))
        return verify(args[1]);
    if (args.size() == 2 && args[0] == QLatin1String("check"))
        return checkAdventure(args[1]);
    if (args.size() > 2 && args[0] == QLatin1String("check")) {
        SpellingArgs spelling;
        if (!spellingArgs(args.mid(2), spelling))
            return usage();
        return checkAdventure(args[1], spelling);
    }
    if (args.size() >= 2 && args.size() <= 5 && args[0] == QLatin1String("export")) {
        QStringList rest = args.mid(2);
        const qsizetype savedGames = rest.removeAll(QStringLiteral("--saved-games"));
        const qsizetype force = rest.removeAll(QStringLiteral("--force"));
        if (rest.size() > 1 || savedGames > 1 || force > 1)
            return usage();
        return exportText(args[1], rest.isEmpty() ? QStringLiteral("-") : rest.first(), savedGames == 1, force == 1);
    }
    if ((args.size() == 3 || (args.size() == 4 && args[3] == QLatin1String("--force")))
        && args[0] == QLatin1String("import-text"))
        return importText(args[1], args[2], args.size() == 4);
    if (args.size() >= 3 && args[0] == QLatin1String("release-web")) {
        QStringList rest = args.mid(1);
        WebRelease::Options options;
        const qsizetype fake = rest.removeAll(QStringLiteral("--fake-runtime"));
        options.fakeRuntime = fake == 1;
        if (const qsizetype at = rest.indexOf(QStringLiteral("--runtime")); at >= 0) {
            if (at + 1 >= rest.size())
                return usage();
            options.runtime = rest[at + 1];
            rest.remove(at, 2);
        }
        if (rest.size() != 2 || fake > 1 || (options.fakeRuntime && !options.runtime.isEmpty()))
            return usage();
        return releaseWeb(rest[0], rest[1], options);
    }
    if (args.size() >= 2 && args[0] == QLatin1String("play")) {
        QStringList rest = args.mid(1);
        quint32 seed = 1;
        if (!takeSeed(rest, seed) || rest.size() != 1)
            return usage();
        return play(rest[0], seed);
    }
    if (args.size() >= 2 && args[0] == QLatin1String("play-web")) {
        QStringList rest = args.mid(1);
        quint32 seed = 1;
        if (!takeSeed(rest, seed) || rest.size() != 1)
            return usage();
        return playWeb(rest[0], seed);
    }
    if (args.size() >= 2 && args[0] == QLatin1String("explore")) {
        ExploreArgs a;
        if (!exploreArgs(args.mid(1), a))
            return usage();
        return exploreAdventure(a);
    }
    if (args.size() >= 3 && args[0] == QLatin1String("record")) {
        QStringList rest = args.mid(1);
        quint32 seed = 1;
        if (!takeSeed(rest, seed) || rest.size() != 2)
            return usage();
        return recordWalkthrough(rest[0], rest[1], seed);
    }
    if (args.size() >= 2 && args[0] == QLatin1String("test")) {
        QStringList rest = args.mid(1);
        std::optional<QString> junit;
        if (const qsizetype at = rest.indexOf(QStringLiteral("--junit")); at >= 0) {
            if (at + 1 >= rest.size())
                return usage();
            junit = rest[at + 1];
            rest.remove(at, 2);
        }
        const qsizetype force = rest.removeAll(QStringLiteral("--force"));
        if (rest.isEmpty() || force > 1 || (force && !junit))
            return usage();
        return testWalkthroughs(rest[0], rest.mid(1), junit, force == 1);
    }
    return usage();
}
