#include "Engine/StoryEngine.h"

#include "Common/Format/AdventureFile.h"
#include "Common/ColourValue.h"
#include "Common/StepRunner.h"
#include "Common/Text.h"
#include "Engine/Numbers.h"
#include "Platform/Prompts.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <optional>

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
    return v.toString();
}

// A colour kept as decimal text: blue, green and red bytes, red lowest.
QColor colourOf(const QString& text)
{
    return ColourValue::toColour(ColourValue::ofText(text));
}

// One forward pass over a query's rows: only the current row is held, however long the
// table. A column that the query does not have is an error, as a recordset reports it.
class Rows {
public:
    explicit Rows(QSqlQuery query) : m_query(std::move(query)), m_record(m_query.record()) {}

    // Steps to the next row; false at the end. A read that fails is reported, not taken for
    // the end of the table.
    bool next()
    {
        if (m_query.next())
            return true;
        const QSqlError error = m_query.lastError();
        if (error.isValid())
            throw VbError(VbError::ProviderError,
                          error.databaseText().isEmpty() ? error.text() : error.databaseText());
        return false;
    }

    QVariant value(const QString& name) const
    {
        const int i = m_record.indexOf(name);
        if (i < 0)
            throw VbError::itemNotFound();
        return m_query.value(i);
    }

private:
    QSqlQuery m_query;
    QSqlRecord m_record;
};

// Reads a query's rows in one pass, each row's values as steps of the procedure; an abort
// ends this table only. With a row limit the query itself asks for no more rows than that.
void eachRow(Connection& cn, QHash<QString, qint64>& fetched, const QString& procedure, QString sql, int maxRows,
             const std::function<void(const Rows&, int, StepRunner&)>& store)
{
    StepRunner steps(procedure);
    QVariantList params;
    if (maxRows >= 0) {
        sql += QStringLiteral(" LIMIT ?");
        params << maxRows;
    }
    qint64 count = 0;
    std::optional<Rows> rows;
    if (steps.run([&] { rows.emplace(cn.run(sql, params)); })) {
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
    ConnectionPtr cn;
    if (steps.attempt([&] { cn = AdventureFile::open(sFilename); }) != StepRunner::Outcome::Done)
        return false;
    m_cn = cn;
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
            QStringLiteral("SELECT * FROM Status ORDER BY evt_id"), -1,
            [this](const Rows& rs, int i, StepRunner& steps) {
                steps.run([&] {
                    if (i >= TableSize)
                        throw VbError::subscriptOutOfRange();
                    sStatusAction[i] = textOf(rs.value(QStringLiteral("evt_action")));
                });
            });
}

void StoryEngine::PopulateEventArray()
{
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateEventArray"),
            QStringLiteral("SELECT * FROM Events ORDER BY evt_id"), -1,
            [this](const Rows& rs, int i, StepRunner& steps) {
                const auto entry = [&](auto store) {
                    steps.run([&] {
                        if (i >= TableSize)
                            throw VbError::subscriptOutOfRange();
                        store();
                    });
                };
                entry([&] { iEvtWord1No[i] = Numbers::shortOf(numberOf(rs.value(QStringLiteral("evt_word1no")))); });
                entry([&] { iEvtWord2No[i] = Numbers::shortOf(numberOf(rs.value(QStringLiteral("evt_word2no")))); });
                entry([&] { sEvtAction[i] = textOf(rs.value(QStringLiteral("evt_action"))); });
            });
}

void StoryEngine::PopulateLocations()
{
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateLocations"),
            QStringLiteral("SELECT * FROM Locations ORDER BY rowid"), -1,
            [this](const Rows& rs, int, StepRunner& steps) {
                qint32 n = 0;
                if (steps.attempt([&] { n = numberOf(rs.value(QStringLiteral("loc_id"))); }) != StepRunner::Outcome::Done)
                    return;
                // A Null leaves the element as it was.
                const auto store = [&](QString& element, const QString& column) {
                    steps.run([&] {
                        if (n < 0 || n > 255)
                            throw VbError::subscriptOutOfRange();
                        const QVariant v = rs.value(column);
                        if (!v.isNull())
                            element = v.toString();
                    });
                };
                store(sLocDesc[qBound(0, n, 255)], QStringLiteral("loc_desc"));
                for (int k = 1; k <= 12; ++k)
                    store(sLocExit[k - 1][qBound(0, n, 255)], QStringLiteral("loc_exit%1").arg(k));
            });
}

void StoryEngine::PopulateWords()
{
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateWords"),
            QStringLiteral("SELECT * FROM Words ORDER BY rowid"), 256,
            [this](const Rows& rs, int i, StepRunner& steps) {
                steps.run([&] {
                    const QVariant id = rs.value(QStringLiteral("wrd_id"));
                    const QVariant text = rs.value(QStringLiteral("wrd_text"));
                    sVocab[i] = (id.isNull() ? QString() : QString::number(numberOf(id))) + u' '
                                + (text.isNull() ? QString() : text.toString());
                });
            });
}

void StoryEngine::PopulateMessages()
{
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateMessages"),
            QStringLiteral("SELECT * FROM Messages ORDER BY rowid"), -1,
            [this](const Rows& rs, int, StepRunner& steps) {
                steps.run([&] {
                    const qint32 n = numberOf(rs.value(QStringLiteral("msg_id")));
                    if (n < 0 || n > 255)
                        throw VbError::subscriptOutOfRange();
                    sMessages[n] = textOf(rs.value(QStringLiteral("msg_text")));
                });
            });
}

void StoryEngine::PopulateSysMsg()
{
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateSysMsg"),
            QStringLiteral("SELECT * FROM SysMsg ORDER BY rowid"), 256,
            [this](const Rows& rs, int, StepRunner& steps) {
                steps.run([&] {
                    const qint32 n = numberOf(rs.value(QStringLiteral("sys_id")));
                    if (n < 0 || n > 255)
                        throw VbError::subscriptOutOfRange();
                    sSysMsgs[n] = textOf(rs.value(QStringLiteral("sys_msg")));
                });
            });
}

void StoryEngine::PopulateObjects()
{
    eachRow(*m_cn, m_rowsFetched, QStringLiteral("PopulateObjects"),
            QStringLiteral("SELECT * FROM Objects ORDER BY rowid"), 256,
            [this](const Rows& rs, int, StepRunner& steps) {
                qint32 n = 0;
                if (steps.attempt([&] { n = numberOf(rs.value(QStringLiteral("obj_id"))); }) != StepRunner::Outcome::Done)
                    return;
                const auto store = [&](auto body) {
                    steps.run([&] {
                        if (n < 0 || n > 255)
                            throw VbError::subscriptOutOfRange();
                        body(aObjects[n]);
                    });
                };
                store([n](ObjectInfo& o) { o.obj_id = n; });
                store([&](ObjectInfo& o) { o.obj_desc = textOf(rs.value(QStringLiteral("obj_desc"))); });
                store([&](ObjectInfo& o) {
                    o.obj_startloc = numberOf(rs.value(QStringLiteral("obj_startloc")));
                    o.obj_location = o.obj_startloc;
                });
                store([&](ObjectInfo& o) { o.obj_carried = yesNoOf(rs.value(QStringLiteral("obj_carried"))); });
                store([&](ObjectInfo& o) { o.obj_worn = yesNoOf(rs.value(QStringLiteral("obj_worn"))); });
                store([&](ObjectInfo& o) {
                    const QString name = rs.value(QStringLiteral("obj_name")).toString();
                    if (!name.isEmpty())
                        o.obj_name = name.toLower();
                });
                store([&](ObjectInfo& o) {
                    if (o.obj_startloc == Worn || o.obj_startloc == Carried)
                        SetFlagValue(FLAG_CARRIED, 1, QStringLiteral("+"));
                });
            });
}
