/*
 * Drives the story window: printed lines, the prompt between turns, clearing, menu loading and the
 * input line's keys. Enter stores the line in the history, echoes it and runs ProcessRequest
 * inside sessionWork, with m_turnDepth raised so no second turn starts meanwhile. Up and down walk
 * the history. Once a game is over, N closes the window or ends the program, and Y clears the
 * story and reloads the same adventure.
 */
#include "Engine/StoryEngine.h"

#include "Common/Globals.h"
#include "Common/Text.h"
#include "Engine/Numbers.h"
#include "Platform/Prompts.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

void StoryEngine::Form_Load()
{
    iHistoryPos = 0;
    bWrapText = false;
    WriteText(QStringLiteral("Taleweave Runtime Engine. v") + QStringLiteral("1.0") + QStringLiteral(" Build ")
              + QStringLiteral("Release Candidate 1") + QStringLiteral(" Initialising......"));
    lFlags.fill(0);
    bActionReplied = false;
    bGameOver = false;
    bQuitting = false;
    bWrapText = false;
}

void StoryEngine::WriteText(const QString& sMessage)
{
    // Empty text prints nothing, not even a line break.
    if (sMessage.isEmpty())
        return;
    appendStory(sMessage + CRLF);
}

void StoryEngine::CloseDown()
{
    WriteText(QStringLiteral("Due To Errors, Session Has Terminated"));
    Prompts::msgBox(QStringLiteral("Press OK"), Prompts::Buttons::OkOnly, Prompts::Icon::Critical,
                    QStringLiteral("System Error"));
    // The authoring program keeps running, with its editors' work: only the story session ends.
    if (m_settings.authoring) {
        m_host.closeFlagsWindow();
        m_host.closeWindow();
    } else {
        m_host.endProgram();
    }
    // CloseDown never returns normally; the caller's remaining steps are skipped.
    throw SessionEnded{};
}

void StoryEngine::GetNextInput()
{
    guarded(QStringLiteral("GetNextInput"), [&] {
        if (m_settings.authoring && bDebugWindow)
            ShowDebugInfo(true);
        // The prompt is left out only when the game is over and quitting as well.
        if (!(bGameOver && bQuitting))
            ShowUserPrompt();
        // A copy is used because StripCarriageReturns trims its argument in place; the story then
        // ends in one CR LF, or is empty.
        QString story = m_story;
        setStory(StripCarriageReturns(story, true));
        m_host.setInputText(QString());
        m_host.scrollStoryToEnd();
    });
}

void StoryEngine::ShowUserPrompt()
{
    guarded(QStringLiteral("ShowUserPrompt"), [&] {
        m_host.reseedRandom();
        // random() is below 1, so 6*r+1 truncates to 1 to 6, and only 2 to 5 are kept. For
        // example, r = 0.5 gives 4, which selects system message 4.
        int n = 0;
        // A bounded number of draws: a generator that never gives 2 to 5 must not hang the turn.
        for (int tries = 0; tries < 10000 && (n < 2 || n > 5); ++tries)
            n = int(6 * m_host.random() + 1);
        if (n < 2 || n > 5)
            n = 2;
        // A blank prompt message writes nothing.
        const QString prompt = trimBlanks(GetSysMsg(n));
        if (!prompt.isEmpty())
            WriteText(CRLF + prompt);
    });
}

QString StoryEngine::UnWrapText(const QString& sText)
{
    // Each CR LF is dropped, and a space goes in where another CR follows it: "a\r\n\r\nb" becomes
    // "a b", while "a\r\nb" becomes "ab".
    if (!sText.contains(CRLF))
        return sText;
    QString rest = sText;
    QString result;
    qsizetype p;
    while ((p = rest.indexOf(CRLF)) >= 0) {
        result += QStringView(rest).left(p);
        if (p + 2 < rest.size() && rest.at(p + 2) == u'\r')
            result += u' ';
        rest = rest.mid(p + 2);
    }
    return result + rest;
}

void StoryEngine::ClearScreen()
{
    setStory(QString());
}

QString StoryEngine::StripCarriageReturns(QString& sMsg, bool AddCRLF)
{
    // Every trailing CR and LF goes, in any mix; text made only of breaks gives empty, with no CR
    // LF added.
    while (!sMsg.isEmpty() && (sMsg.endsWith(u'\r') || sMsg.endsWith(u'\n')))
        sMsg.chop(1);
    if (sMsg.isEmpty())
        return QString();
    return AddCRLF ? sMsg + CRLF : sMsg;
}

QString StoryEngine::GetSysMsg(int iId)
{
    return guarded(QStringLiteral("GetSysMsg"), QString(), [&] {
        // Ids outside 0 to 255 go to Numbers::subscriptOutOfRange before sSysMsgs is indexed.
        if (iId < 0 || iId > 255)
            Numbers::subscriptOutOfRange();
        // With wrapping off, the message's own line breaks are unwrapped.
        return bWrapText ? sSysMsgs[iId] : UnWrapText(sSysMsgs[iId]);
    });
}

void StoryEngine::mnuLoadScrivo_Click()
{
    const auto chosen =
        Prompts::host().file({Prompts::FileDialog::Open, QString(), QStringLiteral("Scrivo Adventures (*.sk)"), QString()});
    if (!chosen)
        return;
    sAdventureFile = *chosen;
    // Resets play state as Form_Load does, without the banner; the load runs in sessionWork so
    // SessionEnded stops it quietly.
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
    if (keyAscii != 13)
        return;
    // Zeroing the code swallows Enter even when the line is then ignored.
    keyAscii = 0;
    // No nested turns: a line entered while a turn waits is not taken; nor one after the
    // session has ended.
    if (turnRunning() || m_sessionEnded)
        return;
    // Read once, so the same line is stored, echoed, kept as sTurnInput and processed.
    const QString line = m_host.inputText();
    guarded(QStringLiteral("txtInput_KeyPress"), [&] {
        // A full history drops its oldest line, so every line has a slot.
        if (iHistoryPos >= HistorySize) {
            // Slots 1 to 128 move down one, slot 0 is dropped, and the new line goes into slot
            // 128.
            std::move(sHistory.begin() + 1, sHistory.end(), sHistory.begin());
            iHistoryPos = HistorySize - 1;
        }
        sHistory[iHistoryPos] = line;
        // iHistoryPos ends one past the newest line, so the first Up shows the newest line.
        ++iHistoryPos;
        WriteText(CRLF + QStringLiteral("[") + line + QStringLiteral("]"));
    });
    sTurnInput = line;
    ++m_turnDepth;
    sessionWork([&] { ProcessRequest(line); });
    // sessionWork catches SessionEnded, so the count comes back down even when the session ends
    // mid-turn.
    --m_turnDepth;
}

bool StoryEngine::txtInput_KeyDown(int keyCode)
{
    // Up stops at slot 0 and Down at slot 128; Down may show an empty slot past the newest line.
    if (keyCode == 38 && iHistoryPos > 0) {
        --iHistoryPos;
        m_host.setInputText(sHistory[iHistoryPos]);
    }
    if (keyCode == 40 && iHistoryPos < HistorySize - 1) {
        ++iHistoryPos;
        m_host.setInputText(sHistory[iHistoryPos]);
    }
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
    // Y reruns Form_Load, which prints the banner and zeroes the flags, and then reloads
    // sAdventureFile.
    if (keyCode == 89 && bGameOver) {
        if (bDebugWindow)
            m_host.closeFlagsWindow();
        setStory(QString());
        Form_Load();
        sessionWork([&] { LoadScrivoGame(sAdventureFile); });
        m_host.setInputText(QString());
        bGameOver = false;
        bQuitting = false;
        return true;
    }
    return false;
}
