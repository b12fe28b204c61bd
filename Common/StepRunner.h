#pragma once
// Gives a procedure the classic error semantics, one step at a time: when a step fails, the
// error box asks; Retry runs that step again, Ignore goes on with the next step, Abort
// leaves the procedure (every later step is skipped).

#include <QString>
#include <exception>
#include <optional>

class StepRunner {
public:
    explicit StepRunner(QString procedure) : m_procedure(std::move(procedure)) {}

    enum class Outcome { Done, Ignored, Aborted };

    // Runs the step, asking on failure; after an abort every later step is skipped. The step
    // is called in place, so a step that succeeds costs nothing more than the call.
    template <typename F>
    Outcome attempt(F&& step)
    {
        if (m_aborted)
            return Outcome::Aborted;
        for (;;) {
            std::exception_ptr failure;
            try {
                step();
                return Outcome::Done;
            } catch (const std::exception&) {
                failure = std::current_exception();
            }
            if (const std::optional<Outcome> answered = ask(failure))
                return *answered;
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

    // A step whose failure is passed over without a box: false when it failed.
    template <typename F>
    static bool quietly(F&& step)
    {
        try {
            step();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    bool aborted() const { return m_aborted; }
    const QString& procedure() const { return m_procedure; }

private:
    // Shows the failure in the error box: the outcome it ends with, or nothing for Retry.
    std::optional<Outcome> ask(const std::exception_ptr& failure);

    QString m_procedure;
    bool m_aborted = false;
};
