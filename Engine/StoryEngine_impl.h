/*
 * Runs engine work as a named StepRunner procedure, or catches SessionEnded to mark the session
 * over.
 */
#pragma once
// Template members of StoryEngine.

#include "Common/StepRunner.h"

template <typename R, typename F>
R StoryEngine::guarded(const QString& procedure, R fallback, F&& body)
{
    StepRunner steps(procedure);
    R result = fallback;
    // Any outcome but Done returns the fallback, even when the body had already set a result.
    if (steps.attempt([&] { result = body(); }) != StepRunner::Outcome::Done)
        return fallback;
    return result;
}

template <typename F>
void StoryEngine::guarded(const QString& procedure, F&& body)
{
    StepRunner steps(procedure);
    steps.run([&] { body(); });
}

template <typename F>
void StoryEngine::sessionWork(F&& work)
{
    try {
        work();
    } catch (const SessionEnded&) {
        m_sessionEnded = true;
    }
}
