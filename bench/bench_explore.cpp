#include "Authoring/ExplorePlayer.h"
#include "Authoring/Explorer.h"
#include "Common/ColourValue.h"
#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Core/StoryEngine.h"
#include "Engine/HeadlessHost.h"
#include "Platform/Database/Connection.h"
#include "Platform/Database/QtVbError.h"
#include "Platform/Prompts.h"
#include "Platform/QtText.h"
#include "Platform/ScriptedPrompts.h"
#include "bench/BenchFigures.h"
#include "tools/LargestAdventure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

// The explorer on three adventures: the demo, a mid-sized one made here, and the largest the
// format holds (stopped at a number of states, since its paths never end). For each it prints
// the explorer's turns per second on one thread beside the floor, the engine playing the same
// lines from the same kind of states on its own, on a host as quiet as the explorer's (and,
// for reference, on HeadlessHost, which lets messages run before every step and so is slower
// than the explorer's own engine on a full status table); the rate on 1, 2, 4 and 8 threads,
// each beside the engine alone on as many threads with nothing shared; and what the search
// keeps per state beyond the key. Each figure is the best of a few rounds, figure and floor
// taken in turn, each on a thread of its own (this machine's cores are shared and do not all
// run at one speed), and the run fails when one misses its budget, or when the report on 2, 4
// or 8 threads differs from the one on 1.
class BenchExplore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void demo();
    void midSized();
    void largest();

private:
    // The floor's rate may be at most this many times the explorer's: copying and comparing a
    // state may cost at most half a turn.
    static constexpr double TurnBudget = 1.5;
    // The speed-up on four threads, per thread.
    static constexpr double ScalingBudget = 0.7;
    static constexpr int ScalingThreads = 4;
    static constexpr double BytesBudget = 64;
    static constexpr int Threads[] = {1, 2, 4, 8};

    void measure(const char* name, const QString& file, std::int64_t maxStates, int rounds);

    QTemporaryDir m_dir;
    QString m_demo, m_mid, m_largest;
    Prompts::ScriptedPrompts m_prompts; // answers HeadlessHost's boxes (quit's "Are you sure?")
};

namespace {

// ---- A mid-sized adventure ----

// Sixty locations (a walled town of 5 by 11 streets and five rooms behind doors), thirty
// objects to carry, and 300 entries: get and drop for every object, clothes to wear, keys
// and levers that open doors, a buried gem, a chest that holds the crown, and the win: the
// crown dropped where the game began. The status table makes the town talk now and then.
class MidAdventure {
public:
    static constexpr int Rows = 5, Columns = 11, Street = Rows * Columns; // 1 to 55
    static constexpr int Entries = 300;

    // Throws VbError when a row is refused.
    void fill(Connection& cn);

private:
    struct Entry {
        QString word1, word2;
        int number1, number2;
        QString action;
    };
    int message(const QString& text)
    {
        m_messages << text;
        return int(m_messages.size());
    }
    void event(const QString& w1, int n1, const QString& w2, int n2, const QString& action)
    {
        m_events.push_back({w1, w2, n1, n2, action});
    }
    static int at(int row, int column) { return 1 + row * Columns + column; }

    QStringList m_messages;          // message i + 1
    std::vector<Entry> m_events;     // after the six standard ones
    QStringList m_status;
};

void MidAdventure::fill(Connection& cn)
{
    enum Word {
        North = 1, South = 2, East = 3, West = 4, Up = 9, Down = 10, In = 12,
        FirstNoun = 13, Door = 43, Lever = 44, Chest = 45, Sign = 46,
        Get = 100, Drop = 101, Remove = 102, Wear = 103, Wild = 255,
        Examine = 110, Open = 111, Pull = 112, Dig = 113, Read = 114, Eat = 115, Play = 116, Search = 117,
        Score = 118, Help = 119,
    };
    static const char* const Names[30] = {"lamp", "rope", "coin", "sack", "book", "cloa", "hat",  "ring",
                                          "boot", "map",  "bone", "gem",  "knif", "bott", "appl", "brea",
                                          "flut", "mirr", "shie", "swor", "shov", "cand", "scro", "comp",
                                          "whis", "bell", "bras", "silv", "gold", "crow"};
    static const char* const Descriptions[30] = {
        "a brass lamp",     "a coil of rope",    "a bent coin",      "an empty sack",    "a damp book",
        "a woollen cloak",  "a feathered hat",   "a copper ring",    "a pair of boots",  "a torn map",
        "a gnawed bone",    "a green gem",       "a rusty knife",    "a green bottle",   "a red apple",
        "a loaf of bread",  "a wooden flute",    "a cracked mirror", "a dented shield",  "a short sword",
        "a shovel",         "a tallow candle",   "a sealed scroll",  "a compass",        "a tin whistle",
        "a small bell",     "a brass key",       "a silver key",     "a gold key",       "a jewelled crown"};
    constexpr int Cloak = 6, Gem = 12, Apple = 15, Bread = 16, Flute = 17, Shovel = 21, Book = 5, Scroll = 23;
    constexpr int BrassKey = 27, SilverKey = 28, GoldKey = 29, Crown = 30;
    // The doors: where each stands, the room behind it, and the key that opens it (0: a lever).
    struct DoorAt {
        int street, room, key;
    };
    const DoorAt Doors[5] = {{13, 56, BrassKey}, {27, 57, SilverKey}, {31, 58, GoldKey}, {42, 59, 0}, {50, 60, 0}};
    constexpr int DoorFlag = 100, ChestFlag = 110, DugFlag = 111, SnakeFlag = 112, SeenFlag = 120,
                  CrownFlag = 140;
    constexpr int Vault = 58, DigAt = 44, SnakeAt = 33;

    // The locations: the streets, each joined east and west, north and south where the walls
    // leave a gap, a ladder and a well between far corners, and the rooms behind the doors.
    for (int loc = 1; loc <= 60; ++loc) {
        QStringList exits;
        if (loc <= Street) {
            const int row = (loc - 1) / Columns, column = (loc - 1) % Columns;
            if (row > 0 && (column + row) % 3 == 0)
                exits << QStringLiteral("n %1").arg(at(row - 1, column));
            if (row < Rows - 1 && (column + row + 1) % 3 == 0)
                exits << QStringLiteral("s %1").arg(at(row + 1, column));
            if (column < Columns - 1)
                exits << QStringLiteral("e %1").arg(loc + 1);
            if (column > 0)
                exits << QStringLiteral("w %1").arg(loc - 1);
            if (loc == 3)
                exits << QStringLiteral("u 47");
            if (loc == 47)
                exits << QStringLiteral("d 3");
            if (loc == 20)
                exits << QStringLiteral("d 52");
            if (loc == 52)
                exits << QStringLiteral("u 20");
        } else {
            for (const DoorAt& d : Doors)
                if (d.room == loc)
                    exits << QStringLiteral("out %1").arg(d.street);
        }
        QVariantList values{loc, loc <= Street ? QStringLiteral("You are on a cobbled street of the old town, "
                                                                "corner %1. Shuttered houses lean close.")
                                                     .arg(loc)
                                               : QStringLiteral("You are in a dim room behind a heavy door, "
                                                                "room %1. Dust lies thick on the floor.")
                                                     .arg(loc)};
        for (int k = 0; k < 12; ++k)
            values << (k < exits.size() ? QVariant(exits[k]) : QVariant(QMetaType(QMetaType::QString)));
        cn.Execute(QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit2, loc_exit3, "
                                  "loc_exit4, loc_exit5, loc_exit6, loc_exit7, loc_exit8, loc_exit9, loc_exit10, "
                                  "loc_exit11, loc_exit12) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   values);
    }

    // The objects, spread over the streets; the keys behind the doors they do not open, the
    // gem and the crown not there until play makes them.
    for (int o = 1; o <= 30; ++o) {
        int start = 1 + (o * 17) % Street;
        if (o == BrassKey)
            start = 9;
        else if (o == SilverKey)
            start = 56;
        else if (o == GoldKey)
            start = 57;
        else if (o == Shovel)
            start = 59;
        else if (o == Gem || o == Crown)
            start = StoryEngine::NotCreated;
        cn.Execute(QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc, obj_carried, "
                                  "obj_worn) VALUES (?, ?, ?, ?, 0, 0)"),
                   {o, QLatin1String(Descriptions[o - 1]), QLatin1String(Names[o - 1]), start});
    }

    const auto word = [&](int number, const char* text) {
        cn.Execute(QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (?, ?)"),
                   {number, QLatin1String(text)});
    };
    for (int o = 1; o <= 30; ++o)
        word(FirstNoun + o - 1, Names[o - 1]);
    word(Door, "door");
    word(Lever, "leve");
    word(Chest, "ches");
    word(Sign, "sign");
    word(Examine, "exam");
    word(Examine, "x");
    word(Open, "open");
    word(Open, "unlo");
    word(Pull, "pull");
    word(Dig, "dig");
    word(Read, "read");
    word(Eat, "eat");
    word(Play, "play");
    word(Search, "sear");
    word(Score, "scor");
    word(Help, "help");
    const auto noun = [&](int object) { return QLatin1String(Names[object - 1]); };

    // The win comes before the crown's ordinary drop, which it stops.
    event(QStringLiteral("drop"), Drop, noun(Crown), FirstNoun + Crown - 1,
          QStringLiteral("at 1 carried %1 drop %1 plus 30-50 message %2 end done")
              .arg(Crown)
              .arg(message(QStringLiteral("You set the crown down where you began. The bells of the town ring "
                                          "out: you have won."))));
    for (int o = 1; o <= 30; ++o) {
        event(QStringLiteral("get"), Get, noun(o), FirstNoun + o - 1, QStringLiteral("get %1 ok").arg(o));
        event(QStringLiteral("drop"), Drop, noun(o), FirstNoun + o - 1, QStringLiteral("drop %1 ok").arg(o));
    }
    for (int o = Cloak; o <= Cloak + 3; ++o) {
        event(QStringLiteral("wear"), Wear, noun(o), FirstNoun + o - 1, QStringLiteral("wear %1 ok").arg(o));
        event(QStringLiteral("remo"), Remove, noun(o), FirstNoun + o - 1, QStringLiteral("remove %1 ok").arg(o));
    }
    for (int o = 1; o <= 30; ++o)
        event(QStringLiteral("exam"), Examine, noun(o), FirstNoun + o - 1,
              QStringLiteral("present %1 message %2 done")
                  .arg(o)
                  .arg(message(QStringLiteral("It is %1, much as you would expect.").arg(QLatin1String(Descriptions[o - 1])))));

    // The doors: three open with keys, two with levers; "in" goes through an open one.
    const int locked = message(QStringLiteral("The door is locked."));
    const int alreadyOpen = message(QStringLiteral("The door already stands open."));
    const int noHandle = message(QStringLiteral("The door has no handle; there must be another way."));
    const int stuck = message(QStringLiteral("The lever will not move again."));
    const int shut = message(QStringLiteral("The door is shut."));
    const int doorLooks = message(QStringLiteral("A heavy oak door, bound with iron."));
    for (int k = 0; k < 5; ++k) {
        const DoorAt& d = Doors[k];
        const int flag = DoorFlag + k;
        if (d.key) {
            event(QStringLiteral("open"), Open, QStringLiteral("door"), Door,
                  QStringLiteral("at %1 notzero %2 message %3 done").arg(d.street).arg(flag).arg(alreadyOpen));
            event(QStringLiteral("open"), Open, QStringLiteral("door"), Door,
                  QStringLiteral("at %1 carried %2 set %3 plus 30-10 message %4 done")
                      .arg(d.street)
                      .arg(d.key)
                      .arg(flag)
                      .arg(message(QStringLiteral("The key turns and the door swings open."))));
            event(QStringLiteral("open"), Open, QStringLiteral("door"), Door,
                  QStringLiteral("at %1 message %2 done").arg(d.street).arg(locked));
        } else {
            event(QStringLiteral("pull"), Pull, QStringLiteral("leve"), Lever,
                  QStringLiteral("at %1 zero %2 set %2 plus 30-10 message %3 done")
                      .arg(d.street)
                      .arg(flag)
                      .arg(message(QStringLiteral("Somewhere behind the wall a bolt slides back."))));
            event(QStringLiteral("pull"), Pull, QStringLiteral("leve"), Lever,
                  QStringLiteral("at %1 message %2 done").arg(d.street).arg(stuck));
            event(QStringLiteral("open"), Open, QStringLiteral("door"), Door,
                  QStringLiteral("at %1 message %2 done").arg(d.street).arg(noHandle));
        }
        event(QStringLiteral("in"), In, QStringLiteral("_"), Wild,
              QStringLiteral("at %1 notzero %2 goto %3 desc done").arg(d.street).arg(flag).arg(d.room));
        event(QStringLiteral("in"), In, QStringLiteral("_"), Wild,
              QStringLiteral("at %1 message %2 done").arg(d.street).arg(shut));
        event(QStringLiteral("exam"), Examine, QStringLiteral("door"), Door,
              QStringLiteral("at %1 notzero %2 message %3 done").arg(d.street).arg(flag).arg(alreadyOpen));
        event(QStringLiteral("exam"), Examine, QStringLiteral("door"), Door,
              QStringLiteral("at %1 message %2 done").arg(d.street).arg(doorLooks));
    }

    // The chest in the vault, the gem under the cobbles, the snake charmed by the flute.
    event(QStringLiteral("open"), Open, QStringLiteral("ches"), Chest,
          QStringLiteral("at %1 zero %2 create %3 set %2 plus 30-20 message %4 done")
              .arg(Vault)
              .arg(ChestFlag)
              .arg(Crown)
              .arg(message(QStringLiteral("The lid creaks up. Inside lies a jewelled crown."))));
    event(QStringLiteral("open"), Open, QStringLiteral("ches"), Chest,
          QStringLiteral("at %1 message %2 done").arg(Vault).arg(message(QStringLiteral("The chest is empty."))));
    event(QStringLiteral("dig"), Dig, QStringLiteral("_"), Wild,
          QStringLiteral("at %1 carried %2 zero %3 create %4 set %3 plus 30-10 message %5 done")
              .arg(DigAt)
              .arg(Shovel)
              .arg(DugFlag)
              .arg(Gem)
              .arg(message(QStringLiteral("Under a loose cobble something green glints."))));
    event(QStringLiteral("dig"), Dig, QStringLiteral("_"), Wild,
          QStringLiteral("carried %1 message %2 done").arg(Shovel).arg(message(QStringLiteral("You find only mud."))));
    event(QStringLiteral("dig"), Dig, QStringLiteral("_"), Wild,
          QStringLiteral("message %1 done").arg(message(QStringLiteral("With your bare hands?"))));
    for (const int o : {Book, Scroll}) {
        event(QStringLiteral("read"), Read, noun(o), FirstNoun + o - 1,
              QStringLiteral("carried %1 message %2 done")
                  .arg(o)
                  .arg(message(QStringLiteral("The writing speaks of a crown hidden in a vault."))));
        event(QStringLiteral("read"), Read, noun(o), FirstNoun + o - 1,
              QStringLiteral("present %1 message %2 done")
                  .arg(o)
                  .arg(message(QStringLiteral("You would have to pick it up first."))));
    }
    for (const int street : {1, 11, 23, 35, 55})
        event(QStringLiteral("read"), Read, QStringLiteral("sign"), Sign,
              QStringLiteral("at %1 message %2 done")
                  .arg(street)
                  .arg(message(QStringLiteral("The sign on corner %1 is worn almost smooth.").arg(street))));
    for (const int o : {Apple, Bread})
        event(QStringLiteral("eat"), Eat, noun(o), FirstNoun + o - 1,
              QStringLiteral("carried %1 destroy %1 plus 30-1 message %2 done")
                  .arg(o)
                  .arg(message(QStringLiteral("Delicious."))));
    event(QStringLiteral("play"), Play, noun(Flute), FirstNoun + Flute - 1,
          QStringLiteral("carried %1 at %2 zero %3 set %3 message %4 done")
              .arg(Flute)
              .arg(SnakeAt)
              .arg(SnakeFlag)
              .arg(message(QStringLiteral("The snake sways, charmed, and slithers away."))));
    event(QStringLiteral("play"), Play, noun(Flute), FirstNoun + Flute - 1,
          QStringLiteral("carried %1 message %2 done").arg(Flute).arg(message(QStringLiteral("A thin tune."))));
    // The snake guards the way south of its corner until charmed.
    event(QStringLiteral("s"), South, QStringLiteral("_"), Wild,
          QStringLiteral("at %1 zero %2 message %3 done")
              .arg(SnakeAt)
              .arg(SnakeFlag)
              .arg(message(QStringLiteral("A snake rears up and will not let you pass."))));
    event(QStringLiteral("s"), South, QStringLiteral("_"), Wild,
          QStringLiteral("at %1 goto %2 desc done").arg(SnakeAt).arg(SnakeAt + Columns));
    const int nothing = message(QStringLiteral("You search but find nothing of interest."));
    for (int street = 2; street <= Street; street += 2)
        event(QStringLiteral("sear"), Search, QStringLiteral("_"), Wild,
              QStringLiteral("at %1 message %2 done").arg(street).arg(nothing));
    event(QStringLiteral("scor"), Score, QStringLiteral("_"), Wild, QStringLiteral("score done"));
    event(QStringLiteral("help"), Help, QStringLiteral("_"), Wild,
          QStringLiteral("message %1 done").arg(message(QStringLiteral("Find the crown and bring it home."))));

    // The status table: first visits to the rooms behind the doors score, the crown weighs
    // on you, and the town talks in every street now and then.
    for (int k = 0; k < 5; ++k)
        m_status << QStringLiteral("at %1 zero %2 set %2 plus 30-5 message %3")
                        .arg(Doors[k].room)
                        .arg(SeenFlag + k)
                        .arg(message(QStringLiteral("You are the first here in a hundred years.")));
    m_status << QStringLiteral("carried %1 zero %2 set %2 message %3")
                    .arg(Crown)
                    .arg(CrownFlag)
                    .arg(message(QStringLiteral("The crown is heavier than it looks.")));
    m_status << QStringLiteral("present %1 chance 30 message %2")
                    .arg(Gem)
                    .arg(message(QStringLiteral("The gem catches the light.")));
    static const char* const Sounds[] = {"A dog barks somewhere.",       "A shutter bangs in the wind.",
                                         "Footsteps echo, then stop.",   "A cat watches you from a sill.",
                                         "Rain drips from the gutters.", "A bell tolls far off."};
    QList<int> sounds;
    for (const char* s : Sounds)
        sounds << message(QLatin1String(s));
    const int standard = 6;
    for (int i = 0; standard + int(m_events.size()) + int(m_status.size()) < Entries; ++i) {
        if (i < 60)
            m_status << QStringLiteral("at %1 chance 10 message %2").arg(1 + i).arg(sounds[i % sounds.size()]);
        else
            m_status << QStringLiteral("present %1 chance 5 message %2")
                            .arg(1 + (i - 60) % 30)
                            .arg(sounds[i % sounds.size()]);
    }
    if (standard + int(m_events.size()) + int(m_status.size()) != Entries || m_messages.size() > 255)
        throw VbError(9, QStringLiteral("the mid-sized adventure does not hold its %1 entries").arg(Entries));

    for (qsizetype m = 0; m < m_messages.size(); ++m)
        cn.Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (?, ?)"), {int(m + 1), m_messages[m]});
    for (const Entry& e : m_events)
        cn.Execute(QStringLiteral("INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {e.word1, e.word2, e.action, e.number1, e.number2});
    for (const QString& s : m_status)
        cn.Execute(QStringLiteral("INSERT INTO Status (evt_word, evt_action) VALUES (?, ?)"), {QString(), s});
    cn.Execute(QStringLiteral("UPDATE Sys SET sys_advname = ?, sys_startlocation = ?, sys_objcarried = ?"),
               {QStringLiteral("The Old Town"), 1, 4});
}

bool makeMidSized(const QString& path, QString* why)
{
    try {
        const ConnectionPtr cn = AdventureSchema::buildAdventure(path, [&](Connection& c) {
            if (!StandardContent::LoadStandardContent(c))
                return false;
            MidAdventure().fill(c);
            return true;
        });
        if (!cn) {
            *why = QStringLiteral("the mid-sized adventure could not be made");
            return false;
        }
        cn->Close();
    } catch (const VbError& e) {
        *why = descriptionOf(e);
        return false;
    }
    return true;
}

// ---- Where the figures run ----

// Runs `work` on a thread of its own: a new thread starts on a core that is free at the time,
// where the calling thread would stay on its core however busy that is, and this machine's
// cores are shared and do not all run at one speed.
template <typename F>
void onFreshThread(F&& work)
{
    std::thread(std::forward<F>(work)).join();
}

// ---- The floor ----

// The explorer's own host: the engine alone plays in it as it does in the explorer.
using Explore::QuietHost;

void typeLine(QuietHost& host, const Core::Text& line)
{
    host.input = line;
}
void typeLine(HeadlessHost& host, const Core::Text& line)
{
    host.input = Core::toQString(line);
}
bool inputOn(const QuietHost& host)
{
    return host.inputEnabled && !host.windowClosed();
}
bool inputOn(const HeadlessHost& host)
{
    return host.inputEnabled && !host.closed;
}

struct FloorRun {
    double turnsPerSecond = 0;
    std::size_t lines = 0;
};

// What the next turn depends on, as bytes that are equal exactly when two states are: the
// location, the flags but the turns, and every object's place.
QByteArray stateBytes(const PlayState& s)
{
    std::array<std::int32_t, StoryEngine::FlagCount> flags = s.flags;
    flags[StoryEngine::FLAG_TURNS] = 0;
    QByteArray b;
    b.append(reinterpret_cast<const char*>(&s.location), sizeof s.location);
    b.append(reinterpret_cast<const char*>(flags.data()), qsizetype(sizeof flags));
    for (const PlayState::Object& o : s.objects) {
        b.append(reinterpret_cast<const char*>(&o.location), sizeof o.location);
        b.append(reinterpret_cast<const char*>(&o.startloc), sizeof o.startloc);
        b.append(char((o.worn ? 1 : 0) | (o.carried ? 2 : 0)));
    }
    return b;
}

// The engine on its own, as the whole-table turn's benchmark plays it: the explorer's lines
// typed in turn, each turn timed alone, with no echo of the line, as the explorer plays. The
// turns start from the states the explorer's first rounds play from: the opening and those
// its lines lead to, breadth first, each put back untimed before its turn. Nothing of the
// explorer is timed: no state is copied, encoded or compared. `prompts` answers HeadlessHost's
// boxes (none for QuietHost, which answers its own); `start`, when given, holds the timed turns
// back until every thread that shares it is ready.
template <typename Host>
FloorRun floorRun(const QString& file, std::int64_t turns, Prompts::ScriptedPrompts* prompts,
                  std::latch* start = nullptr)
{
    Host host;
    StoryEngine engine(host, EngineSettings::ide());
    engine.setCommandEcho(false);
    engine.Form_Load();
    engine.sessionWork([&] { engine.LoadScrivoGame(Core::fromQString(file)); });
    // A thread that fails still lets the others start.
    const auto failed = [&] {
        if (start)
            start->count_down();
        return FloorRun{};
    };
    if (engine.sessionEnded() || !inputOn(host))
        return failed();
    const std::vector<Core::Text> lines = Explore::commandsOf(engine);
    if (lines.empty())
        return failed();
    const auto play = [&](const PlayState& from, const Core::Text& line) {
        engine.restorePlayState(from);
        engine.iHistoryPos = 0; // as the explorer plays: no line history to shift along
        typeLine(host, line);
        int key = 13;
        QElapsedTimer t;
        t.start();
        engine.txtInput_KeyPress(key);
        const qint64 ns = t.nsecsElapsed();
        if (prompts && prompts->shown().size() > 1000)
            prompts->clear(); // quit's boxes, which the scripted prompts keep
        return engine.sessionEnded() || !inputOn(host) ? -1 : ns;
    };

    // The states to play from, as the explorer keeps them: no story, no objects text.
    constexpr std::size_t Kept = 64;
    PlayState opening = engine.playState();
    opening.sessionSize = opening.storySize = 0;
    opening.objectsHere.clear();
    std::vector<PlayState> from{opening};
    QSet<QByteArray> seen{stateBytes(opening)};
    for (std::size_t parent = 0; parent < from.size() && from.size() < Kept; ++parent) {
        for (std::size_t l = 0; l < lines.size() && from.size() < Kept; ++l) {
            if (play(from[parent], lines[l]) < 0)
                return failed();
            if (engine.bGameOver || engine.bQuitting)
                continue;
            PlayState next = engine.playState();
            next.sessionSize = next.storySize = 0;
            next.objectsHere.clear();
            if (QByteArray bytes = stateBytes(next); !seen.contains(bytes)) {
                seen.insert(std::move(bytes));
                from.push_back(std::move(next));
            }
        }
    }

    // The lines in turn, a run of them from each state, as the explorer plays every line from
    // one state before the next; runs of at most Run lines, so that however few turns there are
    // they start from many states.
    constexpr std::size_t Run = 64;
    const std::size_t run = std::min(Run, lines.size());
    if (start)
        start->arrive_and_wait();
    qint64 ns = 0;
    for (std::int64_t i = 0; i < turns; ++i) {
        const auto n = std::size_t(i);
        const qint64 t = play(from[(n / run) % from.size()], lines[n % lines.size()]);
        if (t < 0)
            return {};
        ns += t;
    }
    return {double(turns) / (double(ns) / 1e9), lines.size()};
}

// The engine alone on `threads` threads at once, each with its own engine and nothing shared:
// what this machine gives for that many threads of this work, beside which the explorer's
// speed-up can be read. The threads start their turns together and play as many each, so the
// slowest one's rate, times the threads, is what they gave together; 0 when one could not play.
double parallelFloor(const QString& file, int threads, std::int64_t turns)
{
    std::latch start(threads);
    std::vector<FloorRun> runs(static_cast<std::size_t>(threads));
    std::vector<std::thread> crew;
    for (int k = 0; k < threads; ++k)
        crew.emplace_back([&, k] { runs[std::size_t(k)] = floorRun<QuietHost>(file, turns, nullptr, &start); });
    for (std::thread& t : crew)
        t.join();
    double slowest = runs.front().turnsPerSecond;
    for (const FloorRun& r : runs)
        slowest = std::min(slowest, r.turnsPerSecond);
    return slowest > 0 ? slowest * threads : 0;
}

} // namespace

void BenchExplore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Every run plays a copy, so nothing the floor or the explorer does touches the demo.
    m_demo = m_dir.filePath(QStringLiteral("demo.sk"));
    QVERIFY2(QFile::copy(QStringLiteral(TW_DEMO), m_demo), TW_DEMO);
    QFile::setPermissions(m_demo, QFile::ReadOwner | QFile::WriteOwner);
    m_mid = m_dir.filePath(QStringLiteral("mid.sk"));
    QString why;
    QVERIFY2(makeMidSized(m_mid, &why), qPrintable(why));
    m_largest = m_dir.filePath(QStringLiteral("largest.sk"));
    const auto made = LargestAdventure::generate(m_largest);
    QVERIFY2(made.ok(), qPrintable(made.reason));
    std::printf("explore-bench cores=%d (std::thread says %u)\n", QThread::idealThreadCount(),
                std::thread::hardware_concurrency());
    std::fflush(stdout);
}

void BenchExplore::measure(const char* name, const QString& file, std::int64_t maxStates, int rounds)
{
    constexpr int Counts = int(std::size(Threads));
    double best[Counts] = {};
    double alone[Counts] = {}; // the engine alone on as many threads, nothing shared
    double floor = 0, headless = 0;
    std::size_t lines = 0;
    Explore::Report reference;
    QStringList mismatches;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < Counts; ++k) {
            Explore::Options options;
            options.threads = Threads[k];
            options.maxStates = maxStates;
            Explore::Report r;
            onFreshThread([&] { r = Explore::explore(file, options); });
            QVERIFY2(r.ok(), qPrintable(r.reason));
            QVERIFY(r.turns > 0 && r.seconds > 0);
            if (round == 0 && k == 0)
                reference = r;
            else if (r.lines() != reference.lines() && !mismatches.contains(QString::number(Threads[k])))
                mismatches << QString::number(Threads[k]);
            best[k] = std::max(best[k], double(r.turns) / r.seconds);
            // The floor right after each figure: every line many times over, as many turns as
            // half a search up to a fraction of a second's worth.
            const std::int64_t turns = std::clamp<std::int64_t>(reference.turns / 2, 2000, 20000);
            if (k > 0) {
                const double a = parallelFloor(file, Threads[k], turns);
                QVERIFY2(a > 0, "the engine could not play the adventure on its own");
                alone[k] = std::max(alone[k], a);
            } else {
                FloorRun f;
                onFreshThread([&] { f = floorRun<QuietHost>(file, turns, nullptr); });
                QVERIFY2(f.turnsPerSecond > 0, "the engine could not play the adventure on its own");
                floor = std::max(floor, f.turnsPerSecond);
                alone[0] = floor;
                lines = f.lines;
                // For reference: the same on HeadlessHost.
                FloorRun h;
                onFreshThread([&] { h = floorRun<HeadlessHost>(file, turns, &m_prompts); });
                QVERIFY2(h.turnsPerSecond > 0, "the engine could not play the adventure on HeadlessHost");
                headless = std::max(headless, h.turnsPerSecond);
            }
        }
    }

    const int cores = QThread::idealThreadCount();
    const double turnRatio = floor / best[0];
    const auto scaling = std::find(std::begin(Threads), std::end(Threads), ScalingThreads) - std::begin(Threads);
    const double speedUp = best[scaling] / best[0];
    const double wantedSpeedUp = ScalingBudget * ScalingThreads;
    std::printf("explore-bench %s: %lld states, %lld turns, %s, %zu lines tried in every state, best of %d rounds\n",
                name, qlonglong(reference.states), qlonglong(reference.turns),
                reference.complete ? "complete" : qPrintable(QStringLiteral("stopped at %1 states").arg(maxStates)),
                lines, rounds);
    std::printf("explore-bench %s turns_per_s_per_thread=%.0f floor_per_s=%.0f ratio=%.2f budget=%.2f %s "
                "(on HeadlessHost the engine alone plays %.0f per s)\n",
                name, best[0], floor, turnRatio, TurnBudget, turnRatio <= TurnBudget ? "pass" : "MISSED", headless);
    // Beside each speed-up, the engine's own on as many threads with nothing shared: what this
    // machine gives for the work, whatever the explorer does.
    for (int k = 0; k < Counts; ++k) {
        const double s = best[k] / best[0];
        const QByteArray machine = QStringLiteral("the engine alone: %1 per s, speedup=%2")
                                       .arg(alone[k], 0, 'f', 0)
                                       .arg(alone[k] / alone[0], 0, 'f', 2)
                                       .toUtf8();
        if (Threads[k] != ScalingThreads)
            std::printf("explore-bench %s threads=%d turns_per_s=%.0f speedup=%.2f (%s)\n", name, Threads[k], best[k],
                        s, machine.constData());
        else if (cores < ScalingThreads)
            std::printf("explore-bench %s threads=%d turns_per_s=%.0f speedup=%.2f budget=%.2f not judged: "
                        "this machine has %d cores (%s)\n",
                        name, Threads[k], best[k], s, wantedSpeedUp, cores, machine.constData());
        else
            std::printf("explore-bench %s threads=%d turns_per_s=%.0f speedup=%.2f budget=%.2f %s, %d cores (%s)\n",
                        name, Threads[k], best[k], s, wantedSpeedUp, s >= wantedSpeedUp ? "pass" : "MISSED", cores,
                        machine.constData());
    }
    std::printf("explore-bench %s bytes_per_state=%.1f key_bytes_per_state=%.1f budget=%.0f %s\n", name,
                reference.bytesPerState, reference.keyBytesPerState, BytesBudget,
                reference.bytesPerState <= BytesBudget ? "pass" : "MISSED");
    const QStringList report = reference.lines();
    constexpr int Shown = 12;
    std::printf("explore-bench %s report on 1 thread (%lld lines), the same on 2, 4 and 8 threads: %s\n", name,
                qlonglong(report.size()),
                mismatches.isEmpty() ? "yes" : qPrintable(QStringLiteral("NO, it differs on %1").arg(mismatches.join(u','))));
    for (qsizetype i = 0; i < report.size(); ++i) {
        if (i < Shown || i == report.size() - 1)
            std::printf("    %s\n", qPrintable(report[i]));
        else if (i == Shown)
            std::printf("    ... %lld more lines ...\n", qlonglong(report.size() - Shown - 1));
    }
    std::fflush(stdout);

    QStringList missed;
    if (!mismatches.isEmpty())
        missed << QStringLiteral("the report differs on %1 threads").arg(mismatches.join(u','));
    if (turnRatio > TurnBudget)
        missed << QStringLiteral("the engine alone plays %1 times the explorer's turns; the budget is %2")
                      .arg(turnRatio, 0, 'f', 2)
                      .arg(TurnBudget, 0, 'f', 2);
    if (cores >= ScalingThreads && speedUp < wantedSpeedUp)
        missed << QStringLiteral("%1 threads play %2 times one thread's turns; the budget is %3")
                      .arg(ScalingThreads)
                      .arg(speedUp, 0, 'f', 2)
                      .arg(wantedSpeedUp, 0, 'f', 2);
    if (reference.bytesPerState > BytesBudget)
        missed << QStringLiteral("%1 bytes kept per state beyond the key; the budget is %2")
                      .arg(reference.bytesPerState, 0, 'f', 1)
                      .arg(BytesBudget, 0, 'f', 0);
    for (const QString& m : missed)
        BenchFigures::printMiss(name, qPrintable(m));
    std::fflush(stdout);
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral("; "))));
}

// The demo's paths all end: the search is complete.
void BenchExplore::demo()
{
    measure("demo", m_demo, 1'000'000, 7);
}

// Thirty objects that can be left anywhere: no search of it ends in seconds. The search runs
// in rounds and stops after the one that reaches the limit: 500 states are some 70,000 turns.
void BenchExplore::midSized()
{
    measure("mid-sized", m_mid, 500, 5);
}

// About a thousand lines from every state, each turn walking a full status table: 500 states
// are some fifty states played from, seconds on one thread, in rounds enough to keep eight
// threads busy but the first two (the opening alone, then the fourteen states next to it).
void BenchExplore::largest()
{
    measure("largest", m_largest, 500, 5);
}

QTEST_GUILESS_MAIN(BenchExplore)
#include "bench_explore.moc"
