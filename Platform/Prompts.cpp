/*
 * Sends every prompt through one replaceable Host: host() gives the installed one, or a NoHost
 * fallback that logs each request and declines it, and setHost swaps it without taking ownership.
 * OwnerScope pushes a guarded owner onto a static stack that its destructor pops, and owner()
 * reads the innermost one still alive. msgBox packs its arguments into a MessageBox for the host.
 * mayReplace asks through msgBox only when wouldReplace finds a file or link at the path.
 */
#include "Platform/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QtGlobal>

#include <utility>

namespace Prompts {

// The list is in button order, so a 1-based defaultButton n stands for element n-1; the return
// after the switch covers a value outside the enum.
QList<Answer> buttonAnswers(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OkOnly: return {Ok};
    case Buttons::OkCancel: return {Ok, Cancel};
    case Buttons::AbortRetryIgnore: return {Abort, Retry, Ignore};
    case Buttons::YesNoCancel: return {Yes, No, Cancel};
    case Buttons::YesNo: return {Yes, No};
    case Buttons::RetryCancel: return {Retry, Cancel};
    }
    return {Ok};
}

namespace {

// Stands in while no host is installed: a headless path that reaches a box is a fault of
// its setup, so each call says so on standard error and takes the declining answer.
class NoHost final : public Host {
public:
    Answer message(const MessageBox& box) override
    {
        const QList<Answer> answers = buttonAnswers(box.buttons);
        // Takes the first of Cancel, No, Abort that the box offers, else its first button:
        // YesNoCancel gives Cancel, AbortRetryIgnore gives Abort, OkOnly gives Ok.
        Answer answer = answers.first();
        for (Answer declining : {Cancel, No, Abort})
            if (answers.contains(declining)) {
                answer = declining;
                break;
            }
        report("message box", box.title, box.text);
        return answer;
    }
    std::optional<QString> input(const InputBox& box) override
    {
        report("input box", box.title, box.prompt);
        return std::nullopt;
    }
    std::optional<QString> file(const FileDialog& dialog) override
    {
        report("file dialog", dialog.title, dialog.filter);
        return std::nullopt;
    }
    std::optional<QColor> colour(const QColor&, const QString& title) override
    {
        report("colour dialog", title, {});
        return std::nullopt;
    }
    std::optional<QFont> font(const QFont&, const QString& title) override
    {
        report("font dialog", title, {});
        return std::nullopt;
    }
    int exec(QDialog&) override
    {
        report("window", {}, {});
        return 0; // QDialog::Rejected
    }

private:
    static void report(const char* what, const QString& title, const QString& text)
    {
        qCritical("No prompts host is installed: the %s \"%s\" (%s) cannot be shown and is declined.", what,
                  qUtf8Printable(title), qUtf8Printable(text));
    }
};

// Not owned here; whoever installs a host must also delete it.
Host* installed = nullptr;

} // namespace

Host& host()
{
    // A function-local static, so the fallback exists on first use whatever the order of static
    // initialisation.
    static NoHost none;
    return installed ? *installed : none;
}

Host* setHost(Host* replacement)
{
    return std::exchange(installed, replacement);
}

namespace {
QList<QPointer<QObject>>& owners()
{
    // A QPointer turns null when its object is destroyed, which is how owner() skips owners that
    // are gone.
    static QList<QPointer<QObject>> list;
    return list;
}
} // namespace

OwnerScope::OwnerScope(QObject* owner)
{
    // A null owner is pushed too, and the destructor pops the last entry, so scopes must end in
    // reverse order of creation, as stack objects do.
    owners().append(owner);
}

OwnerScope::~OwnerScope()
{
    owners().removeLast();
}

QObject* owner()
{
    // Walks from newest to oldest, so with owners [A, B] and B deleted the result is A.
    for (auto it = owners().crbegin(); it != owners().crend(); ++it)
        if (*it)
            return it->data();
    return nullptr;
}

Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton)
{
    return host().message({text, title, buttons, icon, defaultButton});
}

QString besideFile(const QString& file, const QString& name)
{
    // For example file "/games/a.sk" and name "save.txt" give "/games/save.txt"; a blank or
    // whitespace-only file gives "save.txt" unchanged.
    return file.trimmed().isEmpty() ? name : QFileInfo(file).dir().filePath(name);
}

bool wouldReplace(const QString& path)
{
    const QFileInfo info(path);
    // isSymLink catches a dangling link, for which exists() is false because it follows the link;
    // isDir also follows links, so a link to a folder is not counted.
    return (info.exists() || info.isSymLink()) && !info.isDir();
}

bool mayReplace(const QString& path, const QString& title)
{
    if (!wouldReplace(path))
        return true;
    // Default button 2 of YesNo is No.
    return msgBox(QStringLiteral("%1 already exists. Do you want to replace it?").arg(QDir::toNativeSeparators(path)),
                  Buttons::YesNo, Icon::Exclamation, title, 2)
        == Yes;
}

} // namespace Prompts
