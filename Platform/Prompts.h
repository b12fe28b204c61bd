#pragma once
// Every modal box and common dialog goes through here, so that tests can answer them
// through a scripted double instead of racing real dialogs.

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QDialog;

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
};

struct InputBox {
    QString prompt;
    QString title;
    QString defaultText;
    bool password = false; // echo "*" for every character
};

struct FileDialog {
    enum Mode { Open, Save } mode = Open;
    QString title;
    QString filter;     // Qt filter text, e.g. "Adventures (*.sk)"
    QString directory;  // initial folder or file
};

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

// The host in use: real Qt dialogs unless a test installed another one.
Host& host();
// Installs a host (nullptr restores the Qt dialogs). The caller keeps ownership.
void setHost(Host* replacement);

// Short forms for the common calls.
Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton = 1);

} // namespace Prompts
