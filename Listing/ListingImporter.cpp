/*
 * Replaces an open adventure's records with those of a text listing. importListing builds one
 * Importer. Its run parses the whole file first, refuses a listing with no records, and asks the
 * caller's BeforeChange. It then words the warnings, opens a transaction, empties eight tables,
 * inserts every row and commits. Each database step goes through a StepRunner: a failure in the
 * transaction, a delete or the commit ends the import as Aborted, while a row whose failure is
 * ignored is skipped and listed as a warning. summaryText and warningDetails word the resulting
 * report.
 */
#include "Listing/ListingImporter.h"

#include "Common/Format/StandardContent.h"
#include "Common/StepRunner.h"
#include "Core/EngineLimits.h"
#include "Listing/ListingReader.h"
#include "Platform/Database/QtVbError.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace ListingImport {

namespace {

// The records of an adventure in the listing. A carry limit alone is no adventure: a failed
// tool run writes one, with the tables' headings and nothing under them.
qsizetype recordCount(const Listing::Result& r)
{
    // A listing holding one carry limit and nothing else counts 0 here, so run stops with
    // NoRecords.
    return r.locations.size() + r.messages.size() + r.words.size() + r.objects.size() + r.systemMessages.size()
        + r.events.size() + r.status.size();
}

QVariant textOrNull(const QString& s)
{
    // An empty text becomes a typed NULL, so an empty exit or object word is stored as NULL, not
    // as "".
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

qsizetype rowCount(const Listing::Result& r)
{
    // One row per carry limit (each writes a settings row) plus every record; this is the basis of
    // the progress total.
    return r.carryLimits.size() + recordCount(r);
}

// The listing, read from its file a line at a time, or a failure that says what is wrong
// with the file.
Listing::Result readFile(const QString& path)
{
    // Existence and folder are checked before opening, so each gets its own error code.
    const QFileInfo info(path);
    if (!info.exists())
        throw VbError(VbError::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (info.isDir())
        throw VbError(VbError::PathFileAccessError,
                      QStringLiteral("The listing %1 is a folder, not a file.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VbError(file.error() == QFileDevice::PermissionsError ? VbError::PermissionDenied
                                                                     : VbError::PathFileAccessError,
                      QStringLiteral("The listing %1 cannot be read: %2").arg(path, file.errorString()));
    // A read error partway through leaves a partial result. Checking the device's error after
    // parsing turns that into a failure rather than a short import.
    Listing::Result listing = Listing::readListing(file);
    if (file.error() != QFileDevice::NoError)
        throw VbError(VbError::PathFileAccessError,
                      QStringLiteral("The listing %1 cannot be read: %2").arg(path, file.errorString()));
    return listing;
}

// A record past what the story engine holds is imported all the same (the author may
// renumber it), but the engine cannot load it.
constexpr qint32 kEngineHighestNumber = EngineLimits::HighestNumber;
// kEngineRows limits rows by their position in a list; kEngineEntries limits the count of events
// and of status entries.
constexpr qsizetype kEngineRows = EngineLimits::Records;
constexpr qsizetype kEngineEntries = EngineLimits::Entries;

// One warning for each kind of record of which some are past what the engine holds, naming
// the first such record.
QStringList engineLimitWarnings(const Listing::Result& r, const QList<Listing::Word>& words)
{
    QStringList out;
    const auto warn = [&](const QString& record, const QString& holds) {
        out << QStringLiteral("%1 is past what the story engine holds (%2); it and any like it are imported, "
                              "but a game cannot use them.")
                   .arg(record, holds);
    };
    // Scans in list order and returns at the first record past the limit, so each kind gives at
    // most one warning. With rowsToo, position counts as well as id: with a limit of three rows,
    // the fourth object warns whatever its number.
    const auto numbered = [&](const auto& list, const QString& kind, const QString& plural, bool rowsToo) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].id > kEngineHighestNumber || (rowsToo && i >= kEngineRows)) {
                warn(QStringLiteral("%1 %2").arg(kind).arg(list[i].id),
                     rowsToo ? QStringLiteral("%1 numbered 0 to %2, at most %3 of them")
                                   .arg(plural).arg(kEngineHighestNumber).arg(kEngineRows)
                             : QStringLiteral("%1 numbered 0 to %2").arg(plural).arg(kEngineHighestNumber));
                return;
            }
        }
    };
    numbered(r.locations, QStringLiteral("Location"), QStringLiteral("locations"), false);
    numbered(r.messages, QStringLiteral("Message"), QStringLiteral("messages"), false);
    // Words are judged by count only. words[kEngineRows] is the first row too many, which is row
    // kEngineRows + 1 counting from one.
    if (words.size() > kEngineRows)
        warn(QStringLiteral("Word %1 (row %2 of the vocabulary)").arg(words[kEngineRows].id).arg(kEngineRows + 1),
             QStringLiteral("%1 words").arg(kEngineRows));
    numbered(r.objects, QStringLiteral("Object"), QStringLiteral("objects"), true);
    numbered(r.systemMessages, QStringLiteral("System message"), QStringLiteral("system messages"), true);
    // Events and status entries are named by position, kEngineEntries + 1 being the first one too
    // many.
    if (r.events.size() > kEngineEntries)
        warn(QStringLiteral("Event %1").arg(kEngineEntries + 1), QStringLiteral("%1 events").arg(kEngineEntries));
    if (r.status.size() > kEngineEntries)
        warn(QStringLiteral("Status entry %1").arg(kEngineEntries + 1),
             QStringLiteral("%1 status entries").arg(kEngineEntries));
    return out;
}

// One import, phase by phase: read the listing, word its warnings, empty the tables, write
// the rows table by table, commit. Each phase that fails leaves the outcome in the report.
class Importer {
public:
    // The Progress is held by reference, so it must outlive run.
    Importer(Connection& cn, const Progress& progress) : m_cn(cn), m_progress(progress) {}

    Report run(const QString& path, const BeforeChange& beforeChange);

private:
    bool read(const QString& path);
    void gatherWarnings();
    bool emptyTables();
    bool writeRows();
    bool commit();

    // Ignore may pass over a row, never over the transaction or the emptying of a table.
    template <typename F>
    bool must(F&& step)
    {
        // Anything other than Done counts as failure here, Ignored included.
        return m_steps.attempt(step) == StepRunner::Outcome::Done;
    }
    // One row, under the error box; a row refused after Ignore is listed, never lost silently.
    // `what` names the row, and is only asked when it is listed.
    template <typename What, typename F>
    bool write(What&& what, F&& step)
    {
        // Done and Ignored both go on; only Aborted stops. Ignored rows still advance progress, so
        // m_done reaches m_total.
        const StepRunner::Outcome o = m_steps.attempt(step);
        if (o == StepRunner::Outcome::Aborted)
            return false;
        if (o == StepRunner::Outcome::Ignored)
            m_report.warnings << QStringLiteral("Not imported: %1").arg(what());
        ++m_done;
        if (m_progress)
            m_progress(m_done, m_total);
        return true;
    }
    // Each table's insert is prepared once, on its first row, and run with every row's values.
    struct Insert {
        QString sql;
        std::optional<QSqlQuery> query;
    };
    void insert(Insert& statement, const QVariantList& values)
    {
        // Preparing on first use means a table with no rows prepares nothing; later rows reuse the
        // same query.
        if (!statement.query)
            statement.query = m_cn.prepare(statement.sql);
        m_cn.Execute(*statement.query, values);
    }
    Report stopped(Outcome why, const QString& text)
    {
        m_report.outcome = why;
        m_report.reason = text;
        // Moves the report out, so the Importer is spent after one run.
        return std::move(m_report);
    }

    Connection& m_cn;
    const Progress& m_progress;
    StepRunner m_steps{QStringLiteral("Import")};
    Report m_report;
    Listing::Result m_listing;
    QList<Listing::Word> m_words; // the listing's, with the "any word" entry
    // Opened inside a step in emptyTables; commit dereferences it, and it runs only after
    // emptyTables succeeded.
    std::optional<Transaction> m_trans;
    qsizetype m_done = 0, m_total = 0;
};

Report Importer::run(const QString& path, const BeforeChange& beforeChange)
{
    const QString unchanged = QStringLiteral("The import was stopped; nothing was changed.");
    // Parse first: nothing is touched until the whole listing has been read.
    if (!read(path))
        return stopped(Outcome::Unreadable, QStringLiteral("The listing could not be read; nothing was changed."));
    // A listing in which no part of an adventure was found would only empty the adventure.
    if (recordCount(m_listing) == 0)
        return stopped(Outcome::NoRecords, noRecordsText());
    // Called after parsing and the record check but before any change; false ends the import as
    // Aborted.
    if (beforeChange && !beforeChange())
        return stopped(Outcome::Aborted, unchanged);
    gatherWarnings();
    // Short-circuits, so a failure leaves the later phases unrun and the transaction uncommitted.
    if (!emptyTables() || !writeRows() || !commit())
        return stopped(Outcome::Aborted, unchanged);
    m_report.outcome = Outcome::Imported;
    return std::move(m_report);
}

bool Importer::read(const QString& path)
{
    // An ignored read is not Done either, so it also gives Unreadable.
    return m_steps.attempt([&] { m_listing = readFile(path); }) == StepRunner::Outcome::Done;
}

void Importer::gatherWarnings()
{
    // Each warning moves into the report as it is worded, so that one copy is held at a time.
    m_report.warnings.reserve(m_listing.warnings.size());
    for (Listing::Warning& w : m_listing.warnings) {
        m_report.warnings << QStringLiteral("Line %1: %2").arg(w.line).arg(w.text);
        w.text = QString();
    }
    m_listing.warnings = {};

    // The "any word" entry, which events without a second word use, unless the listing has it.
    m_words = m_listing.words;
    // The "_" entry with kAnyWord is added only when no listed word is exactly "_".
    if (std::none_of(m_words.cbegin(), m_words.cend(), [](const Listing::Word& w) { return w.text == u"_"; }))
        m_words.append({Listing::kAnyWord, QStringLiteral("_")});
    for (const Listing::Object& o : std::as_const(m_listing.objects)) {
        // Such an object is still written, with kNotCreated as its start.
        if (!o.startLocation)
            m_report.warnings << QStringLiteral("Object %1 has no start location in the listing; it is stored as "
                                                "not created (%2).")
                                     .arg(o.id)
                                     .arg(Listing::kNotCreated);
    }
    m_report.warnings << engineLimitWarnings(m_listing, m_words);
    // Adds 1 when the "_" entry was added. For example, 2 carry limits, 10 locations and 5 words
    // without "_" give 17 + 1 = 18 rows: 2 settings, 10 locations and 6 words.
    m_total = rowCount(m_listing) + m_words.size() - m_listing.words.size();
}

bool Importer::emptyTables()
{
    // Failing to begin the transaction stops the import before anything is deleted.
    if (!must([&] { m_trans.emplace(m_cn); }))
        return false;
    // All eight tables are emptied inside the transaction before any insert, so old and new
    // records never mix.
    static const char* const emptied[] = {"Events", "Objects", "Locations", "Messages",
                                          "Status", "SysMsg",  "Words",     "Sys"};
    for (const char* table : emptied) {
        if (!must([&] { m_cn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))); }))
            return false;
    }
    return true;
}

bool Importer::writeRows()
{
    Counts& counts = m_report.counts;
    // One settings row is written per carry limit in the listing.
    for (const qint32 carry : m_listing.carryLimits) {
        if (!write([] { return QStringLiteral("settings row"); }, [&] {
                m_cn.Execute(StandardContent::settingsRowStatement(), StandardContent::settingsRowValues(carry));
            }))
            return false;
    }

    // Built once per process; the exit columns run from 1 to kExitSlots.
    static const QString locationSql = [] {
        QString cols = QStringLiteral("loc_id, loc_desc");
        QString marks = QStringLiteral("?, ?");
        for (int i = 1; i <= Listing::kExitSlots; ++i) {
            cols += QStringLiteral(", loc_exit%1").arg(i);
            marks += QStringLiteral(", ?");
        }
        return QStringLiteral("INSERT INTO Locations (%1) VALUES (%2)").arg(cols, marks);
    }();
    Insert locationInsert{locationSql, {}};
    for (const Listing::Location& loc : m_listing.locations) {
        QVariantList values{loc.id, loc.text};
        // Missing exits are padded with NULL; a listing's exits past kExitSlots are not written.
        for (qsizetype i = 0; i < Listing::kExitSlots; ++i)
            values << (i < loc.exits.size() ? textOrNull(loc.exits[i]) : QVariant(QMetaType(QMetaType::QString)));
        if (!write([&] { return QStringLiteral("location %1").arg(loc.id); }, [&] {
                insert(locationInsert, values);
                // Counted inside the step, so a row whose failure was ignored is not counted.
                ++counts.locations;
            }))
            return false;
    }

    Insert messageInsert{QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (?, ?)"), {}};
    for (const Listing::Message& m : m_listing.messages) {
        if (!write([&] { return QStringLiteral("message %1").arg(m.id); }, [&] {
                insert(messageInsert, {m.id, m.text});
                ++counts.messages;
            }))
            return false;
    }

    Insert wordInsert{QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (?, ?)"), {}};
    for (const Listing::Word& w : std::as_const(m_words)) {
        // Words, the "_" entry included, are written but not counted in the report's counts.
        if (!write([&] { return QStringLiteral("word %1").arg(w.id); }, [&] { insert(wordInsert, {w.id, w.text}); }))
            return false;
    }

    Insert objectInsert{QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc, obj_carried, "
                                       "obj_worn) VALUES (?, ?, ?, ?, ?, ?)"),
                        {}};
    for (const Listing::Object& o : m_listing.objects) {
        // Object words are four characters at most, as the column holds.
        const QString word = o.word.left(Listing::kWordSize);
        // An object with no start location gets kNotCreated, as its warning said.
        const qint32 start = o.startLocation.value_or(Listing::kNotCreated);
        if (!write([&] { return QStringLiteral("object %1").arg(o.id); }, [&] {
                insert(objectInsert, {o.id, o.text, textOrNull(word), start, o.carried, o.worn});
                ++counts.objects;
            }))
            return false;
    }

    Insert systemMessageInsert{QStringLiteral("INSERT INTO SysMsg (sys_id, sys_msg) VALUES (?, ?)"), {}};
    for (const Listing::Message& m : m_listing.systemMessages) {
        // System messages are not counted in the report either.
        if (!write([&] { return QStringLiteral("system message %1").arg(m.id); },
                   [&] { insert(systemMessageInsert, {m.id, m.text}); }))
            return false;
    }

    Insert eventInsert{QStringLiteral("INSERT INTO Events (evt_id, evt_word1, evt_word2, evt_action, evt_word1no, "
                                      "evt_word2no) VALUES (?, ?, ?, ?, ?, ?)"),
                       {}};
    // Event ids are assigned 1, 2, 3 and so on in listing order, not taken from the listing.
    qint32 eventId = 0;
    for (const Listing::Event& e : m_listing.events) {
        const qint32 id = ++eventId;
        // An event is named by its two words, since it has no listed number.
        if (!write([&] { return QStringLiteral("event %1 %2").arg(e.word1, e.word2); }, [&] {
                insert(eventInsert, {id, e.word1, e.word2, e.action, e.word1No, e.word2No});
                ++counts.events;
            }))
            return false;
    }

    Insert statusInsert{QStringLiteral("INSERT INTO Status (evt_id, evt_word, evt_action) VALUES (?, ?, ?)"), {}};
    qint32 statusId = 0;
    for (const Listing::StatusEntry& s : m_listing.status) {
        // Status entries are numbered by position in the same way as events.
        const qint32 id = ++statusId;
        if (!write([&] { return QStringLiteral("status entry %1").arg(s.words); }, [&] {
                insert(statusInsert, {id, s.words, s.action});
                ++counts.status;
            }))
            return false;
    }
    return true;
}

bool Importer::commit()
{
    // m_trans is set here, because run calls commit only after emptyTables opened it.
    return must([&] { m_trans->commit(); });
}

} // namespace

Report importListing(Connection& cn, const QString& path, const Progress& progress, const BeforeChange& beforeChange)
{
    // A fresh Importer per call, since run moves its report out.
    return Importer(cn, progress).run(path, beforeChange);
}

QString summaryText(const Report& report, qsizetype shownWarnings)
{
    const Counts& c = report.counts;
    QString text = QStringLiteral("Import Complete\r\n\r\n"
                                  "Locations Imported: %1\r\nObjects Imported: %2\r\nEvents Imported: %3\r\n"
                                  "Status Imported: %4\r\nMessages Imported: %5")
                       .arg(c.locations)
                       .arg(c.objects)
                       .arg(c.events)
                       .arg(c.status)
                       .arg(c.messages);
    if (report.warnings.isEmpty())
        return text;
    // A negative limit lists every warning. For example, 10 warnings with 3 shown lists three,
    // then "… and 7 more".
    const qsizetype listed = shownWarnings < 0 ? report.warnings.size() : qMin(shownWarnings, report.warnings.size());
    text += QStringLiteral("\r\n\r\nWarnings:\r\n") + report.warnings.first(listed).join(QStringLiteral("\r\n"));
    if (listed < report.warnings.size())
        text += QStringLiteral("\r\n\u2026 and %1 more").arg(report.warnings.size() - listed);
    return text;
}

QString warningDetails(const Report& report)
{
    // Plain line feeds here, where the summary uses CR LF.
    return report.warnings.join(u'\n');
}

QString noRecordsText()
{
    return QStringLiteral("No adventure records were found in this listing; nothing was changed.");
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
