#include "Engine/StoryEngine.h"

#include "Common/AdventureFile.h"
#include "Common/StepRunner.h"
#include "Common/Text.h"
#include "Engine/Numbers.h"
#include "Platform/Prompts.h"

namespace {

[[noreturn]] void invalidUseOfNull()
{
    throw VbError(VbError::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
}

// A number column's value; a Null is error 94.
qint32 numberOf(const QVariant& v)
{
    if (v.isNull())
        invalidUseOfNull();
    return qint32(v.toLongLong());
}

QString textOf(const QVariant& v)
{
    if (v.isNull())
        invalidUseOfNull();
    return v.toString();
}

// A colour kept as decimal text: blue, green and red bytes, red lowest.
QColor colourOf(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw VbError(VbError::TypeMismatch, QStringLiteral("Type mismatch"));
    if (v < 0 || v > 0xFFFFFF)
        Numbers::overflow();
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Reads every row of a query in one pass, each row's values as steps of the procedure;
// an abort ends this table only.
void eachRow(Connection& cn, const QString& procedure, const QString& sql, int maxRows,
             const std::function<void(Recordset&, int, StepRunner&)>& store)
{
    StepRunner steps(procedure);
    Recordset rs;
    if (!steps.run([&] { rs = cn.OpenRecordset(sql); }))
        return;
    for (int i = 0; !rs.isEOF() && (maxRows < 0 || i < maxRows) && !steps.aborted(); ++i, rs.MoveNext())
        store(rs, i, steps);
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
    eachRow(*m_cn, QStringLiteral("PopulateStatusArray"), QStringLiteral("SELECT * FROM Status ORDER BY evt_id"), -1,
            [this](Recordset& rs, int i, StepRunner& steps) {
                steps.run([&] {
                    if (i >= TableSize)
                        Numbers::subscriptOutOfRange();
                    sStatusAction[i] = textOf(rs.value(QStringLiteral("evt_action")));
                });
            });
}

void StoryEngine::PopulateEventArray()
{
    eachRow(*m_cn, QStringLiteral("PopulateEventArray"), QStringLiteral("SELECT * FROM Events ORDER BY evt_id"), -1,
            [this](Recordset& rs, int i, StepRunner& steps) {
                const auto entry = [&](auto store) {
                    steps.run([&] {
                        if (i >= TableSize)
                            Numbers::subscriptOutOfRange();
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
    eachRow(*m_cn, QStringLiteral("PopulateLocations"), QStringLiteral("SELECT * FROM Locations ORDER BY rowid"), -1,
            [this](Recordset& rs, int, StepRunner& steps) {
                qint32 n = 0;
                if (steps.attempt([&] { n = numberOf(rs.value(QStringLiteral("loc_id"))); }) != StepRunner::Outcome::Done)
                    return;
                // A Null leaves the element as it was.
                const auto store = [&](QString& element, const QVariant& v) {
                    steps.run([&] {
                        if (n < 0 || n > 255)
                            Numbers::subscriptOutOfRange();
                        if (!v.isNull())
                            element = v.toString();
                    });
                };
                store(sLocDesc[qBound(0, n, 255)], rs.value(QStringLiteral("loc_desc")));
                for (int k = 1; k <= 12; ++k)
                    store(sLocExit[k - 1][qBound(0, n, 255)], rs.value(QStringLiteral("loc_exit%1").arg(k)));
            });
}

void StoryEngine::PopulateWords()
{
    eachRow(*m_cn, QStringLiteral("PopulateWords"), QStringLiteral("SELECT * FROM Words ORDER BY rowid"), 256,
            [this](Recordset& rs, int i, StepRunner& steps) {
                steps.run([&] {
                    const QVariant id = rs.value(QStringLiteral("wrd_id"));
                    const QVariant text = rs.value(QStringLiteral("wrd_text"));
                    sVocab[i] = (id.isNull() ? QString() : QString::number(id.toLongLong())) + u' '
                                + (text.isNull() ? QString() : text.toString());
                });
            });
}

void StoryEngine::PopulateMessages()
{
    eachRow(*m_cn, QStringLiteral("PopulateMessages"), QStringLiteral("SELECT * FROM Messages ORDER BY rowid"), -1,
            [this](Recordset& rs, int, StepRunner& steps) {
                steps.run([&] {
                    const qint32 n = numberOf(rs.value(QStringLiteral("msg_id")));
                    if (n < 0 || n > 255)
                        Numbers::subscriptOutOfRange();
                    sMessages[n] = textOf(rs.value(QStringLiteral("msg_text")));
                });
            });
}

void StoryEngine::PopulateSysMsg()
{
    eachRow(*m_cn, QStringLiteral("PopulateSysMsg"), QStringLiteral("SELECT * FROM SysMsg ORDER BY rowid"), 256,
            [this](Recordset& rs, int, StepRunner& steps) {
                steps.run([&] {
                    const qint32 n = numberOf(rs.value(QStringLiteral("sys_id")));
                    if (n < 0 || n > 255)
                        Numbers::subscriptOutOfRange();
                    sSysMsgs[n] = textOf(rs.value(QStringLiteral("sys_msg")));
                });
            });
}

void StoryEngine::PopulateObjects()
{
    eachRow(*m_cn, QStringLiteral("PopulateObjects"), QStringLiteral("SELECT * FROM Objects ORDER BY rowid"), 256,
            [this](Recordset& rs, int, StepRunner& steps) {
                qint32 n = 0;
                if (steps.attempt([&] { n = numberOf(rs.value(QStringLiteral("obj_id"))); }) != StepRunner::Outcome::Done)
                    return;
                const auto store = [&](auto body) {
                    steps.run([&] {
                        if (n < 0 || n > 255)
                            Numbers::subscriptOutOfRange();
                        body(aObjects[n]);
                    });
                };
                store([n](ObjectInfo& o) { o.obj_id = n; });
                store([&](ObjectInfo& o) { o.obj_desc = textOf(rs.value(QStringLiteral("obj_desc"))); });
                store([&](ObjectInfo& o) {
                    o.obj_startloc = numberOf(rs.value(QStringLiteral("obj_startloc")));
                    o.obj_location = o.obj_startloc;
                });
                store([&](ObjectInfo& o) { o.obj_carried = rs.value(QStringLiteral("obj_carried")).toInt() != 0; });
                store([&](ObjectInfo& o) { o.obj_worn = rs.value(QStringLiteral("obj_worn")).toInt() != 0; });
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
