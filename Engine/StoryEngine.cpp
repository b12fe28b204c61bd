/*
 * Builds the two engine configurations, empties the adventure's tables and routes printed text. An
 * addition goes to the story, the session text and the host. A replacement touches only the story
 * and the host, so clearing the screen leaves the session text whole.
 */
#include "Engine/StoryEngine.h"

#include "Engine/Numbers.h"

EngineSettings EngineSettings::ide()
{
    EngineSettings s;
    s.windowCaption = QStringLiteral("Taleweave Story Engine -");
    s.authoring = true;
    s.debugFlags = 256;
    s.pleaseWait = QStringLiteral("Please Wait....");
    s.beepLetsMessagesRun = true;
    s.windowPlaceKey = QStringLiteral("Story Window");
    return s;
}

EngineSettings EngineSettings::player()
{
    EngineSettings s;
    s.windowCaption = QStringLiteral("Taleweave Runtime Engine - ");
    s.authoring = false;
    s.debugFlags = 1025;
    s.pleaseWait = QStringLiteral("Please Wait...");
    s.beepLetsMessagesRun = false;
    s.playsReadOnlyFiles = true;
    s.windowPlaceKey = QStringLiteral("Player Window");
    return s;
}

StoryEngine::StoryEngine(StoryHost& host, EngineSettings settings) : m_host(host), m_settings(std::move(settings)) {}

void StoryEngine::clearContent()
{
    // Every table entry goes back to its default; flags and play state are left as they are.
    aObjects.fill(ObjectInfo{});
    sLocDesc.fill(QString());
    for (auto& exits : sLocExit)
        exits.fill(QString());
    sVocab.fill(QString());
    sMessages.fill(QString());
    sSysMsgs.fill(QString());
    iEvtWord1No.fill(0);
    iEvtWord2No.fill(0);
    sEvtAction.fill(QString());
    sStatusAction.fill(QString());
}

void StoryEngine::appendStory(const QString& text)
{
    m_story += text;
    m_session.append(text);
    m_host.storyAppended(text);
}

void StoryEngine::setStory(const QString& text)
{
    m_story = text;
    m_host.storyReplaced(m_story);
}

void StoryEngine::letMessagesRun()
{
    // Pending messages run first; if they close the window, SessionEnded unwinds the caller's
    // work.
    m_host.processEvents();
    if (m_host.windowClosed())
        throw SessionEnded{};
}
