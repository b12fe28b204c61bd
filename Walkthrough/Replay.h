#pragma once
// Plays a walkthrough again without a window, exactly as it was recorded: the same random
// seed, waits that take no time, and the recorded box answers. A box that appears where none
// was recorded, or a recorded answer that no box asks for, fails its turn; neither ever
// waits for a person or opens a real window. The play runs on a copy of the adventure file,
// so nothing it does (a saved game, for one) changes the file.
//
// The same player records: given typed lines and "?" answers, it keeps what each turn
// printed, and the answers every box was actually given, as the approved walkthrough.

#include "Common/Result.h"
#include "Walkthrough/WalkthroughStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

namespace Walkthrough {

struct TurnOutcome {
    int turn = 0;        // 0 is the opening
    QString command;     // the line typed
    QString approved;    // the text approved for the turn
    QString actual;      // what today's play printed
    QStringList problems; // boxes that did not go as recorded, or a story that had ended

    bool passed() const { return problems.isEmpty() && approved == actual; }
};

struct RunResult {
    QString error;           // why the adventure could not be played at all
    QList<TurnOutcome> turns; // every turn played, the failing ones and those after them too

    // The first turn that failed; -1 when none did.
    int firstFailure() const;
    bool passed() const { return error.isEmpty() && firstFailure() < 0; }
};

class Replay {
public:
    enum class Mode {
        Check,  // compares each turn with its approved text
        Record, // takes what each turn prints as approved, and answers unrecorded boxes with their defaults
    };
    Replay(const QString& adventureFile, Walkthrough walkthrough, Mode mode = Mode::Check);
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    int turnCount() const;
    int turnsPlayed() const;
    bool atEnd() const { return turnsPlayed() >= turnCount(); }
    // Plays the next turn; the first call opens the adventure and plays its opening.
    void step();
    // Plays every turn left.
    const RunResult& runToEnd();

    const RunResult& result() const;
    // The walkthrough with today's texts as approved, and every answer as it was given
    // (recorded answers that no box asked for are left out and named in warnings()).
    Walkthrough played() const;
    QStringList warnings() const;
    // The recorded answers that no box asked for, so far: each as its turn and its place
    // among that turn's answers.
    QList<std::pair<int, qsizetype>> unasked() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Checks a walkthrough against today's adventure.
RunResult check(const QString& adventureFile, const Walkthrough& walkthrough);

// BadAnswer: a "?" line of the script names no answer or answers no box; Unplayable: the
// adventure could not be played.
enum class RecordOutcome { Recorded, BadAnswer, Unplayable };

struct Recording : Result<RecordOutcome> {
    Walkthrough walkthrough; // when recorded
    QStringList warnings;
};

// Records a walkthrough from a script: typed lines, and "?" lines that answer the boxes of the
// line after them. A "?" line that names no answer, or that no box asks for (after the last
// line, or before a line whose turn shows no box of its kind), ends the recording: the reason
// names the line and nothing is recorded. Lines after the story ended are left out, named in
// the warnings. `openingAnswers` ("?" lines) answer the boxes the opening asks, before any
// line is typed; one that no box asks for ends the recording too.
Recording record(const QString& adventureFile, const QString& name, quint32 seed, const QStringList& script,
                 const QStringList& openingAnswers = {});

// The turns a script describes: answers go with the typed line after them; answers after the
// last line go with no line and are named in *warnings.
QList<Turn> turnsOfScript(const QStringList& script, QStringList* warnings);

// A replay plays a copy of the adventure, in a folder of this name pattern in the temporary
// folder, held while it plays; one left by a killed run can be swept with SpareFiles::sweep.
QString copyFolderPattern();

} // namespace Walkthrough
