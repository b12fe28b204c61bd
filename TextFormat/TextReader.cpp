// Reading the adventure text, over yaml-cpp's parser: its events are checked against the
// sections and fields as they come, and the records written straight to the new adventure.
// A large text is read in pieces on several threads first.

#include "TextFormat/AdventureText.h"

#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventureSchema.h"
#include "Common/Format/FileReplacing.h"
#include "Common/Format/SpareFiles.h"
#include "Core/EngineLimits.h"
#include "Platform/Database/SqliteStatement.h"
#include "TextFormat/TextFields.h"
#include "TextFormat/TextShape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QUtf8StringView>

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <charconv>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <streambuf>
#include <thread>
#include <utility>
#include <vector>

namespace AdventureText {

namespace {

// The characters of UTF-8, as SQLite's length() counts them.
qsizetype codePointLength(const std::string& s)
{
    // Counts every byte that is not a continuation byte (10xxxxxx). For example, "é" is C3 A9 and
    // counts as 1. The text has already been checked as valid UTF-8 before it reaches this point.
    qsizetype n = 0;
    for (const char c : s)
        n += (uchar(c) & 0xC0) != 0x80;
    return n;
}

// A value of the text as a refusal may repeat it: at most its first 80 characters.
QString shortened(const QString& value)
{
    constexpr qsizetype Shown = 80;
    if (value.size() <= Shown)
        return value;
    // If the 80th UTF-16 unit is the first half of a surrogate pair, the cut moves back one unit
    // so no half character is shown. An ellipsis then marks that the value was cut.
    const qsizetype cut = value.at(Shown - 1).isHighSurrogate() ? Shown - 1 : Shown;
    return value.left(cut) + QChar(0x2026);
}

QString shortened(const std::string& value)
{
    // Only the start is decoded: a value may be as long as the text. 320 bytes hold 80
    // characters of any width.
    return shortened(QString::fromUtf8(value.data(), qsizetype(qMin<size_t>(value.size(), 324))));
}

// One value of a record as read: Null, a number or a UTF-8 text.
struct Value {
    // kind decides which member counts: n for Integer, text for Text, and neither for Null, which
    // is bound as SQL NULL.
    enum Kind { Null, Integer, Text } kind = Null;
    qint64 n = 0;
    std::string text;
};

// A count the text's record-counts give, and where.
struct DeclaredCount {
    const Section* section = nullptr;
    qint64 count = 0;
    // The mark is where the count's key stands, and a mismatch is reported there.
    YAML::Mark mark;
};

QString cutOffWhy()
{
    return QStringLiteral("The text ends before its last table; it may be cut off. (A text written by hand that "
                          "leaves out its record-counts says \"%1: yes\" on its second line.)")
        .arg(QLatin1String(HandWrittenName));
}

// Whether the text is whole: every section it holds has the count its record-counts give,
// and those name no section the text does not hold. A text written by hand may leave the
// counts out.
void checkComplete(bool handWritten, bool countsSeen, const QList<DeclaredCount>& declared,
                   const QList<QByteArray>& seen, const std::vector<qint64>& read, const YAML::Mark& end)
{
    // With no record-counts at all, only a hand-written text passes; anything else is refused at
    // the end of the text as possibly cut off.
    if (!countsSeen) {
        if (handWritten)
            return;
        throw Refusal{cutOffWhy(), end};
    }
    for (const QByteArray& name : seen) {
        // Entries seen that are not sections, such as counters and hand-written, are skipped here.
        const Section* section = sectionNamed(name);
        if (!section)
            continue;
        const auto given = std::find_if(declared.begin(), declared.end(), [&](const DeclaredCount& c) { return c.section == section; });
        if (given == declared.end())
            throw Refusal{cutOffWhy(), end};
        // A section's index is its place in sections(), for example 1 for locations. m_read uses
        // the same indexing.
        const qint64 records = read[size_t(section - sections().constData())];
        if (given->count != records)
            throw Refusal{QStringLiteral("record-counts: %1 holds %2 records in the text, not %3; the text may be cut off.")
                              .arg(QString::fromLatin1(name))
                              .arg(records)
                              .arg(given->count),
                          given->mark};
    }
    // A count naming a section the text never opened is refused, even when the count given is 0.
    for (const DeclaredCount& c : declared)
        if (!seen.contains(c.section->name))
            throw Refusal{QStringLiteral("record-counts: the text has no section %1.").arg(QString::fromLatin1(c.section->name)), c.mark};
}

// A record read in a piece of the text, kept to be written once every piece has been read.
struct Record {
    const Section* section;
    int recordNo;
    std::vector<Value> row;
    // In a piece, the mark is relative to the start of the piece until readInPieces shifts it.
    YAML::Mark mark;
};

// A yaml-cpp event handler driven as a state machine. m_state says what the next event may be;
// each scalar, list or mapping either moves it on or is refused with a Refusal at its mark. The
// whole-text reader inserts each record as it ends. A piece reader only keeps its records. A third
// reader, given a connection, stores the kept records of every piece through store() and then
// applies the counters.
class Reader final : public YAML::EventHandler {
public:
    // A reader of the whole text: with no piece set, the piece-boundary checks are skipped.
    explicit Reader(Connection& cn) : m_cn(&cn) {}

    // A reader of one piece of the text, on its own thread: it writes nothing and keeps its
    // records. `text` is the piece; `section`, when given, the section whose records the
    // piece goes on with, `before` how many of them came before it.
    Reader(const QByteArray& piece, bool first, const Section* section, int before) : m_piece(&piece)
    {
        // Only the first piece begins with the format line. The later pieces count it as already
        // seen.
        m_formatSeen = !first;
        // A piece that continues a section's records starts as if that section's key had just been
        // read. Its leading list then becomes records, numbered on from before; for example,
        // before = 40 makes its first record number 41.
        if (section) {
            m_section = section;
            m_seen << section->name;
            m_state = State::SectionValue;
            m_startAt = before;
            m_goesOn = true;
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The number of rows actually inserted, not the number of records read.
    qint64 records() const { return m_records; }
    std::vector<Record>& kept() { return m_kept; }
    const QList<QByteArray>& sectionsSeen() const { return m_seen; }
    const QList<QPair<QString, qint64>>& counters() const { return m_counters; }
    // What the text says of its own end: whether it was written by hand, the counts its
    // record-counts give, and the records read of each section (by its place in sections()).
    bool handWritten() const { return m_handWritten; }
    bool countsSeen() const { return m_countsSeen; }
    const QList<DeclaredCount>& declaredCounts() const { return m_declared; }
    const std::vector<qint64>& recordsRead() const { return m_read; }
    QStringList takeWarnings() { return std::move(m_warnings); }
    // False when the piece may not have been read as the whole text reads it: a quoted text
    // that goes on past its line, or a list or mapping written in brackets.
    bool pieceHolds() const { return !m_doubtful; }
    // Whether the piece ended where a piece may end.
    bool pieceEnded() const { return m_state == State::Done || (m_goesOn && m_state == State::TopKey); }

    // Writes one record; a record the database refuses is refused with its name.
    void store(Record& r)
    {
        // Loads a kept record into the same members endRecord fills, with every field marked as
        // set, so insertRow, recordName and the warnings behave as they would for a freshly read
        // record.
        m_section = r.section;
        m_recordNo = r.recordNo;
        m_row = std::move(r.row);
        m_set.assign(m_row.size(), true);
        m_recordMark = r.mark;
        insertRow();
    }

    // After the last event: the counters, then a check that the text was complete.
    void finish(const YAML::Mark& end)
    {
        // If the last event was not the close of the root mapping, the text stopped partway. When
        // no document was seen at all, the text is reported as empty. Readers fed through store()
        // skip this check because they never saw events.
        if (m_state != State::Done && !m_stored)
            throw Refusal{m_documents == 0 ? QStringLiteral("The text is empty; an adventure text begins with \"%1: %2\".")
                                                 .arg(QLatin1String(FormatKey), QLatin1String(FormatVersion))
                                           : QStringLiteral("The text ends early."),
                          end};
        if (!m_stored)
            checkComplete(m_handWritten, m_countsSeen, m_declared, m_seen, m_read, end);
        // Counters are applied after all rows, so they override whatever the inserts left in
        // sqlite_sequence.
        applyCounters(m_counters);
    }

    void applyCounters(const QList<QPair<QString, qint64>>& counters)
    {
        for (const auto& [table, seq] : counters) {
            // An UPDATE that changes no row means the table has no sqlite_sequence entry yet, so
            // one is inserted. With AUTOINCREMENT, a seq of 120 makes the next Events number 121.
            if (m_cn->Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {seq, table}) == 0)
                m_cn->Execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, seq});
        }
    }
    // The records of the pieces have been stored through store(): finish() checks no state.
    void storedAll() { m_stored = true; }

    void OnDocumentStart(const YAML::Mark& mark) override
    {
        // The first document start moves the count from 0 to 1; any later one is refused.
        if (m_documents++ > 0)
            throw Refusal{QStringLiteral("An adventure text holds one document only."), mark};
    }
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override
    {
        refuseAnchor(mark, anchor);
        switch (m_state) {
        // A key with nothing under it, such as "locations:", is a section with no records.
        case State::SectionValue:
            // A section with nothing under it has no records.
            m_state = State::TopKey;
            return;
        // ~ is stored as Null but still marked as set. That lets a repeated key be refused, and
        // lets endRecord tell "must have a value" apart from "missing".
        case State::FieldValue:
            m_row[m_field] = Value();
            m_set[m_field] = true;
            m_state = State::FieldKey;
            return;
        default:
            unexpected(mark, "An empty value");
        }
    }

    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override
    {
        throw Refusal{QStringLiteral("An adventure text uses no aliases (*name)."), mark};
    }

    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor, const std::string& value) override
    {
        refuseAnchor(mark, anchor);
        // Only piece readers check whether a quoted value runs past its line.
        if (m_piece)
            checkQuotedLine(mark);
        switch (m_state) {
        case State::TopKey:
            topKey(mark, value);
            return;
        case State::FormatValue:
            // The version is compared as text, so "1" is accepted and "1.0" is refused.
            if (value != FormatVersion)
                throw Refusal{QStringLiteral("Version %1 of the adventure text is not known; this program reads version %2.")
                                  .arg(shortened(value), QLatin1String(FormatVersion)),
                              mark};
            m_state = State::TopKey;
            return;
        case State::FieldKey:
            fieldKey(mark, value);
            return;
        case State::FieldValue:
            fieldValue(mark, tag, value);
            m_state = State::FieldKey;
            return;
        case State::CounterKey:
            counterKey(mark, value);
            return;
        case State::CounterValue:
            // Counter values must be between 0 and Int32Max.
            m_counters.back().second = number(mark, value, 0, Int32Max, QStringLiteral("counters, field %1: ").arg(m_counters.back().first));
            m_state = State::CounterKey;
            return;
        case State::HandWrittenValue:
            // Accepts yes or true, and no or false; any other value is refused.
            if (value == "yes" || value == "true")
                m_handWritten = true;
            else if (value != "no" && value != "false")
                throw Refusal{QStringLiteral("hand-written: \"%1\" is not yes or no.").arg(shortened(value)), mark};
            m_state = State::TopKey;
            return;
        case State::CountKey:
            countKey(mark, value);
            return;
        case State::CountValue:
            // A declared count may be anything from 0 to Int64Max.
            m_declared.back().count = number(mark, value, 0, Int64Max,
                                             QStringLiteral("record-counts, field %1: ").arg(QString::fromLatin1(m_declared.back().section->name)));
            m_state = State::CountKey;
            return;
        default:
            unexpected(mark, "A single value");
        }
    }

    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value style) override
    {
        refuseAnchor(mark, anchor);
        // Inside a piece, only an empty [] written in brackets is trusted. Any other bracketed
        // list marks the piece as doubtful.
        if (m_piece && style == YAML::EmitterStyle::Flow)
            checkEmptyBrackets(mark, "[]");
        // A list is accepted only directly under a table section's key. counters and record-counts
        // have no section and take mappings.
        if (m_state != State::SectionValue || !m_section)
            unexpected(mark, "A list");
        m_state = State::Records;
        // The starting number is used for the first list only, and reset to 0 so it cannot apply
        // again.
        m_recordNo = std::exchange(m_startAt, 0);
    }
    void OnSequenceEnd() override { m_state = State::TopKey; }

    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value style) override
    {
        refuseAnchor(mark, anchor);
        if (m_piece && style == YAML::EmitterStyle::Flow)
            checkEmptyBrackets(mark, "{}");
        switch (m_state) {
        case State::Top:
            m_state = State::TopKey;
            return;
        case State::SectionValue:
            // A table section wants a list. A mapping here belongs to counters or to
            // record-counts, and m_inCounts decides which.
            if (m_section)
                unexpected(mark, "A mapping");
            m_state = m_inCounts ? State::CountKey : State::CounterKey;
            return;
        case State::Records:
            // Each mapping inside a records list is one record.
            startRecord(mark);
            return;
        default:
            unexpected(mark, "A mapping");
        }
    }
    void OnMapEnd() override
    {
        switch (m_state) {
        // The root mapping has closed. An empty root never reached the format key, so it is
        // refused as not being an adventure text.
        case State::TopKey:
            if (!m_formatSeen)
                throw Refusal{notATextWhy(), m_recordMark};
            m_state = State::Done;
            return;
        case State::FieldKey:
            // The closing of a record's mapping ends the record: checks run, then the record is
            // counted, kept or inserted.
            endRecord();
            m_state = State::Records;
            return;
        case State::CounterKey:
        case State::CountKey:
            m_state = State::TopKey;
            return;
        default:
            return;
        }
    }

private:
    // What the next event must be. Values (FormatValue, FieldValue and the rest) follow their key,
    // and each value returns to its key state.
    enum class State {
        Top,
        TopKey,
        FormatValue,
        HandWrittenValue,
        SectionValue,
        Records,
        FieldKey,
        FieldValue,
        CounterKey,
        CounterValue,
        CountKey,
        CountValue,
        Done
    };

    static void refuseAnchor(const YAML::Mark& mark, YAML::anchor_t anchor)
    {
        // The export writes none, and what an anchor is for, an alias, is refused.
        if (anchor != YAML::NullAnchor)
            throw Refusal{QStringLiteral("An adventure text uses no anchors (&name)."), mark};
    }

    static QString notATextWhy()
    {
        return QStringLiteral("This is not an adventure text; its first line must be \"%1: %2\".")
            .arg(QLatin1String(FormatKey), QLatin1String(FormatVersion));
    }

    // The prefix names the record when inside one, otherwise the section, otherwise nothing. For
    // example: "locations, record 3 (loc_id 7): A list is not expected here."
    [[noreturn]] void unexpected(const YAML::Mark& mark, const char* what) const
    {
        QString where;
        if (m_state == State::FieldValue || m_state == State::FieldKey)
            where = recordName() + QStringLiteral(": ");
        else if (m_section)
            where = QString::fromLatin1(m_section->name) + QStringLiteral(": ");
        throw Refusal{where + QStringLiteral("%1 is not expected here.").arg(QLatin1String(what)), mark};
    }

    QString recordName() const
    {
        QString name = QStringLiteral("%1, record %2").arg(QString::fromLatin1(m_section->name)).arg(m_recordNo);
        // Adds the first field's value when it has been read and is not Null. A long text value is
        // shortened to 80 characters.
        if (!m_section->fields.isEmpty() && m_set[0] && m_row[0].kind != Value::Null)
            name += QStringLiteral(" (%1 %2)").arg(m_section->fields[0].name,
                                                   m_row[0].kind == Value::Integer ? QString::number(m_row[0].n)
                                                                                   : shortened(m_row[0].text));
        return name;
    }

    QString fieldName(int field) const
    {
        return recordName() + QStringLiteral(", field %1: ").arg(m_section->fields[field].name);
    }

    void topKey(const YAML::Mark& mark, const std::string& key)
    {
        // The first key of the text must be the format key; anything else means this is not an
        // adventure text.
        if (!m_formatSeen) {
            if (key != FormatKey)
                throw Refusal{notATextWhy(), mark};
            m_formatSeen = true;
            m_formatHere = true;
            m_state = State::FormatValue;
            return;
        }
        const QByteArray name = QByteArray::fromStdString(key);
        if (name == HandWrittenName) {
            // At the top, where an author opening the text sees it.
            if (!m_formatHere || !m_seen.isEmpty())
                throw Refusal{QStringLiteral("hand-written stands right after the first line."), mark};
            m_seen << name;
            m_state = State::HandWrittenValue;
            return;
        }
        // record-counts must be the last key; any key after it is refused.
        if (m_countsSeen)
            throw Refusal{QStringLiteral("%1 comes after record-counts, which ends the text.").arg(shortened(key)), mark};
        // Applies to every top key, counters and record-counts included.
        if (m_seen.contains(name))
            throw Refusal{QStringLiteral("The section %1 appears twice.").arg(shortened(key)), mark};
        m_seen << name;
        m_section = nullptr;
        m_inCounts = false;
        if (name == CountersName) {
            m_state = State::SectionValue;
            return;
        }
        if (name == RecordCountsName) {
            m_countsSeen = true;
            m_inCounts = true;
            m_state = State::SectionValue;
            return;
        }
        // Finds the section with this name. An unknown name is refused just below.
        for (const Section& s : sections())
            if (s.name == name)
                m_section = &s;
        if (!m_section)
            throw Refusal{QStringLiteral("There is no section %1 in an adventure text.").arg(shortened(key)), mark};
        m_state = State::SectionValue;
    }

    void startRecord(const YAML::Mark& mark)
    {
        // Record numbers count from 1 within each section, or from the piece's starting number.
        ++m_recordNo;
        m_recordMark = mark;
        const qsizetype n = m_section->fields.size();
        // Every field starts as Null and not set, so a field the record leaves out stays Null.
        m_row.assign(size_t(n), Value());
        m_set.assign(size_t(n), false);
        m_state = State::FieldKey;
    }

    void fieldKey(const YAML::Mark& mark, const std::string& key)
    {
        const QString name = QString::fromStdString(key);
        // Field names match with case and may come in any order within a record.
        for (int i = 0; i < m_section->fields.size(); ++i) {
            if (m_section->fields[i].name == name) {
                if (m_set[size_t(i)])
                    throw Refusal{fieldName(i) + QStringLiteral("the field appears twice."), mark};
                m_field = size_t(i);
                m_state = State::FieldValue;
                return;
            }
        }
        throw Refusal{recordName() + QStringLiteral(": there is no field %1 in %2.").arg(shortened(key), QString::fromLatin1(m_section->name)),
                      mark};
    }

    // An optional leading '+' is dropped, then the whole rest must parse as one number. For
    // example, "42" gives 42, "4x" and " 42" are refused as not whole numbers, and
    // "99999999999999999999" is refused as out of range.
    static qint64 number(const YAML::Mark& mark, const std::string& value, qint64 min, qint64 max, const QString& where)
    {
        const char* first = value.data();
        const char* last = first + value.size();
        if (first != last && *first == '+')
            ++first;
        qint64 n = 0;
        const auto [end, ec] = std::from_chars(first, last, n);
        const bool digits = first != last && end == last && (*first == '-' || (*first >= '0' && *first <= '9'));
        if (!digits || (ec != std::errc() && ec != std::errc::result_out_of_range))
            throw Refusal{where + QStringLiteral("\"%1\" is not a whole number.").arg(shortened(value)), mark};
        // Overflow and the field's own bounds give the same message. For example, "2" in a Bit
        // field gives "2 is out of range; the field holds 0 to 1."
        if (ec == std::errc::result_out_of_range || n < min || n > max)
            throw Refusal{where + QStringLiteral("%1 is out of range; the field holds %2 to %3.")
                                      .arg(shortened(value))
                                      .arg(min)
                                      .arg(max),
                          mark};
        return n;
    }

    void fieldValue(const YAML::Mark& mark, const std::string& tag, const std::string& value)
    {
        const int i = int(m_field);
        const Field& f = m_section->fields[i];
        const bool crlf = tag == "!crlf";
        // Only !crlf, the non-specific tags and the core str tag are accepted; any other tag is
        // refused by name.
        if (!crlf && tag != "?" && tag != "!" && !tag.empty() && tag != "tag:yaml.org,2002:str")
            throw Refusal{fieldName(i) + QStringLiteral("the tag %1 is not known.").arg(shortened(tag)), mark};
        m_set[m_field] = true;
        if (f.integer) {
            // !crlf is meaningful only for texts, so a number with it is refused.
            if (crlf)
                throw Refusal{fieldName(i) + QStringLiteral("a number takes no !crlf."), mark};
            m_row[m_field] = {Value::Integer, number(mark, value, f.min, f.max, fieldName(i)), {}};
            return;
        }
        Value& v = m_row[m_field];
        v.kind = Value::Text;
        v.text = value;
        // !crlf puts a CR before every LF, so "a\nb" is stored as "a\r\nb". The reserve allows one
        // extra byte per 16 bytes of text.
        if (crlf) {
            std::string lines;
            lines.reserve(value.size() + value.size() / 16);
            for (const char c : value) {
                if (c == '\n')
                    lines += '\r';
                lines += c;
            }
            v.text = std::move(lines);
        }
        const std::string& text = v.text;
        if (f.maxLength >= 0) {
            // Compares characters the way SQLite's length() counts them, not bytes.
            const qsizetype length = codePointLength(text);
            if (length > f.maxLength)
                throw Refusal{fieldName(i) + QStringLiteral("the text is %1 characters long; the field holds at most %2.")
                                                 .arg(length)
                                                 .arg(f.maxLength),
                              mark};
        }
        // An empty text is refused where the column disallows it; ~ stores Null instead.
        if (f.nonEmpty && text.empty())
            throw Refusal{fieldName(i) + QStringLiteral("the field takes no empty text; write ~ for none."), mark};
        // When oneOf is set, the text must match one of its entries exactly, case included.
        if (!f.oneOf.isEmpty() && !f.oneOf.contains(QString::fromStdString(text)))
            throw Refusal{fieldName(i) + QStringLiteral("\"%1\" is not one of %2.")
                                             .arg(shortened(text), f.oneOf.join(QStringLiteral(", "))),
                          mark};
    }

    // Starting at the value's byte position, this skips any tags and, if the value is quoted,
    // looks for the closing quote on the same line. Backslash escapes are skipped inside double
    // quotes, and '' inside single quotes. If the line ends first (for example "a on one line and
    // b" on the next), the value spans lines. A piece boundary might then have fallen inside it,
    // so the piece is marked as doubtful.
    void checkQuotedLine(const YAML::Mark& mark)
    {
        const QByteArray& t = *m_piece;
        qsizetype i = mark.pos;
        while (i < t.size() && t[i] == '!') { // a tag before the value
            while (i < t.size() && t[i] != ' ' && t[i] != '\n')
                ++i;
            while (i < t.size() && t[i] == ' ')
                ++i;
        }
        if (i >= t.size() || (t[i] != '"' && t[i] != '\''))
            return;
        const char quote = t[i];
        for (++i; i < t.size(); ++i) {
            if (t[i] == '\n')
                break;
            if (quote == '"' && t[i] == '\\') {
                ++i;
                continue;
            }
            if (t[i] == quote) {
                if (quote == '\'' && i + 1 < t.size() && t[i + 1] == '\'') {
                    ++i;
                    continue;
                }
                return;
            }
        }
        m_doubtful = true;
    }

    void checkEmptyBrackets(const YAML::Mark& mark, const char* pair)
    {
        const QByteArray& t = *m_piece;
        // A bracketed collection is trusted only when it is exactly "[]" or "{}" at its mark.
        if (mark.pos < 0 || mark.pos + 1 >= t.size() || t[mark.pos] != pair[0] || t[mark.pos + 1] != pair[1])
            m_doubtful = true;
    }

    void endRecord()
    {
        // Every notNull field must hold a non-Null value. The message tells a field set to ~ apart
        // from one that was left out.
        for (int i = 0; i < m_section->fields.size(); ++i)
            if (m_section->fields[i].notNull && m_row[size_t(i)].kind == Value::Null)
                throw Refusal{fieldName(i) + (m_set[size_t(i)] ? QStringLiteral("the field must have a value.")
                                                               : QStringLiteral("the field is missing.")),
                              m_recordMark};
        // Counted as read here, before the record is kept or stored. These counts are what
        // record-counts is checked against.
        ++m_read[size_t(m_section - sections().constData())];
        if (m_piece) {
            // The row is moved into the kept record, so startRecord must refill m_row before the
            // next record is read.
            m_kept.push_back({m_section, m_recordNo, std::move(m_row), m_recordMark});
            return;
        }
        insertRow();
    }

    void insertRow()
    {
        // A table of its own is created once per reader, just before its first row.
        if (m_section->ensure) {
            std::uint8_t& made = m_made[size_t(m_section - sections().constData())];
            if (!made) {
                m_section->ensure(*m_cn);
                made = 1;
            }
        }
        // Each row straight to SQLite, its texts bound as the UTF-8 the parser gave.
        std::unique_ptr<SqliteStatement>& insert = m_inserts[size_t(m_section - sections().constData())];
        if (!insert)
            insert = std::make_unique<SqliteStatement>(*m_cn, m_section->insertSql.toUtf8());
        for (size_t i = 0; i < m_row.size(); ++i) {
            const Value& v = m_row[i];
            // SQLite bind positions start at 1.
            const int at = int(i) + 1;
            if (v.kind == Value::Integer)
                insert->bind(at, v.n);
            else if (v.kind == Value::Text)
                insert->bindText(at, QByteArrayView(v.text.data(), qsizetype(v.text.size())));
            else
                insert->bindNull(at);
        }
        try {
            insert->step();
        } catch (const DatabaseError& e) {
            // The statement is reset on failure as well as on success. The refusal names the
            // record and gives the database's reason.
            insert->reset();
            throw Refusal{recordName() + QStringLiteral(": the record cannot be stored (%1).").arg(descriptionOf(e)),
                          m_recordMark};
        }
        insert->reset();
        ++m_records;
        warnOfEngineLimits();
    }

    // The values the story engine cannot load, each kind once: stored as written, they show
    // an error box when the player loads the adventure.
    void warnOfEngineLimits()
    {
        const QString& table = m_section->table;
        // Each table and kind of warning is reported once. For example, 50 objects with no
        // obj_desc give a single warning.
        const auto warn = [&](const QString& kind, const QString& what) {
            const QString key = table + u'/' + kind;
            if (m_warned.contains(key))
                return;
            m_warned << key;
            m_warnings << what;
        };
        const auto at = [&](const char* name) -> int {
            for (int i = 0; i < m_section->fields.size(); ++i)
                if (m_section->fields[i].name == QLatin1String(name))
                    return i;
            return -1;
        };
        const auto needed = [&](std::initializer_list<const char*> names) {
            for (const char* name : names) {
                const int i = at(name);
                // Skipped when the section has no field of that name or the field holds a value.
                if (i < 0 || m_row[size_t(i)].kind != Value::Null)
                    continue;
                warn(QLatin1String(name),
                     fieldName(i)
                         + (m_set[size_t(i)] ? QStringLiteral("the field holds no value (~)") : QStringLiteral("the field is missing, so it holds no value (~)"))
                         + QStringLiteral("; it and any like it are imported, but the player shows \"Invalid use of Null\" "
                                          "as it loads the adventure."));
            }
        };
        const auto inRange = [&](const char* name, qint64 low, qint64 high, const QString& holds, const QString& does) {
            const int i = at(name);
            if (i < 0 || m_row[size_t(i)].kind != Value::Integer)
                return;
            const qint64 v = m_row[size_t(i)].n;
            if (v >= low && v <= high)
                return;
            warn(QLatin1String(name), fieldName(i)
                                          + QStringLiteral("%1 is past what the story engine holds (%2); it and any like it are "
                                                           "imported, but the player %3.")
                                                .arg(v)
                                                .arg(holds, does));
        };
        const auto rows = [&](int most, const QString& holds, const QString& does) {
            // Compares the record's number with the limit, so record number most + 1 gives the one
            // warning.
            if (m_recordNo <= most)
                return;
            warn(QStringLiteral("rows"), recordName()
                                             + QStringLiteral(" is past what the story engine holds (%1); it and any after it are "
                                                              "imported, but the player %2.")
                                                   .arg(holds, does));
        };
        const QString numbers = QStringLiteral("numbers 0 to %1").arg(EngineLimits::HighestNumber);
        const QString outOfRange = QStringLiteral("shows \"Subscript out of range\" as it loads the adventure and leaves the record out");
        const QString leftOut = QStringLiteral("does not read them");
        if (table == QLatin1String("Sys")) {
            // Only the first settings record is checked.
            if (m_recordNo == 1)
                needed({"sys_objcarried", "sys_startlocation"});
        } else if (table == QLatin1String("Locations")) {
            inRange("loc_id", 0, EngineLimits::HighestNumber, numbers, outOfRange);
        } else if (table == QLatin1String("Objects")) {
            inRange("obj_id", 0, EngineLimits::HighestNumber, numbers, outOfRange);
            needed({"obj_desc", "obj_startloc"});
            rows(EngineLimits::Records, QStringLiteral("%1 objects").arg(EngineLimits::Records), leftOut);
        } else if (table == QLatin1String("Messages")) {
            inRange("msg_id", 0, EngineLimits::HighestNumber, numbers, outOfRange);
            needed({"msg_text"});
        } else if (table == QLatin1String("SysMsg")) {
            inRange("sys_id", 0, EngineLimits::HighestNumber, numbers, outOfRange);
            needed({"sys_msg"});
            rows(EngineLimits::Records, QStringLiteral("%1 system messages").arg(EngineLimits::Records), leftOut);
        } else if (table == QLatin1String("Words")) {
            rows(EngineLimits::Records, QStringLiteral("%1 words").arg(EngineLimits::Records), leftOut);
        } else if (table == QLatin1String("Events")) {
            const QString words = QStringLiteral("word numbers -32768 to 32767");
            const QString overflow = QStringLiteral("shows \"Overflow\" as it loads the adventure");
            // Word numbers in events must fit in 16 bits.
            inRange("evt_word1no", -32768, 32767, words, overflow);
            inRange("evt_word2no", -32768, 32767, words, overflow);
            needed({"evt_word1no", "evt_word2no", "evt_action"});
            rows(EngineLimits::Entries, QStringLiteral("%1 events").arg(EngineLimits::Entries),
                 QStringLiteral("shows \"Subscript out of range\" as it loads the adventure"));
        } else if (table == QLatin1String("Status")) {
            needed({"evt_action"});
            rows(EngineLimits::Entries, QStringLiteral("%1 status entries").arg(EngineLimits::Entries),
                 QStringLiteral("shows \"Subscript out of range\" as it loads the adventure"));
        }
    }

    void countKey(const YAML::Mark& mark, const std::string& key)
    {
        // Each key must name a section and may appear only once. Its count stays 0 until the value
        // is read.
        const Section* section = sectionNamed(QByteArray::fromStdString(key));
        if (!section)
            throw Refusal{QStringLiteral("record-counts: there is no section %1 in an adventure text.").arg(shortened(key)), mark};
        for (const DeclaredCount& c : m_declared)
            if (c.section == section)
                throw Refusal{QStringLiteral("record-counts: %1 appears twice.").arg(shortened(key)), mark};
        m_declared.append({section, 0, mark});
        m_state = State::CountValue;
    }

    void counterKey(const YAML::Mark& mark, const std::string& key)
    {
        const QString name = QString::fromStdString(key);
        // Only the tables in counterTables() are accepted; anything else is refused with the list
        // of valid names.
        if (!counterTables().contains(name))
            throw Refusal{QStringLiteral("counters: there is no counter %1; the counters are %2.")
                              .arg(shortened(key), counterTables().join(QStringLiteral(", "))),
                          mark};
        for (const auto& c : m_counters)
            if (c.first == name)
                throw Refusal{QStringLiteral("counters: %1 appears twice.").arg(name), mark};
        m_counters.append({name, 0});
        m_state = State::CounterValue;
    }

    // Null for piece readers, which keep their records and never insert.
    Connection* m_cn = nullptr;
    const QByteArray* m_piece = nullptr;
    bool m_goesOn = false;
    int m_startAt = 0;
    bool m_doubtful = false;
    bool m_stored = false;
    std::vector<Record> m_kept;
    State m_state = State::Top;
    int m_documents = 0;
    bool m_formatSeen = false;
    // Indexed by a section's place in sections(), like m_inserts and m_read.
    std::vector<std::uint8_t> m_made = std::vector<std::uint8_t>(size_t(sections().size()), 0); // tables of their own made
    QList<QByteArray> m_seen;
    const Section* m_section = nullptr;
    int m_recordNo = 0;
    YAML::Mark m_recordMark;
    std::vector<Value> m_row;
    std::vector<bool> m_set;
    size_t m_field = 0;
    std::vector<std::unique_ptr<SqliteStatement>> m_inserts = std::vector<std::unique_ptr<SqliteStatement>>(size_t(sections().size()));
    QList<QPair<QString, qint64>> m_counters;
    qint64 m_records = 0;
    bool m_formatHere = false; // this reader read the first line
    bool m_handWritten = false;
    bool m_countsSeen = false;
    bool m_inCounts = false;
    QList<DeclaredCount> m_declared;
    std::vector<qint64> m_read = std::vector<qint64>(size_t(sections().size()), 0);
    QStringList m_warnings;
    QStringList m_warned;
};

// Reads a byte array as a stream without copying it.
class ArrayBuffer : public std::streambuf {
public:
    // setg takes non-const pointers. Only the get area is set, so the stream reads from the bytes
    // and writes nothing.
    explicit ArrayBuffer(const QByteArray& bytes)
    {
        char* begin = const_cast<char*>(bytes.constData());
        setg(begin, begin, begin + bytes.size());
    }
};

// ---- Reading a large text in pieces ------------------------------------------------------
//
// The parser's cost is mostly per value, so a large text is read in pieces on several threads
// and written in one pass afterwards. A piece begins at a section's key or at a record of a
// section written as the export writes it ("  - " under the key, fields below), where no value
// can go on from the line before; a piece whose values might (a quoted text past its line,
// brackets) or any piece that does not read cleanly sends the whole text to the reader of
// the whole, whose answer, and whose refusal, are the ones that count.

constexpr qsizetype PieceMinimum = qsizetype(1) << 17;

// begin and end are byte offsets into the text. line is the 0-based line number at begin, used to
// shift marks back to their place in the whole text.
struct Piece {
    qsizetype begin = 0;
    qsizetype end = 0;
    int line = 0;
    const Section* section = nullptr; // the section the piece goes on with, if any
    int before = 0;                   // its records before the piece
};

std::vector<Piece> piecesOf(const QByteArray& text, int wanted)
{
    // No pieces are made with fewer than two threads or for a text under 256 KiB (2 × 2^17 bytes).
    if (wanted < 2 || text.size() < 2 * PieceMinimum)
        return {};
    // For example, 8 threads on a 4 MiB text aim for 512 KiB pieces, and a 300 KiB text gets the
    // 128 KiB minimum.
    const qsizetype target = qMax(PieceMinimum, text.size() / wanted);
    std::vector<Piece> out;
    Piece current;
    const Section* section = nullptr;
    bool firstRecordNext = false;
    bool laidOut = false; // the section's records stand as the export writes them
    int records = 0;
    int line = 0;
    for (qsizetype pos = 0; pos < text.size(); ++line) {
        qsizetype eol = text.indexOf('\n', pos);
        if (eol < 0)
            eol = text.size();
        const char c = text[pos];
        bool cut = false;
        const Section* goesOn = nullptr;
        // A top key is made of lowercase letters and hyphens, followed by ": " or a colon that
        // ends the line. Any other line starting with a letter means the text is not shaped like
        // the export's, and no pieces are made.
        if (c >= 'a' && c <= 'z') {
            qsizetype colon = pos;
            while (colon < eol && ((text[colon] >= 'a' && text[colon] <= 'z') || text[colon] == '-'))
                ++colon;
            if (colon >= eol || text[colon] != ':' || (colon + 1 < eol && text[colon + 1] != ' '))
                return {};
            section = sectionNamed(text.mid(pos, colon - pos));
            firstRecordNext = section != nullptr;
            laidOut = false;
            records = 0;
            // A piece that goes on with a section's records ends with them.
            cut = pos - current.begin >= target || current.section;
        } else if (c == '#' || c == '\n' || (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')) {
            // a comment or an empty line
        } else if (c != ' ') {
            // A line starting with anything other than a space or a top key cannot be split
            // safely.
            return {};
        } else if (section && eol - pos >= 4 && std::memcmp(text.constData() + pos, "  - ", 4) == 0) {
            // The section counts as laid out only when the line right after its key is a "  - "
            // record line.
            if (firstRecordNext)
                laidOut = true;
            firstRecordNext = false;
            // The text is cut at a record that is not the section's first, once the piece is long
            // enough. For example, with 40 records before, records becomes 41 below and the new
            // piece starts with before = 40.
            if (laidOut && records > 0 && pos - current.begin >= target) {
                cut = true;
                goesOn = section;
            }
            ++records;
        } else {
            // Any other indented line right after the key shows the records are not laid out as
            // the export writes them.
            firstRecordNext = false;
        }
        if (cut) {
            current.end = pos;
            out.push_back(current);
            current = {pos, 0, line, goesOn, goesOn ? records - 1 : 0};
        }
        pos = eol + 1;
    }
    current.end = text.size();
    out.push_back(current);
    // A single piece gains nothing, so the whole-text reader is used instead.
    if (out.size() < 2)
        return {};
    return out;
}

struct PieceRead {
    std::unique_ptr<Reader> reader;
    bool clean = false;
};

PieceRead readPiece(const QByteArray& text, const Piece& piece, bool first)
{
    PieceRead result;
    // A view into the text with no copy; it relies on the text outliving the read.
    const QByteArray bytes = QByteArray::fromRawData(text.constData() + piece.begin, piece.end - piece.begin);
    result.reader = std::make_unique<Reader>(bytes, first, piece.section, piece.before);
    try {
        ArrayBuffer buffer(bytes);
        std::istream in(&buffer);
        YAML::Parser parser(in);
        while (parser.HandleNextDocument(*result.reader)) {
        }
        // A piece is clean only when no value might cross its edges and it stopped where a piece
        // may stop. Any throw above leaves clean false.
        result.clean = result.reader->pieceHolds() && result.reader->pieceEnded();
    } catch (...) {
        // Read whole, the text gives its own answer.
        result.clean = false;
    }
    return result;
}

// Reads the text in pieces and writes its records; false (nothing decided) when it must be
// read whole. A refusal of a record by the database is thrown as when read whole.
bool readInPieces(Connection& cn, const QByteArray& text, qint64& records, QStringList& warnings)
{
    // Between 1 and 8 pieces are aimed for, following the thread count.
    const std::vector<Piece> pieces = piecesOf(text, qBound(1, QThread::idealThreadCount(), 8));
    if (pieces.empty())
        return false;
    std::vector<PieceRead> reads(pieces.size());
    {
        std::vector<std::thread> threads;
        // Pieces from the second one on run on their own threads, and the first runs here. Each
        // thread writes only its own slot in reads, and all are joined before any result is looked
        // at.
        for (size_t i = 1; i < pieces.size(); ++i)
            threads.emplace_back([&, i] { reads[i] = readPiece(text, pieces[i], false); });
        reads[0] = readPiece(text, pieces[0], true);
        for (std::thread& t : threads)
            t.join();
    }
    QList<QByteArray> seen;
    bool handWritten = false;
    bool countsSeen = false;
    QList<DeclaredCount> declared;
    std::vector<qint64> read(size_t(sections().size()), 0);
    for (size_t i = 0; i < reads.size(); ++i) {
        // One unclean piece sends the whole text to the whole-text reader, whose answer or refusal
        // is the one that counts.
        if (!reads[i].clean)
            return false;
        const Reader& piece = *reads[i].reader;
        const QList<QByteArray>& opened = piece.sectionsSeen();
        // A continuing piece's first seen name was added by its constructor and already belongs to
        // the piece before it, so it is skipped.
        for (qsizetype k = pieces[i].section ? 1 : 0; k < opened.size(); ++k) {
            // A section repeated across pieces falls back to the whole-text read, which refuses it
            // at the right place.
            if (seen.contains(opened[k]))
                return false;
            seen << opened[k];
        }
        // The record counts end the text: only the last piece may hold them.
        if (piece.countsSeen() && i + 1 < reads.size())
            return false;
        handWritten = handWritten || piece.handWritten();
        countsSeen = countsSeen || piece.countsSeen();
        for (DeclaredCount c : piece.declaredCounts()) {
            // Shifts the mark by the piece's start line and byte offset. Columns need no shift
            // because pieces begin at the start of a line.
            c.mark.line += pieces[i].line;
            c.mark.pos += int(pieces[i].begin);
            declared << c;
        }
        for (size_t k = 0; k < read.size(); ++k)
            read[k] += piece.recordsRead()[k];
    }
    YAML::Mark end;
    end.line = int(text.count('\n'));
    end.column = 0;
    // Completeness is checked over all pieces together, before any row is written.
    checkComplete(handWritten, countsSeen, declared, seen, read, end);
    // One reader stores every kept record in text order, piece by piece. Refusals, warnings and
    // the row count therefore come out as the whole-text reader gives them.
    Reader writer(cn);
    QList<QPair<QString, qint64>> counters;
    for (size_t i = 0; i < reads.size(); ++i) {
        for (Record& r : reads[i].reader->kept()) {
            r.mark.line += pieces[i].line;
            r.mark.pos += int(pieces[i].begin);
            writer.store(r);
        }
        counters += reads[i].reader->counters();
    }
    writer.applyCounters(counters);
    records = writer.records();
    warnings = writer.takeWarnings();
    return true;
}

// A name beside `target` that nothing stands at, for building the new adventure in.
QString spareBeside(const QString& target)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = folder.filePath(QStringLiteral(".%1.%2.part")
                                                 .arg(info.fileName())
                                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (!AdventureFile::exists(name))
            return name;
    }
    return {};
}

// Reads the whole input into `text`; false, having stopped, once it holds more than a text may.
bool readAtMost(QIODevice& input, QByteArray& text, qsizetype largest = MaxTextSize)
{
    // Reads in 1 MiB chunks, roughly doubling the capacity as needed. It returns false only once
    // more than largest bytes are held, so a text of exactly largest bytes passes.
    text.clear();
    constexpr qsizetype Chunk = qsizetype(1) << 20;
    for (;;) {
        const qsizetype had = text.size();
        if (had > largest)
            return false;
        if (text.capacity() < had + Chunk)
            text.reserve(qMax(text.capacity() * 2, had + Chunk));
        text.resize(had + Chunk);
        const qint64 got = input.read(text.data() + had, Chunk);
        text.resize(had + qMax<qint64>(got, 0));
        if (got <= 0) // the end, or an error, which leaves a text the reader refuses as cut off
            return true;
    }
}

// An import that ended with nothing written, and why.
ImportReport ended(Outcome outcome, const QString& why)
{
    ImportReport r;
    r.outcome = outcome;
    r.reason = why;
    return r;
}

ImportReport refused(const QString& why, const YAML::Mark& mark)
{
    ImportReport r = ended(Outcome::Refused, why);
    if (mark.line >= 0) {
        r.line = mark.line + 1;
        r.column = mark.column + 1;
    }
    return r;
}

} // namespace

ImportReport importText(const QByteArray& source, const QString& file, bool replace)
{
    // An existing file with replacing not asked for is reported before the text is even read.
    if (!replace && AdventureFile::exists(file)) {
        return ended(Outcome::Exists, QStringLiteral("%1 already exists.").arg(QDir::toNativeSeparators(file)));
    }
    if (source.size() > MaxTextSize)
        return refused(QStringLiteral("The text is too large for an adventure."), YAML::Mark::null_mark());
    QByteArray text = source;
    // A UTF-8 byte order mark is dropped, so it is not taken as part of the first key.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (!QUtf8StringView(text).isValidUtf8()) {
        // The refusal points at the first byte that is not UTF-8.
        const qsizetype at = firstNonUtf8(text);
        return refused(QStringLiteral("The text is not UTF-8."), markAt(text, at < 0 ? 0 : at));
    }
    if (const std::optional<Refusal> shape = checkShape(text))
        return refused(shape->why, shape->mark);
    if (QFileInfo(file).isDir()) {
        return ended(Outcome::Failed, QStringLiteral("%1 is a folder.").arg(QDir::toNativeSeparators(file)));
    }
    // What a killed import-text of this file left beside it goes first; a live one's spare is
    // held, and stays.
    const QFileInfo target(file);
    SpareFiles::sweep(target.absolutePath(),
                      {QLatin1Char('.') + SpareFiles::literal(target.fileName()) + QStringLiteral(".*.part")});
    // Fails the import when no free spare name is found.
    const QString spare = spareBeside(file);
    if (spare.isEmpty())
        return ended(Outcome::Failed, QStringLiteral("No new file can be made beside %1.").arg(QDir::toNativeSeparators(file)));

    std::optional<ImportReport> refusal;
    qint64 records = 0;
    QStringList warnings;
    // Running out of memory is a Failed outcome, not a Refused one, and has no place in the text.
    // It returns false so that fill can end with it.
    const auto outOfMemory = [&] {
        refusal = refused(QStringLiteral("There is not enough memory to read the text; nothing was changed."),
                          YAML::Mark::null_mark());
        refusal->outcome = Outcome::Failed;
        return false;
    };
    // Whatever ends the import, the file it was being built in goes.
    const auto removeSpare = [&] {
        try {
            AdventureFile::remove(spare);
        } catch (const VbError&) {
            // It is not presented as an adventure; nothing more can be done.
        }
    };
    SpareFiles::Held held;
    // The builder's callback fills the new adventure. Every path that stops the import returns
    // false having already set refusal.
    const auto fill = [&](Connection& c) {
        QString why;
        // The spare is held while the adventure is built, so the sweep run by another import of
        // this file leaves it in place.
        held = SpareFiles::hold(spare, &why);
        if (!held.isHeld()) {
            refusal = refused(QStringLiteral("The new adventure could not be built beside its place: %1").arg(why),
                              YAML::Mark::null_mark());
            refusal->outcome = Outcome::Failed;
            return false;
        }
        // A reading step: what it throws ends the import, with its reason.
        const auto reading = [&](const auto& step) {
            try {
                step();
                return true;
            } catch (const Refusal& r) {
                refusal = refused(r.why, r.mark);
            } catch (const YAML::Exception& e) {
                refusal = refused(QString::fromStdString(e.msg), e.mark);
            } catch (const VbError& e) {
                refusal = refused(descriptionOf(e), YAML::Mark::null_mark());
                refusal->outcome = Outcome::Failed;
            } catch (const std::bad_alloc&) {
                return outOfMemory();
            }
            return false;
        };
        bool inPieces = false;
        // The pieced read is tried first. If it finishes, the import is done; if it returns false,
        // nothing has been written and the whole-text read runs instead.
        if (!reading([&] { inPieces = readInPieces(c, text, records, warnings); }))
            return false;
        if (inPieces)
            return true;
        return reading([&] {
            ArrayBuffer buffer(text);
            std::istream in(&buffer);
            Reader reader(c);
            YAML::Parser parser(in);
            while (parser.HandleNextDocument(reader)) {
            }
            YAML::Mark end;
            // The end mark's line is the number of line breaks, so a text ending in a newline
            // points to the line after its last one.
            end.line = int(text.count('\n'));
            end.column = 0;
            reader.finish(end);
            records = reader.records();
            warnings = reader.takeWarnings();
        });
    };
    ConnectionPtr cn;
    try {
        cn = AdventureSchema::buildAdventure(spare, fill);
    } catch (const VbError& e) {
        // The connection is dropped before the spare file is removed.
        cn.reset();
        removeSpare();
        return ended(Outcome::Failed, QStringLiteral("The adventure file could not be made (%1).").arg(descriptionOf(e)));
    } catch (const std::bad_alloc&) {
        cn.reset();
        removeSpare();
        outOfMemory();
        return *refusal;
    } catch (...) {
        cn.reset();
        removeSpare();
        throw;
    }
    // With no connection, the reason fill recorded is returned, or a generic failure when there is
    // none.
    if (!cn) {
        removeSpare();
        return refusal ? *refusal : ended(Outcome::Failed, QStringLiteral("The adventure file could not be made."));
    }
    // The connection is closed before the file is moved into place.
    cn->Close();
    if (const FileReplacing::Report placed = FileReplacing::putInPlace(spare, file); !placed.ok()) {
        AdventureFile::remove(spare);
        return ended(Outcome::Failed, QStringLiteral("The adventure could not be put in place at %1 (%2).")
                                          .arg(QDir::toNativeSeparators(file), placed.cause));
    }
    // The hold is released only after the adventure stands in its place.
    held.release();
    ImportReport r;
    r.outcome = Outcome::Imported;
    r.records = records;
    r.warnings = std::move(warnings);
    return r;
}

ImportReport importTextFile(const QString& in, const QString& file, bool replace)
{
    QByteArray text;
    if (in == QLatin1String("-")) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            return ended(Outcome::Failed, QStringLiteral("Standard input cannot be read."));
        return importTextFrom(input, file, replace);
    } else {
        const QFileInfo inInfo(in);
        const QFileInfo outInfo(file);
        // Refused when both paths exist and resolve to the same canonical file, so a text cannot
        // be imported over itself.
        if (inInfo.exists() && outInfo.exists() && inInfo.canonicalFilePath() == outInfo.canonicalFilePath()) {
            return ended(Outcome::Refused, QStringLiteral("The text and the adventure are the same file."));
        }
        QFile input(in);
        if (!input.open(QIODevice::ReadOnly)) {
            return ended(Outcome::Failed,
                         QStringLiteral("%1 cannot be read (%2).").arg(QDir::toNativeSeparators(in), input.errorString()));
        }
        // A pipe or a device tells no size; it is read up to the limit only.
        if (input.size() > MaxTextSize || !readAtMost(input, text))
            return refused(QStringLiteral("The text is too large for an adventure."), YAML::Mark::null_mark());
    }
    return importText(text, file, replace);
}

ImportReport importTextFrom(QIODevice& input, const QString& file, bool replace, qsizetype largest)
{
    QByteArray text;
    // A negative limit means the largest size a text may have.
    if (!readAtMost(input, text, largest < 0 ? MaxTextSize : largest))
        return refused(QStringLiteral("The text is too large for an adventure."), YAML::Mark::null_mark());
    return importText(text, file, replace);
}

QString reportText(const ImportReport& report)
{
    switch (report.outcome) {
    case Outcome::Imported:
        return QStringLiteral("The adventure was made from the text: %1 records.").arg(report.records);
    case Outcome::Exists:
    case Outcome::Failed:
        return report.reason;
    case Outcome::Refused:
        if (report.line > 0)
            return QStringLiteral("Line %1, column %2: %3").arg(report.line).arg(report.column).arg(report.reason);
        return report.reason;
    }
    return report.reason;
}

} // namespace AdventureText
