#include "Listing/MarkupStripper.h"

#include <QStringList>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexLetter(QChar c) { return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The number n written after `prefix` at `at`, when it is the old tool's form "<prefix>n<suffix>":
// plain decimal, no sign, no leading zero, 0 to 500. -1 when the text there is not that form.
int numberedFormAt(QStringView text, qsizetype at, QStringView prefix, QChar suffix)
{
    qsizetype p = at + prefix.size();
    const qsizetype start = p;
    while (p < text.size() && isDigit(text[p]) && p - start < 4)
        ++p;
    const qsizetype digits = p - start;
    if (digits == 0 || digits > 3 || p >= text.size() || text[p] != suffix)
        return -1;
    if (digits > 1 && text[start] == u'0')
        return -1;
    const int n = text.mid(start, digits).toInt();
    return n <= 500 ? n : -1;
}

// The smallest n >= from whose form "<prefix>n<suffix>" the text holds, or -1.
int smallestForm(const QString& text, const QString& prefix, QChar suffix, int from, int skip)
{
    int best = -1;
    for (qsizetype at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1)) {
        const int n = numberedFormAt(text, at, prefix, suffix);
        if (n >= from && n != skip && (best < 0 || n < best))
            best = n;
    }
    return best;
}

// The old tool's numbered forms are deleted for n = 0, 1, ... 500 in turn, each n in one pass
// that does not look again at what a deletion joins. Only the n that the text holds cost a
// pass, which gives the same text as running all 501.
void deleteNumberedForms(QString& text, const QString& prefix, QChar suffix, int skip = -1)
{
    if (!text.contains(prefix))
        return;
    for (int n = smallestForm(text, prefix, suffix, 0, skip); n >= 0;
         n = smallestForm(text, prefix, suffix, n + 1, skip))
        text.replace(prefix + QString::number(n) + suffix, QString());
}

// Today's attribute tags: <NAME>, </NAME> and either with "=n", in capitals. The plain forms of
// the names that the old tool also wrote are left to its own step, which keeps their results.
const QStringList& attributeNames()
{
    static const QStringList names{QStringLiteral("INK"),     QStringLiteral("PAPER"),
                                   QStringLiteral("FLASH"),   QStringLiteral("BRIGHT"),
                                   QStringLiteral("OVER"),    QStringLiteral("INVERSE"),
                                   QStringLiteral("BLINK"),   QStringLiteral("TAB")};
    return names;
}

bool oldPlainTag(QStringView name)
{
    return name == u"BLINK" || name == u"BRIGHT" || name == u"INVERSE";
}

// The length of today's attribute tag at `at`, or 0.
qsizetype attributeTagAt(QStringView text, qsizetype at)
{
    qsizetype p = at + 1;
    if (p < text.size() && text[p] == u'/')
        ++p;
    for (const QString& name : attributeNames()) {
        if (QStringView(text).mid(p, name.size()) != name)
            continue;
        qsizetype q = p + name.size();
        if (q < text.size() && text[q] == u'>')
            return oldPlainTag(name) ? 0 : q + 1 - at;
        if (q < text.size() && text[q] == u'=') {
            const qsizetype digits = ++q;
            while (q < text.size() && isDigit(text[q]))
                ++q;
            if (q > digits && q < text.size() && text[q] == u'>')
                return q + 1 - at;
        }
        return 0;
    }
    return 0;
}

// Removes, left to right in one pass, each piece that starts with `lead` and that `lengthAt`
// measures as markup there (0: none at that place); what a removal leaves is not read again.
template <typename LengthAt>
void removeEach(QString& text, QChar lead, LengthAt lengthAt)
{
    if (!text.contains(lead))
        return;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(lead); at >= 0; at = text.indexOf(lead, at + 1)) {
        if (at < from)
            continue;
        if (const qsizetype len = lengthAt(QStringView(text), at)) {
            out += QStringView(text).mid(from, at - from);
            from = at + len;
            at = from - 1;
        }
    }
    out += QStringView(text).mid(from);
    text = out;
}

void deleteAttributeTags(QString& text)
{
    removeEach(text, u'<', attributeTagAt);
}

// Today's code in hexadecimal at `at`, one or two digits with a letter among them ("%9a;"):
// its length, or 0. The decimal ones are the old tool's step.
qsizetype hexCodeAt(QStringView text, qsizetype at)
{
    qsizetype p = at + 1;
    bool letter = false;
    while (p < text.size() && p - at <= 2 && (isDigit(text[p]) || isHexLetter(text[p]))) {
        letter = letter || isHexLetter(text[p]);
        ++p;
    }
    return letter && p < text.size() && text[p] == u';' ? p + 1 - at : 0;
}

void deleteHexCodes(QString& text)
{
    removeEach(text, u'%', hexCodeAt);
}

// Today's escapes for signs that would otherwise read as markup, in one pass so that what
// they give is never read again.
void decodeEscapes(QString& text)
{
    if (!text.contains(u'&') && !text.contains(u'%'))
        return;
    static const std::pair<QString, QChar> escapes[] = {
        {QStringLiteral("&amp;"), u'&'},
        {QStringLiteral("&lt;"), u'<'},
        {QStringLiteral("&gt;"), u'>'},
        {QStringLiteral("%25;"), u'%'},
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool matched = false;
        if (text[i] == u'&' || text[i] == u'%') {
            for (const auto& [escape, sign] : escapes) {
                if (QStringView(text).mid(i, escape.size()) == escape) {
                    out += sign;
                    i += escape.size();
                    matched = true;
                    break;
                }
            }
        }
        if (!matched)
            out += text[i++];
    }
    text = out;
}

// The markup removed step by step over the whole text, each step reading what the ones
// before it left. The one-pass form below hands a text here only when a removal joins text
// into markup that these steps would read differently.
QString convertByStep(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("<,>"), kLineBreak, Qt::CaseInsensitive);

    // Today's tool writes <BR> for a new line; the old one's </BR> is still deleted.
    static const std::pair<QString, QString> tags[] = {
        {QStringLiteral("</BLINK>"), QString()},   {QStringLiteral("<BLINK>"), QString()},
        {QStringLiteral("<BRIGHT>"), QString()},   {QStringLiteral("</BRIGHT>"), QString()},
        {QStringLiteral("<INVERSE>"), QString()},  {QStringLiteral("</INVERSE>"), QString()},
        {QStringLiteral("<BR>"), kLineBreak},      {QStringLiteral("</BR>"), QString()},
    };
    if (s.contains(u'<')) {
        for (const auto& [tag, replacement] : tags)
            s.replace(tag, replacement);
    }
    deleteAttributeTags(s);

    deleteNumberedForms(s, QStringLiteral("<TAB"), u'>');
    deleteNumberedForms(s, QStringLiteral("<PAPER"), u'>');
    deleteNumberedForms(s, QStringLiteral("<INK"), u'>');
    // "%25;" is today's percent sign, decoded below with the other escapes.
    deleteNumberedForms(s, QStringLiteral("%"), u';', 25);
    deleteHexCodes(s);

    decodeEscapes(s);
    return s;
}

// --- One pass ----------------------------------------------------------------------------

enum class Form { None, Deleted, LineBreak };

struct Match {
    Form form = Form::None;
    qsizetype length = 0;
};

bool startsWithAt(QStringView text, qsizetype at, QStringView what)
{
    return text.size() - at >= what.size() && text.sliced(at, what.size()) == what;
}

// The numbered form "<prefix>n<suffix>" at `at`, by the rules of its step (n not `skip`);
// its length, or 0.
qsizetype numberedAt(QStringView text, qsizetype at, QStringView prefix, QChar suffix, int skip = -1)
{
    if (!startsWithAt(text, at, prefix))
        return 0;
    const int n = numberedFormAt(text, at, prefix, suffix);
    if (n < 0 || n == skip)
        return 0;
    // No leading zeros, so the number's own digits are the ones written.
    return prefix.size() + QString::number(n).size() + 1;
}

// The markup of the removing steps that starts at `at`. No two forms start at one place and
// none holds the first sign of another, so for markup that a text holds from the start the
// steps' order makes no difference.
Match markupAt(QStringView text, qsizetype at)
{
    if (text[at] == u'%') {
        if (const qsizetype n = numberedAt(text, at, u"%", u';', 25))
            return {Form::Deleted, n};
        if (const qsizetype n = hexCodeAt(text, at))
            return {Form::Deleted, n};
        return {};
    }
    if (text[at] != u'<')
        return {};
    if (startsWithAt(text, at, u"<,>"))
        return {Form::LineBreak, 3};
    static constexpr QStringView deleted[] = {u"</BLINK>", u"<BLINK>", u"<BRIGHT>", u"</BRIGHT>",
                                              u"<INVERSE>", u"</INVERSE>", u"</BR>"};
    for (QStringView tag : deleted) {
        if (startsWithAt(text, at, tag))
            return {Form::Deleted, tag.size()};
    }
    if (startsWithAt(text, at, u"<BR>"))
        return {Form::LineBreak, 4};
    if (const qsizetype n = attributeTagAt(text, at))
        return {Form::Deleted, n};
    for (QStringView prefix : {QStringView(u"<TAB"), QStringView(u"<PAPER"), QStringView(u"<INK")}) {
        if (const qsizetype n = numberedAt(text, at, prefix, u'>'))
            return {Form::Deleted, n};
    }
    return {};
}

// The length of markup of any step, escapes too, that starts at `at`, or 0.
qsizetype anyMarkupAt(QStringView text, qsizetype at)
{
    if (const Match m = markupAt(text, at); m.form != Form::None)
        return m.length;
    for (QStringView escape : {QStringView(u"&amp;"), QStringView(u"&lt;"), QStringView(u"&gt;"),
                               QStringView(u"%25;")}) {
        if (startsWithAt(text, at, escape))
            return escape.size();
    }
    // "<,>" is case-blind; its other forms are not markup of a later step, but a join that
    // makes one is handed on all the same.
    return 0;
}

bool canBeInsideMarkup(QChar c)
{
    return isDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'=' || c == u'/'
        || c == u',';
}

// Whether a removal that ends at `at` of `text` joined what stood either side of it into
// markup. Markup is short, except for a long "=n"; a run longer than any sound tag counts as a
// join, which only costs the step-by-step form.
bool joinsAt(QStringView text, qsizetype at)
{
    constexpr qsizetype kLongestLook = 32;
    for (qsizetype s = at - 1; s >= 0 && at - s <= kLongestLook; --s) {
        const QChar c = text[s];
        if (c == u'<' || c == u'%' || c == u'&') {
            if (s + anyMarkupAt(text, s) > at)
                return true;
            continue;
        }
        if (!canBeInsideMarkup(c))
            return false;
    }
    return at > kLongestLook;
}

} // namespace

QString ConvertZXML(const QString& text)
{
    const QStringView in(text);
    // Where each of the characters that may begin markup or an escape next stands, found by
    // Qt's vectorised search and looked for again only once passed: one pass over the text.
    const auto nextOf = [&](char16_t c, qsizetype from) {
        const qsizetype at = in.indexOf(QChar(c), from);
        return at < 0 ? in.size() : at;
    };
    qsizetype nextMark = nextOf(u'<', 0), nextPercent = nextOf(u'%', 0), nextAmpersand = nextOf(u'&', 0);
    const qsizetype first = qMin(nextMark, qMin(nextPercent, nextAmpersand));
    if (first == in.size())
        return text;   // no markup at all, the usual case

    // Every removing step in one pass; what follows a removal is checked for a join, which the
    // steps would read again, and such a text is left to them.
    QString out;
    out.reserve(text.size());
    out += in.first(first);
    QList<qsizetype> removals;
    bool escapes = false;
    for (qsizetype i = first; i < in.size();) {
        const QChar c = in[i];
        if (c == u'<' || c == u'%') {
            const Match m = markupAt(in, i);
            if (m.form == Form::Deleted) {
                removals.append(out.size());
                i += m.length;
                continue;
            }
            if (m.form == Form::LineBreak) {
                out += kLineBreak;
                i += m.length;
                continue;
            }
        }
        if (c == u'<' || c == u'%' || c == u'&') {
            escapes = escapes || c != u'<';
            out += c;
            ++i;
            continue;
        }
        // A run of plain characters is copied at once: a long text is mostly such runs.
        if (nextMark < i)
            nextMark = nextOf(u'<', i);
        if (nextPercent < i)
            nextPercent = nextOf(u'%', i);
        if (nextAmpersand < i)
            nextAmpersand = nextOf(u'&', i);
        const qsizetype end = qMin(nextMark, qMin(nextPercent, nextAmpersand));
        out += in.sliced(i, end - i);
        i = end;
    }
    for (const qsizetype at : std::as_const(removals)) {
        if (joinsAt(out, at))
            return convertByStep(text);
    }
    if (escapes)
        decodeEscapes(out);
    return out;
}
