#pragma once
// Writes a parsed listing into an open adventure. No widgets: the importer window and
// tw-tool both run it. The listing is read in full before anything is touched; the tables are
// then emptied and refilled in one transaction that is committed only at the end, so an
// unreadable listing, a failure or an Abort leaves the adventure as it was. Saved games stay.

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

enum class Outcome { Imported, Unreadable, Aborted };

struct Report {
    Outcome outcome = Outcome::Aborted;
    Counts counts;
    QStringList warnings;   // the reader's, then the rows refused after Ignore
};

// Called after each written row with the rows written so far and the rows to write.
using Progress = std::function<void(qsizetype done, qsizetype total)>;

// Failures go to the error box under "Import"; Retry tries the row again, Ignore skips it (and
// lists it as a warning), Abort rolls everything back.
Report importListing(Connection& cn, const QString& path, const Progress& progress = {});

// "Import Complete", the five counts, and the warnings when there are any.
QString summaryText(const Report& report);
QString noticeTitle();
QString noticeText();

} // namespace ListingImport
