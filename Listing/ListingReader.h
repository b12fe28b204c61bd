#pragma once
// Reads a listing of the outside listing tool into what the importer writes. A pure parser:
// text in, records and warnings out; no database, no prompts. It reads the listing as the old
// tool wrote it and as today's tool writes it. Bad input gives a warning and the nearest sound
// value, never a failure.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace Listing {

// Special object locations and the word numbers the reader gives.
constexpr qint32 kNotCreated = 252;
constexpr qint32 kWorn = 253;
constexpr qint32 kCarried = 254;
constexpr qint32 kAnyWord = 255;      // the word "_"
constexpr qint32 kUnknownWord = -1;   // a word the vocabulary lacks

// Column sizes of the adventure's tables that listing values meet.
constexpr qsizetype kExitSlots = 12;
constexpr qsizetype kObjectTextSize = 200;
constexpr qsizetype kWordSize = 4;

struct Warning {
    qsizetype line = 0;   // 1-based line of the listing
    QString text;
};

struct Location {
    qint32 id = 0;
    QString text;         // never empty; keeps its last line break
    QStringList exits;    // exit texts of slots 1.. in order, at most 12
};

struct Message {
    qint32 id = 0;
    QString text;
};

struct Word {
    qint32 id = 0;
    QString text;         // lower-cased, at most 4 characters, may be empty
};

struct Object {
    qint32 id = 0;
    QString text;                        // at most 200 characters
    QString word;                        // at most 4 characters; empty: no word
    std::optional<qint32> startLocation; // none: the listing gives no start-location line
    bool carried = false;
    bool worn = false;
};

struct Event {
    QString word1, word2;                // lower-cased, at most 4 characters; "_" for no word
    qint32 word1No = kUnknownWord, word2No = kUnknownWord;
    QString action;                      // the assembled action text
};

struct StatusEntry {
    QString words;                       // both words, lower-cased, joined by one blank
    QString action;
};

// Everything the importer writes, each list in listing order.
struct Result {
    qsizetype lineCount = 0;             // lines of the listing, read or not
    QList<qint32> carryLimits;           // one settings row per settings line
    QList<Location> locations;
    QList<Message> messages;
    QList<Word> words;
    QList<Object> objects;
    QList<Message> systemMessages;
    QList<Event> events;
    QList<StatusEntry> status;
    QList<Warning> warnings;
};

// Lines end in LF, CR LF or a lone CR.
Result readListing(QStringView text);
// UTF-8 when the bytes are valid UTF-8, else Latin-1 (every byte a character).
Result readListing(const QByteArray& bytes);
// The same, read from the device's current position to its end a line at a time, so that
// only the current line and what the result keeps are held. A device that cannot seek is
// read whole first; a read failure ends the listing there (the device's error says so).
Result readListing(QIODevice& device);

} // namespace Listing
