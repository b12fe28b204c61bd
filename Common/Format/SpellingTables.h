#pragma once
// The adventure's own spelling tables, beside the Parts' tables: the words the author added to
// its dictionary (AdventureWords) and its spelling language (AdventureLanguage, one row). Each
// is made when first needed; a file without them has no words of its own and the default
// language. Spelling reads and writes them; the adventure text carries them.

#include "Platform/Database/Connection.h"

namespace SpellingTables {

inline constexpr char WordsTable[] = "AdventureWords";       // adw_id, adw_text
inline constexpr char LanguageTable[] = "AdventureLanguage"; // lng_id (always 1), lng_name
// The longest word the adventure's dictionary takes, and the shortest and longest language name.
inline constexpr int LongestWord = 64;
inline constexpr int ShortestLanguage = 2;
inline constexpr int LongestLanguage = 32;

// Makes the table when it is missing.
void ensureWords(Connection& cn);
void ensureLanguage(Connection& cn);

} // namespace SpellingTables
