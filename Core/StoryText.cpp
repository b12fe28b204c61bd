/*
 * Runs the text side of a story session. Output goes into the story with a trailing line break.
 * Each turn ends with a randomly chosen system prompt and a tidied story end. Each typed line is
 * recorded in a fixed-size history and handed to ProcessRequest. Form_Load, openAdventure and the
 * restart path in txtInput_KeyDown reset the same session state (history position, flags,
 * game-over, quitting, wrapping) before a game is loaded. System messages come through GetSysMsg,
 * which joins wrapped lines unless wrapping is on. CloseDown leaves the session by throwing
 * SessionEnded once the host has closed or ended.
 */
#include "Core/StoryEngine.h"

#include "Core/Numbers.h"

namespace {
// The line break written after every story message, and the pair that UnWrapText and tidyStoryEnd
// look for.
const Core::Text CRLF = u"\r\n";
}

// Resets the session and writes the start-up banner; bWrapText is cleared both before and after
// the banner is written.
void StoryEngine::Form_Load()
{
    iHistoryPos = 0;
    bWrapText = false;
    WriteText(Core::Text(u"Taleweave Runtime Engine. v") + Core::Text(u"1.0") + Core::Text(u" Build ")
              + Core::Text(u"Release Candidate 1") + u" Initialising......");
    lFlags.fill(0);
    bActionReplied = false;
    bGameOver = false;
    bQuitting = false;
    bWrapText = false;
}

void StoryEngine::WriteText(const Core::Text& sMessage)
{
    // An empty message adds nothing, not even a line break; any other ends with CRLF, so the next
    // write starts a fresh line.
    if (sMessage.isEmpty())
        return;
    appendStory(sMessage + CRLF);
}

void StoryEngine::CloseDown()
{
    // Reports the failure in the story and in a message box before leaving the session.
    WriteText(u"Due To Errors, Session Has Terminated");
    m_host.messageBox(u"Press OK", Core::Buttons::OkOnly, Core::Icon::Critical, u"System Error");
    // The authoring program keeps running, with its editors' work: only the story session ends.
    if (m_settings.authoring) {
        m_host.closeFlagsWindow();
        m_host.closeWindow();
    } else {
        m_host.endProgram();
    }
    // The throw unwinds the caller, so its code after a CloseDown call runs only where
    // SessionEnded is caught.
    throw SessionEnded{};
}

void StoryEngine::GetNextInput()
{
    Core::StepRunner::once(m_host, u"GetNextInput", [&] {
        // Closes a turn: debug information when authoring, the prompt, then the story end tidied
        // to one CRLF, the input cleared and the story scrolled down.
        if (m_settings.authoring && bDebugWindow)
            ShowDebugInfo(true);
        // The prompt is skipped only when the game is over and quitting together; either one alone
        // still shows it.
        if (!(bGameOver && bQuitting))
            ShowUserPrompt();
        tidyStoryEnd();
        m_host.setInputText(Core::Text());
        m_host.scrollStoryToEnd();
    });
}

void StoryEngine::tidyStoryEnd()
{
    // StripCarriageReturns of the story with the line break added, done at its end only: the
    // story grows every turn, and only its last line breaks change.
    Core::Size keep = m_story.size();
    // keep becomes the length without trailing CR and LF units, e.g. 2 for "Hi\r\n\n".
    while (keep > 0 && (m_story.at(keep - 1) == u'\r' || m_story.at(keep - 1) == u'\n'))
        --keep;
    // A story of only line breaks is emptied, and the session record is shortened by the same
    // count.
    if (keep == 0) {
        if (!m_story.isEmpty()) {
            m_session.chop(m_story.size());
            setStory(Core::Text());
        }
        return;
    }
    // Already ending in exactly one CRLF, as "Hi\r\n" does (keep 2, size 4): nothing changes.
    if (m_story.size() == keep + 2 && Core::TextView(m_story).mid(keep) == Core::TextView(CRLF))
        return;
    // Other endings, e.g. "Hi\r\n\r\n" (4 units removed) or "Hi\n", are cut back to the text, with
    // the session record and host told the count, then one CRLF is added; "Hi" just gains the
    // CRLF.
    if (m_story.size() > keep) {
        const Core::Size removed = m_story.size() - keep;
        m_story.truncate(keep);
        m_session.chop(removed);
        m_host.storyTruncated(removed, m_story);
    }
    appendStory(CRLF);
}

void StoryEngine::ShowUserPrompt()
{
    Core::StepRunner::once(m_host, u"ShowUserPrompt", [&] {
        m_host.reseedRandom();
        int n = 0;
        // A bounded number of draws: a generator that never gives 2 to 5 must not hang the turn.
        using SystemMessages::FirstPrompt, SystemMessages::LastPrompt;
        // Each draw maps random() through int(6 * r + 1); draws outside the prompt range are
        // discarded.
        for (int tries = 0; tries < 10000 && (n < FirstPrompt || n > LastPrompt); ++tries)
            n = int(6 * m_host.random() + 1);
        // If every draw missed, the first prompt is used.
        if (n < FirstPrompt || n > LastPrompt)
            n = FirstPrompt;
        // Blanks are trimmed; a prompt empty after trimming writes nothing, otherwise it is
        // preceded by an extra line break.
        const Core::Text prompt = trimBlanks(GetSysMsg(n));
        if (!prompt.isEmpty())
            WriteText(CRLF + prompt);
    });
}

Core::Text StoryEngine::UnWrapText(const Core::Text& sText)
{
    // Text without any CRLF is returned unchanged.
    if (!sText.contains(CRLF))
        return sText;
    // One pass from the front, each character copied at most once.
    const char16_t* in = sText.constData();
    const Core::Size n = sText.size();
    // The result can never be longer than the input, so it is sized to n and cut to what was
    // written.
    Core::Text result(n, u'\0');
    char16_t* out = result.data();
    for (Core::Size i = 0; i < n;) {
        // Each CRLF is dropped, so "ab\r\ncd" becomes "abcd". In "ab\r\n\r\ncd" the first pair is
        // followed by a CR and leaves a blank, the second does not, giving "ab cd".
        if (in[i] == u'\r' && i + 1 < n && in[i + 1] == u'\n') {
            // An empty line (the next line break follows at once) leaves one blank.
            if (i + 2 < n && in[i + 2] == u'\r')
                *out++ = u' ';
            i += 2;
        } else {
            *out++ = in[i++];
        }
    }
    result.truncate(out - result.constData());
    return result;
}

void StoryEngine::ClearScreen()
{
    setStory(Core::Text());
}

Core::Text StoryEngine::StripCarriageReturns(Core::Text& sMsg, bool AddCRLF)
{
    // sMsg itself is trimmed in place as well as returned; if nothing is left, the result is empty
    // even when AddCRLF is set.
    while (!sMsg.isEmpty() && (sMsg.endsWith(u'\r') || sMsg.endsWith(u'\n')))
        sMsg.chop(1);
    if (sMsg.isEmpty())
        return Core::Text();
    return AddCRLF ? sMsg + CRLF : sMsg;
}

Core::Text StoryEngine::GetSysMsg(int iId)
{
    return Core::StepRunner::once(m_host, u"GetSysMsg", Core::Text(), [&] {
        // Ids outside 0 to 255 raise a subscript error; with wrapping off, as after Form_Load or
        // openAdventure, the message comes back unwrapped.
        if (iId < 0 || iId > 255)
            throw VbError::subscriptOutOfRange();
        return bWrapText ? sSysMsgs[iId] : UnWrapText(sSysMsgs[iId]);
    });
}

void StoryEngine::mnuLoadScrivo_Click()
{
    const std::optional<Core::Text> chosen = m_host.chooseAdventureFile();
    // Nothing changes when the chooser returns no file.
    if (!chosen)
        return;
    openAdventure(*chosen);
}

void StoryEngine::openAdventure(const Core::Text& sFilename)
{
    // Resets the same state as Form_Load, without the banner, and keeps the file name so a restart
    // in txtInput_KeyDown can load it again.
    sAdventureFile = sFilename;
    bQuitting = false;
    bGameOver = false;
    iHistoryPos = 0;
    lFlags.fill(0);
    bActionReplied = false;
    bWrapText = false;
    sessionWork([&] { LoadScrivoGame(sAdventureFile); });
}

void StoryEngine::mnuWrapText_Click()
{
    bWrapText = !bWrapText;
}

void StoryEngine::txtInput_KeyPress(int& keyAscii)
{
    // keyAscii is set to 0 before the checks below, so for key 13 the caller sees 0 whether or not
    // a turn starts.
    if (keyAscii != 13)
        return;
    keyAscii = 0;
    // No nested turns: a line entered while a turn waits is not taken; nor one after the
    // session has ended.
    if (turnRunning() || m_sessionEnded)
        return;
    const Core::Text line = m_host.inputText();
    // With a non-zero history depth, the play state is pushed before the turn changes it.
    if (m_history.depth() > 0)
        m_history.push(playState());
    Core::StepRunner::once(m_host, u"txtInput_KeyPress", [&] {
        // A full history drops its oldest line, so every line has a slot.
        if (iHistoryPos >= HistorySize) {
            // With HistorySize entries filled, all shift down one and the new line takes the last
            // slot. Otherwise it goes at iHistoryPos, which the arrow keys may have moved back, so
            // an earlier entry can be overwritten.
            std::move(sHistory.begin() + 1, sHistory.end(), sHistory.begin());
            iHistoryPos = HistorySize - 1;
        }
        sHistory[iHistoryPos] = line;
        ++iHistoryPos;
        if (m_commandEcho)
            WriteText(CRLF + Core::Text(u"[") + line + u"]");
        else
            appendStory(CRLF);
    });
    sTurnInput = line;
    // The depth is raised only around ProcessRequest and lowered once sessionWork returns.
    ++m_turnDepth;
    sessionWork([&] { ProcessRequest(line); });
    --m_turnDepth;
}

bool StoryEngine::txtInput_KeyDown(int keyCode)
{
    // Keys 38 and 40 move iHistoryPos one step, kept within 0 to HistorySize - 1, and show that
    // entry; they return false.
    if (keyCode == 38 && iHistoryPos > 0) {
        --iHistoryPos;
        m_host.setInputText(sHistory[iHistoryPos]);
    }
    if (keyCode == 40 && iHistoryPos < HistorySize - 1) {
        ++iHistoryPos;
        m_host.setInputText(sHistory[iHistoryPos]);
    }
    // Returns true only for keys 78 and 89 once the game is over: 78 closes the window or ends the
    // program.
    if (keyCode == 78 && bGameOver) {
        if (m_settings.authoring) {
            if (bDebugWindow)
                m_host.closeFlagsWindow();
            m_host.closeWindow();
        } else {
            m_host.endProgram();
        }
        return true;
    }
    // Restart: clears the story, reruns Form_Load for the banner and reset, reloads the same file,
    // then clears game-over and quitting again after the load.
    if (keyCode == 89 && bGameOver) {
        if (bDebugWindow)
            m_host.closeFlagsWindow();
        setStory(Core::Text());
        Form_Load();
        sessionWork([&] { LoadScrivoGame(sAdventureFile); });
        m_host.setInputText(Core::Text());
        bGameOver = false;
        bQuitting = false;
        return true;
    }
    return false;
}
