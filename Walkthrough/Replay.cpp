#include "Walkthrough/Replay.h"

#include "Common/Globals.h"
#include "Common/Format/SpareFiles.h"
#include "Engine/HeadlessHost.h"
#include "Core/StoryEngine.h"
#include "Walkthrough/AnswerNotation.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>

#include <deque>

namespace Walkthrough {

namespace {

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    constexpr qsizetype most = 200;
    if (text.size() > most)
        text = text.left(most) + QStringLiteral("…");
    return text;
}

QString boxName(const QString& title, const QString& text)
{
    return QStringLiteral("\"%1: %2\"").arg(oneLine(title), oneLine(text));
}

// The answers of one turn, shared by the boxes and the saved-game chooser, and what became of
// them.
struct TurnScript {
    Replay::Mode mode = Replay::Mode::Check;
    std::deque<std::pair<QString, std::optional<BoxAnswer>>> queued; // the line, and what it says
    qsizetype recorded = 0; // how many answers the turn was given
    QStringList given;    // every answer given during the turn, as lines
    QStringList problems;

    void begin(const QStringList& answers)
    {
        queued.clear();
        given.clear();
        problems.clear();
        recorded = answers.size();
        for (const QString& line : answers)
            queued.emplace_back(line, parseAnswer(line));
    }

    // The next recorded answer when it is of one of the kinds the box takes; none (the box
    // gets its default) otherwise, which in a check fails the turn.
    template <typename Fits>
    std::optional<BoxAnswer> take(Fits&& fits, const QString& box)
    {
        if (!queued.empty() && queued.front().second && fits(*queued.front().second)) {
            BoxAnswer a = *queued.front().second;
            queued.pop_front();
            return a;
        }
        if (mode == Replay::Mode::Check)
            problems << QStringLiteral("A box appeared where none was recorded: %1.").arg(box);
        return std::nullopt;
    }

    // The answers that no box asked for; their places among the turn's answers go to
    // *unasked. Boxes take answers from the front only, so those left are the last ones.
    void finish(QStringList* warnings, QList<qsizetype>* unasked)
    {
        for (qsizetype i = 0; i < qsizetype(queued.size()); ++i) {
            const auto& [line, answer] = queued[std::size_t(i)];
            if (unasked)
                *unasked << recorded - qsizetype(queued.size()) + i;
            const QString problem = answer
                ? QStringLiteral("The recorded answer \"%1\" was not asked for by any box.").arg(oneLine(line))
                : QStringLiteral("The recorded answer \"%1\" cannot be read.").arg(oneLine(line));
            if (mode == Replay::Mode::Check)
                problems << problem;
            else if (warnings)
                *warnings << problem;
        }
        queued.clear();
    }
};

class ReplayPrompts final : public Prompts::Host {
public:
    explicit ReplayPrompts(TurnScript& script) : m_script(script) {}

    Prompts::Answer message(const Prompts::MessageBox& box) override
    {
        const QList<Prompts::Answer> answers = Prompts::buttonAnswers(box.buttons);
        Prompts::Answer answer = answers.at(qBound(1, box.defaultButton, int(answers.size())) - 1);
        const auto fits = [&](const BoxAnswer& a) {
            return (a.kind == BoxAnswer::Button && answers.contains(a.button))
                || (a.kind == BoxAnswer::Cancel && answers.contains(Prompts::Cancel));
        };
        if (const auto a = m_script.take(fits, boxName(box.title, box.text)))
            answer = a->kind == BoxAnswer::Cancel ? Prompts::Cancel : a->button;
        m_script.given << buttonLine(answer);
        return answer;
    }

    std::optional<QString> input(const Prompts::InputBox& box) override
    {
        const auto fits = [](const BoxAnswer& a) { return a.kind == BoxAnswer::Text || a.kind == BoxAnswer::Cancel; };
        const auto a = m_script.take(fits, boxName(box.title, box.prompt));
        if (a && a->kind == BoxAnswer::Text) {
            m_script.given << answerLine(*a);
            return a->text;
        }
        // An input box with no recorded text is cancelled, as a scripted one is.
        m_script.given << QStringLiteral("?cancel");
        return std::nullopt;
    }

    // The story engine asks for none of these; a play that did would be no walkthrough.
    std::optional<QString> file(const Prompts::FileDialog& dialog) override
    {
        refuse(QStringLiteral("file dialog \"%1\"").arg(oneLine(dialog.title)));
        return std::nullopt;
    }
    std::optional<QColor> colour(const QColor&, const QString& title) override
    {
        refuse(QStringLiteral("colour dialog \"%1\"").arg(oneLine(title)));
        return std::nullopt;
    }
    std::optional<QFont> font(const QFont&, const QString& title) override
    {
        refuse(QStringLiteral("font dialog \"%1\"").arg(oneLine(title)));
        return std::nullopt;
    }
    int exec(QDialog&) override
    {
        refuse(QStringLiteral("window"));
        return 0; // rejected, never shown
    }

private:
    void refuse(const QString& what)
    {
        m_script.problems << QStringLiteral("A %1 appeared, which a walkthrough cannot answer.").arg(what);
    }

    TurnScript& m_script;
};

// The headless host, keeping the text of the turn being played: what was appended to the
// story, less what its end lost. A cleared story keeps its turn's text: the player read it.
class ReplayHost final : public HeadlessHost {
public:
    ReplayHost(quint32 seed, TurnScript& script) : HeadlessHost(seed), m_script(script) {}

    QString turnText;

    void storyAppended(const QString& added) override
    {
        HeadlessHost::storyAppended(added);
        turnText += added;
    }
    void storyReplaced(const QString& whole) override
    {
        HeadlessHost::storyReplaced(whole);
        // Only an emptied story is replaced whole; keep the memory of a long play bounded.
        story.clear();
    }
    void storyTruncated(qsizetype removed, QStringView whole) override
    {
        HeadlessHost::storyTruncated(removed, whole);
        turnText.chop(qMin(removed, turnText.size()));
    }
    void showSavedGameChooser(const QStringList& names) override
    {
        const auto fits = [](const BoxAnswer& a) { return a.kind == BoxAnswer::Choose; };
        const auto a = m_script.take(fits, QStringLiteral("\"Load Game\""));
        const QString choice = a ? a->text : QString();
        m_script.given << answerLine(BoxAnswer{BoxAnswer::Choose, Prompts::Ok, choice});
        choices.push_back(choice);
        HeadlessHost::showSavedGameChooser(names);
    }

private:
    TurnScript& m_script;
};

// Installs a prompts host for the length of a scope.
class HostScope {
public:
    explicit HostScope(Prompts::Host* host) : m_previous(Prompts::setHost(host)) {}
    ~HostScope() { Prompts::setHost(m_previous); }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    Prompts::Host* m_previous;
};

} // namespace

int RunResult::firstFailure() const
{
    for (const TurnOutcome& t : turns) {
        if (!t.passed())
            return t.turn;
    }
    return -1;
}

namespace {
constexpr char CopyFolderPrefix[] = "taleweave-replay-";
}

QString copyFolderPattern()
{
    return QLatin1String(CopyFolderPrefix) + u'*';
}

struct Replay::Impl {
    Impl(const QString& file, Walkthrough w, Mode m)
        : adventureFile(file), walkthrough(std::move(w)), mode(m), host(walkthrough.seed, script), prompts(script)
    {
        script.mode = mode;
    }

    QString adventureFile;
    Walkthrough walkthrough;
    Mode mode;
    TurnScript script;
    ReplayHost host;
    ReplayPrompts prompts;
    std::unique_ptr<StoryEngine> engine;
    // Held while the replay lives, so that a copy left by a killed run is known as nobody's.
    SpareFiles::Held copyFolder;
    QString copy;
    RunResult result;
    QStringList warnings;
    QList<std::pair<int, qsizetype>> unasked;
    int played = 0;

    ~Impl() { copyFolder.remove(); }

    bool open()
    {
        QString why;
        copyFolder = SpareFiles::createFolder(QDir::tempPath(), QLatin1String(CopyFolderPrefix), &why);
        if (!copyFolder.isHeld()) {
            result.error = QStringLiteral("No folder for a copy of the adventure could be made: %1").arg(why);
            return false;
        }
        copy = QDir(copyFolder.path()).filePath(QFileInfo(adventureFile).fileName());
        if (!QFile::copy(adventureFile, copy)) {
            result.error = QStringLiteral("The adventure %1 could not be read.").arg(adventureFile);
            return false;
        }
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        engine = std::make_unique<StoryEngine>(host, EngineSettings::ide());
        return true;
    }

    void playTurn(int k)
    {
        const Turn& turn = walkthrough.turns[k];
        script.begin(turn.answers);
        host.turnText.clear();
        TurnOutcome outcome;
        outcome.turn = k;
        outcome.command = turn.command;
        outcome.approved = turn.approved;
        {
            const HostScope scope(&prompts);
            if (k == 0) {
                engine->Form_Load();
                engine->sessionWork([&] { engine->LoadScrivoGame(copy); });
            } else if (host.closed || engine->sessionEnded()) {
                script.problems << QStringLiteral("The story had ended before this line was typed.");
            } else {
                host.input = turn.command;
                int key = 13;
                engine->txtInput_KeyPress(key);
            }
        }
        QList<qsizetype> left;
        script.finish(&warnings, &left);
        for (const qsizetype i : left)
            unasked.emplace_back(k, i);
        outcome.actual = host.turnText;
        outcome.problems = script.problems;
        if (mode == Mode::Record) {
            walkthrough.turns[k].approved = outcome.actual;
            walkthrough.turns[k].answers = script.given;
            outcome.approved = outcome.actual;
        }
        result.turns << outcome;
    }
};

Replay::Replay(const QString& adventureFile, Walkthrough walkthrough, Mode mode)
    : d(std::make_unique<Impl>(adventureFile, std::move(walkthrough), mode))
{
}

Replay::~Replay() = default;

int Replay::turnCount() const
{
    return int(d->walkthrough.turns.size());
}

int Replay::turnsPlayed() const
{
    return d->played;
}

void Replay::step()
{
    if (atEnd())
        return;
    if (d->played == 0 && !d->open()) {
        d->played = turnCount();
        return;
    }
    d->playTurn(d->played++);
}

const RunResult& Replay::runToEnd()
{
    while (!atEnd())
        step();
    return d->result;
}

const RunResult& Replay::result() const
{
    return d->result;
}

Walkthrough Replay::played() const
{
    return d->walkthrough;
}

QStringList Replay::warnings() const
{
    return d->warnings;
}

QList<std::pair<int, qsizetype>> Replay::unasked() const
{
    return d->unasked;
}

RunResult check(const QString& adventureFile, const Walkthrough& walkthrough)
{
    Replay replay(adventureFile, walkthrough);
    return replay.runToEnd();
}

QList<Turn> turnsOfScript(const QStringList& script, QStringList* warnings)
{
    QList<Turn> turns(1);
    Turn pending;
    for (const QString& line : script) {
        if (line.startsWith(u'?')) {
            if (!parseAnswer(line) && warnings)
                *warnings << QStringLiteral("\"%1\" names no answer; it is left out.").arg(oneLine(line));
            else
                pending.answers << line;
            continue;
        }
        pending.command = line;
        turns << pending;
        pending = Turn{};
    }
    if (!pending.answers.isEmpty() && warnings)
        *warnings << QStringLiteral("The answers after the last line answer nothing; they are left out.");
    return turns;
}

Recording record(const QString& adventureFile, const QString& name, quint32 seed, const QStringList& script,
                 const QStringList& openingAnswers)
{
    const auto refuse = [](const QString& why, RecordOutcome outcome = RecordOutcome::BadAnswer) {
        Recording refused;
        refused.outcome = outcome;
        refused.reason = why;
        return refused;
    };
    // An answer goes with the line typed after it; one that answers no box would be stored as
    // something other than what was typed (the box gets its default), so the recording ends.
    const auto answersNothing = [&](qsizetype at) {
        return refuse(QStringLiteral("Line %1 (\"%2\") answers no box: an answer comes before the line whose box it "
                                     "answers. Nothing was recorded.")
                          .arg(at + 1)
                          .arg(oneLine(script[at])));
    };
    // Where each turn's answers are in the script; the opening has none, and the last list
    // holds the answers after the last line.
    QList<QList<qsizetype>> answerLines(2);
    for (qsizetype at = 0; at < script.size(); ++at) {
        const QString& line = script[at];
        if (!line.startsWith(u'?')) {
            answerLines.append(QList<qsizetype>{});
            continue;
        }
        if (!parseAnswer(line))
            return refuse(QStringLiteral("Line %1 (\"%2\") names no answer. Nothing was recorded.").arg(at + 1).arg(oneLine(line)));
        answerLines.last() << at;
    }
    if (!answerLines.last().isEmpty())
        return answersNothing(answerLines.last().first());
    for (const QString& line : openingAnswers)
        if (!parseAnswer(line))
            return refuse(QStringLiteral("The opening's answer \"%1\" names no answer. Nothing was recorded.").arg(oneLine(line)));

    Walkthrough w;
    w.name = name;
    w.seed = seed;
    w.turns = turnsOfScript(script, nullptr);
    w.turns[0].answers = openingAnswers;
    Replay replay(adventureFile, w, Replay::Mode::Record);
    while (!replay.atEnd()) {
        replay.step();
        if (!replay.result().error.isEmpty())
            return refuse(replay.result().error, RecordOutcome::Unplayable);
        if (const QList<std::pair<int, qsizetype>> left = replay.unasked(); !left.isEmpty()) {
            if (left.first().first == 0)
                return refuse(QStringLiteral("The opening's answer \"%1\" answers no box. Nothing was recorded.")
                                  .arg(oneLine(openingAnswers.value(left.first().second))));
            return answersNothing(answerLines.value(left.first().first).value(left.first().second));
        }
    }
    const RunResult& result = replay.result();
    Recording recorded;
    recorded.warnings << replay.warnings();
    w = replay.played();
    // Lines after the story ended were never played: they are no part of the walkthrough.
    for (const TurnOutcome& t : result.turns) {
        if (!t.problems.isEmpty()) {
            recorded.warnings
                << QStringLiteral("Line %1 and after were not played: %2").arg(t.turn).arg(t.problems.join(u' '));
            w.turns.resize(t.turn);
            break;
        }
    }
    w.recorded = w.approved = QDateTime::currentDateTimeUtc();
    recorded.walkthrough = std::move(w);
    return recorded;
}

} // namespace Walkthrough
