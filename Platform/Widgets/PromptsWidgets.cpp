#include "Platform/Widgets/PromptsWidgets.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

namespace PromptsWidgets {

namespace {

using namespace Prompts;

QMessageBox::StandardButton standardButton(Answer answer)
{
    switch (answer) {
    case Ok: return QMessageBox::Ok;
    case Cancel: return QMessageBox::Cancel;
    case Abort: return QMessageBox::Abort;
    case Retry: return QMessageBox::Retry;
    case Ignore: return QMessageBox::Ignore;
    case Yes: return QMessageBox::Yes;
    case No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon standardIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The window a box belongs to: the scope's owner while it is a window, else the active one.
QWidget* boxParent()
{
    if (auto* w = qobject_cast<QWidget*>(owner()))
        return w->window();
    return QApplication::activeWindow();
}

// An input box at least as wide as its title needs: a window manager cuts a title that does
// not fit beside the bar's icon and buttons, and a short prompt makes a narrow box.
class InputDialog final : public QInputDialog {
public:
    using QInputDialog::QInputDialog;

    QSize sizeHint() const override
    {
        QSize hint = QInputDialog::sizeHint();
        hint.setWidth(qMax(hint.width(), PromptsWidgets::titleWidth(*this)));
        return hint;
    }
};

class QtHost final : public Host {
public:
    Answer message(const MessageBox& box) override
    {
        QMessageBox mb(standardIcon(box.icon), box.title, box.text, QMessageBox::NoButton, boxParent());
        mb.setWindowModality(Qt::ApplicationModal);
        if (!box.details.isEmpty())
            mb.setDetailedText(box.details);
        const QList<Answer> answers = buttonAnswers(box.buttons);
        QList<QAbstractButton*> made;
        for (Answer a : answers) {
            // A standard button brings its own caption; taken back and added again under one
            // shared role, it keeps its place, since the button box orders by role.
            QPushButton* b = mb.addButton(standardButton(a));
            mb.removeButton(b);
            mb.addButton(b, QMessageBox::ActionRole);
            made << b;
        }
        const int index = qBound(1, box.defaultButton, int(answers.size())) - 1;
        mb.setDefaultButton(qobject_cast<QPushButton*>(made.at(index)));
        // Escape answers Cancel where there is one, else the only button; a box of
        // Abort/Retry/Ignore or Yes/No cannot be escaped.
        if (answers.contains(Cancel))
            mb.setEscapeButton(made.at(answers.indexOf(Cancel)));
        else if (answers.size() == 1)
            mb.setEscapeButton(made.first());
        mb.exec();
        const int chosen = made.indexOf(mb.clickedButton());
        return chosen >= 0 ? answers.at(chosen) : answers.at(index);
    }

    std::optional<QString> input(const InputBox& box) override
    {
        InputDialog dialog(boxParent());
        dialog.setWindowTitle(box.title);
        dialog.setLabelText(box.prompt);
        dialog.setTextValue(box.defaultText);
        if (box.password) {
            dialog.setTextEchoMode(QLineEdit::Password);
            // One "*" for each character typed, whatever the style's own mask.
            dialog.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        }
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    std::optional<QString> file(const FileDialog& dialog) override
    {
        QWidget* parent = boxParent();
        const QString path = dialog.mode == FileDialog::Folder
            ? QFileDialog::getExistingDirectory(parent, dialog.title, dialog.directory)
            : dialog.mode == FileDialog::Open
            ? QFileDialog::getOpenFileName(parent, dialog.title, dialog.directory, dialog.filter)
            // The command asks before it overwrites (Prompts::mayReplace), also for a name
            // typed elsewhere, and a second question here would ask twice.
            : QFileDialog::getSaveFileName(parent, dialog.title, dialog.directory, dialog.filter, nullptr,
                                           QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }

    std::optional<QColor> colour(const QColor& initial, const QString& title) override
    {
        const QColor c = QColorDialog::getColor(initial, boxParent(), title);
        if (!c.isValid())
            return std::nullopt;
        return c;
    }

    std::optional<QFont> font(const QFont& initial, const QString& title) override
    {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, boxParent(), title);
        if (!ok)
            return std::nullopt;
        return f;
    }

    int exec(QDialog& dialog) override { return dialog.exec(); }
};

} // namespace

int titleWidth(const QWidget& window)
{
    // Title bars mostly set their text in bold, often a size larger than the window's own; the
    // bar holds an icon and three buttons, each about as wide as the bar is high, with a margin
    // at either end.
    QFont bold = window.font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(window.windowTitle()) * 5 / 4;
    const int bar = qMax(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window),
                         window.fontMetrics().height() + 8);
    return text + 5 * bar;
}

Prompts::Host& host()
{
    static QtHost qtHost;
    return qtHost;
}

void install()
{
    Prompts::setHost(&host());
}

} // namespace PromptsWidgets
