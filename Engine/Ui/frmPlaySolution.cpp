/*
 * Builds the solution window and splits its pasted text into commands. The edit control holds the
 * text with \n breaks, and solutionText hands it back with CR LF breaks, which the splitting code
 * removes. Each command is the text up to the next comma, trimmed, with its CR LF breaks dropped.
 * cmdNext_Click takes one command into the story window's input line and writes the rest back;
 * commands reads them all without changing the text. cmdSaveWalkthrough_Click stores the whole
 * list as a walkthrough of the story window's adventure and signals when a name came back.
 */
#include "Engine/Ui/frmPlaySolution.h"

#include "Platform/QtText.h"
#include "Engine/DesktopStore.h"

#include "Common/Globals.h"
#include "Common/ClassicText.h"
#include "Engine/Ui/StoryWindow.h"
#include "Common/StepRunner.h"
#include "Platform/Prompts.h"
#include "Engine/Ui/SaveAsWalkthrough.h"

#include <QHBoxLayout>
#include <algorithm>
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
    // 4680 by 3690 twips is 312 by 246 pixels.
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
    cmdSaveWalkthrough = new QPushButton(QStringLiteral("Save as &Walkthrough…"), this);
    cmdSaveWalkthrough->setObjectName(QStringLiteral("cmdSaveWalkthrough"));
    lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    QFont tipFont(QStringLiteral("MS Serif"));
    tipFont.setPointSize(6);
    lblTip->setFont(tipFont);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblTip, 1);
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdSaveWalkthrough);
    buttons->addWidget(cmdClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(txtSolution, 1);
    column->addLayout(buttons);

    // Centres the window on its screen's free area, using the fixed size set above.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    connect(cmdClose, &QPushButton::clicked, this, &frmPlaySolution::cmdClose_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmPlaySolution::cmdNext_Click);
    connect(cmdSaveWalkthrough, &QPushButton::clicked, this, &frmPlaySolution::cmdSaveWalkthrough_Click);
}

QString frmPlaySolution::solutionText() const
{
    return ReplaceString(txtSolution->toPlainText(), QStringLiteral("\n"), CRLF, true);
}

void frmPlaySolution::setSolutionText(const QString& text)
{
    // CR LF pairs become \n first, then any lone CR becomes a line break as well, so the control
    // sees only \n.
    QString shown = ReplaceString(text, CRLF, QStringLiteral("\n"), true);
    shown.replace(u'\r', u'\n');
    txtSolution->setPlainText(shown);
}

void frmPlaySolution::cmdNext_Click()
{
    const QString text = trimBlanks(solutionText());
    if (text.isEmpty())
        return;
    // Example: "look, take lamp, n" gives "look" and leaves "take lamp, n". The next call gives
    // "take lamp", then "n", which has no comma and clears the text.
    const qsizetype comma = text.indexOf(u',');
    QString command;
    if (comma >= 0) {
        // Line breaks are removed, not replaced by spaces, so "take" CR LF "lamp" becomes
        // "takelamp".
        command = ReplaceString(trimBlanks(QStringView(text).left(comma)), CRLF, QString(), false);
        setSolutionText(trimBlanks(QStringView(text).mid(comma + 1)));
    } else {
        command = ReplaceString(text, CRLF, QString(), false);
        setSolutionText(QString());
    }
    // m_story is a QPointer. If the story window has gone, the command is dropped, even though it
    // was already taken out of the text.
    if (m_story)
        m_story->setInputText(command);
}

QStringList frmPlaySolution::commands() const
{
    // cmdNext_Click's reading, all at once: the text up to each comma, trimmed, its line
    // breaks dropped; an empty solution has none.
    QStringList out;
    QString text = trimBlanks(solutionText());
    // Trailing commas end the loop cleanly: "look," yields only "look", because the trimmed rest
    // is empty.
    while (!text.isEmpty()) {
        const qsizetype comma = text.indexOf(u',');
        if (comma < 0) {
            out << ReplaceString(text, CRLF, QString(), false);
            break;
        }
        out << ReplaceString(trimBlanks(QStringView(text).left(comma)), CRLF, QString(), false);
        // Doubled commas give empty commands: ", ," yields two empty strings and then stops.
        text = trimBlanks(QStringView(text).mid(comma + 1));
    }
    return out;
}

void frmPlaySolution::cmdSaveWalkthrough_Click()
{
    const QString title = QStringLiteral("Save as Walkthrough");
    const auto say = [&](const QString& text, Prompts::Icon icon) {
        Prompts::msgBox(text, Prompts::Buttons::OkOnly, icon, title);
    };
    const ConnectionPtr cn = m_story ? DesktopStore::connectionOf(m_story->engine()) : ConnectionPtr();
    const QString file = m_story ? Core::toQString(m_story->engine().sAdventureFile) : QString();
    if (!cn || file.isEmpty()) {
        say(QStringLiteral("No adventure is being played: there is nothing to save the walkthrough in."),
            Prompts::Icon::Exclamation);
        return;
    }
    const QStringList script = commands();
    // Empty commands from doubled commas stay in the list. Only a list made entirely of blank
    // commands is refused.
    if (std::all_of(script.begin(), script.end(), [](const QString& c) { return c.trimmed().isEmpty(); })) {
        say(QStringLiteral("The solution has no commands."), Prompts::Icon::Exclamation);
        return;
    }
    // The 1 is the seed the walkthrough is played from. The busy callback greys the story window
    // while the store works, provided that window still exists.
    const std::optional<QString> name = Walkthrough::saveAsWalkthrough(
        *cn, file, {script, 1, title, QStringLiteral("cmdSaveWalkthrough_Click"), QStringLiteral("solution")},
        [this](bool busy) {
            if (m_story)
                m_story->setBusy(busy);
        });
    // Without a returned name, no signal is sent.
    if (name)
        emit walkthroughSaved(file, *name);
}

void frmPlaySolution::cmdClose_Click()
{
    Prompts::msgBox(QStringLiteral("Use the CTRL-T key whilst testing your adventure to replay the solution"),
                    Prompts::Buttons::OkOnly, Prompts::Icon::Information, QStringLiteral("Solution"));
    // Closing only hides the window, so frmRun still holds it and CTRL-T still takes commands from
    // it.
    hide();
}
