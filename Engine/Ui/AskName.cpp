/*
 * Shows the input box again and again until Store::nameProblem finds nothing wrong with the name.
 * The box first offers the given name and after that the last one typed. A cancel, or a check that
 * fails, gives no name.
 */
#include "Engine/Ui/AskName.h"

#include "Common/StepRunner.h"
#include "Platform/Prompts.h"
#include "Walkthrough/WalkthroughStore.h"

namespace Walkthrough {

std::optional<QString> askName(Connection& cn, const NameQuestion& q)
{
    QString name = q.name;
    for (;;) {
        const std::optional<QString> typed = Prompts::host().input({q.prompt, q.title, name});
        if (!typed)
            return std::nullopt;
        name = *typed;
        QString problem;
        if (StepRunner(q.procedure).attempt([&] { problem = Store::nameProblem(cn, name, q.except); })
            != StepRunner::Outcome::Done)
            return std::nullopt;
        if (problem.isEmpty())
            return name;
        Prompts::msgBox(problem, Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, q.title);
    }
}

} // namespace Walkthrough
