#include "IDE/frmMain2.h"

#include "Common/Format/AdventureFile.h"
#include "Common/StepRunner.h"
#include "Common/Text.h"
#include "Engine/Ui/frmRun.h"
#include "Platform/Prompts.h"

#include <QAction>

namespace {

// The file the user chose, or none when the dialog was cancelled.
std::optional<QString> chooseFile(Prompts::FileDialog::Mode mode, const QString& file, const QString& filter)
{
    return Prompts::host().file({mode, QString(), filter, file});
}

} // namespace

void frmMain2::connectAdventureCommands()
{
    connect(mnuNewAdventure, &QAction::triggered, this, &frmMain2::mnuNewAdventure_Click);
    connect(mnuLoadAdventure, &QAction::triggered, this, &frmMain2::mnuLoadAdventure_Click);
    connect(mnuImport, &QAction::triggered, this, &frmMain2::mnuImport_Click);
}

bool frmMain2::releaseAdventureWindows()
{
    // Editors, the verifier and the story window would go on writing into the old file.
    if (!confirmCloseEditors())
        return false;
    if (m_verifier)
        m_verifier->close();
    if (m_finder)
        m_finder->close();
    if (m_usedBy)
        m_usedBy->close();
    if (m_run && m_run->isVisible())
        m_run->close();
    return true;
}

void frmMain2::CreateNewAdventure(bool bStandardContent)
{
    StepRunner steps(QStringLiteral("CreateNewAdventure"));
    m_db.bCancelled = false;
    const auto file = chooseFile(Prompts::FileDialog::Save, QStringLiteral("New Adventure.sk"),
                                 QStringLiteral("Taleweave Games (*.sk)"));
    if (!file || !releaseAdventureWindows()) {
        m_db.bCancelled = true;
        return;
    }
    // The new file's standard content is written in the same transaction as its tables, so
    // that a half-made adventure is never left behind.
    std::function<void(Connection&)> fill;
    if (bStandardContent)
        fill = [this](Connection& cn) { m_db.LoadStandardContent(cn); };
    m_db.CreateNewMDB(*file, 5, fill);
    if (m_db.bCancelled)
        return;
    setWindowTitle(QStringLiteral("Taleweave IDE - ") + *file);
}

void frmMain2::mnuNewAdventure_Click()
{
    StepRunner steps(QStringLiteral("mnuNewAdventure_Click"));
    CreateNewAdventure(true);
    if (m_db.bCancelled)
        return;
    enableAdventureCommands();
    // The new adventure's Locations, with the tree and header on them too: a grid of one kind
    // under the header of another would hand the wrong rows to the record commands.
    showAdventure();
    AddRecent(m_adventure.sAdventureFile, false, iNextMRU);
}

void frmMain2::mnuLoadAdventure_Click()
{
    StepRunner steps(QStringLiteral("mnuLoadAdventure_Click"));
    const auto file = chooseFile(Prompts::FileDialog::Open, QStringLiteral("*.sk"),
                                 QStringLiteral("Taleweave Adventures (*.sk)"));
    if (!file || !releaseAdventureWindows())
        return;
    m_adventure.sAdventureFile = *file;
    // A file that fails to open changes nothing: not the open adventure, the recent files,
    // nor the commands.
    if (!LoadAdventureDatabase())
        return;
    AddRecent(m_adventure.sAdventureFile, false, iNextMRU);
    enableAdventureCommands();
}

void frmMain2::mnuImport_Click()
{
    StepRunner steps(QStringLiteral("mnuImport_Click"));
    if (!tools.makeImporter)
        return;
    bool createFirst = true;
    if (trimBlanks(m_adventure.sAdventureFile).isEmpty()) {
        Prompts::msgBox(QStringLiteral("No Adventure file is loaded, I will now create a blank Adventure file"),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Information, QStringLiteral("New Adventure"));
    } else {
        createFirst = Prompts::msgBox(QStringLiteral("Do you want to create a new Adventure file first?"),
                                      Prompts::Buttons::YesNo, Prompts::Icon::Question, QStringLiteral("New Adventure"))
                      == Prompts::Yes;
    }
    if (createFirst) {
        CreateNewAdventure(false);
        if (m_db.bCancelled)
            return;
        // The new, empty adventure is the open one now; the grid shows it, not the old one.
        showAdventure();
        enableAdventureCommands();
    } else {
        const bool go = Prompts::msgBox(QStringLiteral("Importing into the current Adventure, will result in the "
                                                       "current contents being deleted, Do you still want to continue?"),
                                        Prompts::Buttons::YesNo, Prompts::Icon::Question, QStringLiteral("Import"))
                        == Prompts::Yes;
        m_db.bCancelled = false;
        if (!go || !releaseAdventureWindows())
            return;
    }

    const auto listing = chooseFile(Prompts::FileDialog::Open, QStringLiteral("*.txt"),
                                    QStringLiteral("Descrivo v0.6 Text Output (*.txt)"));
    if (!listing) {
        m_db.bCancelled = true;
        return;
    }

    ImportWindow* importer = tools.makeImporter();
    if (!importer)
        return;
    steps.run([&] {
        importer->window()->show();
        importer->Import(m_adventure.connection(), *listing);
    });
    // The import wrote on a connection of its own: the window reads the file afresh.
    m_adventure.close();
    delete importer;
    enableAdventureCommands();
    steps.run([&] { m_adventure.reopen(); });
    // The grid reads the imported rows through the new connection.
    steps.run([&] { LoadTree(short(lCurrentCatalog >= 1 && lCurrentCatalog <= 8 ? lCurrentCatalog : 1)); });
}
