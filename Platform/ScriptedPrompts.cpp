/*
 * A test host that answers prompts from a FIFO queue of Scripted entries and records each prompt
 * in m_shown. Construction and destruction keep a static list of live instances, so the newest one
 * answers and the host from before the first is restored after the last ends. message starts from
 * the clamped default button and takes a queued answer only if the box offers it; every other
 * prompt goes through nextFor, which records the prompt and consumes one entry. exec hands windows
 * to the installed ScriptedWindows.
 */
#include "Platform/ScriptedPrompts.h"

#include <QtGlobal>

namespace Prompts {

namespace {
// The scripted hosts alive, newest last; the newest answers. They may end in any order.
QList<ScriptedPrompts*>& alive()
{
    static QList<ScriptedPrompts*> list;
    return list;
}
// The host that was installed before the first scripted one still alive.
Host* beforeScripted = nullptr;

ScriptedWindows* windows = nullptr;
} // namespace

void setScriptedWindows(ScriptedWindows* replacement)
{
    windows = replacement;
}

ScriptedPrompts::ScriptedPrompts()
{
    // Only the first live scripted host remembers the earlier host; later ones merely displace a
    // scripted host already in the list.
    Host* previous = setHost(this);
    if (alive().isEmpty())
        beforeScripted = previous;
    alive().append(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    // removeOne lets hosts end in any order: with A then B alive and A destroyed, B is
    // reinstalled; once the list is empty, beforeScripted returns.
    alive().removeOne(this);
    setHost(alive().isEmpty() ? beforeScripted : alive().last());
}

void ScriptedPrompts::clear()
{
    m_queue.clear();
    m_shown.clear();
}

std::optional<ScriptedPrompts::Scripted> ScriptedPrompts::next()
{
    if (m_queue.empty())
        return std::nullopt;
    Scripted s = std::move(m_queue.front());
    m_queue.pop_front();
    return s;
}

Answer ScriptedPrompts::message(const MessageBox& box)
{
    const QList<Answer> answers = buttonAnswers(box.buttons);
    // qBound clamps the position into 1..size: for YesNo, defaultButton 5 becomes 2 (No) and 0
    // becomes 1 (Yes).
    Answer answer = answers.at(qBound(1, box.defaultButton, int(answers.size())) - 1);
    // The entry is consumed even when it is rejected, so each box uses up exactly one queued
    // entry.
    if (auto s = next()) {
        // Only an answer the box offers is taken; anything else is a script fault,
        // answered with the default so the run goes on and the record shows it.
        if (s->kind == Scripted::Button && answers.contains(s->answer))
            answer = s->answer;
        else if (s->kind == Scripted::Cancel && answers.contains(Cancel))
            answer = Cancel;
    }
    // The recorded answer is the one actually returned, so a rejected script entry shows up as the
    // default.
    m_shown << Shown{Shown::Message, box.title, box.text, box.icon, box.buttons, box.defaultButton, answer, owner(),
                     box.details};
    return answer;
}

std::optional<ScriptedPrompts::Scripted> ScriptedPrompts::nextFor(Shown shown, Scripted::Kind kind)
{
    shown.owner = owner();
    m_shown << shown;
    // An entry of the wrong kind is still consumed and the prompt is cancelled, keeping one entry
    // per prompt.
    auto s = next();
    if (!s || s->kind != kind)
        return std::nullopt;
    return s;
}

std::optional<QString> ScriptedPrompts::input(const InputBox& box)
{
    if (auto s = nextFor({Shown::Input, box.title, box.prompt}, Scripted::Text))
        return s->text;
    return std::nullopt;
}

std::optional<QString> ScriptedPrompts::file(const FileDialog& dialog)
{
    Shown shown{Shown::File, dialog.title, dialog.filter};
    shown.directory = dialog.directory;
    if (auto s = nextFor(shown, Scripted::Text))
        return s->text;
    return std::nullopt;
}

std::optional<QColor> ScriptedPrompts::colour(const QColor& initial, const QString& title)
{
    // initial.name() gives the "#rrggbb" text that Shown records for colour dialogs.
    if (auto s = nextFor({Shown::Colour, title, initial.name()}, Scripted::Colour))
        return s->colour;
    return std::nullopt;
}

std::optional<QFont> ScriptedPrompts::font(const QFont&, const QString& title)
{
    if (auto s = nextFor({Shown::Font, title, {}}, Scripted::Font))
        return s->font;
    return std::nullopt;
}

int ScriptedPrompts::exec(QDialog& dialog)
{
    if (!windows) {
        qCritical("A scripted prompts host cannot work a window without its widget side (ScriptedWindows); "
                  "the window counts as rejected.");
        // Records the window and consumes its entry, so the queue stays in step with later
        // prompts.
        nextFor({Shown::Dialog, {}, {}}, Scripted::Act);
        return 0; // QDialog::Rejected
    }
    const auto s = nextFor({Shown::Dialog, windows->title(dialog), {}}, Scripted::Act);
    // With no Act queued an empty function is passed, which run leaves unshown and rejected.
    return windows->run(dialog, s ? s->act : std::function<void(QDialog&)>());
}

} // namespace Prompts
