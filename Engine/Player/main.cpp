#include "Engine/Player/frmAbout.h"
#include "Engine/Player/frmMain.h"
#include "Platform/Widgets/PromptsWidgets.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Taleweave"));
    PromptsWidgets::install();

    std::unique_ptr<Player::frmMain> story;
    const auto loadStoryWindow = [&story] {
        if (!story)
            story = std::make_unique<Player::frmMain>();
        return story.get();
    };

    // An adventure named on the command line (a file association) opens at once; otherwise
    // the start box comes first.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        Player::frmMain* w = loadStoryWindow();
        w->show();
        w->openAdventure(args.at(1));
    } else {
        auto* box = new Player::frmAbout;
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->loadStoryWindow = loadStoryWindow;
        box->show();
    }
    const int rc = app.exec();
    // The story window goes before the application.
    story.reset();
    return rc;
}
