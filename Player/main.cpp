#include "Player/CommandLine.h"
#include "Player/frmAbout.h"
#include "Player/frmMain.h"
#include "Platform/Widgets/EarlyFonts.h"
#include "Platform/Widgets/FirstPaint.h"
#include "Platform/Widgets/PromptsWidgets.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int main(int argc, char** argv)
{
    EarlyFonts fonts;
    QString adventure = Player::takeAdventureArgument(argc, argv);
    QApplication app(argc, argv);
    EarlyFonts::await();
    QApplication::setApplicationName(QStringLiteral("Taleweave"));
    // The installed menu entry and icon (packaging/), which the desktop matches windows to.
    QApplication::setDesktopFileName(QStringLiteral("org.example.taleweave.player"));
    PromptsWidgets::install();
    // Looking the icon up in the icon themes reads every theme's index: it waits for the window.
    const auto setIcon = [] { QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("taleweave"))); };

    std::unique_ptr<Player::frmMain> story;
    const auto loadStoryWindow = [&story] {
        if (!story)
            story = std::make_unique<Player::frmMain>();
        return story.get();
    };

    // An adventure named on the command line (a file association) opens as soon as the story
    // window is there; otherwise the start box comes first.
    if (adventure.isEmpty() && QApplication::arguments().size() > 1)
        adventure = QApplication::arguments().at(1);
    if (!adventure.isEmpty()) {
        Player::frmMain* w = loadStoryWindow();
        FirstPaint::Watcher* painted = FirstPaint::watch(*w);
        w->show();
        painted->whenPainted(setIcon);
        painted->whenPainted([w, adventure] { w->openAdventure(adventure); });
    } else {
        auto* box = new Player::frmAbout;
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->loadStoryWindow = loadStoryWindow;
        FirstPaint::watch(*box)->whenPainted(setIcon);
        box->show();
    }
    const int rc = app.exec();
    // The story window goes before the application.
    story.reset();
    return rc;
}
