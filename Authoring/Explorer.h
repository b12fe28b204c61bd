#pragma once
// The explorer: plays an adventure headless from its start along every path the commands it
// knows can take, breadth first, and tells the author what came of it: each ending with its
// shortest path, the goal's shortest path, the states from which the goal can no longer be
// reached (dead ends), and the locations, messages, objects and entries that no path reaches.
//
// It plays as a walkthrough replays: the walkthroughs' fixed random seed, waits that take no
// time, boxes answered with their defaults, except that a yes/no box is followed both ways. A
// state is what the next turn depends on (ExploreState.h says what that is); states already
// seen are not played again. Threads each own an engine and share the states seen, and the
// report is the same for any number of threads. No widgets: tw-tool and the IDE's window both
// run it.

#include "Common/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace Explore {

struct Goal {
    // BestEnding: an ending with the highest score any ending has; Message: a turn that
    // prints the message; Score: a state whose score is at least the value.
    enum Kind { BestEnding, Message, Score } kind = BestEnding;
    std::int32_t value = 0;
};

// Starts a thread that runs `work`; throws (std::system_error, as std::thread does) when it
// cannot. Tests put in one that fails.
using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

struct Options {
    Goal goal;
    std::int64_t maxStates = 1'000'000;
    // The most bytes the states kept may take; 0: defaultMaxMemory().
    std::int64_t maxMemory = 0;
    int threads = 0; // 0: as many as the machine has cores
    quint32 seed = 1;
    // Empty: std::thread's own. A thread that cannot be started leaves the search to those
    // that were.
    ThreadStarter startThread;
};

// The memory limit a search takes when given none: half the machine's memory (or of what
// the program's control group or address-space limit allows, when that is less).
std::int64_t defaultMaxMemory();

// One command of a path: the line typed, and the answers its yes/no boxes were given, in
// order, as walkthrough answer lines ("?yes", "?no"). A path's first step may have no command:
// it holds the answers of the boxes the opening asked.
struct Step {
    QString command;
    QStringList answers;
    bool operator==(const Step&) const = default;
};
using Path = QList<Step>;

// "c1, c2, ..." with each command's answers after it ("quit ?no"); the opening's answers
// come first, as "(opening) ?no".
QString pathText(const Path& path);
// The path as a walkthrough script: each command's answers on lines before it. A script
// holds no answers for the opening: openingAnswersOf gives those, as Walkthrough::record
// takes them.
QStringList scriptOf(const Path& path);
QStringList openingAnswersOf(const Path& path);

struct Finding {
    enum Kind { Ending, GoalReached, GoalMissed, DeadEnd, Never, Explored } kind = Explored;
    QString line;  // the report's line
    Path path;     // for an ending, the goal and a dead end: the shortest path into it
    // For Never: the record, as its table ("Locations", "Messages", "Objects", "Events",
    // "Status") and rowid, so that a window can open its editor; the table is empty when the
    // finding names no record.
    QString table;
    qint64 rowid = 0;
    std::int32_t number = 0; // the record's number, or the ending's score
};

struct Progress {
    std::int64_t states = 0;    // states seen
    std::int64_t turns = 0;     // turns played
    int depth = 0;              // commands from the start of the states being played from
    double statesPerSecond = 0;
};

// Unreadable: the adventure could not be opened or played at all (the reason says why).
enum class Outcome { Explored, Unreadable };

struct Report : Result<Outcome> {
    QList<Finding> findings; // in the report's fixed order; the last is the Explored line
    std::int64_t states = 0;
    std::int64_t turns = 0;
    bool complete = false;      // every state reachable by the commands tried was played
    bool stoppedByLimit = false; // the limit of states was reached
    bool stoppedByMemory = false; // the memory limit was reached, or memory ran out
    bool stoppedByUser = false;
    // When fewer threads played than were asked for: why the others could not be started.
    QString threadFailure;
    int threads = 0; // the threads that played
    bool goalReached = false;
    Path goalPath;
    int endings = 0;
    int deadEnds = 0;
    double seconds = 0;
    // What the search kept per state: its key's bytes, and everything else.
    double keyBytesPerState = 0;
    double bytesPerState = 0;

    // The report's lines, in order.
    QStringList lines() const;
    // 0 complete, the goal reached and no dead end; 1 a dead end or no ending; 2 the file
    // cannot be read; 3 stopped before it was complete (by a limit, memory or the user).
    int exitStatus() const;
};

// `progress` is called now and then from the thread that called explore(); `stop`, when it
// becomes true, ends the search at the next chance (the report then says where it stopped).
Report explore(const QString& adventureFile, const Options& options,
               const std::function<void(const Progress&)>& progress = {}, const std::atomic<bool>* stop = nullptr);

// The explorer plays a copy of the adventure, in a folder of this name pattern in the
// temporary folder, held while it plays; one left by a killed run can be swept with
// SpareFiles::sweep.
QString copyFolderPattern();

} // namespace Explore
