#pragma once
// The classic error semantics, one step at a time, for the engine core: when a step fails,
// the error box asks; Retry runs that step again, Ignore goes on with the next step, Abort
// leaves the procedure (every later step is skipped). The desktop's StepRunner is this one
// with the program's own error box.

#include "Core/StoryHost.h"
#include "Core/Text.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <utility>

namespace Core {

class StepRunner {
public:
    StepRunner(ErrorBox& box, Text procedure) : m_box(&box), m_owned(std::move(procedure)), m_procedure(m_owned) {}
    // A name that outlives the runner (a literal, or the caller's text): it is not copied, so
    // that a procedure whose steps succeed costs no allocation, however long its name.
    template <std::size_t N>
    StepRunner(ErrorBox& box, const char16_t (&procedure)[N]) : m_box(&box), m_procedure(procedure, Size(N - 1))
    {
    }
    StepRunner(ErrorBox& box, TextView procedure) : m_box(&box), m_procedure(procedure) {}
    // The name may be a view of the runner's own text.
    StepRunner(const StepRunner&) = delete;
    StepRunner& operator=(const StepRunner&) = delete;

    enum class Outcome { Done, Ignored, Aborted };

    // Runs the step, asking on failure; after an abort every later step is skipped. Inside the
    // handler the step is one call: the web build pays for every call made inside a handler
    // (each goes out through JavaScript), and none for calls the step makes in turn.
    template <typename F>
    Outcome attempt(F&& step)
    {
        if (m_aborted)
            return Outcome::Aborted;
        for (;;) {
            // Empty unless the step failed, so that a step that succeeds frees nothing.
            std::optional<std::exception_ptr> failure;
            try {
                callOnce(step);
                return Outcome::Done;
            } catch (const std::exception&) {
                failure = std::current_exception();
            }
            if (const std::optional<Outcome> answered = ask(*failure))
                return *answered;
        }
    }

    // How a run of steps under one handler goes on: with its next step, with the step that
    // failed once more (Retry), behind it (Ignore), or with that step once more under the
    // handlers of the procedures it calls (Guarded; see Failure).
    enum class Resume { Next, Retry, Ignored, Guarded };
    // Where a failure in such a run came from: from the walk between its steps (it goes on up,
    // as it would without the handler), from a step (it is asked about), or from a step whose
    // procedures ran without handlers of their own, having changed nothing before they can
    // fail (the step runs again with them, unasked, so that the failure is theirs to ask).
    enum class Failure { Between, InStep, InBareStep };

    // A run of steps under one handler, for a hot loop: `run(resume)` runs steps until the run
    // is over, keeping where it stands, and `failure()` says where a failure came from. A
    // failing step is asked about as attempt() asks, and the run is called again to go on as
    // answered. False when the procedure was aborted.
    template <typename W, typename S>
    bool walk(W&& run, S&& failure)
    {
        if (m_aborted)
            return false;
        Resume resume = Resume::Next;
        for (;;) {
            std::optional<std::exception_ptr> failed;
            Failure where = Failure::InStep;
            try {
                callOnce(run, resume);
                return true;
            } catch (const std::exception&) {
                where = failure();
                if (where == Failure::Between)
                    throw;
                failed = std::current_exception();
            }
            if (where == Failure::InBareStep) {
                resume = Resume::Guarded;
                continue;
            }
            const std::optional<Outcome> answered = ask(*failed);
            if (!answered)
                resume = Resume::Retry;
            else if (*answered == Outcome::Ignored)
                resume = Resume::Ignored;
            else
                return false;
        }
    }

    // False once the procedure has been aborted: the caller returns.
    template <typename F>
    bool run(F&& step)
    {
        return attempt(step) != Outcome::Aborted;
    }

    // A procedure of one step: the body's result, or `fallback` when the step failed and was
    // not retried to success.
    template <typename R, typename F>
    static R once(ErrorBox& box, TextView procedure, R fallback, F&& body)
    {
        R result = fallback;
        StepRunner steps(box, procedure);
        if (steps.attempt([&] { result = body(); }) != Outcome::Done)
            return fallback;
        return result;
    }
    template <typename F>
    static void once(ErrorBox& box, TextView procedure, F&& body)
    {
        StepRunner(box, procedure).attempt(body);
    }
    // The same for a literal name, its length known without counting.
    template <typename R, typename F, std::size_t N>
    static R once(ErrorBox& box, const char16_t (&procedure)[N], R fallback, F&& body)
    {
        return once(box, TextView(procedure, Size(N - 1)), std::move(fallback), std::forward<F>(body));
    }
    template <typename F, std::size_t N>
    static void once(ErrorBox& box, const char16_t (&procedure)[N], F&& body)
    {
        once(box, TextView(procedure, Size(N - 1)), std::forward<F>(body));
    }

    bool aborted() const { return m_aborted; }
    TextView procedure() const { return m_procedure; }

    // The number and description the error box shows for a failure: a VbError's own, 7 for
    // want of memory, 51 "Internal error: ..." for any other exception.
    static std::pair<std::int32_t, Text> errorOf(const std::exception_ptr& failure);

private:
    // A call the optimiser may not pull into the handler around it.
    template <typename F, typename... A>
    [[gnu::noinline]] static void callOnce(F& f, A... args)
    {
        f(args...);
    }

    // Shows the failure in the error box: the outcome it ends with, or nothing for Retry.
    std::optional<Outcome> ask(const std::exception_ptr& failure);

    ErrorBox* m_box;
    Text m_owned;
    TextView m_procedure;
    bool m_aborted = false;
};

} // namespace Core
