#include "Engine/Ui/frmPlaySolution.h"

#include "Common/Globals.h"
#include "Common/Text.h"
#include "Engine/Ui/StoryWindow.h"
#include "Platform/Prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int TwipsPerPixel = 15;
const QString CRLF = QStringLiteral("\r\n");
} // namespace

// An ordinary window, not a tool window: a tool window stays above the story window and covers
// the text the author is reading. Only the flags window stays on top.
frmPlaySolution::frmPlaySolution(StoryWindow* story, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_story(story)
{
    setWindowTitle(QStringLiteral("Solution"));
    setObjectName(QStringLiteral("frmPlaySolution"));
    setFixedSize(4680 / TwipsPerPixel, 3690 / TwipsPerPixel);

    txtSolution = new QPlainTextEdit(this);
    txtSolution->setObjectName(QStringLiteral("txtSolution"));
    txtSolution->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSolutionText(QStringLiteral("Paste your solution in here, seperate the commands using ") + CRLF
                    + QStringLiteral("commas and then use Next Instruction to replay the ") + CRLF
                    + QStringLiteral("commands") + CRLF
                    + QStringLiteral("Dont forget to remove this text before doing so.") + CRLF);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdNext = new QPushButton(QStringLiteral("&Return To Adventure"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setVisible(false);
    lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    QFont tipFont(QStringLiteral("MS Serif"));
    tipFont.setPointSize(6);
    lblTip->setFont(tipFont);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblTip, 1);
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(txtSolution, 1);
    column->addLayout(buttons);

    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    connect(cmdClose, &QPushButton::clicked, this, &frmPlaySolution::cmdClose_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmPlaySolution::cmdNext_Click);
}

QString frmPlaySolution::solutionText() const
{
    return ReplaceString(txtSolution->toPlainText(), QStringLiteral("\n"), CRLF, true);
}

void frmPlaySolution::setSolutionText(const QString& text)
{
    QString shown = ReplaceString(text, CRLF, QStringLiteral("\n"), true);
    shown.replace(u'\r', u'\n');
    txtSolution->setPlainText(shown);
}

void frmPlaySolution::cmdNext_Click()
{
    const QString text = trimBlanks(solutionText());
    if (text.isEmpty())
        return;
    const qsizetype comma = text.indexOf(u',');
    QString command;
    if (comma >= 0) {
        command = ReplaceString(trimBlanks(QStringView(text).left(comma)), CRLF, QString(), false);
        setSolutionText(trimBlanks(QStringView(text).mid(comma + 1)));
    } else {
        command = ReplaceString(text, CRLF, QString(), false);
        setSolutionText(QString());
    }
    if (m_story)
        m_story->setInputText(command);
}

void frmPlaySolution::cmdClose_Click()
{
    Prompts::msgBox(QStringLiteral("Use the CTRL-T key whilst testing your adventure to replay the solution"),
                    Prompts::Buttons::OkOnly, Prompts::Icon::Information, QStringLiteral("Solution"));
    hide();
}
