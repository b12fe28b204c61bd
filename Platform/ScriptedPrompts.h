#pragma once
// A prompts host for tests and headless runs: every box is recorded, and answered from a
// queue of scripted answers. A box with nothing queued gets its default button; a dialog
// with nothing queued is cancelled. It needs no widgets: the program's own windows are
// worked through ScriptedWindows, which the widget side supplies.

#include "Platform/Prompts.h"

#include <QList>
#include <deque>

namespace Prompts {

struct Shown {
    enum Kind { Message, Input, File, Colour, Font, Dialog } kind = Message;
    QString title;
    QString text;            // message text, input prompt, file-dialog filter, or the colour
                             // ("#rrggbb") a colour dialog starts on
    Icon icon = Icon::None;
    Buttons buttons = Buttons::OkOnly;
    int defaultButton = 1;
    Answer answer = Ok;      // for message boxes: what was answered
    QObject* owner = nullptr; // the window the box belonged to (Prompts::owner() when shown)
    QString details{};       // for message boxes: the text shown on request
    QString directory{};     // for file dialogs: the folder or file it starts on
};

// How a scripted host works one of the program's own modal windows. Linking the
// ScriptedWindows library (Platform/Widgets) installs the widget implementation; without it
// a window is recorded without a title, never shown, reported on standard error, and
// counts as rejected.
class ScriptedWindows {
public:
    virtual ~ScriptedWindows() = default;
    virtual QString title(QDialog& dialog) = 0;
    // Shows the window and lets `act` work it, or, with no `act`, leaves it unshown; then
    // closes it and returns its result code (rejected unless `act` ended it otherwise).
    virtual int run(QDialog& dialog, const std::function<void(QDialog&)>& act) = 0;
};
// Installs the way windows are worked (nullptr: none). The caller keeps ownership.
void setScriptedWindows(ScriptedWindows* windows);

class ScriptedPrompts final : public Host {
public:
    struct Scripted {
        enum Kind { Button, Text, Colour, Font, Cancel, Act } kind = Cancel;
        Answer answer = Ok;
        QString text;
        QColor colour;
        QFont font;
        std::function<void(QDialog&)> act;
    };

    // Installs itself as the prompts host for its lifetime; when it ends, the newest scripted
    // host still alive answers again, or, once none is, the host installed before the first.
    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    void queueAnswer(Answer a) { push(Scripted::Button).answer = a; }
    // An input box's text, or a file dialog's chosen path.
    void queueText(const QString& text) { push(Scripted::Text).text = text; }
    void queueColour(const QColor& c) { push(Scripted::Colour).colour = c; }
    void queueFont(const QFont& f) { push(Scripted::Font).font = f; }
    void queueCancel() { push(Scripted::Cancel); }
    // What the user does in the program's next own modal window: the function gets the
    // window shown, and works its widgets. A window with nothing queued is closed.
    void queueAct(std::function<void(QDialog&)> act)
    {
        push(Scripted::Act).act = std::move(act);
    }

    const QList<Shown>& shown() const { return m_shown; }
    int pending() const { return int(m_queue.size()); }
    void clear();

    Answer message(const MessageBox& box) override;
    std::optional<QString> input(const InputBox& box) override;
    std::optional<QString> file(const FileDialog& dialog) override;
    std::optional<QColor> colour(const QColor& initial, const QString& title) override;
    std::optional<QFont> font(const QFont& initial, const QString& title) override;
    int exec(QDialog& dialog) override;

private:
    Scripted& push(Scripted::Kind kind)
    {
        m_queue.emplace_back();
        m_queue.back().kind = kind;
        return m_queue.back();
    }
    std::optional<Scripted> next();
    // Records the dialog and takes the next answer if it is of the kind the dialog wants.
    std::optional<Scripted> nextFor(Shown shown, Scripted::Kind kind);

    std::deque<Scripted> m_queue;
    QList<Shown> m_shown;
};

} // namespace Prompts
