/*
 * Builds a fixed-size about dialog: the logo on the left, a framed panel with the introduction,
 * mail and web links and the build's version, and three buttons below. The two links are plain
 * labels made to look clickable. The dialog filters their mouse releases and routes them to the
 * same handlers the buttons use. The Cancel button's caption decides what it does: left as
 * "&Cancel" it ends the program, and relabelled by a caller it only closes the box. Each handler
 * runs its work inside a StepRunner named after itself.
 */
#include "IDE/frmAbout.h"

#include "Common/Config.h"
#include "Common/StepRunner.h"
#include "Common/Version.h"
#include "IDE/Icons.h"
#include "Platform/ProgramEnd.h"
#include "Platform/Shell.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmAbout::frmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("About"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // 7455 by 4485 twips.
    setFixedSize(7455 / 15, 4485 / 15);

    picLogo = new QLabel(this);
    // The whole logo at its own aspect (320 by 200), sized for the box's left part.
    picLogo->setPixmap(Icons::logo(QSize(192, 120)));
    picLogo->setAlignment(Qt::AlignCenter);
    picLogo->setAutoFillBackground(true);
    picLogo->setBackgroundRole(QPalette::Window);

    fraAbout = new QFrame(this);
    fraAbout->setFrameShape(QFrame::StyledPanel);
    lblIntro = new QLabel(QStringLiteral("Taleweave IDE is where two-word adventures are written: locations and their exits, "
                                         "objects, messages, vocabulary, and the event and status tables that make the "
                                         "story answer. Run an adventure to test it, verify it for loose ends, and "
                                         "share it with the Taleweave player."),
                          fraAbout);
    lblIntro->setWordWrap(true);
    // Each link takes its colour from this dialog's Highlight colour. The event filter installed
    // on it is the only thing that makes a click on the label reach eventFilter.
    const auto linkLabel = [this](const QString& text) {
        auto* l = new QLabel(text, fraAbout);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
        l->setPalette(p);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        return l;
    };
    Label1 = linkLabel(Config::mailAddress());
    lblWebSite = linkLabel(Config::webAddress());
    lblVersion = new QLabel(QStringLiteral("Version %1").arg(QLatin1String(Version::Text)), fraAbout);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* texts = new QVBoxLayout(fraAbout);
    texts->addWidget(lblIntro, 1);
    texts->addWidget(Label1);
    texts->addWidget(lblWebSite);
    texts->addWidget(lblVersion);

    cmdProceed = new QPushButton(QStringLiteral("&Proceed"), this);
    cmdWWW = new QPushButton(QStringLiteral("&Taleweave Web"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(cmdProceed, &QPushButton::clicked, this, &frmAbout::cmdProceed_Click);
    connect(cmdWWW, &QPushButton::clicked, this, &frmAbout::cmdWWW_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAbout::cmdCancel_Click);

    auto* top = new QHBoxLayout;
    top->addWidget(picLogo);
    top->addWidget(fraAbout, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdProceed);
    buttons->addWidget(cmdWWW);
    buttons->addWidget(cmdCancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(buttons);

    // The size is already fixed here, so rect() is the final 497 by 299 and the box lands centred
    // on the screen's available area.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The release, not the press, counts as the click. The event is still passed on to QDialog's
    // own filtering, so the label receives it as usual.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblWebSite)
            lblWebSite_Click();
        else if (watched == Label1)
            lblEmail_Click();
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::cmdCancel_Click()
{
    StepRunner(QStringLiteral("cmdCancel_Click")).run([&] {
        // The caption tells the two uses apart. The main window relabels the button "&OK" when it
        // opens the box from its Help menu, and then Cancel only closes the box.
        if (cmdCancel->text() == QLatin1String("&Cancel"))
            ProgramEnd::endProgram();
        else
            close();
    });
}

void frmAbout::cmdProceed_Click()
{
    StepRunner(QStringLiteral("cmdProceed_Click")).run([&] {
        // With no callback set, Proceed only closes the box.
        if (showMainWindow)
            showMainWindow();
        close();
    });
}

void frmAbout::cmdWWW_Click()
{
    // A failure to open (no browser) passes unnoticed, as for any link.
    StepRunner(QStringLiteral("cmdWWW_Click")).run([&] { Shell::host().openUrl(QUrl(Config::webAddress())); });
}

void frmAbout::lblEmail_Click()
{
    // The mailto: prefix lets the platform's mail handler open with the configured address.
    StepRunner(QStringLiteral("lblEmail_Click")).run(
        [&] { Shell::host().openUrl(QUrl(QStringLiteral("mailto:") + Config::mailAddress())); });
}
