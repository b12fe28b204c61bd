#pragma once
// The adventure as one text file, for version control and diffs: YAML, read by yaml-cpp,
// written by our own small writer (yaml-cpp's emitter cannot write a block without its final
// line break, which exactness needs). Every stored value comes back exactly: Null is `~`,
// every text is quoted or a block, numbers stand plain.
//
//   taleweave-adventure: 1        the format and its version, always the first line
//   settings:                     one section per table, in a fixed order
//     - sys_advname: "Cellar"     a record; its fields in the table's column order
//       sys_writtenby: ~
//   locations:
//     - loc_id: 1
//       loc_desc: |-              a multi-line text as a block; `!crlf |-` when its lines
//         A damp cellar.          end in CR LF, `|` or `|+` for one or more final breaks
//         Steps lead up.
//
// Records stand sorted by their numbers; the vocabulary and the settings keep their stored
// order, which the story engine reads them in. The Events and Status counters' next numbers
// stand under `counters`. Saved games are left out unless asked for. Walkthroughs, and the
// spelling's own words and language (`adventure-words`, `adventure-language`), are written
// when the adventure has them. The text ends with `record-counts`, the number of records of
// each section, which only a whole text has: a text without it is refused as cut off, unless
// its second line is `hand-written: yes` (a text written by hand may leave the counts out).
// Headless: failures of reading throw; an import shows nothing and reports how it ended.

#include "Common/Result.h"
#include "Platform/Database/Connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace AdventureText {

// The first line of every adventure text.
QByteArray formatLine();

struct ExportOptions {
    bool savedGames = false;
};

// The whole text of the open adventure. Throws VbError (DatabaseError) when a read fails.
QByteArray exportText(Connection& cn, const ExportOptions& options = {});

// Writes the text to a file (or "-" for standard output); throws VbError when the adventure
// cannot be read or the file cannot be written, and when OUT is the adventure's own file. A
// file is written in full or left as it was.
void exportToFile(Connection& cn, const QString& out, const ExportOptions& options = {});

enum class Outcome {
    Imported,
    Exists,  // the adventure file exists and replacing was not asked for
    Refused, // the text cannot be read: `reason` says where and why; nothing written
    Failed,  // the file could not be made: `reason` says why; nothing written
};

// How an import ended. For any outcome but Imported, `reason` is one sentence for the author;
// the import shows no box of its own, and its caller shows the reason.
struct ImportReport : Result<Outcome> {
    int line = 0;    // where in the text, from 1; 0 when it is no place in the text
    int column = 0;
    qint64 records = 0; // rows written
    // For Imported: values stored as the text has them that the story engine cannot load,
    // each naming the record, the field and what the player does with it.
    QStringList warnings;
};

// Makes the adventure `file` from a text. A file already at `file` is replaced only when
// `replace` is true; the new adventure is built beside it and put in its place only once it
// is complete, so a refusal or failure leaves whatever stood there as it was.
ImportReport importText(const QByteArray& text, const QString& file, bool replace);
// The same, reading the text from the file `in` ("-" for standard input).
ImportReport importTextFile(const QString& in, const QString& file, bool replace);
// The same, reading the text from `input` (a pipe, say) as far as `largest` bytes and no
// further: a longer text is refused as too large. By default, the largest a text may be.
ImportReport importTextFrom(QIODevice& input, const QString& file, bool replace, qsizetype largest = -1);

// The report as one line for the author: what was made, or why nothing was.
QString reportText(const ImportReport& report);

} // namespace AdventureText
