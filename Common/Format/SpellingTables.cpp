/*
 * Creates the two spelling tables only when they are missing, so calling either function on a file
 * that already has its table changes nothing.
 */
#include "Common/Format/SpellingTables.h"

namespace SpellingTables {

void ensureWords(Connection& cn)
{
    // NOCASE together with UNIQUE makes "Cave" and "cave" the same word. STRICT refuses values of
    // the wrong type.
    cn.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(adw_id INTEGER PRIMARY KEY, adw_text TEXT NOT NULL COLLATE "
                              "NOCASE UNIQUE CHECK(length(adw_text) BETWEEN 1 AND %2)) STRICT")
                   .arg(QLatin1String(WordsTable))
                   .arg(LongestWord));
}

void ensureLanguage(Connection& cn)
{
    // Allowing only lng_id 1 keeps the table to a single row.
    cn.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(lng_id INTEGER PRIMARY KEY CHECK(lng_id = 1), lng_name TEXT "
                              "NOT NULL CHECK(length(lng_name) BETWEEN %2 AND %3)) STRICT")
                   .arg(QLatin1String(LanguageTable))
                   .arg(ShortestLanguage)
                   .arg(LongestLanguage));
}

} // namespace SpellingTables
