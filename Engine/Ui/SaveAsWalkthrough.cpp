/*
 * Asks for a name, plays the script from the file's start to record it, and stores the recording.
 * A cancel, a failed play or a failed store ends it with no name.
 */
#include "Engine/Ui/SaveAsWalkthrough.h"

#include "Common/StepRunner.h"
#include "Engine/Ui/AskName.h"
#include "Platform/Prompts.h"
#include "Walkthrough/Replay.h"
#include "Walkthrough/WalkthroughStore.h"

namespace Walkthrough {

std::optional<QString> saveAsWalkthrough(Connection& cn, const QString& file, const ScriptToSave& save,
                                         const std::function<void(bool)>& busy)
{
    const auto say = [&](const QString& text, Prompts::Icon icon) {
        Prompts::msgBox(text, Prompts::Buttons::OkOnly, icon, save.title);
    };
    const std::optional<QString> asked =
        askName(cn, {QStringLiteral("Name of the walkthrough:"), save.title, save.procedure, save.name});
    if (!asked)
        return std::nullopt;
    const QString name = *asked;
    // busy covers only the recording, and an empty function is skipped.
    if (busy)
        busy(true);
    const Recording recording = record(file, name, save.seed, save.script, save.openingAnswers);
    if (busy)
        busy(false);
    if (!recording.ok()) {
        // The box joins a line naming what the script was with the recording's reason.
        say(QStringLiteral("The %1 could not be played, so no walkthrough was stored.\n%2").arg(save.what, recording.reason),
            Prompts::Icon::Critical);
        return std::nullopt;
    }
    // A failed store gives no name, and its error box is left to StepRunner under save.procedure.
    if (StepRunner(save.procedure).attempt([&] { Store::add(cn, recording.walkthrough); }) != StepRunner::Outcome::Done)
        return std::nullopt;
    // Warnings are shown only once the walkthrough has been stored.
    if (!recording.warnings.isEmpty())
        say(QStringLiteral("The walkthrough \"%1\" was stored.\n\n%2").arg(name, recording.warnings.join(u'\n')),
            Prompts::Icon::Information);
    return name;
}

} // namespace Walkthrough
