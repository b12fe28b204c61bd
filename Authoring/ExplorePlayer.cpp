/*
 * Plays an adventure with no window so that it can be explored. A Player builds a StoryEngine over
 * a QuietHost, which answers prompts and random draws from a script and a seed, and over a Watch,
 * which marks the messages printed and the entries run in a Reached that is shared across plays.
 * open loads the file and plays its opening. play restores a kept PlayState, rewinds the host to a
 * draw index, enters one line and reports the turn. commandsOf derives candidate lines to enter
 * from the engine's exits, events and objects.
 */
#include "Authoring/ExplorePlayer.h"

#include "Common/ColourValue.h"
#include "Platform/Prompts.h"
#include "Platform/QtText.h"

#include "Core/ExitText.h"

#include <QRandomGenerator>

#include <algorithm>
#include <map>
#include <set>

namespace Explore {

// Union by bitwise or, so merging only ever adds reached records.
void Reached::add(const Reached& other)
{
    locations |= other.locations;
    messages |= other.messages;
    objects |= other.objects;
    events |= other.events;
    status |= other.status;
}

// Only the current location (when in range) and the objects that have been created are marked
// here; messages and entries are marked by the Watch as they happen.
void Reached::visit(const StoryEngine& e)
{
    if (e.lCurrentLocation >= 0 && e.lCurrentLocation < StoryEngine::RecordCount)
        locations.set(std::size_t(e.lCurrentLocation));
    for (std::size_t i = 0; i < e.aObjects.size(); ++i)
        if (e.aObjects[i].obj_location != StoryEngine::NotCreated)
            objects.set(i);
}

// Candidate lines in the order found: exit directions, spelt verbs of events whose first word
// number is 1 to 12, verbs and verb-object pairs of events, then "i" and "r". Because later lines
// are dropped once MaxCommands is reached, this order sets which lines survive.
std::vector<Core::Text> commandsOf(const StoryEngine& e)
{
    std::vector<Core::Text> out;
    std::set<Core::Text> seen;
    const auto add = [&](const Core::Text& line) {
        // seen.insert fails for a repeat, so each line is added at most once, and empty spellings
        // are ignored.
        if (!line.isEmpty() && out.size() < MaxCommands && seen.insert(line).second)
            out.push_back(line);
    };

    // The first spelling of each word number that typing it finds again; but not one that the
    // engine takes as its own redescribe or inventory before any event could see it ("i", "r",
    // "k", "rede…"), while the group has another: "inve" reaches the events that "i" never does.
    const auto engineOwn = [](const Core::Text& w) { return StoryEngine::isRedescribe(w) || StoryEngine::isInventory(w); };
    std::map<std::int32_t, Core::Text> spelling;
    for (const Core::Text& entry : e.sVocab) {
        // An entry is taken as a leading part, a blank, then the word; an entry without a blank is
        // skipped, and the word keeps at most four characters.
        const Core::Size blank = entry.indexOf(u' ');
        if (blank < 0)
            continue;
        const Core::Text word = trimBlanks(entry.mid(blank + 1)).left(4);
        if (word.isEmpty() || word == u"_" || word.contains(u' '))
            continue;
        const std::int32_t number = e.FindWordInArray(word);
        // Numbers of zero or below, and the wildcard, have no spelling to offer.
        if (number <= 0 || number == StoryEngine::WildcardWord)
            continue;
        // The first spelling of a number stays, unless it is the engine's own command and the new
        // one is not.
        const auto it = spelling.find(number);
        if (it == spelling.end())
            spelling.emplace(number, word);
        else if (engineOwn(it->second.toLower()) && !engineOwn(word.toLower()))
            it->second = word;
    }
    const auto spelt = [&](std::int32_t number) {
        const auto it = spelling.find(number);
        return it == spelling.end() ? Core::Text() : it->second;
    };

    for (const auto& exits : e.sLocExit)
        for (const Core::Text& exit : exits)
            ExitText::eachReading(exit, [&](const ExitText::Reading& r) {
                add(r.direction.toString().toLower());
                return false;
            });
    for (std::size_t i = 0; i < e.sEvtAction.size(); ++i)
        if (!e.sEvtAction[i].isEmpty() && e.iEvtWord1No[i] >= 1 && e.iEvtWord1No[i] <= 12)
            add(spelt(e.iEvtWord1No[i]));

    // Names of objects that have a description, each name once, in object order.
    std::vector<Core::Text> objectWords;
    for (const ObjectInfo& o : e.aObjects)
        if (!o.obj_desc.isEmpty() && !o.obj_name.isEmpty()
            && std::find(objectWords.begin(), objectWords.end(), o.obj_name) == objectWords.end())
            objectWords.push_back(o.obj_name);

    // Events with a wildcard first word, or a first word that has no spelling, are skipped. A
    // wildcard second word gives the verb alone and the verb with each object name.
    for (std::size_t i = 0; i < e.sEvtAction.size(); ++i) {
        if (e.sEvtAction[i].isEmpty() || e.iEvtWord1No[i] == StoryEngine::WildcardWord)
            continue;
        const Core::Text verb = spelt(e.iEvtWord1No[i]);
        if (verb.isEmpty())
            continue;
        if (e.iEvtWord2No[i] == StoryEngine::WildcardWord) {
            add(verb);
            for (const Core::Text& object : objectWords)
                add(verb + u' ' + object);
        } else if (const Core::Text noun = spelt(e.iEvtWord2No[i]); !noun.isEmpty()) {
            add(verb + u' ' + noun);
        }
    }
    add(u"i");
    add(u"r");
    return out;
}

// The seed fixes the sequence of random values, so two hosts with the same seed draw the same
// values.
QuietHost::QuietHost(quint32 seed) : m_random(std::make_unique<QRandomGenerator>(seed))
{
    messagesWithinCalls();
}

QuietHost::~QuietHost() = default;

void QuietHost::beginTurn(std::uint32_t draws, std::uint32_t noBits, int scripted)
{
    m_next = draws;
    m_noBits = noBits;
    m_scripted = scripted;
    m_answered = 0;
}

void QuietHost::setForeColour(int, Core::Colour colour)
{
    ColourValue::check(colour.value);
}

void QuietHost::setBackColour(int, Core::Colour colour)
{
    ColourValue::check(colour.value);
}

// Draws are made lazily and kept, so rewinding m_next replays them. For example, after five draws,
// beginTurn(2, ...) makes the next call return the third value again.
double QuietHost::random()
{
    while (m_drawn.size() <= m_next)
        m_drawn.push_back(m_random->generateDouble());
    return m_drawn[m_next++];
}

Core::Answer QuietHost::messageBox(const Core::Text& text, Core::Buttons buttons, Core::Icon, const Core::Text&,
                                   int defaultButton)
{
    lastBox = Core::toQString(text);
    // Yes/No boxes, up to MaxAnswered per turn, are scripted: answer number `at` is No only when
    // at < scripted and bit `at` of noBits is set. With noBits 2 and scripted 2, the answers run
    // Yes, No, then Yes. Other boxes return the default button, clamped into 1..count.
    if ((buttons == Core::Buttons::YesNo || buttons == Core::Buttons::YesNoCancel) && m_answered < Player::MaxAnswered) {
        const int at = m_answered++;
        return at < m_scripted && (m_noBits >> at) & 1 ? Core::No : Core::Yes;
    }
    const QList<Prompts::Answer> answers = Prompts::buttonAnswers(Prompts::Buttons(int(buttons)));
    return Core::Answer(answers.at(qBound(1, defaultButton, int(answers.size())) - 1));
}

// Only the first error's text is kept; every error aborts.
Core::Answer QuietHost::showError(std::int32_t number, const Core::Text& description, const Core::Text& procedure)
{
    if (firstError.isEmpty())
        firstError = QStringLiteral("Error: [%1]  %2  [%3]")
                         .arg(number)
                         .arg(Core::toQString(description), Core::toQString(procedure));
    return Core::Abort;
}

// Marks each printed message and each run entry, when in range, in the shared Reached. For the
// current turn it also tracks the last message and whether the goal message appeared; begin resets
// these per-turn values.
class Player::Watch final : public StoryEngine::PlayWatcher {
public:
    Watch(Reached& reached, std::int32_t goalMessage) : m_reached(reached), m_goalMessage(goalMessage) {}

    std::int32_t lastMessage = -1;
    bool printedGoal = false;

    void begin()
    {
        lastMessage = -1;
        printedGoal = false;
    }
    void messagePrinted(std::int32_t message) override
    {
        lastMessage = message;
        printedGoal = printedGoal || message == m_goalMessage;
        if (message >= 0 && message < StoryEngine::RecordCount)
            m_reached.messages.set(std::size_t(message));
    }
    void entryRan(bool statusTable, int index) override
    {
        if (index >= 0 && index < StoryEngine::TableSize)
            (statusTable ? m_reached.status : m_reached.events).set(std::size_t(index));
    }

private:
    Reached& m_reached;
    std::int32_t m_goalMessage;
};

Player::Player(QString file, quint32 seed, std::int32_t goalMessage)
    : m_file(std::move(file)), m_seed(seed), m_goalMessage(goalMessage)
{
}

Player::~Player() = default;

void Player::make()
{
    // The old engine is destroyed before the host and watcher it was built on are replaced.
    m_engine.reset();
    m_host = std::make_unique<QuietHost>(m_seed);
    m_watch = std::make_unique<Watch>(m_reached, m_goalMessage);
    m_engine = std::make_unique<StoryEngine>(*m_host, EngineSettings::ide());
    // Play keeps no text it does not need: no echo of the line, no history of lines.
    m_engine->setCommandEcho(false);
    m_engine->setWatcher(m_watch.get());
}

void Player::open(std::uint32_t noBits, int scripted)
{
    make();
    m_failure.clear();
    m_host->beginTurn(0, noBits, scripted);
    m_engine->Form_Load();
    m_engine->sessionWork([&] { m_engine->LoadScrivoGame(Core::fromQString(m_file)); });
    // The draws and answers the opening used are kept for later turns to start from.
    m_openingDraws = m_host->draws();
    m_openingAnswered = m_host->answered();
    // The load reads the objects last: a load that got there played its opening.
    const bool loaded = m_engine->rowsFetched().count(u"PopulateObjects") > 0;
    const std::int32_t start = m_engine->lFlags[StoryEngine::FLAG_LOCATION];
    // When the load got through but the session ended at once at a start location with no
    // description, that is named as the cause. Otherwise a failed load or an ended session reports
    // the first error, else the last box, else a fixed text.
    if (loaded && (m_engine->sessionEnded() || m_host->windowClosed()) && start >= 0
        && start < StoryEngine::RecordCount && m_engine->sLocDesc[std::size_t(start)].isEmpty())
        m_failure = QStringLiteral("The adventure could not be played: its start location %1 has no description, "
                                   "so its session ends at once.")
                        .arg(start);
    else if (!loaded || m_engine->sessionEnded() || m_host->windowClosed())
        m_failure = QStringLiteral("The adventure could not be played: %1")
                        .arg(!m_host->firstError.isEmpty() ? m_host->firstError
                             : !m_host->lastBox.isEmpty()  ? m_host->lastBox
                                                           : QStringLiteral("its opening stopped."));
    m_reached.visit(*m_engine);
}

void Player::reopen()
{
    open();
}

Player::Turn Player::play(const PlayState& from, std::uint32_t draws, const Core::Text& line, std::uint32_t noBits,
                          int scripted)
{
    // Each turn starts from the given state and draw index rather than from the previous turn, so
    // any state the caller kept can be played on.
    m_engine->restorePlayState(from);
    m_engine->iHistoryPos = 0;
    m_host->beginTurn(draws, noBits, scripted);
    m_watch->begin();
    m_host->input = line;
    int key = 13;
    m_engine->txtInput_KeyPress(key);

    Turn t;
    t.ended = m_engine->sessionEnded() || m_host->windowClosed();
    t.quit = m_engine->bQuitting;
    t.gameOver = m_engine->bGameOver;
    t.answered = m_host->answered();
    t.draws = m_host->draws();
    t.score = m_engine->lFlags[StoryEngine::FLAG_SCORE];
    t.lastMessage = m_watch->lastMessage;
    t.printedGoal = m_watch->printedGoal;
    // Reached is left unchanged by a turn that ends the session.
    if (!t.ended)
        m_reached.visit(*m_engine);
    return t;
}

} // namespace Explore
