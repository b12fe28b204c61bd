#include "IDE/Tools/frmImport.h"

#include "Listing/ListingImporter.h"
#include "Platform/Prompts.h"
#include "Platform/Widgets/HelpWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace {
constexpr int kTwips = 15;
}

frmImport::frmImport(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Import"));
    HelpWindow::bindPage(*this, QStringLiteral("tools/listings.html"));
    setFixedSize(6135 / kTwips, 2145 / kTwips);
    auto* frame = new QGroupBox(QStringLiteral("Importing"), this);
    frame->setGeometry(120 / kTwips, 120 / kTwips, 5895 / kTwips, 1815 / kTwips);
    lblText = new QLabel(QStringLiteral("Importing Adventure Details . Please wait"), frame);
    lblText->setAlignment(Qt::AlignCenter);
    lblText->setGeometry(240 / kTwips, 480 / kTwips, 5535 / kTwips, 255 / kTwips);
    pbar = new QProgressBar(frame);
    pbar->setGeometry(120 / kTwips, 960 / kTwips, 5655 / kTwips, 375 / kTwips);
    pbar->setMinimum(0);
    pbar->setValue(0);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void frmImport::Import(ConnectionPtr& cn, const QString& sFilename)
{
    if (!cn)
        return;
    repaint();
    QCoreApplication::processEvents();

    // The bar is redrawn at most every few milliseconds, so that a long import shows it moving
    // and the windows keep painting, without the redraws costing the import its speed. Input
    // is held back: nothing may change the adventure under the import.
    QElapsedTimer shown;
    shown.start();
    const ListingImport::Report report =
        ListingImport::importListing(*cn, sFilename, [&](qsizetype done, qsizetype total) {
            if (done != total && shown.elapsed() < 30)
                return;
            shown.restart();
            pbar->setMaximum(int(qMax<qsizetype>(total, 1)));
            pbar->setValue(int(done));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    if (report.outcome == ListingImport::Outcome::NoRecords) {
        hide();
        Prompts::msgBox(report.reason, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation,
                        QStringLiteral("Import"));
        return;
    }
    if (!report.ok()) {
        hide();
        return;
    }
    lblText->setText(QStringLiteral("**** Finished ****"));
    // A long list of warnings would make the box taller than the screen: the box lists the
    // first of them, its details all.
    Prompts::MessageBox summary;
    summary.text = ListingImport::summaryText(report, ListingImport::kWarningsInTheBox);
    summary.title = QStringLiteral("Taleweave IDE");
    if (report.warnings.size() > ListingImport::kWarningsInTheBox)
        summary.details = ListingImport::warningDetails(report);
    Prompts::host().message(summary);
    hide();
    Prompts::msgBox(ListingImport::noticeText(), Prompts::Buttons::OkOnly, Prompts::Icon::Information,
                    ListingImport::noticeTitle());
}
