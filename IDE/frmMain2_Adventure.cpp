#include "IDE/frmMain2.h"

#include "Common/Format/AdventureFile.h"
#include "Common/Format/Backups.h"
#include "Common/Format/FileReplacing.h"
#include "Common/StepRunner.h"
#include "Common/ClassicText.h"
#include "Engine/Ui/frmRun.h"
#include "IDE/Tools/frmBackups.h"
#include "IDE/Tools/frmExplore.h"
#include "IDE/Tools/frmWalkthroughs.h"
#include "TextFormat/AdventureText.h"
#include "Release/WebRelease.h"
#include "Platform/Prompts.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

// The file the user chose, or none when the dialog was cancelled.
std::optional<QString> chooseFile(Prompts::FileDialog::Mode mode, const QString& file, const QString& filter)
{
    return Prompts::host().file({mode, QString(), filter, file});
}

// The adventure's own password as stored (its one-way form), "" for none.
QString storedPassword(Connection& cn)
{
    return cn.scalar(QStringLiteral("SELECT sys_password FROM Sys ORDER BY rowid LIMIT 1")).toString();
}

// Every adventure made from a text passes here, over an existing file or not, so that what
// must happen before a file is replaced happens in one place. `backupPath` is the copy of the
// file replaced, "" when none was.
AdventureText::ImportReport adventureFromText(const QString& text, const QString& target, bool replace, QString& backupPath)
{
    backupPath.clear();
    // The file replaced is backed up first; without a backup it stays as it is.
    if (replace && AdventureFile::exists(target)) {
        const Backups::Taken backup = Backups::takeOfFile(target, Backups::Reason::Text);
        if (!backup.ok()) {
            AdventureText::ImportReport refused;
            refused.outcome = AdventureText::Outcome::Refused;
            refused.reason = backup.reason + QStringLiteral("\nWithout a backup nothing was changed.");
            return refused;
        }
        backupPath = backup.path;
    }
    return AdventureText::importTextFile(text, target, replace);
}

} // namespace

QString frmMain2::besideAdventure(const QString& name) const
{
    return Prompts::besideFile(m_adventure.sAdventureFile, name);
}

void frmMain2::connectAdventureCommands()
{
    connect(mnuNewAdventure, &QAction::triggered, this, &frmMain2::mnuNewAdventure_Click);
    connect(mnuLoadAdventure, &QAction::triggered, this, &frmMain2::mnuLoadAdventure_Click);
    connect(mnuImport, &QAction::triggered, this, &frmMain2::mnuImport_Click);
    connect(mnuRestoreBackup, &QAction::triggered, this, &frmMain2::mnuRestoreBackup_Click);
    connect(mnuExportText, &QAction::triggered, this, &frmMain2::mnuExportText_Click);
    connect(mnuReleaseWeb, &QAction::triggered, this, &frmMain2::mnuReleaseWeb_Click);
    connect(mnuNewFromText, &QAction::triggered, this, &frmMain2::mnuNewFromText_Click);
}

bool frmMain2::releaseAdventureWindows()
{
    // Editors, the verifier and the story window would go on writing into the old file.
    if (!confirmCloseEditors())
        return false;
    if (m_verifier)
        m_verifier->close();
    // The map would show the old adventure.
    if (m_map)
        m_map->close();
    // A run of the walkthroughs plays the old file; the window opens afresh on the new one.
    if (m_walkthroughs)
        m_walkthroughs->close();
    // A search would go on over the old file; closing the window stops it.
    if (m_explore)
        m_explore->close();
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
    const auto file = chooseFile(Prompts::FileDialog::Save, besideAdventure(QStringLiteral("New Adventure.sk")),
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
    const auto file = chooseFile(Prompts::FileDialog::Open, besideAdventure(QStringLiteral("*.sk")),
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

    const auto listing = chooseFile(Prompts::FileDialog::Open, besideAdventure(QStringLiteral("*.txt")),
                                    QStringLiteral("Descrivo v0.6 Text Output (*.txt)"));
    if (!listing) {
        m_db.bCancelled = true;
        return;
    }

    // A new, empty file has nothing to lose; the current adventure is kept before it is emptied.
    if (!createFirst && !backUpFirst(QStringLiteral("Import"), Backups::Reason::Import))
        return;

    ImportWindow* importer = tools.makeImporter();
    if (!importer)
        return;
    // One step, ended before the adventure closes: the reopened file keeps it.
    steps.run([&] {
        importer->window()->show();
        recordChange(QStringLiteral("Import"), [&] { importer->Import(m_adventure.connection(), *listing); });
    });
    // The import wrote on a connection of its own: the window reads the file afresh.
    m_adventure.close();
    delete importer;
    enableAdventureCommands();
    steps.run([&] { m_adventure.reopen(); });
    updateUndoCommands();
    // The grid reads the imported rows through the new connection.
    steps.run([&] { LoadTree(short(lCurrentCatalog >= 1 && lCurrentCatalog <= 8 ? lCurrentCatalog : 1)); });
}

bool frmMain2::backUpFirst(const QString& title, Backups::Reason reason)
{
    if (!m_adventure.isOpen())
        return true;
    const Backups::Taken backup = Backups::take(*m_adventure.connection(), m_adventure.sAdventureFile, reason);
    if (backup.ok())
        return true;
    Prompts::msgBox(backup.reason + QStringLiteral("\nWithout a backup nothing was changed."), Prompts::Buttons::OkOnly,
                    Prompts::Icon::Critical, title);
    return false;
}

void frmMain2::mnuRestoreBackup_Click()
{
    const QString title = QStringLiteral("Restore Backup");
    if (!adventureOpen() || !m_adventure.isOpen()) {
        Prompts::msgBox(QStringLiteral("No Adventure file is loaded."), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Exclamation, title);
        return;
    }
    const QString file = m_adventure.sAdventureFile;
    const QList<Backups::Entry> entries = Backups::list(file);
    if (entries.isEmpty()) {
        Prompts::msgBox(QStringLiteral("This adventure has no backups yet. One is taken before each import and delete."),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Information, title);
        return;
    }
    std::optional<Backups::Entry> chosen;
    {
        frmBackups chooser(entries, file, this);
        if (Prompts::host().exec(chooser) != QDialog::Accepted)
            return;
        chosen = chooser.chosen();
    }
    if (!chosen)
        return;
    const QString why = Backups::reasonText(chosen->reason);
    if (Prompts::msgBox(QStringLiteral("Replace the adventure with the backup taken %1? The adventure as it is now "
                                       "is backed up first.")
                            .arg(frmBackups::takenText(chosen->taken) + (why.isEmpty() ? QString() : QStringLiteral(" ") + why)),
                        Prompts::Buttons::YesNo, Prompts::Icon::Question, title, 2)
        != Prompts::Yes)
        return;
    if (!releaseAdventureWindows())
        return;
    StepRunner steps(QStringLiteral("mnuRestoreBackup_Click"));
    QString passwordBefore;
    if (!steps.run([&] { passwordBefore = storedPassword(*m_adventure.connection()); }))
        return;
    // The history is bound again below, once the file in place is known.
    const OpenAdventure::Replacing replacing(m_adventure);
    // The file is replaced while no connection is open on it.
    m_adventure.close();
    const Backups::Taken restore = Backups::restore(chosen->path, file);
    const bool restored = restore.ok();
    bool reopened = steps.run([&] { m_adventure.reopen(); });
    if (!restored)
        Prompts::msgBox(restore.reason + QStringLiteral("\nThe adventure was not changed."), Prompts::Buttons::OkOnly,
                        Prompts::Icon::Critical, title);
    // A backup made under another password of the adventure's own opens only with that one,
    // as Load Adventure would ask it.
    if (restored && reopened) {
        QString passwordNow;
        steps.run([&] { passwordNow = storedPassword(*m_adventure.connection()); });
        if (passwordNow != passwordBefore && !passwordNow.isEmpty()) {
            m_adventure.close();
            reopened = LoadAdventureDatabase();
        }
    }
    // The restore is one step, undone from the copy it took of the adventure as it stood; a
    // restore that failed left the file as the history knows it.
    if (restored && reopened && m_adventure.isOpen())
        history().recordReplacement(title, m_adventure.connection(), restore.path);
    else if (m_adventure.isOpen())
        history().bind(m_adventure.connection());
    enableAdventureCommands();
    if (reopened)
        steps.run([&] { LoadTree(short(lCurrentCatalog >= 1 && lCurrentCatalog <= 8 ? lCurrentCatalog : 1)); });
    if (restored && reopened && m_adventure.isOpen())
        showDone(QStringLiteral("Backup taken %1 restored to %2.")
                     .arg(frmBackups::takenText(chosen->taken), QDir::toNativeSeparators(file)));
}

void frmMain2::openAdventureFile(const QString& path)
{
    StepRunner steps(QStringLiteral("openAdventureFile"));
    m_adventure.sAdventureFile = path;
    if (!LoadAdventureDatabase())
        return;
    AddRecent(m_adventure.sAdventureFile, false, iNextMRU);
    enableAdventureCommands();
}

void frmMain2::mnuExportText_Click()
{
    StepRunner steps(QStringLiteral("mnuExportText_Click"));
    const ConnectionPtr cn = m_adventure.connection();
    if (!cn)
        return;
    const QFileInfo adventure(m_adventure.sAdventureFile);
    const auto file = chooseFile(Prompts::FileDialog::Save, besideAdventure(adventure.completeBaseName() + QStringLiteral(".yaml")),
                                 QStringLiteral("Taleweave Adventure Texts (*.yaml)"));
    if (!file || !FileReplacing::mayWriteOver(*file, cn->path(), QStringLiteral("Export as Text")))
        return;
    // An ignored failure wrote nothing to speak of.
    if (steps.attempt([&] { AdventureText::exportToFile(*cn, *file); }) == StepRunner::Outcome::Done)
        showDone(QStringLiteral("Adventure exported as text to %1.").arg(QDir::toNativeSeparators(*file)));
}

// The open adventure as a web page: the folder is asked, the release is written into it, and
// the box says where it went or why nothing was written.
void frmMain2::mnuReleaseWeb_Click()
{
    const ConnectionPtr cn = m_adventure.connection();
    if (!cn)
        return;
    const QString title = QStringLiteral("Release for Web");
    const QFileInfo adventure(m_adventure.sAdventureFile);
    const auto folder = Prompts::host().file({Prompts::FileDialog::Folder, title, QString(), adventure.absolutePath()});
    if (!folder)
        return;
    const WebRelease::Report report = WebRelease::release(*cn, *folder);
    Prompts::msgBox(report.reason, Prompts::Buttons::OkOnly,
                    report.ok() ? Prompts::Icon::Information : Prompts::Icon::Exclamation, title);
}

void frmMain2::mnuNewFromText_Click()
{
    StepRunner steps(QStringLiteral("mnuNewFromText_Click"));
    const QString title = QStringLiteral("New Adventure from Text");
    const auto text = chooseFile(Prompts::FileDialog::Open, besideAdventure(QStringLiteral("*.yaml")),
                                 QStringLiteral("Taleweave Adventure Texts (*.yaml)"));
    if (!text)
        return;
    // A new adventure: the name proposed is one that nothing has yet, never the open adventure
    // that the text may have been exported from.
    const QFileInfo from(*text);
    const auto target = chooseFile(Prompts::FileDialog::Save,
                                   AdventureFile::unusedPath(from.dir().filePath(from.completeBaseName() + QStringLiteral(".sk"))),
                                   QStringLiteral("Taleweave Games (*.sk)"));
    if (!target)
        return;
    const bool replace = AdventureFile::exists(*target);
    if (replace
        && Prompts::msgBox(QStringLiteral("%1 already exists. Do you want to replace it with the adventure made from "
                                          "the text?")
                               .arg(QDir::toNativeSeparators(*target)),
                           Prompts::Buttons::YesNo, Prompts::Icon::Exclamation, title, 2)
               != Prompts::Yes)
        return;
    if (!releaseAdventureWindows())
        return;
    // Made over the open adventure, the new one is a step that its backup undoes.
    const bool overOpenOne = replace && m_adventure.isOpen() && FileReplacing::sameFile(*target, m_adventure.sAdventureFile);
    std::optional<OpenAdventure::Replacing> replacing;
    if (overOpenOne)
        replacing.emplace(m_adventure);
    QString backupPath;
    const AdventureText::ImportReport report = adventureFromText(*text, *target, replace, backupPath);
    if (!report.ok()) {
        Prompts::msgBox(AdventureText::reportText(report), Prompts::Buttons::OkOnly, Prompts::Icon::Critical, title);
        return;
    }
    if (!report.warnings.isEmpty()) {
        // One of each kind; a box of a few lines.
        constexpr qsizetype Shown = 10;
        QString text = QStringLiteral("The adventure was made from the text, but the player cannot load all of it:\r\n\r\n")
            + report.warnings.first(qMin(Shown, report.warnings.size())).join(QStringLiteral("\r\n\r\n"));
        if (report.warnings.size() > Shown)
            text += QStringLiteral("\r\n\r\n\u2026 and %1 more").arg(report.warnings.size() - Shown);
        Prompts::msgBox(text, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, title);
    }
    openAdventureFile(*target);
    if (overOpenOne) {
        replacing.reset();
        if (m_adventure.isOpen() && FileReplacing::sameFile(m_adventure.sAdventureFile, *target))
            history().recordReplacement(title, m_adventure.connection(), backupPath);
        else
            history().bind(m_adventure.connection());
        updateUndoCommands();
    }
}
