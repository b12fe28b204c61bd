/*
 * Reads a text listing of an adventure and writes its rows into the tables open on a connection.
 * The file is fully parsed before anything is written; then one transaction empties eight tables
 * and inserts the rows kind by kind. Each step runs under a StepRunner, which may abort, ignore or
 * complete it. The Report it returns carries counts and warnings for summaryText.
 */
#include "IDE/Tools/ListingImporter.h"

#include "Common/StandardContent.h"
#include "Common/StepRunner.h"
#include "IDE/Tools/ListingReader.h"
#include "Platform/Database/VbError.h"

#include <QFile>

namespace ListingImport {

namespace {

// An empty string becomes a null QString variant, so the column stores NULL rather than "".
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// The number of rows to be written; the progress total. Carry limits count as rows too.
qsizetype rowCount(const Listing::Result& r)
{
    return r.carryLimits.size() + r.locations.size() + r.messages.size() + r.words.size() + r.objects.size()
        + r.systemMessages.size() + r.events.size() + r.status.size();
}

} // namespace

Report importListing(Connection& cn, const QString& path, const Progress& progress)
{
    Report report;
    StepRunner steps(QStringLiteral("Import"));

    // Parse first: nothing is touched until the whole listing has been read.
    Listing::Result listing;
    const StepRunner::Outcome read = steps.attempt([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw VbError(VbError::FileNotFound, QStringLiteral("File not found: %1").arg(path));
        listing = Listing::readListing(file.readAll());
    });
    // Every early return leaves report.outcome at the Report's default; only a committed import
    // sets Imported.
    if (read != StepRunner::Outcome::Done) {
        report.outcome = Outcome::Unreadable;
        return report;
    }
    for (const Listing::Warning& w : listing.warnings)
        report.warnings << QStringLiteral("Line %1: %2").arg(w.line).arg(w.text);

    const qsizetype total = rowCount(listing);
    qsizetype done = 0;
    // Called once per row attempted, whether it was written or ignored, so with 3 locations and 2
    // messages progress runs (1, 5) to (5, 5).
    auto advance = [&] {
        ++done;
        if (progress)
            progress(done, total);
    };

    // Ignore may pass over a row, never over the transaction or the emptying of a table.
    const auto must = [&](auto&& step) { return steps.attempt(step) == StepRunner::Outcome::Done; };
    // Held in an optional so that the transaction is created inside a step.
    std::optional<Transaction> trans;
    if (!must([&] { trans.emplace(cn); }))
        return report;

    static const char* const emptied[] = {"Events", "Objects", "Locations", "Messages",
                                          "Status", "SysMsg",  "Words",     "Sys"};
    for (const char* table : emptied) {
        // A failed DELETE ends the import before any row is written.
        if (!must([&] { cn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))); }))
            return report;
    }

    // One row, under the error box; a row refused after Ignore is listed, never lost silently.
    auto write = [&](const QString& what, auto&& step) -> bool {
        // Returns false only on Aborted, which ends the import; an Ignored row adds a warning and
        // the loop goes on.
        const StepRunner::Outcome o = steps.attempt(step);
        if (o == StepRunner::Outcome::Aborted)
            return false;
        if (o == StepRunner::Outcome::Ignored)
            report.warnings << QStringLiteral("Not imported: %1").arg(what);
        advance();
        return true;
    };

    // One settings row for each carry limit in the listing.
    for (const qint32 carry : listing.carryLimits) {
        if (!write(QStringLiteral("settings row"), [&] {
                cn.Execute(StandardContent::settingsRowStatement(), StandardContent::settingsRowValues(carry));
            }))
            return report;
    }

    // Built once: with, say, two exit slots this gives the columns "loc_id, loc_desc, loc_exit1,
    // loc_exit2" and four placeholders.
    static const QString locationSql = [] {
        QString cols = QStringLiteral("loc_id, loc_desc");
        QString marks = QStringLiteral("?, ?");
        for (int i = 1; i <= Listing::kExitSlots; ++i) {
            cols += QStringLiteral(", loc_exit%1").arg(i);
            marks += QStringLiteral(", ?");
        }
        return QStringLiteral("INSERT INTO Locations (%1) VALUES (%2)").arg(cols, marks);
    }();
    for (const Listing::Location& loc : listing.locations) {
        QVariantList values{loc.id, loc.text};
        // Missing exits are filled with NULL up to kExitSlots; exits past kExitSlots are dropped.
        for (qsizetype i = 0; i < Listing::kExitSlots; ++i)
            values << (i < loc.exits.size() ? textOrNull(loc.exits[i]) : QVariant(QMetaType(QMetaType::QString)));
        if (!write(QStringLiteral("location %1").arg(loc.id), [&] {
                cn.Execute(locationSql, values);
                // The count rises only after Execute returns, so rows that were refused are not
                // counted.
                ++report.counts.locations;
            }))
            return report;
    }

    for (const Listing::Message& m : listing.messages) {
        if (!write(QStringLiteral("message %1").arg(m.id), [&] {
                cn.Execute(QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (?, ?)"), {m.id, m.text});
                ++report.counts.messages;
            }))
            return report;
    }

    for (const Listing::Word& w : listing.words) {
        if (!write(QStringLiteral("word %1").arg(w.id), [&] {
                // Words and system messages are written but never counted, and the summary has no
                // line for them.
                cn.Execute(QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (?, ?)"), {w.id, w.text});
            }))
            return report;
    }

    for (const Listing::Object& o : listing.objects) {
        // Object words are four characters at most, as the column holds.
        const QString word = o.word.left(Listing::kWordSize);
        // An object without a start location stores a null integer.
        const QVariant start = o.startLocation ? QVariant(*o.startLocation) : QVariant(QMetaType(QMetaType::Int));
        if (!write(QStringLiteral("object %1").arg(o.id), [&] {
                cn.Execute(QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc, obj_carried, "
                                          "obj_worn) VALUES (?, ?, ?, ?, ?, ?)"),
                           {o.id, o.text, textOrNull(word), start, o.carried, o.worn});
                ++report.counts.objects;
            }))
            return report;
    }

    for (const Listing::Message& m : listing.systemMessages) {
        if (!write(QStringLiteral("system message %1").arg(m.id), [&] {
                cn.Execute(QStringLiteral("INSERT INTO SysMsg (sys_id, sys_msg) VALUES (?, ?)"), {m.id, m.text});
            }))
            return report;
    }

    // Event ids are numbered from 1 in listing order; the id is taken before the write, so an
    // ignored second event leaves ids 1 and 3.
    qint32 eventId = 0;
    for (const Listing::Event& e : listing.events) {
        const qint32 id = ++eventId;
        if (!write(QStringLiteral("event %1 %2").arg(e.word1, e.word2), [&] {
                cn.Execute(QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, "
                                          "evt_word2no) VALUES (?, ?, ?, ?, ?, ?)"),
                           {id, e.word1, e.word2, e.action, e.word1No, e.word2No});
                ++report.counts.events;
            }))
            return report;
    }

    // Status rows are numbered the same way and use the evt_ column names of their table.
    qint32 statusId = 0;
    for (const Listing::StatusEntry& s : listing.status) {
        const qint32 id = ++statusId;
        if (!write(QStringLiteral("status entry %1").arg(s.words), [&] {
                cn.Execute(QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (?, ?, ?)"),
                           {id, s.words, s.action});
                ++report.counts.status;
            }))
            return report;
    }

    // The commit runs as a step of its own, so a failure there returns without Imported.
    if (!must([&] { trans->commit(); }))
        return report;
    report.outcome = Outcome::Imported;
    return report;
}

QString summaryText(const Report& report)
{
    const Counts& c = report.counts;
    // Lines are separated by CRLF; the counts come only from rows that were inserted.
    QString text = QStringLiteral("Import Complete\r\n\r\n"
                                  "Locations Imported: %1\r\nObjects Imported: %2\r\nEvents Imported: %3\r\n"
                                  "Status Imported: %4\r\nMessages Imported: %5")
                       .arg(c.locations)
                       .arg(c.objects)
                       .arg(c.events)
                       .arg(c.status)
                       .arg(c.messages);
    // Warnings, both from the reader and for refused rows, follow after a blank line, one per
    // line.
    if (!report.warnings.isEmpty())
        text += QStringLiteral("\r\n\r\nWarnings:\r\n") + report.warnings.join(QStringLiteral("\r\n"));
    return text;
}

QString noticeTitle()
{
    return QStringLiteral("Important Information");
}

QString noticeText()
{
    return QStringLiteral("Important. Please be aware that importing Descrivo text output will require some "
                          "reformatting of text, if the [Wrap Text] option is selected when running or testing "
                          "the game");
}

} // namespace ListingImport
