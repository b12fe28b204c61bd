/*
 * Holds the engine members outside the sectioned files: construction, emptying the adventure's
 * tables, the two ways the story text changes, the authoring and player setting presets, and error
 * 9.
 */
#include "Core/StoryEngine.h"

#include "Core/Numbers.h"

StoryEngine::StoryEngine(Core::StoryHost& host, EngineSettings settings) : m_host(host), m_settings(std::move(settings)) {}

void StoryEngine::clearContent()
{
    // Flags, the current location and the state of play are left as they are.
    aObjects.fill(ObjectInfo{});
    sLocDesc.fill(Core::Text());
    for (auto& exits : sLocExit)
        exits.fill(Core::Text());
    sVocab.fill(Core::Text());
    sMessages.fill(Core::Text());
    sSysMsgs.fill(Core::Text());
    iEvtWord1No.fill(0);
    iEvtWord2No.fill(0);
    sEvtAction.fill(Core::Text());
    sStatusAction.fill(Core::Text());
}

void StoryEngine::appendStory(const Core::Text& text)
{
    // Appended text reaches the story, then the session text and its listeners, then the host;
    // setStory never touches the session text, so it keeps what a replaced story loses.
    m_story += text;
    m_session.append(text);
    m_host.storyAppended(text);
}

void StoryEngine::setStory(const Core::Text& text)
{
    m_story = text;
    m_host.storyReplaced(m_story);
}

EngineSettings EngineSettings::ideValues()
{
    EngineSettings s;
    s.windowCaption = u"Taleweave Story Engine -";
    s.authoring = true;
    s.debugFlags = 256;
    s.pleaseWait = u"Please Wait....";
    s.beepLetsMessagesRun = true;
    s.windowPlaceKey = u"Story Window";
    return s;
}

EngineSettings EngineSettings::playerValues()
{
    EngineSettings s;
    s.windowCaption = u"Taleweave Runtime Engine - ";
    s.authoring = false;
    s.debugFlags = 1025;
    s.pleaseWait = u"Please Wait...";
    s.beepLetsMessagesRun = false;
    // Only the player plays a file it cannot write; ideValues leaves this false.
    s.playsReadOnlyFiles = true;
    s.windowPlaceKey = u"Player Window";
    return s;
}

void StoryEngine::outOfRange()
{
    throw VbError::subscriptOutOfRange();
}

