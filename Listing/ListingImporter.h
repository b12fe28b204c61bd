#pragma once
// Writes a parsed listing into an open adventure. No widgets: the importer window and
// tw-tool both run it. The listing is read in full before anything is touched; the tables are
// then emptied and refilled in one transaction that is committed only at the end, so an
// unreadable listing, a listing without any record, a failure or an Abort leaves the adventure
// as it was. Saved games stay.

#include "Common/Result.h"
#include "Platform/Database/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace ListingImport {

struct Counts {
    qint32 locations = 0;
    qint32 objects = 0;
    qint32 events = 0;
    qint32 status = 0;
    qint32 messages = 0;
};

// NoRecords: the listing was read but holds no record of an adventure (a failed tool run
// leaves such a file: at most a carry limit and the tables' headings); the adventure was not
// touched.
enum class Outcome { Imported, Unreadable, NoRecords, Aborted };

// Unreadable: the error box has said why; Aborted: the import stopped (an Abort, or a step
// before the change declined). Either way `reason` says that nothing was changed.
struct Report : Result<Outcome> {
    Counts counts;
    // The reader's, then what was stored in place of what the listing lacks and the records
    // past what the story engine holds, then the rows refused after Ignore.
    QStringList warnings;
};

// Called after each written row with the rows written so far and the rows to write.
using Progress = std::function<void(qsizetype done, qsizetype total)>;

// Called once the listing has been read and found to hold records, before anything is changed
// (tw-tool takes its backup there); false leaves the adventure as it was, outcome Aborted.
using BeforeChange = std::function<bool()>;

// Failures go to the error box under "Import"; Retry tries the row again, Ignore skips it (and
// lists it as a warning), Abort rolls everything back.
Report importListing(Connection& cn, const QString& path, const Progress& progress = {},
                     const BeforeChange& beforeChange = {});

// "Import Complete", the five counts, and the warnings when there are any: all of them, or
// with `shownWarnings` at least 0 that many and a line "… and N more" for the rest.
QString summaryText(const Report& report, qsizetype shownWarnings = -1);
// How many warnings the summary box lists; the rest are in its details.
constexpr qsizetype kWarningsInTheBox = 20;
// Every warning, one a line, for the summary box's details; empty when there are none.
QString warningDetails(const Report& report);
// Why a listing without records was refused.
QString noRecordsText();
QString noticeTitle();
QString noticeText();

} // namespace ListingImport
