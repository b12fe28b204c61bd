#pragma once
// Every modal box and common dialog goes through here, so that tests can answer them
// through a scripted double instead of racing real dialogs.

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QObject;

namespace Prompts {

enum class Buttons { OkOnly, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };

// The numbers are the classic message-box answers, which callers hand on unchanged.
enum Answer : short { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBox {
    QString text;
    QString title;
    Buttons buttons = Buttons::OkOnly;
    Icon icon = Icon::None;
    int defaultButton = 1; // 1-based position among the buttons
    QString details{};     // a longer text the box shows on request; empty: none
};

struct InputBox {
    QString prompt;
    QString title;
    QString defaultText;
    bool password = false; // echo "*" for every character
};

struct FileDialog {
    enum Mode { Open, Save, Folder } mode = Open; // Folder: an existing folder, `filter` unused
    QString title;
    QString filter;     // Qt filter text, e.g. "Adventures (*.sk)"
    QString directory;  // initial folder or file
};

// Where a file dialog starts beside a file the user works on (the open adventure): `name` in
// that file's folder; `name` alone, in the working folder, when `file` is empty.
QString besideFile(const QString& file, const QString& name);

// The answer each button position stands for.
QList<Answer> buttonAnswers(Buttons buttons);

class Host {
public:
    virtual ~Host() = default;
    virtual Answer message(const MessageBox& box) = 0;
    // std::nullopt when the user cancels.
    virtual std::optional<QString> input(const InputBox& box) = 0;
    virtual std::optional<QString> file(const FileDialog& dialog) = 0;
    virtual std::optional<QColor> colour(const QColor& initial, const QString& title) = 0;
    virtual std::optional<QFont> font(const QFont& initial, const QString& title) = 0;
    // Runs one of the program's own modal windows and returns its result code.
    virtual int exec(QDialog& dialog) = 0;
};

// The host in use. Each program installs the Qt dialogs at start (PromptsWidgets::install(),
// Platform/Widgets); tests and headless tools install a scripted one. With none installed,
// nothing can ask the user and no window ever opens: every call reports a critical message
// naming what was asked and that no prompts host is installed, and is answered as declined
// (Cancel, else No, else Abort, else OK; an input or dialog is cancelled, a window rejected),
// so the failing call shows on standard error and nothing hangs or crashes.
Host& host();
// Installs a host (nullptr: none) and returns the one it replaces. The caller keeps ownership.
Host* setHost(Host* replacement);

// The window that owns the boxes shown while a scope lives (the innermost live scope wins),
// so a box stands in front of the window whose work asked it. With no scope, or once the
// owner is gone, boxes belong to the active window. Hosts read it through owner().
class OwnerScope {
public:
    explicit OwnerScope(QObject* owner);
    ~OwnerScope();
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;
};
// The owner of the next box; nullptr when no scope names a live one.
QObject* owner();

// Short forms for the common calls.
Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton = 1);

// Whether a command may write the file `path` the user named: true when nothing is there;
// when a file is (also a link, even a broken one), asks "FILE already exists. Do you want to
// replace it?" under `title`, Yes/No with No the default, and is true only for Yes. A folder
// is not asked about: writing there fails with its own error. Every command that writes a
// file the user names asks here, since the file dialogs are told not to ask.
bool mayReplace(const QString& path, const QString& title);
// Whether writing `path` would replace what is there: a file, or a link (a broken one too);
// not a folder. What mayReplace asks about, and what tw-tool wants --force for.
bool wouldReplace(const QString& path);

} // namespace Prompts
