/*
 * Fills a new adventure's tables with its standard rows. Each loader builds its rows and hands
 * them to insertRows, whose StepRunner runs one insert per row. A failed row brings up the error
 * box, and an Abort makes that loader return false. LoadStandardContent stops at the first loader
 * that returns false. One array of system-message texts feeds both the insert and
 * standardSysMessage, so a message's number is its index in that array.
 */
#include "Common/Format/StandardContent.h"

#include "Common/StepRunner.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <iterator>

namespace StandardContent {

namespace {

// Runs one insert per row under the procedure's own error handling.
template <typename Rows>
bool insertRows(const QString& procedure, Connection& cn, const QString& sql, const Rows& rows)
{
    // One runner per loader, so the box names that loader. Ignore skips a failed row, and the
    // remaining rows are still inserted.
    StepRunner steps(procedure);
    for (const QVariantList& values : rows)
        if (!steps.run([&] { cn.Execute(sql, values); }))
            return false;
    return true;
}

} // namespace

bool LoadStandardVocab(Connection& cn)
{
    // Texts that share a number are entered as separate rows with that number. For example, 9
    // gives four rows: "u", "up", "clim" and "asce".
    static const QList<QPair<int, QStringList>> words = {
        {1, {"n", "nort"}},  {2, {"s", "sout"}},   {3, {"e", "east"}},   {4, {"w", "west"}},
        {5, {"ne"}},         {6, {"nw"}},          {7, {"se"}},          {8, {"sw"}},
        {9, {"u", "up", "clim", "asce"}},          {10, {"d", "down", "desc"}},
        {11, {"out", "outs"}}, {12, {"in", "insi"}}, {100, {"get", "take"}}, {101, {"drop"}},
        {102, {"remo"}},     {103, {"wear"}},      {104, {"i", "inve"}}, {105, {"r", "rede"}},
        {106, {"quit", "stop"}}, {107, {"save"}},  {108, {"load"}},      {255, {"_"}},
    };
    QList<QVariantList> rows;
    for (const auto& [number, texts] : words)
        for (const QString& text : texts)
            rows.append({number, text});
    return insertRows(QStringLiteral("LoadStandardVocab"), cn,
                      QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (?, ?)"), rows);
}

namespace {

// The texts as every adventure has always had them, missing apostrophes included.
const char* const kSysMessages[] = {
    "Its too dark to see anything",
    "I can also see:",
    "What now?",
    "What next?",
    "What should I do now?",
    "What should I do next?",
    "I was not able to understand any of that. Please try again.",
    "I cant go in that direction.",
    "I cant do that.",
    "I have with me:",
    "(worn)",
    "nothing at all.",
    "Are you sure?",
    "Would you like another go?",
    "Goodbye.",
    "OK.",
    "Press any key to continue.",
    "You have taken",
    "turn",
    "s",
    ".",
    "You have scored",
    "%",
    "Im not wearing one of those.",
    "I cant, my hands are full",
    "I already have it.",
    "There isnt one of those here.",
    "I cant carry any more things.",
    "I dont have one of those.",
    "Im already wearing it.",
    "Y",
    "N",
};

} // namespace

std::optional<QString> standardSysMessage(qint64 number)
{
    // There are 32 texts, so only 0 to 31 have one. For example, 31 gives "N" and 32 gives
    // nothing.
    if (number < 0 || number >= qint64(std::size(kSysMessages)))
        return std::nullopt;
    return QString::fromLatin1(kSysMessages[number]);
}

bool LoadStandardSysMessages(Connection& cn)
{
    QList<QVariantList> rows;
    // The row number is the array index, which is the same number standardSysMessage uses for the
    // same text.
    for (int i = 0; i < int(std::size(kSysMessages)); ++i)
        rows.append({i, QString::fromLatin1(kSysMessages[i])});
    return insertRows(QStringLiteral("LoadStandardSysMessages"), cn,
                      QStringLiteral("INSERT INTO SysMsg (sys_id, sys_msg) VALUES (?, ?)"), rows);
}

QString settingsRowStatement()
{
    return QStringLiteral("INSERT INTO Sys (sys_advname, sys_startlocation, sys_objcarried, sys_defaultfont, "
                          "sys_fontsize, sys_backcolor, sys_forecolor) VALUES (?, ?, ?, ?, ?, ?, ?)");
}

QVariantList settingsRowValues(const QVariant& carryLimit)
{
    // Dark blue on white, the colours kept as their decimal text.
    return {QStringLiteral("Your Adventure Name"), 0, carryLimit, QStringLiteral("Courier New"), 10,
            QStringLiteral("10485760"), QStringLiteral("16777215")};
}

QString lightSourceDescription()
{
    return QStringLiteral("a source of light.");
}

bool isUntouchedLightSource(const QVariant& id, const QString& name, const QVariant& start, bool carried, bool worn,
                            const QVariant& description)
{
    // Each value is tested for null first, because a null QVariant converts to 0 and would
    // otherwise pass as LightSourceId. The description must match exactly, including case.
    return !id.isNull() && id.toLongLong() == LightSourceId && name.isEmpty() && !start.isNull()
           && start.toLongLong() == LightSourceStart && !carried && !worn && !description.isNull()
           && description.toString() == lightSourceDescription();
}

bool LoadStandardObjects(Connection& cn)
{
    StepRunner steps(QStringLiteral("LoadStandardObjects"));
    // Object 0 is the source of light; it starts nowhere (252) until an action creates it.
    return steps.run([&] {
               cn.Execute(QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_startloc) VALUES (?, ?, ?)"),
                          {LightSourceId, lightSourceDescription(), LightSourceStart});
           })
           && steps.run([&] { cn.Execute(settingsRowStatement(), settingsRowValues(4)); });
}

bool LoadStandardEvents(Connection& cn)
{
    // Each event gives its two words both as text and as vocabulary numbers. For example, row 1
    // pairs "i" (104) with "_" (255), both loaded by LoadStandardVocab.
    static const QList<QVariantList> rows = {
        {0, "get", "i", "inven", 100, 104},          {1, "i", "_", "inven", 104, 255},
        {2, "r", "_", "desc", 105, 255},             {3, "quit", "_", "quit turns end", 106, 255},
        {4, "save", "_", "save", 107, 255},          {5, "load", "_", "load", 108, 255},
    };
    return insertRows(QStringLiteral("LoadStandardEvents"), cn,
                      QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, "
                                     "evt_word2no) VALUES (?, ?, ?, ?, ?, ?)"),
                      rows);
}

bool LoadStandardContent(Connection& cn)
{
    // A loader that returns false stops the chain, and the loaders after it do not run.
    return LoadStandardVocab(cn) && LoadStandardSysMessages(cn) && LoadStandardObjects(cn) && LoadStandardEvents(cn);
}

} // namespace StandardContent
