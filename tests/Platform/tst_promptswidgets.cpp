#include "Platform/Widgets/PromptsWidgets.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QTest>

#include <algorithm>

using namespace Prompts;

Q_DECLARE_METATYPE(Prompts::Buttons)

namespace {

// The message box the host is showing now.
QMessageBox* shownBox()
{
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        return box;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// The box's buttons as they stand on the screen, left to right.
QList<QPushButton*> buttonsLeftToRight(QMessageBox* box)
{
    QList<QPushButton*> buttons;
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->isVisible())
            buttons << b;
    std::sort(buttons.begin(), buttons.end(), [box](QPushButton* a, QPushButton* b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    return buttons;
}

QString caption(const QAbstractButton* b)
{
    return b ? b->text().remove(u'&') : QString();
}

} // namespace

class TestPromptsWidgets : public QObject {
    Q_OBJECT

private slots:
    // The buttons read in the order the box names them, whatever the style's usual order;
    // the default button and the answer of each button stay.
    void buttonOrder_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("click"); // position from the left
        QTest::addColumn<int>("answer");
        QTest::newRow("abort retry ignore, abort") << Buttons::AbortRetryIgnore << QStringList{"Abort", "Retry", "Ignore"}
                                                   << 1 << 0 << int(Abort);
        QTest::newRow("abort retry ignore, ignore") << Buttons::AbortRetryIgnore
                                                    << QStringList{"Abort", "Retry", "Ignore"} << 2 << 2 << int(Ignore);
        QTest::newRow("yes no cancel") << Buttons::YesNoCancel << QStringList{"Yes", "No", "Cancel"} << 3 << 1 << int(No);
        QTest::newRow("yes no") << Buttons::YesNo << QStringList{"Yes", "No"} << 2 << 0 << int(Yes);
        QTest::newRow("ok cancel") << Buttons::OkCancel << QStringList{"OK", "Cancel"} << 1 << 1 << int(Cancel);
        QTest::newRow("retry cancel") << Buttons::RetryCancel << QStringList{"Retry", "Cancel"} << 1 << 0 << int(Retry);
        QTest::newRow("ok") << Buttons::OkOnly << QStringList{"OK"} << 1 << 0 << int(Ok);
    }

    void buttonOrder()
    {
        QFETCH(Buttons, buttons);
        QFETCH(QStringList, captions);
        QFETCH(int, defaultButton);
        QFETCH(int, click);
        QFETCH(int, answer);
        QStringList seen;
        QString shownDefault;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = shownBox();
            QVERIFY(box);
            const QList<QPushButton*> order = buttonsLeftToRight(box);
            for (QPushButton* b : order)
                seen << caption(b);
            shownDefault = caption(box->defaultButton());
            QVERIFY(click < order.size());
            order.at(click)->click();
        });
        const Answer a = PromptsWidgets::host().message({QStringLiteral("text"), QStringLiteral("title"), buttons,
                                                         Icon::Critical, defaultButton});
        QCOMPARE(seen, captions);
        QCOMPARE(shownDefault, captions.at(defaultButton - 1));
        QCOMPARE(int(a), answer);
    }

    // Escape answers Cancel where the box has one, or its only button; the other boxes
    // cannot be escaped and wait for a button.
    void escape_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<int>("answer");
        QTest::newRow("ok cancel") << Buttons::OkCancel << int(Cancel);
        QTest::newRow("yes no cancel") << Buttons::YesNoCancel << int(Cancel);
        QTest::newRow("ok") << Buttons::OkOnly << int(Ok);
        QTest::newRow("abort retry ignore") << Buttons::AbortRetryIgnore << int(Retry);
        QTest::newRow("yes no") << Buttons::YesNo << int(No);
    }

    void escape()
    {
        QFETCH(Buttons, buttons);
        QFETCH(int, answer);
        QTimer::singleShot(0, [] {
            QMessageBox* box = shownBox();
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Escape);
            // Still up: answered with the second button, never the default one.
            if (box->isVisible())
                buttonsLeftToRight(box).at(1)->click();
        });
        const Answer a = PromptsWidgets::host().message({QStringLiteral("text"), QStringLiteral("title"), buttons,
                                                         Icon::Question, 1});
        QCOMPARE(int(a), answer);
    }

    // A box given details offers them on request; a box without offers none.
    void details_data()
    {
        QTest::addColumn<QString>("details");
        QTest::newRow("details") << "Line 1: a warning\nLine 2: another";
        QTest::newRow("none") << QString();
    }

    void details()
    {
        QFETCH(QString, details);
        QString shown = QStringLiteral("not shown");
        QTimer::singleShot(0, [&] {
            QMessageBox* box = shownBox();
            QVERIFY(box);
            shown = box->detailedText();
            box->defaultButton()->click();
        });
        MessageBox box;
        box.text = QStringLiteral("Import Complete");
        box.title = QStringLiteral("title");
        box.details = details;
        QCOMPARE(int(PromptsWidgets::host().message(box)), int(Ok));
        QCOMPARE(shown, details);
    }

    // A password box shows one "*" for each character typed, and hands back what was typed.
    void passwordMask()
    {
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* line = dialog->findChild<QLineEdit*>();
            QVERIFY(line);
            QTest::keyClicks(line, QStringLiteral("abc"));
            shown = line->displayText();
            dialog->accept();
        });
        const auto typed = PromptsWidgets::host().input(
            {QStringLiteral("Password?"), QStringLiteral("title"), QString(), true});
        QCOMPARE(shown, QStringLiteral("***"));
        QCOMPARE(typed, std::optional<QString>(QStringLiteral("abc")));
    }

    // An input box is wide enough for its whole title beside the title bar's buttons, however
    // short its prompt, and shows the prompt in full.
    void inputBoxFitsItsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("short prompt") << "Stop Recording" << "Name of the walkthrough:";
        QTest::newRow("long title") << "A title far longer than the prompt of the box, as some are" << "Name:";
        QTest::newRow("long prompt") << "Name" << "A prompt that is longer than the title, and than a title bar's buttons:";
    }

    void inputBoxFitsItsTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, prompt);
        int hinted = 0, shown = 0, needed = 0;
        bool promptInFull = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QFont bold = dialog->font();
            bold.setBold(true);
            // The title in bold, and an icon and three buttons about as wide as the bar is high.
            needed = QFontMetrics(bold).horizontalAdvance(title)
                + 4 * dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
            hinted = dialog->sizeHint().width();
            shown = dialog->width();
            auto* label = dialog->findChild<QLabel*>();
            QVERIFY(label);
            promptInFull = label->text() == prompt && label->width() >= label->fontMetrics().horizontalAdvance(prompt);
            dialog->reject();
        });
        QVERIFY(!PromptsWidgets::host().input({prompt, title, QString()}));
        QVERIFY(needed > 0);
        QVERIFY2(hinted >= needed, qPrintable(QStringLiteral("%1 < %2").arg(hinted).arg(needed)));
        QVERIFY2(shown >= needed, qPrintable(QStringLiteral("%1 < %2").arg(shown).arg(needed)));
        QVERIFY(promptInFull);
    }

    // With no host installed, one of the program's windows is never shown, and is rejected.
    void noHostNeverShowsAWindow()
    {
        QVERIFY(!Prompts::setHost(nullptr));
        QDialog dialog;
        bool shown = false;
        QTimer::singleShot(0, &dialog, [&] { shown = dialog.isVisible(); dialog.accept(); });
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^No prompts host is installed")));
        QCOMPARE(Prompts::host().exec(dialog), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY(!shown);
    }

    void installMakesTheQtDialogsTheHost()
    {
        PromptsWidgets::install();
        QCOMPARE(&Prompts::host(), &PromptsWidgets::host());
        Prompts::setHost(nullptr);
    }
};

QTEST_MAIN(TestPromptsWidgets)
#include "tst_promptswidgets.moc"
