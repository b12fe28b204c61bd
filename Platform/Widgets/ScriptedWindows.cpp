// The widget side of the scripted prompts host. This is an object library: linking it
// installs it, so a test that works the program's own windows only names it in its build.

#include "Platform/ScriptedPrompts.h"

#include <QDialog>

namespace {

class WidgetWindows final : public Prompts::ScriptedWindows {
public:
    QString title(QDialog& dialog) override { return dialog.windowTitle(); }

    int run(QDialog& dialog, const std::function<void(QDialog&)>& act) override
    {
        dialog.setResult(QDialog::Rejected);
        if (act) {
            dialog.show();
            act(dialog);
        }
        const int result = dialog.result();
        dialog.close();
        return result;
    }
};

[[maybe_unused]] const bool installed = [] {
    static WidgetWindows windows;
    Prompts::setScriptedWindows(&windows);
    return true;
}();

} // namespace
