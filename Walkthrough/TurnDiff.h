#pragma once
// How a turn's text today differs from its approved text, line by line: a unified diff for
// the command line, and which lines differ for the side-by-side view.

#include <QList>
#include <QString>
#include <QStringList>

namespace Walkthrough {

// The lines of a story text; CR LF, LF and a lone CR each end a line, and a text that ends
// with a break ends with an empty line.
QStringList textLines(const QString& text);

struct LineDiff {
    QStringList approved, actual;
    QList<bool> approvedChanged, actualChanged; // one per line: not in the other text's common lines
};
LineDiff diffLines(const QString& approved, const QString& actual);

// A unified diff ("--- approved", "+++ today", hunks with three lines of context); empty when
// the texts are the same.
QString unifiedDiff(const QString& approved, const QString& actual);

} // namespace Walkthrough
