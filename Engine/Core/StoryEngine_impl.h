#pragma once
// Template members of StoryEngine.

#include "Engine/Core/StepRunner.h"

template <typename F>
void StoryEngine::sessionWork(F&& work)
{
    try {
        work();
    } catch (const SessionEnded&) {
        m_sessionEnded = true;
    }
}
