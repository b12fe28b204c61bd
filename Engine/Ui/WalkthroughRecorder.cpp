#include "Engine/Ui/WalkthroughRecorder.h"

#include "Common/Globals.h"
#include "Walkthrough/AnswerNotation.h"

WalkthroughRecorder::WalkthroughRecorder(quint32 seed) : m_previous(Prompts::setHost(this)), m_seed(seed) {}

WalkthroughRecorder::~WalkthroughRecorder()
{
    // Only while this one still answers: a host installed since then stays.
    if (&Prompts::host() == this)
        Prompts::setHost(m_previous);
}

template <typename F>
auto WalkthroughRecorder::forward(F&& ask)
{
    if (m_previous)
        return ask(*m_previous);
    // With no host before this one, the fallback answers: it is what host() gives with none.
    Prompts::setHost(nullptr);
    auto answer = ask(Prompts::host());
    Prompts::setHost(this);
    return answer;
}

void WalkthroughRecorder::beginTurn(const QString& command)
{
    if (m_closed)
        return;
    Walkthrough::Turn turn;
    turn.command = m_turns.isEmpty() ? QString() : command;
    m_turns << turn;
    m_inTurn = true;
    m_chooserOpen = false;
}

void WalkthroughRecorder::endTurn()
{
    if (!m_inTurn)
        return;
    noteChooser();
    // A chooser still unanswered when the turn ended was closed with the window.
    m_chooserOpen = false;
    m_inTurn = false;
}

void WalkthroughRecorder::storyAppended(const QString& added)
{
    if (!m_inTurn)
        return;
    noteChooser();
    m_turns.last().approved += added;
}

void WalkthroughRecorder::storyTruncated(qsizetype removed)
{
    if (!m_inTurn)
        return;
    noteChooser();
    QString& text = m_turns.last().approved;
    text.chop(qMin(removed, text.size()));
}

void WalkthroughRecorder::chooserShown()
{
    if (!m_inTurn)
        return;
    noteChooser();
    m_chooserOpen = true;
    // With no saved position the chooser answers before it would be shown.
    noteChooser();
}

void WalkthroughRecorder::noteChooser()
{
    if (!m_chooserOpen || (sSavedGameChoice.isEmpty() && !bSavedGameChosen))
        return;
    m_chooserOpen = false;
    // A closed chooser answers "Cancel" without a chosen name: the notation's bare "?choose".
    keep(Walkthrough::answerLine(
        {Walkthrough::BoxAnswer::Choose, Prompts::Ok, bSavedGameChosen ? sSavedGameChoice : QString()}));
}

void WalkthroughRecorder::keep(const QString& answerLine)
{
    if (m_inTurn)
        m_turns.last().answers << answerLine;
}

Prompts::Answer WalkthroughRecorder::message(const Prompts::MessageBox& box)
{
    noteChooser();
    const Prompts::Answer answer = forward([&](Prompts::Host& h) { return h.message(box); });
    keep(Walkthrough::buttonLine(answer));
    return answer;
}

std::optional<QString> WalkthroughRecorder::input(const Prompts::InputBox& box)
{
    noteChooser();
    const std::optional<QString> answer = forward([&](Prompts::Host& h) { return h.input(box); });
    keep(answer ? Walkthrough::answerLine({Walkthrough::BoxAnswer::Text, Prompts::Ok, *answer})
                : QStringLiteral("?cancel"));
    return answer;
}

// The story engine asks none of these; they are passed on, and a replay names them.
std::optional<QString> WalkthroughRecorder::file(const Prompts::FileDialog& dialog)
{
    return forward([&](Prompts::Host& h) { return h.file(dialog); });
}

std::optional<QColor> WalkthroughRecorder::colour(const QColor& initial, const QString& title)
{
    return forward([&](Prompts::Host& h) { return h.colour(initial, title); });
}

std::optional<QFont> WalkthroughRecorder::font(const QFont& initial, const QString& title)
{
    return forward([&](Prompts::Host& h) { return h.font(initial, title); });
}

int WalkthroughRecorder::exec(QDialog& dialog)
{
    return forward([&](Prompts::Host& h) { return h.exec(dialog); });
}
