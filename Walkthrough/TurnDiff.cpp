/*
 * Splits story texts into lines and compares them with the dtl diff library. diffLines marks which
 * lines of each text lie outside the lines the two texts share, for a side-by-side view, and
 * unifiedDiff prints a text diff. When too many lines would be compared, both skip dtl and treat
 * every compared line as changed.
 */
#include "Walkthrough/TurnDiff.h"

#include <dtl/dtl.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace Walkthrough {

namespace {
// Past this many differing lines the texts are taken as wholly different, so that a huge
// text cannot make the comparison slow.
constexpr qsizetype MostLinesCompared = 20000;

// Converts lines [from, to) to std::string for dtl; toStdString encodes them as UTF-8.
std::vector<std::string> utf8(const QStringList& lines, qsizetype from, qsizetype to)
{
    std::vector<std::string> out;
    out.reserve(size_t(to - from));
    for (qsizetype i = from; i < to; ++i)
        out.push_back(lines[i].toStdString());
    return out;
}
} // namespace

QStringList textLines(const QString& text)
{
    QStringList lines;
    // An empty text gives no lines at all, while "\n" gives two empty ones.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines << text.mid(start, i - start);
            // A CR followed directly by LF is one break, so the LF is skipped instead of making an
            // empty line; "a\r\nb" gives "a","b" while "a\n\rb" gives "a","","b".
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // A text that ends with a line break ends with an empty line, so that a lost break shows.
    if (!text.isEmpty())
        lines << text.mid(start);
    return lines;
}

LineDiff diffLines(const QString& approved, const QString& actual)
{
    LineDiff d;
    d.approved = textLines(approved);
    d.actual = textLines(actual);
    d.approvedChanged = QList<bool>(d.approved.size(), false);
    d.actualChanged = QList<bool>(d.actual.size(), false);
    // The common start and end are found in one pass each; only the middle is compared.
    qsizetype head = 0;
    while (head < d.approved.size() && head < d.actual.size() && d.approved[head] == d.actual[head])
        ++head;
    qsizetype tailA = d.approved.size(), tailB = d.actual.size();
    // The tail loop stops at head so that no line counts as both common start and common end;
    // approved a,b against actual a,b,b gives head 2, and the loop never runs.
    while (tailA > head && tailB > head && d.approved[tailA - 1] == d.actual[tailB - 1]) {
        --tailA;
        --tailB;
    }
    // Only the differing middle counts toward the limit; past it, every middle line of both texts
    // is marked changed.
    if ((tailA - head) + (tailB - head) > MostLinesCompared) {
        for (qsizetype i = head; i < tailA; ++i)
            d.approvedChanged[i] = true;
        for (qsizetype i = head; i < tailB; ++i)
            d.actualChanged[i] = true;
        return d;
    }
    dtl::Diff<std::string> diff(utf8(d.approved, head, tailA), utf8(d.actual, head, tailB));
    diff.onHuge();
    diff.compose();
    // dtl's beforeIdx and afterIdx are 1-based positions within the middle slices, hence head +
    // idx - 1; common lines are neither deleted nor added and stay unmarked.
    for (const auto& [line, info] : diff.getSes().getSequence()) {
        (void)line;
        if (info.type == dtl::SES_DELETE)
            d.approvedChanged[head + info.beforeIdx - 1] = true;
        else if (info.type == dtl::SES_ADD)
            d.actualChanged[head + info.afterIdx - 1] = true;
    }
    return d;
}

QString unifiedDiff(const QString& approved, const QString& actual)
{
    const QStringList a = textLines(approved), b = textLines(actual);
    if (approved == actual)
        return QString();
    std::ostringstream out;
    out << "--- approved\n+++ today\n";
    // Texts that differ only in their kind of break, such as "a\r\nb" and "a\nb", split into equal
    // lines, so this note stands in for hunks.
    if (a == b) {
        out << "(the lines are the same; their line breaks differ)\n";
        return QString::fromStdString(out.str());
    }
    // This limit counts whole texts, not just a differing middle; past it, one hunk lists every
    // approved line as removed and every line of today as added, with no context.
    if (a.size() + b.size() > MostLinesCompared) {
        out << "@@ -1," << a.size() << " +1," << b.size() << " @@\n";
        for (const QString& l : a)
            out << '-' << l.toStdString() << '\n';
        for (const QString& l : b)
            out << '+' << l.toStdString() << '\n';
    } else {
        dtl::Diff<std::string> diff(utf8(a, 0, a.size()), utf8(b, 0, b.size()));
        diff.onHuge();
        diff.compose();
        diff.composeUnifiedHunks();
        diff.printUnifiedFormat(out);
    }
    return QString::fromStdString(out.str());
}

} // namespace Walkthrough
