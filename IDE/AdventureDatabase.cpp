/*
 * Makes a new adventure file and then opens it: asks before overwriting, deletes the old file
 * under StepRunner, builds the file with the optional first rows, and opens the connection only
 * once it exists. bCancelled is cleared at the start and carries every refusal or failure out to
 * the caller; LoadStandardContent, given as the fill, reports through the same flag.
 */
#include "IDE/AdventureDatabase.h"

#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Common/StepRunner.h"
#include "Platform/Prompts.h"

#include <QFileInfo>

void AdventureDatabase::CreateNewMDB(const QString& sFile, short iEngineType,
                                     const std::function<void(Connection&)>& fill)
{
    Q_UNUSED(iEngineType); // one file format only
    // A cancellation from an earlier creation must not stop this one.
    bCancelled = false;
    if (AdventureFile::exists(sFile)) {
        const auto answer = Prompts::msgBox(
            QStringLiteral("[") + sFile + QStringLiteral("] Adventure file already exists, do you want to overwrite this?"),
            Prompts::Buttons::YesNo, Prompts::Icon::Exclamation, QStringLiteral("Overwrite"));
        if (answer != Prompts::Yes) {
            bCancelled = true;
            Prompts::msgBox(QStringLiteral("Cancelled"), Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation,
                            QStringLiteral("New Adventure"));
            return;
        }
        const QString& open = m_adventure.sAdventureFile;
        const bool isOpenOne = m_adventure.isOpen() && !open.isEmpty()
            && QFileInfo(sFile).canonicalFilePath() == QFileInfo(open).canonicalFilePath();
        // Deleting either succeeds or ends the creation; only Retry tries again.
        StepRunner steps(QStringLiteral("CreateNewMDB"));
        // The open adventure's file is refused with an error of its own, reported like a failed
        // deletion.
        const auto removed = steps.attempt([&] {
            if (isOpenOne)
                throw VbError(VbError::PermissionDenied,
                              QStringLiteral("Permission denied: '%1' is the adventure open in this window.").arg(sFile));
            AdventureFile::remove(sFile);
        });
        if (removed != StepRunner::Outcome::Done) {
            bCancelled = true;
            return;
        }
    }

    std::function<bool(Connection&)> firstRows;
    if (fill)
        firstRows = [&](Connection& cn) {
            fill(cn);
            return !bCancelled;
        };
    // Until the new file is whole, the previous adventure stays open.
    const ConnectionPtr cn = AdventureSchema::createAdventure(sFile, firstRows);
    if (!cn) {
        bCancelled = true;
        return;
    }
    // Only now is the previously open adventure replaced.
    m_adventure.open(cn, sFile);
}

void AdventureDatabase::LoadStandardContent(Connection& cn)
{
    // Nothing is written once a creation is cancelled.
    if (!bCancelled && !StandardContent::LoadStandardContent(cn))
        bCancelled = true;
}
