/*
 * Captures and restores the play state that undoing a turn needs: playState copies the flags,
 * object marks, location, parser fields and the session and story text lengths; restorePlayState
 * writes them back and cuts the session text to its recorded length; undoTurn pops the latest
 * state from the history, restores it and readies the input line.
 */
#include "Core/StoryEngine.h"

PlayState StoryEngine::playState() const
{
    PlayState s;
    s.flags = lFlags;
    for (std::size_t i = 0; i < aObjects.size(); ++i) {
        const ObjectInfo& o = aObjects[i];
        s.objects[i] = {o.obj_location, o.obj_startloc, o.obj_worn, o.obj_carried};
    }
    s.location = lCurrentLocation;
    s.gameOver = bGameOver;
    s.quitting = bQuitting;
    s.actionReplied = bActionReplied;
    s.anyEntryDone = iAnyEntryDone;
    s.parsePos = iParsePos;
    s.objectsHere = sObjectsHere;
    s.sessionSize = m_session.size();
    s.storySize = m_story.size();
    return s;
}

void StoryEngine::restorePlayState(const PlayState& s)
{
    lFlags = s.flags;
    for (std::size_t i = 0; i < aObjects.size(); ++i) {
        ObjectInfo& o = aObjects[i];
        o.obj_location = s.objects[i].location;
        o.obj_startloc = s.objects[i].startloc;
        o.obj_worn = s.objects[i].worn;
        o.obj_carried = s.objects[i].carried;
    }
    lCurrentLocation = s.location;
    bGameOver = s.gameOver;
    bQuitting = s.quitting;
    bActionReplied = s.actionReplied;
    iAnyEntryDone = s.anyEntryDone;
    iParsePos = s.parsePos;
    sObjectsHere = s.objectsHere;

    // The story is the end of the session text, which has only grown since the state was
    // taken: both are found again by their lengths.
    m_session.rollBack(s.sessionSize);
    // The min keeps the story length within the session text when the rollback leaves less text
    // than the recorded story length.
    const Core::Size story = std::min(s.storySize, m_session.size());
    setStory(m_session.text().mid(m_session.text().size() - story));
}

bool StoryEngine::undoTurn()
{
    if (!canUndoTurn())
        return false;
    restorePlayState(m_history.pop());
    // The debug view is redrawn only while authoring with the debug window open.
    if (m_settings.authoring && bDebugWindow)
        ShowDebugInfo(true);
    m_host.setInputText(Core::Text());
    m_host.setInputEnabled(true);
    m_host.scrollStoryToEnd();
    return true;
}
