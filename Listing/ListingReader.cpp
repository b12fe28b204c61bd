#include "Listing/ListingReader.h"

#include "Common/ClassicText.h"
#include "Listing/MarkupStripper.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QStringDecoder>

#include <cstring>
#include <string_view>

namespace Listing {
namespace {

const QString kLineBreak = QStringLiteral("\r\n");

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Whether the line holds the text. Every line is asked this for each kind of part the
// listing has, so it is a plain search for the first character and a comparison at each.
bool has(QStringView line, QStringView text)
{
    // Qt finds a character with vector instructions; most lines do not hold the first one.
    const QChar first = text.front();
    for (qsizetype at = line.indexOf(first); at >= 0 && at + text.size() <= line.size(); at = line.indexOf(first, at + 1)) {
        if (line.sliced(at, text.size()) == text)
            return true;
    }
    return false;
}

// A listing text as it is stored: the markup removed, and never a null string, since an
// empty text is stored as the empty text and a null one would go to the database as Null.
QString storedText(const QString& text)
{
    QString out = ConvertZXML(text);
    if (out.isNull())
        out = QStringLiteral("");
    out.squeeze(); // a text grown line by line is kept without the room it grew into
    return out;
}

// Columns from..to, counted from 1; what of them the line holds.
QStringView cols(QStringView line, qsizetype from, qsizetype to)
{
    if (from > line.size())
        return {};
    return line.mid(from - 1, qMin(to, line.size()) - from + 1);
}

// The listing's numbers: blanks are ignored, reading stops at the first other non-digit,
// no digit gives 0. The columns it reads are narrow; a long run is capped rather than wrapped.
qint32 number(QStringView text)
{
    qint64 value = 0;
    for (QChar c : text) {
        if (c == u' ')
            continue;
        if (!isDigit(c))
            break;
        value = qMin<qint64>(value * 10 + (c.unicode() - u'0'), 999'999'999);
    }
    return qint32(value);
}

// Cuts a text to at most `size` characters without splitting a surrogate pair.
QString cut(const QString& text, qsizetype size)
{
    qsizetype n = qMin(size, text.size());
    if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate())
        --n;
    return text.left(n);
}

// A line that begins with a four-digit hexadecimal address and a colon, as the tool writes
// every line that opens a part of the listing.
bool isAddressLine(QStringView line)
{
    if (line.size() < 5 || line[4] != u':')
        return false;
    for (qsizetype i = 0; i < 4; ++i) {
        const QChar c = line[i];
        if (!isDigit(c) && !(c >= u'a' && c <= u'f'))
            return false;
    }
    return true;
}

// A vocabulary line of any width: "Word", blanks, the number. The number is padded to three
// places, so only the first line of a vocabulary that starts at 1 to 9 has three blanks.
bool isVocabularyLine(QStringView line)
{
    for (qsizetype at = line.indexOf(u"Word "); at >= 0; at = line.indexOf(u"Word ", at + 1)) {
        qsizetype p = at + 4;
        while (p < line.size() && line[p] == u' ')
            ++p;
        if (p < line.size() && isDigit(line[p]))
            return true;
    }
    return false;
}

// A listing's lines, one at a time: each stays valid until the next is asked for.
class Lines {
public:
    virtual ~Lines() = default;
    // The next line, or false at the end.
    virtual bool next(QStringView& line) = 0;
    // Passes over what is left, counting its lines.
    virtual void skipRest() = 0;
    qsizetype count() const { return m_count; }

protected:
    qsizetype m_count = 0;
};

// Lines of a text held whole.
class TextLines : public Lines {
public:
    explicit TextLines(QStringView text) : m_text(text) {}
    bool next(QStringView& line) override
    {
        if (m_at >= m_text.size())
            return false;
        qsizetype i = m_at;
        while (i < m_text.size() && m_text[i] != u'\n' && m_text[i] != u'\r')
            ++i;
        line = m_text.sliced(m_at, i - m_at);
        if (i < m_text.size() && m_text[i] == u'\r' && i + 1 < m_text.size() && m_text[i + 1] == u'\n')
            ++i;
        m_at = i + 1;
        ++m_count;
        return true;
    }
    void skipRest() override
    {
        QStringView line;
        while (next(line)) {
        }
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

// Lines of a listing read from a device a block at a time, decoded line by line. In UTF-8 a
// line break byte is never part of a longer sequence, so lines that are each valid make a
// valid listing; the first invalid one says the listing is Latin-1, and it is read again so.
class DeviceLines : public Lines {
public:
    DeviceLines(QIODevice& device, bool latin1) : m_device(device), m_latin1(latin1) {}

    bool invalidUtf8() const { return m_invalid; }

    bool next(QStringView& line) override
    {
        QByteArrayView bytes;
        if (m_invalid || !nextBytes(bytes))
            return false;
        if (!decode(bytes)) {
            m_invalid = true;
            return false;
        }
        line = m_line;
        return true;
    }

    void skipRest() override
    {
        // The rest is not read, but it still decides the encoding of the whole.
        QByteArrayView bytes;
        while (!m_invalid && nextBytes(bytes)) {
            if (!m_latin1 && !isAscii(bytes) && !validUtf8(bytes))
                m_invalid = true;
        }
    }

private:
    static constexpr qsizetype kBlock = 64 * 1024;
    QIODevice& m_device;
    const bool m_latin1;
    bool m_invalid = false;
    bool m_started = false;
    bool m_eof = false;
    bool m_skipLineFeed = false;   // a CR ended the last line; a LF right after it belongs to it
    QByteArray m_buffer;
    qsizetype m_at = 0;
    QString m_line;

    static bool isAscii(QByteArrayView bytes)
    {
        // Eight bytes at a time, then the rest.
        quint64 seen = 0;
        qsizetype i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            quint64 word;
            std::memcpy(&word, bytes.data() + i, 8);
            seen |= word;
        }
        for (; i < bytes.size(); ++i)
            seen |= uchar(bytes[i]);
        return (seen & 0x8080808080808080ULL) == 0;
    }

    QStringDecoder decoder() const
    {
        // Only the listing's very first line loses a byte order mark, as a whole text would.
        QStringDecoder::Flags flags = QStringDecoder::Flag::Stateless;
        if (m_count > 1)
            flags |= QStringDecoder::Flag::ConvertInitialBom;
        return QStringDecoder(QStringDecoder::Utf8, flags);
    }

    bool validUtf8(QByteArrayView bytes) const
    {
        QStringDecoder utf8 = decoder();
        const QString ignored = utf8.decode(bytes);
        return !utf8.hasError();
    }

    bool decode(QByteArrayView bytes)
    {
        // Qt widens Latin-1 with vector instructions; the line's room is kept for the next.
        if (m_latin1 || isAscii(bytes)) {
            m_line.resize(0);
            m_line.append(QLatin1StringView(bytes.data(), bytes.size()));
            return true;
        }
        QStringDecoder utf8 = decoder();
        m_line = utf8.decode(bytes);
        return !utf8.hasError();
    }

    // Reads another block onto what is left of the buffer; false at the end of the device.
    bool fill()
    {
        if (m_eof)
            return false;
        if (m_at > 0) {
            m_buffer.remove(0, m_at);
            m_at = 0;
        }
        // A block, or what is left when that is less: a short listing takes a short buffer.
        const qsizetype block = qsizetype(qBound<qint64>(1, m_device.bytesAvailable(), kBlock));
        const qsizetype had = m_buffer.size();
        m_buffer.resize(had + block);
        const qint64 got = m_device.read(m_buffer.data() + had, block);
        m_buffer.resize(had + qMax<qint64>(got, 0));
        if (got <= 0)
            m_eof = true;
        return got > 0;
    }

    // The first CR or LF in data[from, size), or size: eight bytes at a time, then one by one
    // in the eight that hold it.
    static qsizetype lineBreakAt(const char* data, qsizetype from, qsizetype size)
    {
        constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        qsizetype i = from;
        for (; i + 8 <= size; i += 8) {
            quint64 word;
            std::memcpy(&word, data + i, 8);
            const quint64 lf = word ^ (ones * '\n'), cr = word ^ (ones * '\r');
            if ((((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs)
                break;
        }
        while (i < size && data[i] != '\n' && data[i] != '\r')
            ++i;
        return i;
    }

    bool nextBytes(QByteArrayView& line)
    {
        if (!m_started) {
            m_started = true;
            while (m_buffer.size() < 3 && fill()) {
            }
            if (QByteArrayView(m_buffer).startsWith("\xEF\xBB\xBF"))
                m_at = 3;
        }
        qsizetype scanned = m_at;
        for (;;) {
            if (m_skipLineFeed) {
                if (m_at >= m_buffer.size() && !fill())
                    return false;
                m_skipLineFeed = false;
                if (m_buffer[m_at] == '\n')
                    ++m_at;
                scanned = m_at;
            }
            const char* data = m_buffer.constData();
            qsizetype i = lineBreakAt(data, scanned, m_buffer.size());
            if (i < m_buffer.size()) {
                line = QByteArrayView(data + m_at, i - m_at);
                if (data[i] == '\r') {
                    if (i + 1 < m_buffer.size()) {
                        if (data[i + 1] == '\n')
                            ++i;
                    } else {
                        m_skipLineFeed = true;
                    }
                }
                m_at = i + 1;
                ++m_count;
                return true;
            }
            // No break in what is buffered: read on, or end with the last line.
            const qsizetype start = m_at;
            if (!fill()) {
                if (m_at >= m_buffer.size())
                    return false;
                line = QByteArrayView(m_buffer.constData() + m_at, m_buffer.size() - m_at);
                m_at = m_buffer.size();
                ++m_count;
                return true;
            }
            scanned = i - start + m_at;
        }
    }
};

class Reader {
public:
    explicit Reader(Lines& lines) : m_lines(lines) {}

    Result run()
    {
        while (!m_stop && next())
            readLine();
        // An entry whose actions have begun is complete enough to keep.
        if (m_inActions)
            storeEntry();
        numberWords();
        m_lines.skipRest();
        m_r.lineCount = m_lines.count();
        return std::move(m_r);
    }

private:
    Lines& m_lines;
    qsizetype m_i = -1;    // the current line, counted from 0
    bool m_atEnd = false;
    QStringView m_line;
    bool m_stop = false;
    bool m_systemMessagesRead = false;
    Result m_r;
    QHash<qint32, qsizetype> m_locations, m_objects;
    QHash<qint32, bool> m_messageIds, m_systemMessageIds;

    // Entry state.
    bool m_inEventTable = false;
    bool m_inStatusTable = true;
    bool m_inConditions = false;
    bool m_inActions = false;
    QString m_word1, m_word2, m_conditions, m_actions;

    bool atEnd() const { return m_atEnd; }
    QStringView current() const { return m_line; }
    bool next()
    {
        ++m_i;
        if (!m_atEnd && !m_lines.next(m_line))
            m_atEnd = true;
        return !m_atEnd;
    }
    void warn(qsizetype lineIndex, const QString& text)
    {
        m_r.warnings.append({lineIndex + 1, text});
    }

    void readLine()
    {
        QStringView line = current();
        // The system messages are the listing's last part; what follows them is not read.
        if (m_systemMessagesRead && has(line, u"#define")) {
            m_stop = true;
            return;
        }
        if (has(line, u"Player can carry"))
            m_r.carryLimits.append(number(cols(line, 24, 26)));
        if (has(line, u"Response [Event] table"))
            tableHeader(true);
        if (has(line, u"Process [Status] table"))
            tableHeader(false);
        if ((trimmedBlanks(line).isEmpty() && m_inActions && !m_conditions.isEmpty())
            || has(line, u"Objects."))
            storeEntry();

        // Each block leaves the line that ended it current, for the rules after it.
        if (has(line, u"Location ")) {
            readLocations();
            if (atEnd())
                return;
            line = current();
        }
        if (has(line, u"Message ")) {
            readMessages();
            if (atEnd())
                return;
            line = current();
        }
        if (has(line, u"Connections from")) {
            readConnections();
            if (atEnd())
                return;
            line = current();
        }
        if (has(line, u": Word")) {
            readVocabulary();
            if (atEnd())
                return;
            line = current();
        }
        if (has(line, u"is initial")) {
            readStartLocations();
            if (atEnd())
                return;
            line = current();
        }
        if (has(line, u"System messages.")) {
            readSystemMessages();
            if (atEnd() || m_stop)
                return;
            line = current();
        }
        if (has(line, u"Object ") && !has(line, u"named")) {
            readObjectText();
            if (atEnd())
                return;
            line = current();
        }
        if (has(line, u"Object ") && has(line, u"named"))
            readObjectWord(line);

        const bool header = has(line, u"Conditions:");
        const bool actions = has(line, u"Actions:");
        if (!header && !actions && m_inConditions)
            readCondition(line);
        if (header)
            readEntryHeader(line);
        if (actions) {
            m_inActions = true;
            m_inConditions = false;
        }
        if (!actions && m_inActions && !has(line, u"[Status]"))
            readAction(line);
    }

    // --- Records -------------------------------------------------------------------------

    void storeLocation(qint32 id, const QString& text, qsizetype headerLine, bool quietIfEmpty)
    {
        if (text.isEmpty()) {
            if (!quietIfEmpty)
                warn(headerLine, QStringLiteral("Location %1 has no text and is left out.").arg(id));
            return;
        }
        if (m_locations.contains(id)) {
            warn(headerLine, QStringLiteral("Location %1 is listed twice; the second is left out.").arg(id));
            return;
        }
        m_locations.insert(id, m_r.locations.size());
        m_r.locations.append({id, ConvertZXML(text), {}});
        m_r.locations.last().text.squeeze();
    }

    // A block of numbered texts: each header line names its number in columns `from` to `to`,
    // and the lines up to the next header, or to the line that ends the block, are its text.
    // `store` gets each text, told whether the block's end closed it.
    template <typename Store>
    void readNumberedTexts(QStringView header, QStringView blockEnd, qsizetype from, qsizetype to, Store store)
    {
        qint32 id = number(cols(current(), from, to));
        qsizetype headerLine = m_i;
        QString text;
        while (next()) {
            const QStringView line = current();
            const bool end = has(line, blockEnd);
            if (end || has(line, header)) {
                store(id, text, headerLine, end);
                if (end)
                    return;
                id = number(cols(line, from, to));
                headerLine = m_i;
                text.resize(0); // the room stays for the next text; what was stored keeps its own
                continue;
            }
            text += trimmedBlanks(line);
            text += kLineBreak;
        }
        store(id, text, headerLine, false);
    }

    void readLocations()
    {
        readNumberedTexts(u"Location ", u"Messages.", 16, 18,
                          [this](qint32 id, const QString& text, qsizetype line, bool end) {
                              storeLocation(id, text, line, end);
                          });
    }

    void storeMessage(qint32 id, QString text, qsizetype headerLine, bool quietIfEmpty)
    {
        if (text.endsWith(kLineBreak))
            text.chop(kLineBreak.size());
        if (text.isEmpty() && quietIfEmpty)
            return;
        if (m_messageIds.contains(id)) {
            warn(headerLine, QStringLiteral("Message %1 is listed twice; the second is left out.").arg(id));
            return;
        }
        m_messageIds.insert(id, true);
        m_r.messages.append({id, storedText(text)});
    }

    void readMessages()
    {
        readNumberedTexts(u"Message ", u"Connections from", 15, 17,
                          [this](qint32 id, const QString& text, qsizetype line, bool end) {
                              storeMessage(id, text, line, end);
                          });
    }

    void readConnections()
    {
        qint32 location = number(cols(current(), 24, 26));
        int exitCount = 0;
        while (next()) {
            const QStringView line = current();
            if (has(line, u"Connections from")) {
                location = number(cols(line, 24, 26));
                exitCount = 0;
                continue;
            }
            if (has(line, u"Word   ") || isVocabularyLine(line))
                return;
            const QStringView trimmed = trimmedBlanks(line);
            const QStringView word = trimmedBlanks(trimmed.left(4));
            if (word.isEmpty())
                continue;
            const qint32 destination = number(trimmed.right(3));
            if (++exitCount > kExitSlots) {
                warn(m_i, QStringLiteral("Location %1 has more than %2 exits; this one is left out.")
                              .arg(location).arg(kExitSlots));
                continue;
            }
            const auto found = m_locations.constFind(location);
            if (found == m_locations.cend()) {
                warn(m_i, QStringLiteral("Exit of location %1, which has no text before it, is left out.")
                              .arg(location));
                continue;
            }
            QStringList& exits = m_r.locations[*found].exits;
            while (exits.size() < exitCount)
                exits.append(QString());
            exits[exitCount - 1] = asciiLower(word) + u' ' + QString::number(destination);
        }
    }

    void readVocabulary()
    {
        bool opening = true;
        do {
            const QStringView line = current();
            if (!opening && (trimmedBlanks(line).isEmpty() || has(line, u"is init")))
                return;
            opening = false;
            m_r.words.append({number(cols(line, 12, 14)), asciiLower(trimmedBlanks(cols(line, 17, 20)))});
        } while (next());
    }

    Object* objectFor(qint32 id, const QString& what)
    {
        const auto found = m_objects.constFind(id);
        if (found == m_objects.cend()) {
            warn(m_i, QStringLiteral("%1 of object %2, which has no text before it, is left out.").arg(what).arg(id));
            return nullptr;
        }
        return &m_r.objects[*found];
    }

    void readStartLocation(QStringView line)
    {
        const qint32 id = number(cols(line, 14, 16));
        qint32 start = number(cols(line, 39, 42));
        if (cols(line, 39, 42) == u"ted.")
            start = kNotCreated;
        if (cols(line, 31, 34) == u"carr")
            start = kCarried;
        else if (cols(line, 31, 34) == u"worn")   // today's tool names it instead of giving 253
            start = kWorn;
        Object* object = objectFor(id, QStringLiteral("The start location"));
        if (!object)
            return;
        object->startLocation = start;
        if (start == kCarried)
            object->carried = true;
        if (start == kWorn)
            object->worn = true;
    }

    void readStartLocations()
    {
        readStartLocation(current());
        while (next()) {
            const QStringView line = current();
            if (trimmedBlanks(line).isEmpty() || has(line, u"System mess") || has(line, u"named"))
                return;
            readStartLocation(line);
        }
    }

    void readSystemMessages()
    {
        m_systemMessagesRead = true;
        // The line after the heading is not part of the block.
        if (!next() || !next())
            return;
        bool open = false;
        qint32 id = 0;
        qsizetype headerLine = m_i;
        QString text;
        // The end of the block (or of the listing) keeps an empty message out; the next
        // header or a "static char" line stores it, empty or not.
        const auto finish = [&](bool atBlockEnd) {
            if (!open)
                return;
            open = false;
            if (text.endsWith(kLineBreak))
                text.chop(kLineBreak.size());
            if (text.isEmpty() && atBlockEnd)
                return;
            if (m_systemMessageIds.contains(id)) {
                warn(headerLine, QStringLiteral("System message %1 is listed twice; the second is left out.").arg(id));
            } else {
                m_systemMessageIds.insert(id, true);
                m_r.systemMessages.append({id, storedText(text)});
            }
            text.clear();
        };
        do {
            const QStringView line = current();
            if (has(line, u": System message")) {
                finish(false);
                open = true;
                id = number(cols(line, 21, 23));
                headerLine = m_i;
                text.clear();
                if (!has(line, u"#define"))
                    continue;
            }
            if (has(line, u"#define")) {
                finish(true);
                m_stop = true;
                return;
            }
            // Another part of the listing begins: it is handed on, not read as text.
            if (isAddressLine(line)) {
                finish(true);
                return;
            }
            const QStringView trimmed = trimmedBlanks(line);
            if (trimmed.isEmpty())
                continue;
            if (!open) {
                warn(m_i, QStringLiteral("Text that follows no system message header is left out."));
                continue;
            }
            text += trimmed;
            text += kLineBreak;
            if (has(line, u"static char"))
                finish(false);
        } while (next());
        finish(true);
    }

    void readObjectText()
    {
        const qint32 id = number(cols(current(), 14, 16));
        const qsizetype headerLine = m_i;
        QString text = storedText(QString());
        if (next())
            text = storedText(trimBlanks(current()));
        else
            warn(headerLine, QStringLiteral("Object %1 at the end of the listing has no text.").arg(id));
        if (text.size() > kObjectTextSize) {
            warn(headerLine, QStringLiteral("The text of object %1 is longer than %2 characters and is cut.")
                                 .arg(id).arg(kObjectTextSize));
            text = cut(text, kObjectTextSize);
        }
        if (m_objects.contains(id)) {
            warn(headerLine, QStringLiteral("Object %1 is listed twice; the second is left out.").arg(id));
            return;
        }
        m_objects.insert(id, m_r.objects.size());
        m_r.objects.append({id, text, {}, std::nullopt, false, false});
    }

    void readObjectWord(QStringView line)
    {
        const qint32 id = number(cols(line, 14, 16));
        QString word = trimBlanks(cols(line, 24, 29));
        if (word.isEmpty() || word == u"_")
            return;
        if (word.size() > kWordSize) {
            warn(m_i, QStringLiteral("The word \"%1\" of object %2 is longer than %3 characters and is cut.")
                          .arg(word).arg(id).arg(kWordSize));
            word = cut(word, kWordSize);
        }
        if (Object* object = objectFor(id, QStringLiteral("The word")))
            object->word = word;
    }

    // --- Entries -------------------------------------------------------------------------

    void tableHeader(bool events)
    {
        if (m_inActions)
            storeEntry();
        m_inEventTable = events;
        m_inStatusTable = !events;
        m_inConditions = false;
        m_inActions = false;
        m_conditions.clear();
        m_actions.clear();
    }

    void storeEntry()
    {
        if (m_conditions.isEmpty() && m_actions.isEmpty())
            return;
        const QString action = asciiLower(trimBlanks(m_conditions) + u' ' + trimBlanks(m_actions));
        const QString word1 = pooled(asciiLower(m_word1)), word2 = pooled(asciiLower(m_word2));
        if (m_inEventTable)
            m_r.events.append({word1, word2, kUnknownWord, kUnknownWord, action});
        if (m_inStatusTable)
            m_r.status.append({pooled(word1 + u' ' + word2), action});
        m_conditions.clear();
        m_actions.clear();
        m_inConditions = false;
        m_inActions = false;
    }

    // Entries use few distinct words: each is held once and shared by every entry that has it.
    QSet<QString> m_words;
    QString pooled(const QString& text)
    {
        return *m_words.insert(text);
    }

    void readEntryHeader(QStringView line)
    {
        storeEntry();
        // Today's tool leaves the "any word" blank, so the marker moves into the word columns:
        // what stands at or after it is no word.
        const QStringView words = line.left(line.indexOf(u"Conditions:"));
        const auto word = [](QStringView text) {
            const QStringView w = trimmedBlanks(text);
            return w.isEmpty() ? QStringLiteral("_") : w.toString();
        };
        m_word1 = word(cols(words, 7, 10));
        m_word2 = word(cols(words, 12, 15));
        m_inConditions = true;
        m_inActions = false;
    }

    // A number of a condition or action line, read from its columns from..to but taken whole
    // wherever its digits begin and end: today's tool puts an action's second number one
    // column to the left of where the old one did. `floor` is the first column it may use.
    QString field(QStringView line, qsizetype from, qsizetype to, qsizetype floor, qsizetype* end)
    {
        const QStringView slice = cols(line, from, to);
        qsizetype b = 0, e = slice.size();
        while (b < e && slice[b] == u' ')
            ++b;
        while (e > b && slice[e - 1] == u' ')
            --e;
        qsizetype start = from - 1 + b, stop = from - 1 + e;   // indexes into the line
        if (end)
            *end = qMax(floor - 1, stop);
        if (b == e)
            return {};
        for (qsizetype i = start; i < stop; ++i) {
            if (!isDigit(line[i]))
                return line.mid(start, stop - start).toString();
        }
        while (start > floor - 1 && isDigit(line[start - 1]))
            --start;
        while (stop < line.size() && isDigit(line[stop]))
            ++stop;
        if (end)
            *end = stop;
        const QStringView digits = line.mid(start, stop - start);
        if (digits.size() <= 3)
            return digits.toString();
        const qint32 value = digits.size() > 9 ? 255 : qMin(digits.toInt(), 255);
        warn(m_i, QStringLiteral("The number %1 is wider than its column and is read as %2.")
                      .arg(cut(digits.toString(), 20)).arg(value));
        return QString::number(value);
    }

    void readCondition(QStringView line)
    {
        const QString name = trimBlanks(cols(line, 21, 28));
        qsizetype argumentEnd = 0;
        const QString argument = field(line, 29, 31, 29, &argumentEnd);
        m_conditions += name + u' ' + argument + u' ';
        if (name == u"EQ" || name == u"GT" || name == u"LT") {
            const QString second = field(line, 34, 36, argumentEnd + 1, nullptr);
            // In place: an entry's text grows line by line, and the leading blanks go when
            // the entry is stored.
            chopTrailingBlanks(m_conditions);
            m_conditions += u'-' + second + u' ';
        }
    }

    void readAction(QStringView line)
    {
        const QString name = trimBlanks(cols(line, 21, 28));
        qsizetype argumentEnd = 0;
        const QString argument = field(line, 29, 31, 29, &argumentEnd);
        m_actions += name + u' ';
        if (!argument.isEmpty())
            m_actions += argument + u' ';
        if (name == u"SWAP" || name == u"PLACE" || name == u"PLUS" || name == u"MINUS" || name == u"LET") {
            const QString second = field(line, 35, 37, argumentEnd + 1, nullptr);
            chopTrailingBlanks(m_actions);
            m_actions += u'-' + second + u' ';
        }
    }

    // Every event word gets a number: the first vocabulary row that has it, 255 for "_" when
    // the vocabulary lacks it, -1 for any other missing word.
    void numberWords()
    {
        QHash<QString, qint32> first;
        for (const Word& w : std::as_const(m_r.words))
            first.insert(w.text, first.value(w.text, w.id));   // keeps the first row's number
        const auto lookUp = [&](const QString& word) {
            if (word.isEmpty())
                return kUnknownWord;
            const auto found = first.constFind(word);
            if (found != first.cend())
                return *found;
            return word == u"_" ? kAnyWord : kUnknownWord;
        };
        for (Event& e : m_r.events) {
            e.word1No = lookUp(e.word1);
            e.word2No = lookUp(e.word2);
        }
    }
};

} // namespace

Result readListing(QStringView text)
{
    TextLines lines(text);
    return Reader(lines).run();
}

Result readListing(QIODevice& device)
{
    if (device.isSequential())
        return readListing(device.readAll());
    const qint64 start = device.pos();
    {
        DeviceLines lines(device, false);
        Result r = Reader(lines).run();
        if (!lines.invalidUtf8())
            return r;
    }
    if (!device.seek(start))
        return {};
    DeviceLines lines(device, true);
    return Reader(lines).run();
}

Result readListing(const QByteArray& bytes)
{
    QByteArray shared = bytes;   // shares the bytes; the buffer only reads them
    QBuffer buffer(&shared);
    buffer.open(QIODevice::ReadOnly);
    return readListing(buffer);
}

} // namespace Listing
