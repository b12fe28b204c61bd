#pragma once
// The standard content of a new adventure: vocabulary, system messages, the light source
// and the settings row, and the standard events. Each procedure writes one row per step
// under its own error box, and returns false when that box was answered Abort (the rest is
// left unwritten; the caller then discards the whole new file).

#include "Platform/Database/Connection.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace StandardContent {

[[nodiscard]] bool LoadStandardVocab(Connection& cn);
[[nodiscard]] bool LoadStandardSysMessages(Connection& cn);
[[nodiscard]] bool LoadStandardObjects(Connection& cn);
[[nodiscard]] bool LoadStandardEvents(Connection& cn);
// All four, in the order a new adventure gets them; stops at the first abort.
[[nodiscard]] bool LoadStandardContent(Connection& cn);

// The text a new adventure gives system message `number`; none for a number it has no text for.
std::optional<QString> standardSysMessage(qint64 number);

// The light source that every new adventure starts with: object 0, a source of light, that
// starts nowhere until an action creates it.
inline constexpr int LightSourceId = 0;
inline constexpr int LightSourceStart = 252;
QString lightSourceDescription();
// An Objects row's values are the light source as a new adventure has it, before the author
// has given it a word or a place or changed its text: it waits for the author, so the checks
// that name records nothing brings into play leave it out.
bool isUntouchedLightSource(const QVariant& id, const QString& name, const QVariant& start, bool carried, bool worn,
                            const QVariant& description);

// The settings row that every new adventure starts from, with a carry limit of the caller's
// (the listing importer passes the listing's own).
QString settingsRowStatement();
QVariantList settingsRowValues(const QVariant& carryLimit);

} // namespace StandardContent
