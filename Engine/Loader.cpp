#include "Engine/StoryEngine.h"

#include "Common/Format/AdventureFile.h"
#include "Common/ColourValue.h"
#include "Common/StepRunner.h"
#include "Common/Text.h"
#include "Engine/Numbers.h"
#include "Platform/Prompts.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// The whole number that a number column's value holds: an integer, a real without a
// fraction, or a text of nothing but digits after an optional minus. Anything else is
// error 13; a number beyond 64 bits is error 6.
qint64 wholeNumberOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isnan(d) || d != std::trunc(d))
            throw VbError::typeMismatch();
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw VbError::overflow();
        return qint64(d);
    }
    case QMetaType::QString: {
        const QString text = v.toString();
        const qsizetype first = text.startsWith(u'-') ? 1 : 0;
        if (text.size() == first)
            throw VbError::typeMismatch();
        for (qsizetype i = first; i < text.size(); ++i)
            if (text[i] < u'0' || text[i] > u'9')
                throw VbError::typeMismatch();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!ok) // nothing but digits: only their size can fail
            throw VbError::overflow();
        return n;
    }
    default:
        throw VbError::typeMismatch();
    }
}

// A number column's value; a Null is error 94, a value beyond 32 bits error 6.
qint32 numberOf(const QVariant& v)
{
    if (v.isNull())
        throw VbError::invalidUseOfNull();
    return Numbers::longOf(wholeNumberOf(v));
}

// A yes/no column's value: any whole number but 0 is yes, and a Null is no.
bool yesNoOf(const QVariant& v)
{
    return !v.isNull() && wholeNumberOf(v) != 0;
}

QString textOf(const QVariant& v)
{
    if (v.isNull())
        throw VbError::invalidUseOfNull();
    if (v.typeId() == QMetaType::QString) // what a text column holds: no conversion to look up
        return *static_cast<const QString*>(v.constData());
    return v.toString();
}

// A colour kept as decimal text: blue, green and red bytes, red lowest.
QColor colourOf(const QString& text)
{
    return ColourValue::toColour(ColourValue::ofText(text));
}

// One forward pass over a table's rows: only the current row is held, however long the
// table, and the columns a procedure reads are found once. A column that the table does not
// have is an error when its value is asked for, as a recordset reports it.
class Rows {
public:
    Rows(RowReader reader, const QStringList& columns) : m_reader(std::move(reader))
    {
        m_index.reserve(columns.size());
        for (const QString& c : columns)
            m_index.push_back(m_reader.column(c));
    }

    // Steps to the next row; false at the end. A read that fails is reported, not taken for
    // the end of the table.
    bool next() { return m_reader.next(); }

    // The value of the procedure's column `k`, in the order the procedure named them.
    QVariant value(int k) const
    {
        const int i = m_index[std::size_t(k)];
        if (i < 0)
            throw VbError::itemNotFound();
        return m_reader.value(i);
    }

private:
    RowReader m_reader;
    std::vector<int> m_index;
};

// What one loading procedure reads: its table's rows in `order`, and of them only `columns`.
struct TableRead {
    const char* table;
    QStringList columns;
    const char* order;
};

// Reads a table's rows in one pass, each row's values as steps of the procedure; an abort
// ends this table only. With a row limit the query itself asks for no more rows than that.
// Only the procedure's columns are read. When they cannot be (a column is missing, say), the
// whole rows are read instead, so that what fails is reported where the procedure meets it.
template <typename Store>
void eachRow(Connection& cn, QHash<QString, qint64>& fetched, const QString& procedure, const TableRead& read,
             int maxRows, const Store& store)
{
    StepRunner steps(procedure);
    const QString tail = QStringLiteral(" FROM %1 ORDER BY %2%3")
                             .arg(QLatin1String(read.table), QLatin1String(read.order),
                                  maxRows >= 0 ? QStringLiteral(" LIMIT ?") : QString());
    QVariantList params;
    if (maxRows >= 0)
        params << maxRows;
    qint64 count = 0;
    std::optional<Rows> rows;
    try {
        rows.emplace(cn.read(QStringLiteral("SELECT ") + read.columns.join(QStringLiteral(", ")) + tail, params),
                     read.columns);
    } catch (const VbError&) {
        // Reported below, by the read of the whole rows, if it fails there too.
    }
    if (rows || steps.run([&] { rows.emplace(cn.read(QStringLiteral("SELECT *") + tail, params), read.columns); })) {
        for (int i = 0; !steps.aborted(); ++i) {
            bool more = false;
            if (!steps.run([&] { more = rows->next(); }) || !more)
                break;
            ++count;
            store(*rows, i, steps);
        }
    }
    fetched.insert(procedure, count);
}

} // namespace

void StoryEngine::LoadScrivoGame(const QString& sFilename)
{
    m_sessionEnded = false;
    m_history.clear();
    if (m_settings.authoring) {
        sAdventureFile = sFilename;
        bDebugWindow = false;
    }
    if (!loadAdventure(sFilename))
        return;
    ReDrawLocation(lCurrentLocation);
    ProcessStatusTable();
    m_host.setInputText(QString());
    m_host.setInputEnabled(true);
    m_host.focusInput();
}

bool StoryEngine::loadAdventure(const QString& sFilename)
{
    StepRunner steps(QStringLiteral("LoadScrivoGame"));
    if (trimBlanks(sFilename).isEmpty())
        return false;

    // The engine plays through a connection of its own, opened by path; the database
    // password comes from its setting.
    AdventureFile::Opened opened;
    if (steps.attempt([&] {
            if (m_settings.playsReadOnlyFiles)
                opened = AdventureFile::openForPlaying(sFilename);
            else
                opened.cn = AdventureFile::open(sFilename);
        }) != StepRunner::Outcome::Done)
        return false;
    m_cn = opened.cn;
    m_readOnlyFile = opened.readOnly;
    m_savedGames.reset();
    m_fingerprint.clear();
    sConnect = AdventureFile::openText(sFilename);

    Recordset sys;
    if (!steps.run([&] { sys = m_cn->OpenRecordset(QStringLiteral("SELECT * FROM Sys ORDER BY rowid LIMIT 1")); }))
        return false;
    if (sys.isEOF()) {
        Prompts::msgBox(QStringLiteral("Adventure has no system settings, please enter details before running the adventure"),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Information, QStringLiteral("Error"));
        return false;
    }
    const auto field = [&sys](const char* name) { return sys.value(QString::fromLatin1(name)); };
    const bool go = steps.run([&] {
        const QString font = field("sys_defaultfont").toString();
        if (!font.isEmpty())
            m_host.setTextFont(StoryHost::AllText, font, numberOf(field("sys_fontsize")));
    }) && steps.run([&] {
        const QString fore = field("sys_forecolor").toString();
        if (!fore.isEmpty())
            m_host.setForeColour(StoryHost::AllText, colourOf(fore));
    }) && steps.run([&] {
        const QString back = field("sys_backcolor").toString();
        if (!back.isEmpty())
            m_host.setBackColour(StoryHost::AllText, colourOf(back));
    }) && steps.run([&] {
        lConveyable = numberOf(field("sys_objcarried"));
        SetFlagValue(FLAG_CARRY_LIMIT, lConveyable, QStringLiteral("="));
    }) && steps.run([&] {
        lCurrentLocation = numberOf(field("sys_startlocation"));
        SetFlagValue(FLAG_LOCATION, lCurrentLocation, QStringLiteral("="));
    }) && steps.run([&] {
        WriteText(field("sys_writtenby").toString() + QStringLiteral(" Presents ") + field("sys_advname").toString()
                  + QStringLiteral("\r\n"));
    }) && steps.run([&] {
        m_host.setCaption(m_settings.windowCaption + QStringLiteral("   ") + field("sys_advname").toString());
    });
    sys.Close();
    if (!go)
        return false;

    m_host.setBusy(true);
    // A smaller adventure must not keep, and play, what an earlier one left behind.
    clearContent();
    m_rowsFetched.clear();
    PopulateStatusArray();
    PopulateEventArray();
    PopulateLocations();
    PopulateWords();
    PopulateMessages();
    PopulateSysMsg();
    PopulateObjects();
    m_host.setBusy(false);
    return true;
}

void StoryEngine::PopulateStatusArray()
{
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateStatusArray"),
            {"Status", {QStringLiteral("evt_action")}, "evt_id"}, -1, [this](const Rows& rs, int i, StepRunner& steps) {
                steps.run([&] {
                    if (i >= TableSize)
                        throw VbError::subscriptOutOfRange();
                    sStatusAction[i] = textOf(rs.value(0));
                });
            });
}

void StoryEngine::PopulateEventArray()
{
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateEventArray"),
            {"Events", {QStringLiteral("evt_word1no"), QStringLiteral("evt_word2no"), QStringLiteral("evt_action")},
             "evt_id"},
            -1, [this](const Rows& rs, int i, StepRunner& steps) {
                const auto entry = [&](auto store) {
                    steps.run([&] {
                        if (i >= TableSize)
                            throw VbError::subscriptOutOfRange();
                        store();
                    });
                };
                entry([&] { iEvtWord1No[i] = Numbers::shortOf(numberOf(rs.value(0))); });
                entry([&] { iEvtWord2No[i] = Numbers::shortOf(numberOf(rs.value(1))); });
                entry([&] { sEvtAction[i] = textOf(rs.value(2)); });
            });
}

void StoryEngine::PopulateLocations()
{
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("loc_id"), QStringLiteral("loc_desc")};
        for (int k = 1; k <= 12; ++k)
            c << QStringLiteral("loc_exit%1").arg(k);
        return c;
    }();
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateLocations"), {"Locations", columns, "rowid"}, -1,
            [this](const Rows& rs, int, StepRunner& steps) {
                qint32 n = 0;
                if (steps.attempt([&] { n = numberOf(rs.value(0)); }) != StepRunner::Outcome::Done)
                    return;
                // A Null leaves the element as it was.
                const auto store = [&](QString& element, int column) {
                    steps.run([&] {
                        if (n < 0 || n > 255)
                            throw VbError::subscriptOutOfRange();
                        const QVariant v = rs.value(column);
                        if (!v.isNull())
                            element = v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : v.toString();
                    });
                };
                store(sLocDesc[qBound(0, n, 255)], 1);
                for (int k = 1; k <= 12; ++k)
                    store(sLocExit[k - 1][qBound(0, n, 255)], 1 + k);
            });
}

void StoryEngine::PopulateWords()
{
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateWords"),
            {"Words", {QStringLiteral("wrd_id"), QStringLiteral("wrd_text")}, "rowid"}, 256,
            [this](const Rows& rs, int i, StepRunner& steps) {
                steps.run([&] {
                    const QVariant id = rs.value(0);
                    const QVariant text = rs.value(1);
                    // "number text", built in one piece.
                    char digits[16];
                    const int n = id.isNull() ? 0 : std::snprintf(digits, sizeof digits, "%d", int(numberOf(id)));
                    const QString word = text.isNull() ? QString() : text.toString();
                    QString entry;
                    entry.reserve(n + 1 + word.size());
                    entry.append(QLatin1StringView(digits, n)).append(u' ').append(word);
                    sVocab[i] = std::move(entry);
                });
            });
}

void StoryEngine::PopulateMessages()
{
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateMessages"),
            {"Messages", {QStringLiteral("msg_id"), QStringLiteral("msg_text")}, "rowid"}, -1,
            [this](const Rows& rs, int, StepRunner& steps) {
                steps.run([&] {
                    const qint32 n = numberOf(rs.value(0));
                    if (n < 0 || n > 255)
                        throw VbError::subscriptOutOfRange();
                    sMessages[n] = textOf(rs.value(1));
                });
            });
}

void StoryEngine::PopulateSysMsg()
{
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateSysMsg"),
            {"SysMsg", {QStringLiteral("sys_id"), QStringLiteral("sys_msg")}, "rowid"}, 256,
            [this](const Rows& rs, int, StepRunner& steps) {
                steps.run([&] {
                    const qint32 n = numberOf(rs.value(0));
                    if (n < 0 || n > 255)
                        throw VbError::subscriptOutOfRange();
                    sSysMsgs[n] = textOf(rs.value(1));
                });
            });
}

void StoryEngine::PopulateObjects()
{
    // In the order they are read.
    enum { ColId, ColDesc, ColStartLoc, ColCarried, ColWorn, ColName };
    static const QStringList columns{QStringLiteral("obj_id"),      QStringLiteral("obj_desc"),
                                     QStringLiteral("obj_startloc"), QStringLiteral("obj_carried"),
                                     QStringLiteral("obj_worn"),     QStringLiteral("obj_name")};
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateObjects"), {"Objects", columns, "rowid"}, 256,
            [this](const Rows& rs, int, StepRunner& steps) {
                qint32 n = 0;
                if (steps.attempt([&] { n = numberOf(rs.value(ColId)); }) != StepRunner::Outcome::Done)
                    return;
                const auto store = [&](auto body) {
                    steps.run([&] {
                        if (n < 0 || n > 255)
                            throw VbError::subscriptOutOfRange();
                        body(aObjects[n]);
                    });
                };
                store([n](ObjectInfo& o) { o.obj_id = n; });
                store([&](ObjectInfo& o) { o.obj_desc = textOf(rs.value(ColDesc)); });
                store([&](ObjectInfo& o) {
                    o.obj_startloc = numberOf(rs.value(ColStartLoc));
                    o.obj_location = o.obj_startloc;
                });
                store([&](ObjectInfo& o) { o.obj_carried = yesNoOf(rs.value(ColCarried)); });
                store([&](ObjectInfo& o) { o.obj_worn = yesNoOf(rs.value(ColWorn)); });
                store([&](ObjectInfo& o) {
                    const QString name = rs.value(ColName).toString();
                    if (!name.isEmpty())
                        o.obj_name = name.toLower();
                });
                store([&](ObjectInfo& o) {
                    if (o.obj_startloc == Worn || o.obj_startloc == Carried)
                        SetFlagValue(FLAG_CARRIED, 1, QStringLiteral("+"));
                });
            });
}
