#include "Platform/Prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace Prompts {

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

class QtHost final : public Host {
public:
    Answer message(const MessageBox& box) override
    {
        QMessageBox mb(standardIcon(box.icon), box.title, box.text, QMessageBox::NoButton,
                       QApplication::activeWindow());
        mb.setWindowModality(Qt::ApplicationModal);
        const QList<Answer> answers = buttonAnswers(box.buttons);
        QList<QAbstractButton*> made;
        for (Answer a : answers)
            made << mb.addButton(standardButton(a));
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
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), box.title, box.prompt,
                                                   box.password ? QLineEdit::Password : QLineEdit::Normal,
                                                   box.defaultText, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    std::optional<QString> file(const FileDialog& dialog) override
    {
        QWidget* parent = QApplication::activeWindow();
        const QString path = dialog.mode == FileDialog::Open
            ? QFileDialog::getOpenFileName(parent, dialog.title, dialog.directory, dialog.filter)
            // The program asks before it overwrites, with its own words.
            : QFileDialog::getSaveFileName(parent, dialog.title, dialog.directory, dialog.filter, nullptr,
                                           QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }

    std::optional<QColor> colour(const QColor& initial, const QString& title) override
    {
        const QColor c = QColorDialog::getColor(initial, QApplication::activeWindow(), title);
        if (!c.isValid())
            return std::nullopt;
        return c;
    }

    std::optional<QFont> font(const QFont& initial, const QString& title) override
    {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, QApplication::activeWindow(), title);
        if (!ok)
            return std::nullopt;
        return f;
    }

    int exec(QDialog& dialog) override { return dialog.exec(); }
};

Host* installed = nullptr;

} // namespace

Host& host()
{
    static QtHost qtHost;
    return installed ? *installed : qtHost;
}

void setHost(Host* replacement)
{
    installed = replacement;
}

Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton)
{
    return host().message({text, title, buttons, icon, defaultButton});
}

} // namespace Prompts
