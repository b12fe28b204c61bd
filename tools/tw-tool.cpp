// A developer tool: makes adventures and plays them without a window, for checks and
// benchmarks.
//
//   tw-tool create FILE          a new adventure with the standard content
//   tw-tool generate-largest FILE  the largest adventure the format holds (for load checks)
//   tw-tool play FILE [--seed N] plays FILE with the lines of standard input
//   tw-tool import LISTING FILE  imports a listing into the adventure FILE, prints the summary
//   tw-tool verify FILE          prints the verifier's log of FILE
//   tw-tool export FILE [OUT] [--saved-games]
//                                writes FILE as text to OUT (standard output when OUT is "-"
//                                or left out, as git's textconv calls it); saved games only
//                                when asked for
//   tw-tool import-text IN FILE [--force]
//                                makes the adventure FILE from the text IN ("-" for standard
//                                input); an existing FILE is replaced only with --force
//
// While playing, a line that begins with "?" is not typed: it answers the next box or
// dialog (?yes ?no ?ok ?cancel ?abort ?retry ?ignore, ?text SOME TEXT for an input box,
// ?choose NAME for the saved-game chooser, ?choose alone to close it without a choice). A
// box with no answer gets its default button; a chooser with none is cancelled.
// At the end the story text goes to standard output and every box shown to standard error.

#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventureSchema.h"
#include "Common/Globals.h"
#include "Common/Format/StandardContent.h"
#include "Engine/HeadlessHost.h"
#include "Engine/StoryEngine.h"
#include "Listing/AdventureText.h"
#include "Listing/AdventureVerifier.h"
#include "Listing/ListingImporter.h"
#include "Platform/ScriptedPrompts.h"
#include "tools/LargestAdventure.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: tw-tool create FILE\n       tw-tool generate-largest FILE\n"
                 "       tw-tool play FILE [--seed N]\n"
                 "       tw-tool import LISTING FILE\n       tw-tool verify FILE\n"
                 "       tw-tool export FILE [OUT] [--saved-games]\n"
                 "       tw-tool import-text IN FILE [--force]\n";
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
    QString error;
    const bool made = LargestAdventure::generate(file, &error);
    reportBoxes(prompts);
    if (!made)
        std::cerr << "tw-tool: " << error.toStdString() << '\n';
    return made ? 0 : 1;
}

// Queues the answer a "?" line names; false when the line names none.
bool queueAnswer(Prompts::ScriptedPrompts& prompts, HeadlessHost& host, const QString& line)
{
    const QString word = line.mid(1).section(u' ', 0, 0).toLower();
    const QString rest = line.mid(1).section(u' ', 1);
    static const QList<QPair<QString, Prompts::Answer>> buttons = {
        {QStringLiteral("yes"), Prompts::Yes},       {QStringLiteral("no"), Prompts::No},
        {QStringLiteral("ok"), Prompts::Ok},         {QStringLiteral("abort"), Prompts::Abort},
        {QStringLiteral("retry"), Prompts::Retry},   {QStringLiteral("ignore"), Prompts::Ignore},
    };
    for (const auto& [name, answer] : buttons) {
        if (word == name) {
            prompts.queueAnswer(answer);
            return true;
        }
    }
    if (word == QLatin1String("cancel")) {
        // Cancel answers a box with a Cancel button, and cancels an input box.
        prompts.queueCancel();
        return true;
    }
    if (word == QLatin1String("text")) {
        prompts.queueText(rest);
        return true;
    }
    if (word == QLatin1String("choose")) {
        host.choices.push_back(rest);
        return true;
    }
    return false;
}

int play(const QString& file, quint32 seed)
{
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

    QString story = engine.storyText();
    story.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextStream(stdout) << story;
    reportBoxes(prompts);
    return 0;
}

// Opens an existing adventure; null (after saying why) when it cannot be opened.
ConnectionPtr openAdventure(const QString& file)
{
    if (!AdventureFile::exists(file)) {
        std::cerr << "tw-tool: " << file.toStdString() << " does not exist\n";
        return nullptr;
    }
    try {
        // Only a Taleweave adventure made under this database password is opened.
        return AdventureFile::open(file);
    } catch (const std::exception& e) {
        std::cerr << "tw-tool: " << e.what() << '\n';
        return nullptr;
    }
}

// Every box the import asks is answered Yes (an error box gets its default, Abort, so that a
// failure leaves the file as it was).
int importListing(const QString& listing, const QString& file)
{
    Prompts::ScriptedPrompts prompts;
    const ConnectionPtr cn = openAdventure(file);
    if (!cn)
        return 1;
    const ListingImport::Report report = ListingImport::importListing(*cn, listing);
    cn->Close();
    reportBoxes(prompts);
    if (report.outcome == ListingImport::Outcome::NoRecords)
        QTextStream(stderr) << "tw-tool: " << ListingImport::noRecordsText() << '\n';
    if (report.outcome != ListingImport::Outcome::Imported)
        return 1;
    QString text = ListingImport::summaryText(report);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextStream(stdout) << text << '\n' << ListingImport::noticeText() << '\n';
    return 0;
}

int verify(const QString& file)
{
    Prompts::ScriptedPrompts prompts;
    const ConnectionPtr cn = openAdventure(file);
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

// OUT "-" writes to standard output, which is what git's textconv reads.
int exportText(const QString& file, const QString& out, bool savedGames)
{
    Prompts::ScriptedPrompts prompts;
    const ConnectionPtr cn = openAdventure(file);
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
    const AdventureText::ImportReport report = AdventureText::importTextFile(in, file, force);
    reportBoxes(prompts);
    QString text = AdventureText::reportText(report);
    if (report.outcome == AdventureText::Outcome::Exists)
        text += QStringLiteral(" Give --force to replace it.");
    if (report.outcome != AdventureText::Outcome::Imported) {
        QTextStream(stderr) << "tw-tool: " << text << '\n';
        return 1;
    }
    QTextStream(stdout) << text << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("create"))
        return create(args[1]);
    if (args.size() == 2 && args[0] == QLatin1String("generate-largest"))
        return generateLargest(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("import"))
        return importListing(args[1], args[2]);
    if (args.size() == 2 && args[0] == QLatin1String("verify"))
        return verify(args[1]);
    if (args.size() >= 2 && args.size() <= 4 && args[0] == QLatin1String("export")) {
        QStringList rest = args.mid(2);
        const qsizetype savedGames = rest.removeAll(QStringLiteral("--saved-games"));
        if (rest.size() > 1 || savedGames > 1)
            return usage();
        return exportText(args[1], rest.isEmpty() ? QStringLiteral("-") : rest.first(), savedGames == 1);
    }
    if ((args.size() == 3 || (args.size() == 4 && args[3] == QLatin1String("--force")))
        && args[0] == QLatin1String("import-text"))
        return importText(args[1], args[2], args.size() == 4);
    if (args.size() >= 2 && args[0] == QLatin1String("play")) {
        quint32 seed = 1;
        if (args.size() == 4 && args[2] == QLatin1String("--seed")) {
            bool ok = false;
            seed = args[3].toUInt(&ok);
            if (!ok)
                return usage();
        } else if (args.size() != 2) {
            return usage();
        }
        return play(args[1], seed);
    }
    return usage();
}
