/*
 * Runs session work; a thrown SessionEnded only sets m_sessionEnded, and other exceptions
 * propagate.
 */
#pragma once
// Template members of StoryEngine.

#include "Engine/Core/StepRunner.h"
#include "Engine/Core/StoryEngine.h"

template <typename F>
void StoryEngine::sessionWork(F&& work)
{
    try {
        work();
    } catch (const SessionEnded&) {
        m_sessionEnded = true;
    }
}
