#pragma once
// Gives a procedure the classic error semantics, one step at a time: when a step fails, the
// error box asks; Retry runs that step again, Ignore goes on with the next step, Abort
// leaves the procedure (every later step is skipped).

#include <QString>
#include <functional>

class StepRunner {
public:
    explicit StepRunner(QString procedure) : m_procedure(std::move(procedure)) {}

    enum class Outcome { Done, Ignored, Aborted };

    // Runs the step, asking on failure; after an abort every later step is skipped.
    Outcome attempt(const std::function<void()>& step);
    // False once the procedure has been aborted: the caller returns.
    bool run(const std::function<void()>& step) { return attempt(step) != Outcome::Aborted; }

    bool aborted() const { return m_aborted; }
    const QString& procedure() const { return m_procedure; }

private:
    QString m_procedure;
    bool m_aborted = false;
};
