/*
 * Computes a SHA-256 fingerprint over the rows of the playable tables, read in rowid order, and
 * finds the name an adventure gives itself. Writer holds one hash state and feeds it a
 * self-delimiting stream: a version string first, then for each table a 'T' name, an 'R' before
 * each row's values and an 'E' at its end. Each value carries a one-letter kind, and
 * variable-length data also carries its length. nameOf reads the first settings row's caption and
 * falls back to the file's base name.
 */
#include "Common/Format/AdventureFingerprint.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace AdventureFingerprint {

namespace {

// The columns text is spliced into the SELECT as it stands, so its order fixes the order in which
// values are hashed.
struct Table {
    const char* name;
    const char* columns;
};

// The playable tables and their columns, in a fixed order. The settings row leaves out the
// adventure's password: changing it changes nothing that a saved game depends on.
const Table Tables[] = {
    {"Sys", "sys_advname, sys_writtenby, sys_date, sys_startlocation, sys_objcarried, sys_defaultfont, "
            "sys_fontsize, sys_backcolor, sys_forecolor"},
    {"Locations", "loc_id, loc_desc, loc_exit1, loc_exit2, loc_exit3, loc_exit4, loc_exit5, loc_exit6, "
                  "loc_exit7, loc_exit8, loc_exit9, loc_exit10, loc_exit11, loc_exit12"},
    {"Objects", "obj_id, obj_desc, obj_name, obj_startloc, obj_carried, obj_worn"},
    {"Messages", "msg_id, msg_text"},
    {"Events", "evt_id, evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no"},
    {"Status", "evt_id, evt_word, evt_action"},
    {"SysMsg", "sys_id, sys_msg"},
    {"Words", "wrd_id, wrd_text"},
};

// Variable-length data is preceded by its length, so "ab" then "c" hashes differently from "a"
// then "bc".
class Writer {
public:
    void tag(char t) { m_hash.addData(QByteArrayView(&t, 1)); }
    void count(quint64 n)
    {
        // Big-endian makes the hashed bytes independent of the host's byte order; 5 becomes seven
        // zero bytes and then 0x05.
        const quint64 be = qToBigEndian(n);
        m_hash.addData(QByteArrayView(reinterpret_cast<const char*>(&be), sizeof be));
    }
    void bytes(char t, QByteArrayView data)
    {
        tag(t);
        count(quint64(data.size()));
        m_hash.addData(data);
    }
    void value(const QVariant& v)
    {
        // Null has its own tag and no payload, so it differs from 0 and from empty text.
        if (v.isNull()) {
            tag('N');
            return;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::ULongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            tag('I');
            // All integer kinds and bool share 'I', so true and the integer 1 give the same bytes.
            count(quint64(v.toLongLong()));
            return;
        case QMetaType::Double: {
            const double d = v.toDouble();
            quint64 bits = 0;
            // The double's bit pattern is hashed rather than a text form, so 0.0 and -0.0 differ.
            std::memcpy(&bits, &d, sizeof bits);
            tag('F');
            count(bits);
            return;
        }
        case QMetaType::QByteArray:
            bytes('B', v.toByteArray());
            return;
        default:
            // Every other type, dates included, is hashed as its UTF-8 text.
            bytes('S', v.toString().toUtf8());
            return;
        }
    }
    QString result() const { return QString::fromLatin1(m_hash.result().toHex()); }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

} // namespace

QString of(Connection& cn)
{
    Writer w;
    // Any other leading string would make every fingerprint differ.
    w.bytes('V', "taleweave-fingerprint-1");
    for (const Table& t : Tables) {
        w.bytes('T', t.name);
        // ORDER BY rowid makes the row order part of the fingerprint.
        RowReader rows = cn.read(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                     .arg(QLatin1String(t.columns), QLatin1String(t.name)));
        const int columns = rows.columnCount();
        while (rows.next()) {
            w.tag('R');
            for (int i = 0; i < columns; ++i)
                w.value(rows.value(i));
        }
        w.tag('E');
    }
    return w.result();
}

QString nameOf(Connection& cn)
{
    const QString caption =
        cn.scalar(QStringLiteral("SELECT sys_advname FROM Sys ORDER BY rowid LIMIT 1")).toString().trimmed();
    if (!caption.isEmpty())
        return caption;
    // For "/games/My.Tale.sk" this gives "My.Tale".
    return QFileInfo(cn.path()).completeBaseName();
}

} // namespace AdventureFingerprint
