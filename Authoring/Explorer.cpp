#include "Authoring/Explorer.h"

#include "Authoring/ExploreState.h"
#include "Authoring/ExplorePlayer.h"
#include "Common/Format/AdventureFile.h"
#include "Common/Format/SpareFiles.h"
#include "Common/Format/StandardContent.h"
#include "Core/ActionSteps.h"
#include "Core/ExitText.h"
#include "Platform/Database/SqliteStatement.h"
#include "Platform/QtText.h"
#include "Walkthrough/Replay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace Explore {

namespace {

constexpr std::uint32_t NoParent = UINT32_MAX;

// ---- The commands tried in every state ----

// A label names one turn played from a state: the command's place in the list, then how
// many yes/no boxes were answered and which of them were answered No.
static_assert(MaxCommands <= 1 << 16);
std::uint32_t labelOf(std::size_t command, int answered, std::uint32_t noBits)
{
    return std::uint32_t(command) | (std::uint32_t(answered) << 16) | (noBits << 20);
}
std::size_t commandOf(std::uint32_t label)
{
    return label & 0xFFFF;
}

QStringList answersOf(std::uint32_t label)
{
    QStringList answers;
    const int answered = int((label >> 16) & 0xF);
    for (int i = 0; i < answered; ++i)
        answers << ((label >> (20 + i)) & 1 ? QStringLiteral("?no") : QStringLiteral("?yes"));
    return answers;
}

Step stepOf(const std::vector<Core::Text>& commands, std::uint32_t label)
{
    return {Core::toQString(commands[commandOf(label)]), answersOf(label)};
}

// How much of the turns a state must keep: none when no entry reads them; up to the largest
// number an entry tests them against, plus one, when entries only test them; all of them when
// an entry changes them (or names them in a way that cannot be read ahead).
StateCodec::Turns turnsOfEntries(const StoryEngine& e)
{
    using ActionSteps::Op;
    using Turns = StateCodec::Turns;
    Turns turns;
    std::vector<ActionSteps::Step> steps;
    const auto test = [&](std::int32_t against) {
        if (turns.kind == Turns::Left)
            turns = {Turns::Capped, 0};
        if (turns.kind == Turns::Capped)
            turns.cap = std::max(turns.cap, against == INT32_MAX ? against : against + 1);
    };
    const auto read = [&](const Core::Text& text) {
        ActionSteps::read(text, steps);
        for (const ActionSteps::Step& s : steps) {
            const bool namesTurns = ActionSteps::takesOf(s.op) == ActionSteps::Takes::Pair
                ? s.pair.present && s.pair.first.fits && s.pair.first.value == StoryEngine::FLAG_TURNS
                : s.number.fits && s.number.value == StoryEngine::FLAG_TURNS;
            if (!namesTurns)
                continue;
            switch (s.op) {
            case Op::Zero:
            case Op::NotZero: test(0); break;
            case Op::Eq:
            case Op::Gt:
            case Op::Lt:
                if (s.pair.second.fits)
                    test(std::max(0, s.pair.second.value));
                else
                    turns.kind = Turns::Whole;
                break;
            case Op::Let:
            case Op::Minus:
            case Op::Plus:
            case Op::Clear:
            case Op::Set: turns.kind = Turns::Whole; break;
            default: break;
            }
        }
    };
    for (const Core::Text& text : e.sEvtAction)
        read(text);
    for (const Core::Text& text : e.sStatusAction)
        read(text);
    return turns;
}

// ---- The states seen ----

enum Kind : std::uint8_t {
    Live = 0, Ending = 1, Quit = 2, Ended = 3, KindMask = 3,
    Truncated = 0x10, // a turn from it led to a state the limit kept out
    GoalEdge = 0x20,  // a turn from it prints the goal's message
    GoalState = 0x40, // it is the goal
};

// Every state seen, in the order found (breadth first), with the first path into each: its
// parent and the label of the turn from there. Keys live end to end in one array.
class States {
public:
    std::size_t size() const { return m_parent.size(); }
    const std::uint8_t* key(std::size_t id) const { return m_keys.data() + keyStart(id); }
    std::size_t keySize(std::size_t id) const { return std::size_t(m_keyEnd[id] - keyStart(id)); }
    std::uint32_t parent(std::size_t id) const { return m_parent[id]; }
    std::uint32_t label(std::size_t id) const { return m_label[id]; }
    std::uint32_t draws(std::size_t id) const { return m_draws[id]; }
    std::uint8_t& kind(std::size_t id) { return m_kind[id]; }
    std::uint8_t kind(std::size_t id) const { return m_kind[id]; }
    int depth(std::size_t id) const
    {
        return int(std::upper_bound(m_levelFirst.begin(), m_levelFirst.end(), std::uint32_t(id)) - m_levelFirst.begin())
               - 1;
    }

    // The id of the state with this key; -1 when there is none.
    std::int64_t find(const std::uint8_t* key, std::size_t size, std::uint64_t hash) const
    {
        if (m_slots.empty())
            return -1;
        for (std::size_t at = std::size_t(hash) & m_mask;; at = (at + 1) & m_mask) {
            const std::uint32_t slot = m_slots[at];
            if (slot == 0)
                return -1;
            const std::size_t id = slot - 1;
            if (keySize(id) == size && std::memcmp(this->key(id), key, size) == 0)
                return std::int64_t(id);
        }
    }

    // Adds all of the state or, when memory runs out (std::bad_alloc), nothing.
    std::uint32_t add(const std::uint8_t* key, std::size_t size, std::uint64_t hash, std::uint32_t parent,
                      std::uint32_t label, std::uint32_t draws, std::uint8_t kind)
    {
        const auto id = std::uint32_t(size_t(this->size()));
        if ((size_t(id) + 1) * 2 > m_slots.size())
            grow();
        const auto room = [](auto& v, std::size_t more) {
            if (v.capacity() < v.size() + more)
                v.reserve(std::max(v.size() + more, v.capacity() * 2));
        };
        room(m_keys, size);
        room(m_keyEnd, 1);
        room(m_parent, 1);
        room(m_label, 1);
        room(m_draws, 1);
        room(m_kind, 1);
        room(m_levelFirst, 1);
        m_keys.insert(m_keys.end(), key, key + size);
        m_keyEnd.push_back(m_keys.size());
        m_parent.push_back(parent);
        m_label.push_back(label);
        m_draws.push_back(draws);
        m_kind.push_back(kind);
        const int depth = parent == NoParent ? 0 : this->depth(parent) + 1;
        if (int(m_levelFirst.size()) == depth)
            m_levelFirst.push_back(id);
        place(id, hash);
        return id;
    }

    // What the states take beyond their keys, per state. The keys' array grows by doubling,
    // so its spare room is the keys' own, at most as much again.
    double bytesPerState() const
    {
        if (size() == 0)
            return 0;
        const double bytes = double(m_keyEnd.capacity() * 8 + m_parent.capacity() * 4 + m_label.capacity() * 4
                                    + m_draws.capacity() * 4 + m_kind.capacity() + m_slots.capacity() * 4);
        return bytes / double(size());
    }
    double keyBytesPerState() const { return size() ? double(m_keys.size()) / double(size()) : 0; }
    // Everything the states take, their keys' spare room included.
    std::int64_t bytes() const
    {
        return std::int64_t(m_keys.capacity() + m_keyEnd.capacity() * 8 + m_parent.capacity() * 4
                            + m_label.capacity() * 4 + m_draws.capacity() * 4 + m_kind.capacity()
                            + m_levelFirst.capacity() * 4 + m_slots.capacity() * 4);
    }

private:
    std::uint64_t keyStart(std::size_t id) const { return id == 0 ? 0 : m_keyEnd[id - 1]; }
    void place(std::uint32_t id, std::uint64_t hash)
    {
        std::size_t at = std::size_t(hash) & m_mask;
        while (m_slots[at] != 0)
            at = (at + 1) & m_mask;
        m_slots[at] = id + 1;
    }
    void grow()
    {
        const std::size_t count = std::max<std::size_t>(1024, m_slots.size() * 2);
        std::vector<std::uint32_t> fresh(count, 0); // before the old ones go, should it fail
        m_slots.swap(fresh);
        m_mask = count - 1;
        for (std::size_t id = 0; id < size(); ++id)
            place(std::uint32_t(id), hashKey(key(id), keySize(id)));
    }

    std::vector<std::uint8_t> m_keys;
    std::vector<std::uint64_t> m_keyEnd;
    std::vector<std::uint32_t> m_parent, m_label, m_draws;
    std::vector<std::uint8_t> m_kind;
    std::vector<std::uint32_t> m_levelFirst; // the first id of each depth
    std::vector<std::uint32_t> m_slots;      // id + 1, 0 for a free slot
    std::size_t m_mask = 0;
};

// ---- The players, one to a thread ----

// Runs work over a range of items on every player at once, the calling thread's player
// among them. Each player is made, used and destroyed in its own thread, since a database
// connection belongs to the thread that opened it.
class Crew {
public:
    using Make = std::function<std::unique_ptr<Player>()>;

    // Threads that cannot be started leave the work to those that were, the calling thread's
    // at least; threadFailure() says why.
    Crew(int count, const Make& make, const ThreadStarter& start) : m_players(std::size_t(std::max(1, count)))
    {
        m_players[0] = make();
        // An adventure the first player cannot play, no other can.
        const std::size_t wanted = m_players[0]->failure().isEmpty() ? m_players.size() : 1;
        m_threads.reserve(wanted - 1);
        for (std::size_t k = 1; k < wanted; ++k) {
            try {
                std::function<void()> work = [this, k, make] { serve(k, make); };
                m_threads.push_back(start ? start(std::move(work)) : std::thread(std::move(work)));
            } catch (const std::exception& e) {
                noteThreadFailure(QString::fromUtf8(e.what()));
                break;
            } catch (...) {
                noteThreadFailure(QStringLiteral("a thread could not be started"));
                break;
            }
        }
        m_size = m_threads.size() + 1;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started == m_threads.size(); });
    }
    ~Crew()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    Player& first() { return *m_players[0]; }
    std::size_t size() const { return m_size; }
    // Why fewer threads than asked for play; empty when all started.
    QString threadFailure()
    {
        const std::lock_guard lock(m_mutex);
        return m_threadFailure;
    }
    // The players that play: a thread whose player could not be made leaves its share to the others.
    int playing() const
    {
        return int(std::count_if(m_players.begin(), m_players.begin() + std::ptrdiff_t(m_size),
                                 [](const auto& p) { return p != nullptr; }));
    }
    // Calls `f` on each player; only between runs, while none plays.
    template <typename F>
    void each(F&& f)
    {
        for (std::size_t k = 0; k < m_size; ++k)
            if (m_players[k])
                f(*m_players[k]);
    }
    // Why the first player could not open the adventure; empty when it did. (Another that
    // could not, where the first could, lacked what its thread needed: it plays no part.)
    QString failure() const { return m_players[0]->failure(); }
    // work(player, item) for every item in [0, n); returns when all are done. The first
    // exception a work item throws is rethrown here.
    void run(std::size_t n, const std::function<void(Player&, std::size_t)>& work)
    {
        // One item is not worth waking the others for.
        if (n <= 1 || m_threads.empty()) {
            for (std::size_t i = 0; i < n; ++i)
                work(*m_players[0], i);
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_work = &work;
            m_items = n;
            m_next = 0;
            m_busy = m_threads.size();
            ++m_generation;
        }
        m_changed.notify_all();
        take(*m_players[0]);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_busy == 0; });
        m_work = nullptr;
        if (m_error) {
            std::exception_ptr e = std::exchange(m_error, nullptr);
            std::rethrow_exception(e);
        }
    }

private:
    void noteThreadFailure(const QString& why)
    {
        const std::lock_guard lock(m_mutex);
        if (m_threadFailure.isEmpty())
            m_threadFailure = why;
    }
    void take(Player& p)
    {
        try {
            for (std::size_t i; (i = m_next.fetch_add(1)) < m_items;)
                (*m_work)(p, i);
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            if (!m_error)
                m_error = std::current_exception();
            m_next = m_items;
        }
    }
    void serve(std::size_t k, const Make& make)
    {
        std::unique_ptr<Player> mine;
        try {
            mine = make();
        } catch (const std::exception& e) {
            noteThreadFailure(QStringLiteral("a player could not be made: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            noteThreadFailure(QStringLiteral("a player could not be made"));
        }
        if (mine && !mine->failure().isEmpty()) {
            noteThreadFailure(mine->failure());
            mine.reset();
        }
        std::uint64_t seen = 0;
        {
            const std::lock_guard lock(m_mutex);
            m_players[k] = std::move(mine);
            ++m_started;
        }
        m_changed.notify_all();
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_quit || m_generation != seen; });
                if (m_quit)
                    break;
                seen = m_generation;
            }
            if (m_players[k])
                take(*m_players[k]);
            {
                const std::lock_guard lock(m_mutex);
                --m_busy;
            }
            m_changed.notify_all();
        }
        m_players[k].reset();
    }

    std::vector<std::unique_ptr<Player>> m_players; // the first m_size have a thread
    std::size_t m_size = 1;
    QString m_threadFailure;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_started = 0, m_busy = 0;
    std::uint64_t m_generation = 0;
    bool m_quit = false;
    const std::function<void(Player&, std::size_t)>* m_work = nullptr;
    std::size_t m_items = 0;
    std::atomic<std::size_t> m_next{0};
    std::exception_ptr m_error;
};

// ---- The records a report can name ----

struct Record {
    std::int32_t number;
    qint64 rowid;
};

struct Records {
    std::vector<Record> locations, messages, objects;
    std::vector<Record> events, status; // by the engine's entry index
};

// The records, read as the engine reads them: entries in their number order, which is the
// order of the engine's tables; numbers outside what the engine holds are left out.
Records readRecords(const QString& file)
{
    Records r;
    const ConnectionPtr cn = Connection::openReadOnly(file);
    const auto ids = [&](const QString& sql, std::vector<Record>& into, int most) {
        RowReader rows = cn->read(sql);
        while (rows.next()) {
            const QVariant id = rows.value(1);
            if (!id.isNull() && id.toLongLong() >= 0 && id.toLongLong() < most)
                into.push_back({std::int32_t(id.toLongLong()), rows.value(0).toLongLong()});
        }
    };
    ids(QStringLiteral("SELECT rowid, loc_id FROM Locations ORDER BY loc_id"), r.locations, StoryEngine::RecordCount);
    ids(QStringLiteral("SELECT rowid, msg_id FROM Messages ORDER BY msg_id"), r.messages, StoryEngine::RecordCount);
    {
        RowReader rows = cn->read(QStringLiteral(
            "SELECT rowid, obj_id, obj_name, obj_startloc, obj_carried, obj_worn, obj_desc FROM Objects ORDER BY obj_id"));
        while (rows.next()) {
            const QVariant id = rows.value(1);
            if (id.isNull() || id.toLongLong() < 0 || id.toLongLong() >= StoryEngine::RecordCount)
                continue;
            const QString name = rows.value(2).isNull() ? QString() : rows.value(2).toString();
            if (StandardContent::isUntouchedLightSource(id, name, rows.value(3), rows.value(4).toBool(),
                                                        rows.value(5).toBool(), rows.value(6)))
                continue;
            r.objects.push_back({std::int32_t(id.toLongLong()), rows.value(0).toLongLong()});
        }
    }
    // Every row takes a place in the engine's table, whatever its number.
    const auto entries = [&](const QString& sql, std::vector<Record>& into) {
        RowReader rows = cn->read(sql);
        while (rows.next() && into.size() < std::size_t(StoryEngine::TableSize))
            into.push_back({std::int32_t(std::clamp<qint64>(rows.value(1).toLongLong(), INT32_MIN, INT32_MAX)),
                            rows.value(0).toLongLong()});
    };
    entries(QStringLiteral("SELECT rowid, evt_id FROM Events ORDER BY evt_id"), r.events);
    entries(QStringLiteral("SELECT rowid, evt_id FROM Status ORDER BY evt_id"), r.status);
    cn->Close();
    return r;
}

// ---- The search ----

// One turn played from a state, as the player reported it.
struct Child {
    std::uint32_t label = 0;
    std::int64_t known = -1; // the state's id when it was seen before this round
    std::uint64_t hash = 0;
    std::uint32_t keyFrom = 0, keySize = 0; // its key in the expansion's bytes, when not known
    std::uint32_t draws = 0;
    std::uint8_t kind = Live;
    bool goalMessage = false;
    std::int32_t score = 0;
    std::int32_t lastMessage = -1;
};

// The turns from one state.
struct Expansion {
    std::vector<Child> children;
    std::vector<std::uint8_t> keys;
};

struct EndingSeen {
    std::uint32_t parent;
    std::uint32_t label;
    std::size_t order; // when it was found
};

class Search {
public:
    Search(Crew& crew, const Options& options, const std::function<void(const Progress&)>& progress,
           const std::atomic<bool>* stop)
        : m_crew(crew), m_options(options), m_progress(progress), m_stop(stop)
    {
        StoryEngine& e = crew.first().engine();
        m_commands = commandsOf(e);
        m_codec.emplace(e.playState(), turnsOfEntries(e));
        m_startTurns = m_codec->start().flags[StoryEngine::FLAG_TURNS];
    }

    Report run(const Records& records);

private:
    bool stopped() const { return m_stop && m_stop->load(); }
    // Plays the opening with each answer to its yes/no boxes: every start is a state.
    void addStarts();
    // What the search keeps: the states and the turns between them; a round's expansions.
    std::int64_t bytesKept() const;
    static std::int64_t bytesOf(const std::vector<Expansion>& round);
    // Plays commands [from, to) from the state into `out`.
    void expand(Player& p, std::uint32_t parent, std::size_t from, std::size_t to, Expansion& out) const;
    // Takes in what those turns found, the part of a state's turns; its successors so far
    // begin at `firstEdge`.
    void merge(std::uint32_t parent, const Expansion& x, std::size_t firstEdge);
    Path pathTo(std::uint32_t parent, std::optional<std::uint32_t> label) const;
    QString line(const QString& head, const Path& path) const;
    std::vector<std::uint32_t> deadEnds(bool* anyDead) const;

    Crew& m_crew;
    Options m_options;
    const std::function<void(const Progress&)>& m_progress;
    const std::atomic<bool>* m_stop;
    std::vector<Core::Text> m_commands;
    std::optional<StateCodec> m_codec;
    std::int32_t m_startTurns = 0;

    States m_states;
    std::vector<std::uint32_t> m_edges;   // every expanded state's successors, end to end
    std::vector<std::uint64_t> m_edgeEnd; // by id, for the states expanded
    std::size_t m_expanded = 0;           // states [0, m_expanded) have been played from
    std::int64_t m_turns = 0;
    bool m_limitReached = false;
    bool m_memoryReached = false;
    bool m_outOfMemory = false; // memory ran out before the limit
    std::int64_t m_roundBytes = 0; // what the round being taken in holds
    std::map<std::pair<std::int32_t, std::int32_t>, EndingSeen> m_endings; // by score and last message
    std::vector<std::pair<std::uint32_t, std::int32_t>> m_endingStates;  // ids and scores
    std::optional<std::pair<std::uint32_t, std::optional<std::uint32_t>>> m_goal; // parent and label
};

void Search::expand(Player& p, std::uint32_t parent, std::size_t fromCommand, std::size_t toCommand,
                    Expansion& out) const
{
    out.children.clear();
    out.keys.clear();
    const std::uint8_t k = m_states.kind(parent) & KindMask;
    if (k != Live)
        return;
    PlayState from;
    if (!m_codec->decode(m_states.key(parent), m_states.keySize(parent), m_startTurns + m_states.depth(parent), from))
        throw std::logic_error("a kept state could not be read back");
    const std::uint32_t draws = m_states.draws(parent);
    const bool messageGoal = m_options.goal.kind == Goal::Message;

    for (std::size_t c = fromCommand; c < toCommand; ++c) {
        if (stopped())
            return;
        // The yes/no answers to try: the first play answers every box Yes; each box it met
        // then gives another play that answers it No.
        std::vector<std::pair<std::uint32_t, int>> pending{{0u, 0}};
        while (!pending.empty()) {
            const auto [noBits, scripted] = pending.back();
            pending.pop_back();
            const Player::Turn t = p.play(from, draws, m_commands[c], noBits, scripted);
            for (int j = scripted; j < t.answered; ++j)
                pending.emplace_back(noBits | (1u << j), j + 1);

            Child child;
            child.label = labelOf(c, t.answered, noBits & ((1u << t.answered) - 1));
            child.draws = t.draws;
            child.score = t.score;
            child.lastMessage = t.lastMessage;
            child.goalMessage = messageGoal && t.printedGoal;
            child.kind = t.ended ? Ended : t.quit ? Quit : t.gameOver ? Ending : Live;
            const std::size_t from = out.keys.size();
            if (t.ended) {
                // A session that ended has no state to go on from: one key stands for them all.
                out.keys.push_back(0xFF);
            } else {
                m_codec->encode(p.engine(), out.keys);
            }
            child.keySize = std::uint32_t(out.keys.size() - from);
            child.hash = hashKey(out.keys.data() + from, child.keySize);
            child.known = m_states.find(out.keys.data() + from, child.keySize, child.hash);
            if (child.known >= 0) {
                out.keys.resize(from);
                child.keySize = 0;
            } else {
                child.keyFrom = std::uint32_t(from);
            }
            out.children.push_back(child);
            if (t.ended)
                p.reopen();
        }
    }
}

void Search::merge(std::uint32_t parent, const Expansion& x, std::size_t first)
{
    for (const Child& c : x.children) {
        ++m_turns;
        std::int64_t id = c.known;
        if (id < 0)
            id = m_states.find(x.keys.data() + c.keyFrom, c.keySize, c.hash);
        bool added = false;
        if (id < 0) {
            if (std::int64_t(m_states.size()) >= m_options.maxStates) {
                m_limitReached = true;
                m_states.kind(parent) |= Truncated;
                continue;
            }
            if (bytesKept() + m_roundBytes >= m_options.maxMemory) {
                m_memoryReached = true;
                m_states.kind(parent) |= Truncated;
                continue;
            }
            id = m_states.add(x.keys.data() + c.keyFrom, c.keySize, c.hash, parent, c.label, c.draws, c.kind);
            added = true;
        }
        const auto child = std::uint32_t(id);
        if (child != parent && std::find(m_edges.begin() + std::ptrdiff_t(first), m_edges.end(), child) == m_edges.end())
            m_edges.push_back(child);
        if (c.kind == Ending) {
            m_endings.try_emplace({c.score, c.lastMessage}, EndingSeen{parent, c.label, m_endings.size()});
            if (added)
                m_endingStates.emplace_back(child, c.score);
        }
        if (c.goalMessage) {
            m_states.kind(parent) |= GoalEdge;
            if (!m_goal)
                m_goal.emplace(parent, c.label);
        }
        if (m_options.goal.kind == Goal::Score && c.kind != Ended && c.score >= m_options.goal.value) {
            m_states.kind(child) |= GoalState;
            if (!m_goal)
                m_goal.emplace(parent, c.label);
        }
    }
}

Path Search::pathTo(std::uint32_t state, std::optional<std::uint32_t> label) const
{
    Path path;
    if (label)
        path.prepend(stepOf(m_commands, *label));
    std::uint32_t at = state;
    for (; m_states.parent(at) != NoParent; at = m_states.parent(at))
        path.prepend(stepOf(m_commands, m_states.label(at)));
    // A start's label holds the answers its opening was given.
    if (const QStringList answers = answersOf(m_states.label(at)); !answers.isEmpty())
        path.prepend(Step{QString(), answers});
    return path;
}

QString Search::line(const QString& head, const Path& path) const
{
    const auto commands = std::count_if(path.begin(), path.end(), [](const Step& s) { return !s.command.isEmpty(); });
    return QStringLiteral("%1 after %2 %3: %4")
        .arg(head)
        .arg(commands)
        .arg(commands == 1 ? QStringLiteral("command") : QStringLiteral("commands"), pathText(path));
}

void Search::addStarts()
{
    Player& first = m_crew.first();
    bool reopened = false;
    // As a turn's boxes are followed: the first opening answers every box Yes; each box it
    // met then gives another opening that answers it No.
    std::vector<std::pair<std::uint32_t, int>> pending{{0u, 0}};
    while (!pending.empty()) {
        const auto [noBits, scripted] = pending.back();
        pending.pop_back();
        // The crew's own opening answered every box Yes.
        if (noBits != 0) {
            first.open(noBits, scripted);
            reopened = true;
        }
        const int answered = first.openingAnswered();
        for (int j = scripted; j < answered; ++j)
            pending.emplace_back(noBits | (1u << j), j + 1);
        if (!first.failure().isEmpty())
            continue; // that answer ends the session before any turn: no start
        std::vector<std::uint8_t> key;
        m_codec->encode(first.engine(), key);
        const std::uint64_t hash = hashKey(key.data(), key.size());
        if (m_states.find(key.data(), key.size(), hash) >= 0)
            continue;
        const StoryEngine& e = first.engine();
        const std::uint8_t kind = e.bQuitting ? Quit : e.bGameOver ? Ending : Live;
        const std::uint32_t id = m_states.add(key.data(), key.size(), hash, NoParent,
                                              labelOf(0, answered, noBits & ((1u << answered) - 1)),
                                              first.drawsAfterOpening(), kind);
        if (m_options.goal.kind == Goal::Score && e.lFlags[StoryEngine::FLAG_SCORE] >= m_options.goal.value) {
            m_states.kind(id) |= GoalState;
            if (!m_goal)
                m_goal.emplace(id, std::nullopt);
        }
    }
    // The first player plays on from kept states; its engine is left as a plain opening
    // leaves it.
    if (reopened)
        first.open();
}

std::int64_t Search::bytesKept() const
{
    return m_states.bytes() + std::int64_t(m_edges.capacity() * 4 + m_edgeEnd.capacity() * 8);
}

std::int64_t Search::bytesOf(const std::vector<Expansion>& round)
{
    std::int64_t bytes = std::int64_t(round.capacity() * sizeof(Expansion));
    for (const Expansion& x : round)
        bytes += std::int64_t(x.children.capacity() * sizeof(Child) + x.keys.capacity());
    return bytes;
}

// The dead ends worth naming: of the states played from that reach no goal, those that no
// other such state leads to. States that reach each other are one dead end, named by the one
// found first.
std::vector<std::uint32_t> Search::deadEnds(bool* anyDead) const
{
    const std::size_t n = m_states.size();
    std::vector<std::uint8_t> alive(n, 0);
    std::vector<std::uint32_t> todo;
    for (std::size_t id = 0; id < n; ++id) {
        const std::uint8_t k = m_states.kind(id);
        // What was never played from may still reach the goal.
        const bool unknown = (k & KindMask) == Live && (id >= m_expanded || (k & Truncated));
        if ((k & (GoalEdge | GoalState)) || unknown) {
            alive[id] = 1;
            todo.push_back(std::uint32_t(id));
        }
    }
    // The turns backward: how many lead into each state, then where they come from.
    std::vector<std::uint64_t> inEnd(n + 1, 0);
    for (std::uint32_t to : m_edges)
        ++inEnd[to + 1];
    for (std::size_t i = 0; i < n; ++i)
        inEnd[i + 1] += inEnd[i];
    std::vector<std::uint32_t> from(m_edges.size());
    {
        std::vector<std::uint64_t> fill(inEnd.begin(), inEnd.end() - 1);
        for (std::size_t s = 0; s < m_expanded; ++s)
            for (std::uint64_t e = s ? m_edgeEnd[s - 1] : 0; e < m_edgeEnd[s]; ++e)
                from[fill[m_edges[e]]++] = std::uint32_t(s);
    }
    while (!todo.empty()) {
        const std::uint32_t s = todo.back();
        todo.pop_back();
        for (std::uint64_t e = inEnd[s]; e < inEnd[s + 1]; ++e)
            if (!alive[from[e]]) {
                alive[from[e]] = 1;
                todo.push_back(from[e]);
            }
    }
    const auto dead = [&](std::size_t id) { return id < m_expanded && !alive[id] && (m_states.kind(id) & KindMask) == Live; };
    const auto edgesOf = [&](std::size_t s) {
        return std::pair(s ? m_edgeEnd[s - 1] : 0, m_edgeEnd[s]);
    };

    // The groups of dead states that reach each other (Tarjan's, without recursion).
    constexpr std::uint32_t None = UINT32_MAX;
    std::vector<std::uint32_t> index(n, None), low(n, 0), group(n, None);
    std::vector<std::uint32_t> stack, groupFirst;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> call; // state, next edge
    std::uint32_t counter = 0;
    *anyDead = false;
    for (std::size_t root = 0; root < m_expanded; ++root) {
        if (!dead(root) || index[root] != None)
            continue;
        *anyDead = true;
        call.emplace_back(std::uint32_t(root), edgesOf(root).first);
        index[root] = low[root] = counter++;
        stack.push_back(std::uint32_t(root));
        while (!call.empty()) {
            auto& [s, e] = call.back();
            if (e < edgesOf(s).second) {
                const std::uint32_t t = m_edges[e++];
                if (!dead(t))
                    continue;
                if (index[t] == None) {
                    index[t] = low[t] = counter++;
                    stack.push_back(t);
                    call.emplace_back(t, edgesOf(t).first);
                } else if (group[t] == None) {
                    low[s] = std::min(low[s], index[t]);
                }
                continue;
            }
            const std::uint32_t done = s;
            call.pop_back();
            if (!call.empty())
                low[call.back().first] = std::min(low[call.back().first], low[done]);
            if (low[done] == index[done]) {
                const auto g = std::uint32_t(groupFirst.size());
                std::uint32_t firstId = done;
                std::uint32_t t;
                do {
                    t = stack.back();
                    stack.pop_back();
                    group[t] = g;
                    firstId = std::min(firstId, t);
                } while (t != done);
                groupFirst.push_back(firstId);
            }
        }
    }
    // A group that another dead group leads into is only a deeper copy of it.
    std::vector<std::uint8_t> entered(groupFirst.size(), 0);
    for (std::size_t s = 0; s < m_expanded; ++s) {
        if (!dead(s))
            continue;
        const auto [b, e] = edgesOf(s);
        for (std::uint64_t i = b; i < e; ++i)
            if (dead(m_edges[i]) && group[m_edges[i]] != group[s])
                entered[group[m_edges[i]]] = 1;
    }
    std::vector<std::uint32_t> named;
    for (std::size_t g = 0; g < groupFirst.size(); ++g)
        if (!entered[g])
            named.push_back(groupFirst[g]);
    std::sort(named.begin(), named.end());
    return named;
}

Report Search::run(const Records& records)
{
    Report report;
    QElapsedTimer clock;
    clock.start();

    Player& first = m_crew.first();
    addStarts();

    // Rounds of parents in the order found, so that the states, their numbers and the first
    // path into each are the same for any number of threads.
    const std::size_t perRound = std::max<std::size_t>(4, 20'000 / std::max<std::size_t>(1, m_commands.size()));
    std::vector<Expansion> round;
    bool stoppedByUser = false;
    // Where the state being taken in began its turns, should memory run out in its middle.
    std::size_t firstEdge = 0;
    while (m_expanded < m_states.size() && !m_limitReached && !m_memoryReached) try {
        if (stopped()) {
            stoppedByUser = true;
            break;
        }
        const std::size_t count = std::min(perRound, m_states.size() - m_expanded);
        // A round of few states is played in parts of each state's commands, so that every
        // thread has work; the parts are taken in in order, so the result is the same.
        const std::size_t parts = std::clamp<std::size_t>((4 * m_crew.size() + count - 1) / count, 1,
                                                          std::min<std::size_t>(16, std::max<std::size_t>(1, m_commands.size())));
        if (round.size() < count * parts)
            round.resize(count * parts);
        const std::size_t base = m_expanded;
        const std::size_t n = m_commands.size();
        m_crew.run(count * parts, [&](Player& p, std::size_t i) {
            const std::size_t part = i % parts;
            expand(p, std::uint32_t(base + i / parts), part * n / parts, (part + 1) * n / parts, round[i]);
        });
        if (stopped()) {
            stoppedByUser = true;
            break;
        }
        m_roundBytes = bytesOf(round);
        for (std::size_t i = 0; i < count; ++i) {
            firstEdge = m_edges.size();
            for (std::size_t part = 0; part < parts; ++part)
                merge(std::uint32_t(base + i), round[i * parts + part], firstEdge);
            m_edgeEnd.push_back(m_edges.size());
            ++m_expanded;
        }
        firstEdge = m_edges.size();
        if (m_progress) {
            const double seconds = std::max(1e-9, double(clock.nsecsElapsed()) / 1e9);
            m_progress({std::int64_t(m_states.size()), m_turns, m_states.depth(m_expanded - 1),
                        double(m_states.size()) / seconds});
        }
    } catch (const std::bad_alloc&) {
        // Out of memory before the limit: the search stops as at the limit, with what it has.
        // A state whose turns were being taken in counts as not played from.
        m_memoryReached = m_outOfMemory = true;
        m_edges.resize(std::min(m_edges.size(), firstEdge));
        std::vector<Expansion>().swap(round);
    }

    report.states = std::int64_t(m_states.size());
    report.turns = m_turns;
    report.stoppedByLimit = m_limitReached;
    report.stoppedByMemory = m_memoryReached;
    report.stoppedByUser = stoppedByUser;
    report.complete = !m_limitReached && !m_memoryReached && !stoppedByUser;
    report.bytesPerState = m_states.bytesPerState() + double(m_edges.capacity() * 4 + m_edgeEnd.capacity() * 8)
                                                          / double(std::max<std::size_t>(1, m_states.size()));
    report.keyBytesPerState = m_states.keyBytesPerState();
    const QString scope = report.complete ? QStringLiteral("no path") : QStringLiteral("no path explored");

    // The endings, the best first.
    std::vector<std::pair<std::pair<std::int32_t, std::int32_t>, EndingSeen>> endings(m_endings.begin(),
                                                                                       m_endings.end());
    std::sort(endings.begin(), endings.end(), [&](const auto& a, const auto& b) {
        if (a.first.first != b.first.first)
            return a.first.first > b.first.first;
        const int da = m_states.depth(a.second.parent), db = m_states.depth(b.second.parent);
        return da != db ? da < db : a.second.order < b.second.order;
    });
    for (const auto& [which, seen] : endings) {
        Finding f;
        f.kind = Finding::Ending;
        f.path = pathTo(seen.parent, seen.label);
        f.number = which.first;
        f.line = line(QStringLiteral("ENDING score %1").arg(which.first), f.path);
        report.findings << f;
    }
    report.endings = int(endings.size());

    // The goal.
    Finding goal;
    QString goalName;
    switch (m_options.goal.kind) {
    case Goal::BestEnding:
        if (!endings.empty()) {
            const std::int32_t best = endings.front().first.first;
            goalName = QStringLiteral("ending with score %1").arg(best);
            m_goal.emplace(endings.front().second.parent, endings.front().second.label);
            for (const auto& [id, score] : m_endingStates)
                if (score == best)
                    m_states.kind(id) |= GoalState;
        }
        break;
    case Goal::Message: goalName = QStringLiteral("message %1").arg(m_options.goal.value); break;
    case Goal::Score: goalName = QStringLiteral("score %1").arg(m_options.goal.value); break;
    }
    if (m_goal) {
        goal.kind = Finding::GoalReached;
        goal.path = pathTo(m_goal->first, m_goal->second);
        goal.line = line(QStringLiteral("GOAL ") + goalName, goal.path);
        report.goalReached = true;
        report.goalPath = goal.path;
    } else {
        goal.kind = Finding::GoalMissed;
        switch (m_options.goal.kind) {
        case Goal::BestEnding: goal.line = QStringLiteral("GOAL not reached: %1 ends the game").arg(scope); break;
        case Goal::Message:
            goal.line = QStringLiteral("GOAL not reached: %1 prints message %2").arg(scope).arg(m_options.goal.value);
            break;
        case Goal::Score:
            goal.line = QStringLiteral("GOAL not reached: %1 scores %2").arg(scope).arg(m_options.goal.value);
            break;
        }
    }
    report.findings << goal;

    // Dead ends: only where there is a goal to be cut off from.
    std::vector<std::uint32_t> deadIds;
    if (report.goalReached) {
        bool anyDead = false;
        try {
            deadIds = deadEnds(&anyDead);
        } catch (const std::bad_alloc&) {
            // No room left to trace them: none is claimed, as for states never played from.
            m_memoryReached = m_outOfMemory = report.stoppedByMemory = true;
            report.complete = false;
        }
        for (const std::uint32_t id : deadIds) {
            Finding f;
            f.kind = Finding::DeadEnd;
            f.path = pathTo(id, std::nullopt);
            f.line = line(QStringLiteral("DEAD END"), f.path);
            report.findings << f;
            ++report.deadEnds;
        }
    }

    // What no play reached.
    // Each player's opening counts: it is the start.
    Reached reached;
    m_crew.each([&](Player& p) { reached.add(p.reached()); });
    const auto never = [&](const std::vector<Record>& list, const char* table, const char* what,
                           const auto& wasReached) {
        for (const Record& r : list) {
            if (wasReached(r))
                continue;
            Finding f;
            f.kind = Finding::Never;
            f.table = QLatin1String(table);
            f.rowid = r.rowid;
            f.number = r.number;
            f.line = QStringLiteral("NEVER %1 %2%3").arg(QLatin1String(what)).arg(r.number).arg(report.complete ? QString() : QStringLiteral(" (so far)"));
            report.findings << f;
        }
    };
    StoryEngine& e = first.engine();
    never(records.locations, "Locations", "location", [&](const Record& r) { return reached.locations[r.number]; });
    never(records.messages, "Messages", "message", [&](const Record& r) { return reached.messages[r.number]; });
    never(records.objects, "Objects", "object", [&](const Record& r) { return reached.objects[r.number]; });
    std::vector<Record> events, status;
    for (std::size_t i = 0; i < records.events.size(); ++i)
        if (!e.sEvtAction[i].isEmpty() && !reached.events[i])
            events.push_back(records.events[i]);
    for (std::size_t i = 0; i < records.status.size(); ++i)
        if (!e.sStatusAction[i].isEmpty() && !reached.status[i])
            status.push_back(records.status[i]);
    never(events, "Events", "event", [](const Record&) { return false; });
    never(status, "Status", "status", [](const Record&) { return false; });

    Finding explored;
    explored.kind = Finding::Explored;
    explored.line = QStringLiteral("EXPLORED %1 states, %2 turns %3")
                        .arg(report.states)
                        .arg(report.turns)
                        .arg(report.complete ? QStringLiteral("(complete)")
                             : m_outOfMemory ? QStringLiteral("(stopped at %1 states: out of memory)").arg(report.states)
                             : report.stoppedByMemory
                                 ? QStringLiteral("(stopped at %1 states: the search's memory limit of %2)")
                                       .arg(report.states)
                                       .arg(m_options.maxMemory >= 1024 * 1024
                                                ? QStringLiteral("%1 MB").arg(m_options.maxMemory / (1024 * 1024))
                                                : QStringLiteral("%1 KB").arg(m_options.maxMemory / 1024))
                                 : QStringLiteral("(stopped at %1 states)").arg(report.states));
    report.findings << explored;
    report.seconds = double(clock.nsecsElapsed()) / 1e9;
    return report;
}

constexpr char CopyFolderPrefix[] = "taleweave-explore-";

} // namespace

QString pathText(const Path& path)
{
    QStringList parts;
    for (const Step& s : path) {
        const QString command = s.command.isEmpty() ? QStringLiteral("(opening)") : s.command;
        parts << (s.answers.isEmpty() ? command : command + u' ' + s.answers.join(u' '));
    }
    return parts.join(QStringLiteral(", "));
}

QStringList scriptOf(const Path& path)
{
    QStringList lines;
    for (const Step& s : path)
        if (!s.command.isEmpty())
            lines << s.answers << s.command;
    return lines;
}

QStringList openingAnswersOf(const Path& path)
{
    return !path.isEmpty() && path.front().command.isEmpty() ? path.front().answers : QStringList();
}

QStringList Report::lines() const
{
    QStringList out;
    for (const Finding& f : findings)
        out << f.line;
    return out;
}

int Report::exitStatus() const
{
    if (!ok())
        return 2;
    if (!complete)
        return 3;
    return endings == 0 || deadEnds > 0 || !goalReached ? 1 : 0;
}

std::int64_t defaultMaxMemory()
{
    // What the program may have: the machine's memory, or less where its control group or an
    // address-space limit allows less.
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    std::int64_t most = pages > 0 && pageSize > 0 ? std::int64_t(pages) * pageSize : std::int64_t(2) << 30;
    QFile group(QStringLiteral("/sys/fs/cgroup/memory.max"));
    if (group.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 allowed = group.readLine(32).trimmed().toLongLong(&ok);
        if (ok && allowed > 0)
            most = std::min<std::int64_t>(most, allowed);
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        most = std::min<std::int64_t>(most, std::int64_t(std::min<rlim_t>(limit.rlim_cur, INT64_MAX)));
    return most / 2;
}

QString copyFolderPattern()
{
    return QLatin1String(CopyFolderPrefix) + u'*';
}

Report explore(const QString& adventureFile, const Options& options,
               const std::function<void(const Progress&)>& progress, const std::atomic<bool>* stop)
{
    const auto refuse = [](const QString& why) {
        Report r;
        r.outcome = Outcome::Unreadable;
        r.reason = why;
        return r;
    };
    // Only a Taleweave adventure made under this database password is played.
    try {
        AdventureFile::openForReading(adventureFile)->Close();
    } catch (const std::exception& e) {
        return refuse(QString::fromUtf8(e.what()));
    }

    // Play runs on a copy, so that nothing it does (a saved game, say) changes the file.
    QString why;
    SpareFiles::Held folder = SpareFiles::createFolder(QDir::tempPath(), QLatin1String(CopyFolderPrefix), &why);
    if (!folder.isHeld())
        return refuse(QStringLiteral("No folder for a copy of the adventure could be made: %1").arg(why));
    const QString copy = QDir(folder.path()).filePath(QFileInfo(adventureFile).fileName());
    try {
        // A consistent copy, whatever another program (the IDE's editor) writes meanwhile.
        const ConnectionPtr source = Connection::openReadOnly(adventureFile);
        copyDatabase(*source, copy);
        source->Close();
    } catch (const std::exception& e) {
        folder.remove();
        return refuse(QStringLiteral("The adventure %1 could not be read: %2").arg(adventureFile, QString::fromUtf8(e.what())));
    }

    Report report;
    try {
        const Records records = readRecords(copy);
        Options resolved = options;
        if (resolved.maxMemory <= 0)
            resolved.maxMemory = defaultMaxMemory();
        const int threads = options.threads > 0 ? options.threads : std::max(1, QThread::idealThreadCount());
        Crew crew(threads, [&] {
            auto p = std::make_unique<Player>(copy, options.seed,
                                              options.goal.kind == Goal::Message ? options.goal.value : -1);
            p->open();
            return p;
        }, options.startThread);
        if (const QString failed = crew.failure(); !failed.isEmpty()) {
            report = refuse(failed);
        } else {
            Search search(crew, resolved, progress, stop);
            report = search.run(records);
            report.threads = crew.playing();
            report.threadFailure = crew.threadFailure();
        }
    } catch (const std::exception& e) {
        report = refuse(QStringLiteral("The adventure could not be explored: %1").arg(QString::fromUtf8(e.what())));
    }
    folder.remove();
    return report;
}

} // namespace Explore
