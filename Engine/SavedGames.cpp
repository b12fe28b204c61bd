#include "Engine/StoryEngine.h"

#include "Common/Globals.h"
#include "Engine/Numbers.h"
#include "Platform/Prompts.h"

#include <limits>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The width of sav_name, in characters as the database counts them.
constexpr qsizetype SavedNameWidth = 50;

// Only one restore at a time waits for the chooser: the answer is one shared text.
bool restoreWaiting = false;

struct RestoreWait {
    RestoreWait() { restoreWaiting = true; }
    ~RestoreWait() { restoreWaiting = false; }
    RestoreWait(const RestoreWait&) = delete;
    RestoreWait& operator=(const RestoreWait&) = delete;
};

[[noreturn]] void typeMismatch()
{
    throw VbError(VbError::TypeMismatch, QStringLiteral("Type mismatch"));
}

qint32 longOf(const QVariant& v)
{
    if (v.isNull())
        throw VbError(VbError::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        typeMismatch();
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        Numbers::overflow();
    return qint32(n);
}

// A signed decimal whole number of the saved flags text.
qlonglong wholeNumber(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok)
        typeMismatch();
    return n;
}

struct SavedObject {
    qint32 id = 0;
    bool carried = false, worn = false;
    qint32 location = 0, startloc = 0;
};

} // namespace

QString StoryEngine::savedFlagsText() const
{
    QStringList entries;
    for (int i = 0; i < FlagCount; ++i)
        if (lFlags[i] != 0)
            entries << QString::number(i) + u':' + QString::number(lFlags[i]);
    return entries.join(QStringLiteral("  "));
}

void StoryEngine::SaveGame()
{
    StepRunner steps(QStringLiteral("SaveGame"));
    const std::optional<QString> answer = Prompts::host().input(
        {QStringLiteral("Please type the name of your saved game, type Quit if you do not want to save your game now"),
         QStringLiteral("Taleweave"), QStringLiteral("Save Game 1")});
    // Cancel in the name box is no name: nothing is saved.
    if (!answer)
        return;
    const QString name = *answer;
    if (name.toLower() == QStringLiteral("quit"))
        return;
    // A name the column cannot hold is refused before anything of the old position goes.
    if (steps.attempt([&] {
            if (name.toUcs4().size() > SavedNameWidth)
                throw VbError(VbError::ProviderError,
                              QStringLiteral("The name of a saved game can be at most %1 characters long.")
                                  .arg(SavedNameWidth));
        }) != StepRunner::Outcome::Done)
        return;

    // The old rows go and the new ones come in one transaction: a failure keeps the position
    // saved before under this name as it was. Retry runs the whole save again; Ignore or
    // Abort leave it unsaved, and then nothing claims that it was saved.
    const StepRunner::Outcome saved = steps.attempt([&] {
        if (!m_cn || !m_cn->isOpen())
            throw VbError(VbError::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
        Connection& cn = *m_cn;
        Transaction trans(cn);

        qint32 id = 0;
        Recordset same = cn.OpenRecordset(QStringLiteral("SELECT sav_id FROM Saves WHERE sav_name = ?"), {name});
        if (!same.isEOF()) {
            id = longOf(same.value(0));
        } else {
            const QVariant largest = cn.scalar(QStringLiteral("SELECT MAX(sav_id) FROM Saves"));
            id = largest.isNull() ? 1 : Numbers::add(longOf(largest), 1);
        }
        same.Close();

        cn.Execute(QStringLiteral("DELETE FROM Saves WHERE sav_name = ?"), {name});
        if (id > 0) {
            cn.Execute(QStringLiteral("DELETE FROM SavesObjects WHERE sav_id = ?"), {id});
            cn.Execute(QStringLiteral("DELETE FROM SavesFlags WHERE sav_id = ?"), {id});
        }
        cn.Execute(QStringLiteral("INSERT INTO Saves (sav_id, sav_name, sav_loc) VALUES (?, ?, ?)"),
                   {id, name, lCurrentLocation});
        for (const ObjectInfo& o : aObjects) {
            if (o.obj_desc.isEmpty())
                continue;
            cn.Execute(QStringLiteral("INSERT INTO SavesObjects (sav_id, obj_id, obj_desc, obj_name, obj_startloc, "
                                      "obj_location, obj_worn, obj_carried) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {id, o.obj_id, o.obj_desc, o.obj_name, o.obj_startloc, o.obj_location, o.obj_worn,
                        o.obj_carried});
        }
        const QString flags = savedFlagsText();
        if (!flags.isEmpty())
            cn.Execute(QStringLiteral("INSERT INTO SavesFlags (sav_id, sav_flags) VALUES (?, ?)"), {id, flags});
        trans.commit();
    });
    if (saved != StepRunner::Outcome::Done)
        return;
    WriteText(QStringLiteral("Game has been saved as ") + name + CRLF);
}

void StoryEngine::LoadGame()
{
    // A restore started while another waits for its chooser (a command typed meanwhile) has
    // no chooser of its own to wait for.
    if (restoreWaiting)
        return;
    StepRunner steps(QStringLiteral("LoadGame"));
    QString name;
    // The adventure file whose saved names the chooser lists.
    const QString listed = m_cn ? m_cn->path() : QString();
    {
        RestoreWait waiting;
        sSavedGameChoice.clear();
        bSavedGameChosen = false;
        // The chooser reads the saved names as it loads; a failure there is this restore's,
        // and without a chooser there is nothing to wait for.
        if (steps.attempt([&] {
                if (!m_cn || !m_cn->isOpen())
                    throw VbError(VbError::ObjectClosed,
                                  QStringLiteral("Operation is not allowed when the object is closed."));
                m_host.showSavedGameChooser();
            }) != StepRunner::Outcome::Done)
            return;
        while (sSavedGameChoice.isEmpty() && !bSavedGameChosen) {
            if (m_host.windowClosed())
                throw SessionEnded{};
            m_host.waitForEvents();
        }
        if (m_host.windowClosed())
            throw SessionEnded{};
        // Another adventure loaded while the chooser was open has other saved games: a name
        // picked from the earlier list is not looked for in it.
        if (!m_cn || m_cn->path() != listed)
            return;
        name = sSavedGameChoice;
        // Only the cancel answer stops here; a position that is itself named "Cancel" was
        // picked in the chooser, which marks its answer as a chosen name.
        if (!bSavedGameChosen && name.compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) == 0)
            return;
    }

    // Everything is read before anything changes, so a failed read leaves the play as it was.
    bool found = false;
    qint32 savId = 0, savLoc = 0;
    std::vector<SavedObject> objects;
    std::optional<QString> flags;
    if (!steps.run([&] {
            objects.clear();
            flags.reset();
            Recordset save =
                m_cn->OpenRecordset(QStringLiteral("SELECT sav_id, sav_loc FROM Saves WHERE sav_name = ?"), {name});
            found = !save.isEOF();
            if (!found)
                return;
            savId = longOf(save.value(0));
            savLoc = longOf(save.value(1));
            Recordset rows = m_cn->OpenRecordset(
                QStringLiteral("SELECT obj_id, obj_carried, obj_worn, obj_location, obj_startloc FROM SavesObjects "
                               "WHERE sav_id = ?"),
                {savId});
            for (; !rows.isEOF(); rows.MoveNext()) {
                SavedObject o;
                o.id = longOf(rows.value(0));
                o.carried = longOf(rows.value(1)) != 0;
                o.worn = longOf(rows.value(2)) != 0;
                o.location = longOf(rows.value(3));
                o.startloc = longOf(rows.value(4));
                objects.push_back(o);
            }
            Recordset flagRow =
                m_cn->OpenRecordset(QStringLiteral("SELECT sav_flags FROM SavesFlags WHERE sav_id = ?"), {savId});
            if (!flagRow.isEOF())
                flags = flagRow.value(0).toString();
        }))
        return;
    if (!found) {
        Prompts::msgBox(QStringLiteral("The saved game you have specified could not be found"),
                        Prompts::Buttons::OkOnly, Prompts::Icon::Exclamation, QStringLiteral("Load"));
        return;
    }

    for (const SavedObject& o : objects) {
        if (!steps.run([&] {
                checkObject(o.id);
                ObjectInfo& target = aObjects[o.id];
                target.obj_carried = o.carried;
                target.obj_worn = o.worn;
                target.obj_location = o.location;
                target.obj_startloc = o.startloc;
            }))
            return;
    }

    if (!MoveToLocation(savLoc, true))
        return;
    // The saved text holds only the flags that were not 0; every other flag was 0 then.
    lFlags.fill(0);
    if (flags) {
        QString text = *flags;
        RestoreSavedFlags(text);
    }
    WriteText(QStringLiteral("Game ") + name + QStringLiteral(" loaded"));
}

void StoryEngine::RestoreSavedFlags(QString& sFlagstr)
{
    StepRunner steps(QStringLiteral("RestoreSavedFlags"));
    while (!sFlagstr.isEmpty()) {
        const qsizetype colon = sFlagstr.indexOf(u':');
        if (colon < 0)
            return;
        const qsizetype blank = sFlagstr.indexOf(u' ', colon + 1);
        const QString number = sFlagstr.left(colon);
        const QString value = blank < 0 ? sFlagstr.mid(colon + 1) : sFlagstr.mid(colon + 1, blank - colon - 1);
        const bool go = steps.run([&] {
            const qlonglong flag = wholeNumber(number);
            if (flag < 0 || flag >= FlagCount)
                Numbers::subscriptOutOfRange();
            const qlonglong v = wholeNumber(value);
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                Numbers::overflow();
            lFlags[flag] = qint32(v);
        });
        if (!go)
            return;
        if (blank < 0) {
            sFlagstr.clear();
        } else {
            qsizetype next = blank;
            while (next < sFlagstr.size() && sFlagstr.at(next) == u' ')
                ++next;
            sFlagstr = sFlagstr.mid(next);
        }
    }
}
