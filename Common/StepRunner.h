#pragma once
// Which way to report an error. Pick the first that fits; add no new way.
//
// 1. The error box, through a step runner (most code). Work that fails throws: `VbError` with
//    a classic number (the database layer throws its `DatabaseError`, any std::exception
//    will do). The procedure runs that work as steps of a `StepRunner` named after itself
//    (`run`, `attempt`, `once`), which shows ShowError's box: Retry runs the step again,
//    Ignore goes on with the next one, Abort leaves the procedure. For every failure of work
//    the user started: reading and writing the adventure, the registry, files, the import.
// 2. A pass-over, `StepRunner::quietly(why, step)`. Only where a failure costs the user
//    nothing they must hear about: an editor's box left empty because its column has no
//    value, a courtesy such as raising a window, work whose asker has gone. The reason is
//    required and says why passing over is right at that call.
// 3. A message for typed input. What the author typed and the program refuses is no failure:
//    the editor's checkFields() shows a plain box through Prompts::msgBox naming the problem,
//    puts the focus where it is and returns false, and nothing is written. Retry and Ignore
//    would mean nothing there.
// 4. A result that carries its outcome, when the caller must act on it and an error box has
//    either been shown already or is not this code's to show:
//    - std::optional for "no value" as an ordinary answer: a cancelled prompt
//      (Prompts::Host::input), a look-up whose error box was left (VocabLookup::GetWordID),
//      a condition test that gave no result (StoryEngine's Evaluate...).
//    - A bool or a flag when the caller only stops: LoadAdventureDatabase() and checkFields()
//      return false, SettingsStore::sync() reports an unsaved file, a new adventure that was
//      declined or failed sets bCancelled.
//    - An outcome struct or enum when the caller tells several endings apart and shows them
//      itself: VocabLookup::Result, Shell::Started (whether a program started, and why not).
//    - Headless code that can fail without throwing returns `Result<Outcome>` of
//      Common/Result.h, or a report derived from it: the work's own outcome, the first value
//      meaning done, and for any other the reason in the user's words. It shows nothing and
//      takes no `QString* error`; the window or the command line shows the reason.
// 5. The end of a story session, `StoryEngine::SessionEnded`. Thrown to unwind the engine's
//    running work when the session ends (the fatal stop, or the window closed during a wait).
//    It is no error and no std::exception, so step runners let it through; only
//    StoryEngine::sessionWork, where a session's work begins, catches it.

// Gives a procedure the classic error semantics, one step at a time: when a step fails, the
// error box asks; Retry runs that step again, Ignore goes on with the next step, Abort
// leaves the procedure (every later step is skipped).

#include "Core/ErrorSteps.h"

#include <QString>
#include <cstddef>
#include <exception>

// The engine core's step runner with the program's own error box (ShowError).
class StepRunner : public Core::StepRunner {
public:
    explicit StepRunner(const QString& procedure);

    // A procedure of one step: the body's result, or `fallback` when the step failed and was
    // not retried to success.
    template <typename R, typename F>
    static R once(const QString& procedure, R fallback, F&& body)
    {
        R result = fallback;
        StepRunner steps(procedure);
        if (steps.attempt([&] { result = body(); }) != Outcome::Done)
            return fallback;
        return result;
    }
    template <typename F>
    static void once(const QString& procedure, F&& body)
    {
        StepRunner(procedure).attempt(body);
    }

    // A step whose failure is passed over without a box: false when it failed. `why` says why
    // the failure may be passed over there; a string literal, never empty.
    template <std::size_t N, typename F>
    static bool quietly(const char (&why)[N], F&& step)
    {
        static_assert(N > 1, "say why the failure may be passed over");
        (void)why;
        try {
            step();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};
