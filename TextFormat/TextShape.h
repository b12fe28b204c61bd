#pragma once
// What the reader of the text checks before the parser reads it: that it is UTF-8, and that
// its lines and brackets are of a shape the parser reads at a cost in keeping with the
// text's size. A refusal says why and where.

#include <QByteArray>
#include <QString>
#include <optional>

#include <yaml-cpp/mark.h>

namespace AdventureText {

// Why the text is refused, and where; thrown out of the parser's events. No std::exception,
// so that nothing on the way takes it for a failure of the database.
struct Refusal {
    QString why;
    YAML::Mark mark;
};

// The first byte of `text` that is not UTF-8, or -1.
qsizetype firstNonUtf8(const QByteArray& text);
// Where byte `pos` stands in the text, its line and column counted from 0.
YAML::Mark markAt(const QByteArray& text, qsizetype pos);
// Why the parser should not be given the text, or nothing when it may.
std::optional<Refusal> checkShape(const QByteArray& text);

} // namespace AdventureText
