/*
 * Builds the player's start and about box by hand at fixed twip places, turned into pixels by
 * dividing by 15. The constructor makes the logo, the version label, a framed panel of labels and
 * three buttons, then centres the box on its screen. Proceed asks loadStoryWindow for the story
 * window, shows it and closes the box; Cancel ends the program.
 */
#include "Player/frmAbout.h"

#include "Common/Config.h"
#include "Common/Version.h"
#include "Player/frmMain.h"
#include "Engine/Ui/Logo.h"
#include "Platform/ProgramEnd.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace Player {

namespace {

// Places in twips, 15 to a pixel.
QRect twips(int left, int top, int width, int height)
{
    // Each value is cut toward zero: 2535 twips gives 169 pixels, 255 gives 17.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

} // namespace

// Only a title and a close button, with no minimise or maximise, and a fixed size.
frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    // 7455 by 3105 twips.
    setFixedSize(7455 / 15, 3105 / 15);
    // The places are made for a small dialog font.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);

    picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setGeometry(twips(120, 120, 2535, 2895));
    // Filled with the window colour, so the area the picture leaves empty matches the dialog.
    picLogo->setAutoFillBackground(true);
    picLogo->setBackgroundRole(QPalette::Window);
    picLogo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The whole logo at its own aspect (320 by 200), as wide as the box's left part.
    const int logoWidth = picLogo->width();
    // With the label 169 pixels wide, the picture is 169 by 169 * 200 / 320 = 105.
    picLogo->setPixmap(Logo::draw(QSize(logoWidth, logoWidth * 200 / 320)));
    // The version in the logo's part, below the picture.
    lblVersion = new QLabel(QStringLiteral("Version %1").arg(QLatin1String(Version::Text)), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    // Sits inside the logo label's area and, being created after it, is drawn above it.
    lblVersion->setGeometry(twips(120, 2040, 2535, 255));
    lblVersion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    fraAbout = new QFrame(this);
    fraAbout->setObjectName(QStringLiteral("fraAbout"));
    fraAbout->setFrameShape(QFrame::StyledPanel);
    fraAbout->setGeometry(twips(2760, 0, 4575, 2415));
    // Parented to the frame, so each place is measured from the frame's corner, not the dialog's.
    const auto label = [this](const char* name, const QString& text, const QRect& place, bool centred) {
        auto* l = new QLabel(text, fraAbout);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(place);
        l->setWordWrap(true);
        if (centred)
            l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return l;
    };
    lblIntro = label("lblIntro",
                     QStringLiteral("This adventure was made with Taleweave, a set of tools for writing two-word text "
                                    "adventures and for playing them."),
                     twips(120, 240, 4335, 855), false);
    lblAuthor = label("lblAuthor", QStringLiteral("Written by the Taleweave authors"), twips(120, 1200, 4335, 255), true);
    lblEmail = label("lblEmail", Config::mailAddress(), twips(120, 1440, 4335, 255), true);
    lblWWW = label("lblWWW", Config::webAddress(), twips(120, 1680, 4335, 255), true);
    lblThanks = label("lblThanks", QStringLiteral("Thanks for playing, and happy adventuring!"),
                      twips(120, 2040, 4335, 255), false);

    const auto button = [this](const char* name, const QString& caption, const QRect& place) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(place);
        // None of the buttons becomes the one Enter presses when it takes focus.
        b->setAutoDefault(false);
        return b;
    };
    cmdProceed = button("cmdProceed", QStringLiteral("&Proceed"), twips(3000, 2520, 1335, 375));
    // The web button has no action in the player.
    cmdWWW = button("cmdWWW", QStringLiteral("&Taleweave Web"), twips(4440, 2520, 1335, 375));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancel"), twips(5880, 2520, 1335, 375));
    connect(cmdProceed, &QPushButton::clicked, this, &frmAbout::cmdProceed_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAbout::cmdCancel_Click);

    // Centres the box on its screen's free area; without a screen it stays where Qt puts it.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void frmAbout::cmdProceed_Click()
{
    // With no loader set, or a loader that gives null, nothing is shown, but the box still closes.
    if (frmMain* w = loadStoryWindow ? loadStoryWindow() : nullptr)
        w->show();
    close();
}

void frmAbout::cmdCancel_Click()
{
    ProgramEnd::endProgram();
}

} // namespace Player
