/*
 * Implements the engine core's host calls by converting Core::Text, Core::Size and Core::Colour
 * into their Qt forms and forwarding to the Qt-typed virtuals, which each window or fake
 * overrides. Message, input and file boxes go to the prompts layer instead. The saved-game chooser
 * is the one call that waits: it clears the answer fields, asks the window to show the chooser,
 * and runs events until the chooser writes back.
 */
#include "Engine/QtStoryHost.h"

#include "Common/ColourValue.h"
#include "Common/Globals.h"
#include "Platform/QtText.h"
#include "Platform/Prompts.h"

using Core::fromQString;
using Core::toQString;

void StoryHost::storyAppended(const Core::Text& added)
{
    storyAppended(toQString(added));
}

void StoryHost::storyReplaced(const Core::Text& whole)
{
    storyReplaced(toQString(whole));
}

void StoryHost::storyTruncated(Core::Size removed, const Core::Text& whole)
{
    // A view, not a copy: the story can be long, and its end is tidied every turn.
    storyTruncated(qsizetype(removed), QStringView(whole.data(), whole.size()));
}

Core::Text StoryHost::inputText() const
{
    return fromQString(inputLineText());
}

void StoryHost::setInputText(const Core::Text& text)
{
    setInputText(toQString(text));
}

Core::Text StoryHost::caption() const
{
    return fromQString(captionText());
}

void StoryHost::setCaption(const Core::Text& caption)
{
    setCaption(toQString(caption));
}

void StoryHost::setTextFont(int parts, const Core::Text& family, int pointSize)
{
    setTextFont(parts, toQString(family), pointSize);
}

void StoryHost::setForeColour(int parts, Core::Colour colour)
{
    // A value that names no colour throws from ColourValue::toColour before the Qt-typed call is
    // reached.
    setForeColour(parts, ColourValue::toColour(colour.value));
}

void StoryHost::setBackColour(int parts, Core::Colour colour)
{
    setBackColour(parts, ColourValue::toColour(colour.value));
}

Core::Answer StoryHost::messageBox(const Core::Text& text, Core::Buttons buttons, Core::Icon icon,
                                   const Core::Text& title, int defaultButton)
{
    // The enums are passed through as plain ints, so Core::Buttons and Prompts::Buttons, and
    // likewise the two Icon enums and the answers, must keep the same numbering.
    return Core::Answer(Prompts::msgBox(toQString(text), Prompts::Buttons(int(buttons)), Prompts::Icon(int(icon)),
                                        toQString(title), defaultButton));
}

std::optional<Core::Text> StoryHost::inputBox(const Core::Text& prompt, const Core::Text& title,
                                              const Core::Text& defaultText)
{
    const std::optional<QString> answer = Prompts::host().input({toQString(prompt), toQString(title), toQString(defaultText)});
    // No answer from the prompts layer, as when the box is cancelled, becomes no value here rather
    // than an empty text.
    if (!answer)
        return std::nullopt;
    return fromQString(*answer);
}

std::optional<Core::Text> StoryHost::chooseAdventureFile()
{
    const std::optional<QString> chosen = Prompts::host().file(
        {Prompts::FileDialog::Open, QString(), QStringLiteral("Scrivo Adventures (*.sk)"), QStringLiteral("*.sk")});
    if (!chosen)
        return std::nullopt;
    return fromQString(*chosen);
}

std::optional<Core::Text> StoryHost::chooseSavedGame(const std::vector<Core::Text>& names)
{
    QStringList listed;
    listed.reserve(qsizetype(names.size()));
    for (const Core::Text& name : names)
        listed << toQString(name);
    // Both answer fields are reset before the chooser is shown, so an answer left over from an
    // earlier choice cannot end this wait at once.
    sSavedGameChoice.clear();
    bSavedGameChosen = false;
    showSavedGameChooser(listed);
    // The wait ends when the chooser writes a name or sets bSavedGameChosen. Checking windowClosed
    // inside the loop stops it from spinning forever once the window has gone.
    while (sSavedGameChoice.isEmpty() && !bSavedGameChosen) {
        if (windowClosed())
            return std::nullopt;
        waitForEvents();
    }
    // The same events that delivered the answer may also have closed the window, so the check is
    // repeated after the loop.
    if (windowClosed())
        return std::nullopt;
    // Only the cancel answer stops here; a position that is itself named "Cancel" was
    // picked in the chooser, which marks its answer as a chosen name.
    if (!bSavedGameChosen && sSavedGameChoice.compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return fromQString(sSavedGameChoice);
}

void StoryHost::showFlagsWindow(const Core::Text& report)
{
    showFlagsWindow(toQString(report));
}

Core::Answer StoryHost::showError(std::int32_t number, const Core::Text& description, const Core::Text& procedure)
{
    return Core::Answer(ShowError(number, toQString(description), toQString(procedure)));
}
