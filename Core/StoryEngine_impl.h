/*
 * Runs a leaf step once under its procedure's handler, and turns an escaping SessionEnded into a
 * quiet stop that marks the session ended.
 */
#pragma once
// Template members of StoryEngine.

#include "Core/ErrorSteps.h"
#include "Core/StoryEngine.h"

template <typename F, std::size_t N>
std::optional<bool> StoryEngine::leaf(const char16_t (&procedure)[N], F&& body)
{
    return Core::StepRunner::once(m_host, procedure, std::optional<bool>(), [&] { return std::optional<bool>(body()); });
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
