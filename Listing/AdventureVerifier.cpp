/*
 * Runs a fixed series of checks over an open adventure and reports each problem as a log line
 * through the hooks, counting the warnings. It first reads the location numbers and the vocabulary
 * into sets. It then checks exits, object words and start locations, event words, and the single
 * Sys record, in that order, each inside a StepRunner step. A failed step, or a false return from
 * yield, ends the run with -1 and no closing lines. Word look-ups fold only A to Z, the same way
 * SQLite's lower() folds.
 */
#include "Listing/AdventureVerifier.h"

#include "Common/StepRunner.h"

#include <QSet>
#include <QSqlQuery>

namespace AdventureVerify {

namespace {

// Every log line ends with a CR LF pair.
const QString kBreak = QStringLiteral("\r\n");

// The vocabulary as SQLite's lower() sees it: only A-Z are folded (other letters stay), and
// the folded texts are compared exactly. One read of the table, then look-ups.
QString sqliteLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // Only ASCII capitals change: "LAMP" becomes "lamp", while "É" stays as it is.
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return out;
}

QSet<QString> vocabulary(Connection& cn)
{
    QSet<QString> words;
    QSqlQuery q = cn.run(QStringLiteral("SELECT wrd_text FROM Words WHERE wrd_text IS NOT NULL"));
    while (q.next())
        words.insert(sqliteLower(q.value(0).toString()));
    return words;
}

QSet<qint64> locationNumbers(Connection& cn)
{
    QSet<qint64> ids;
    // NULL ids are skipped because a NULL would convert to 0 and make location 0 look present.
    QSqlQuery q = cn.run(QStringLiteral("SELECT loc_id FROM Locations WHERE loc_id IS NOT NULL"));
    while (q.next())
        ids.insert(q.value(0).toLongLong());
    return ids;
}

bool emptyText(const QVariant& v)
{
    // NULL and the empty string both count as missing.
    return v.isNull() || v.toString().isEmpty();
}

} // namespace

qint32 verify(Connection& cn, const Hooks& hooks)
{
    // Either hook may be empty: no log hook means nothing is written, and no yield hook means the
    // run never stops.
    const auto append = [&](const QString& s) {
        if (hooks.append)
            hooks.append(s);
    };
    const auto yield = [&] { return !hooks.yield || hooks.yield(); };

    StepRunner steps(QStringLiteral("VerifyAdventure"));
    qint32 warnings = 0;
    bool stopped = false;
    const auto warn = [&](const QString& line) {
        append(line + kBreak);
        ++warnings;
    };

    append(QStringLiteral("Verify Started...") + kBreak + kBreak);

    // What the checks look up, read once: the location numbers and the vocabulary.
    QSet<qint64> locations;
    QSet<QString> words;
    const auto locationExists = [&](const QVariant& id) { return locations.contains(id.toLongLong()); };
    const auto wordExists = [&](const QString& word) { return words.contains(sqliteLower(word)); };
    // run returns false when a failure ends the step. The run then stops after only the opening
    // line.
    if (!steps.run([&] {
            locations = locationNumbers(cn);
            words = vocabulary(cn);
        }))
        return -1;

    // Exits. The rows are read first so that no query stays open while the run yields.
    if (!steps.run([&] {
            // Builds "loc_id, loc_exit1, …, loc_exit12", so value 0 is the id and values 1 to 12
            // are the exits.
            QString cols = QStringLiteral("loc_id");
            for (int i = 1; i <= 12; ++i)
                cols += QStringLiteral(", loc_exit%1").arg(i);
            QSqlQuery q = cn.run(QStringLiteral("SELECT %1 FROM Locations ORDER BY loc_id").arg(cols));
            while (!stopped && q.next()) {
                const QVariant locId = q.value(0);
                for (int slot = 1; slot <= 12; ++slot) {
                    const QVariant v = q.value(slot);
                    const QString exit = v.isNull() ? QString() : v.toString().trimmed();
                    // An exit reads as a word, a blank, then a destination. For example, "N 5" has
                    // its blank at 1, so the destination is "5". An exit with no blank gives -1
                    // and is not checked.
                    const qsizetype blank = exit.indexOf(u' ');
                    if (blank > 0) {
                        const QString dest = exit.mid(blank + 1);
                        bool isNumber = false;
                        // toInt fails on "5 x" or "cave", so anything other than one plain number
                        // takes the first warning.
                        const qint32 destNo = dest.toInt(&isNumber);
                        if (!isNumber) {
                            // A word or extra text where the number belongs: reported, not fatal.
                            warn(QStringLiteral("[Locations] - Exit from Location [%1] - %2 has no location number")
                                     .arg(locId.toString(), exit));
                        } else if (!locationExists(destNo)) {
                            warn(QStringLiteral("[Locations] - Exit from Location [%1] - %2 does not exist")
                                     .arg(locId.toString(), exit));
                        }
                    }
                    // Yields after every exit slot, twelve times per location. Stopping breaks the
                    // slot loop, and !stopped ends the row loop.
                    if (!yield()) {
                        stopped = true;
                        break;
                    }
                }
            }
        }) || stopped)
        return -1;

    if (!steps.run([&] {
            QSqlQuery q = cn.run(QStringLiteral("SELECT obj_id, obj_name, obj_startloc FROM Objects ORDER BY obj_id"));
            while (!stopped && q.next()) {
                const QString id = q.value(0).toString();
                const QVariant name = q.value(1);
                // An empty object name is not looked up.
                if (!emptyText(name) && !wordExists(name.toString()))
                    warn(QStringLiteral("[Objects] - Object [%1] - defined vocab word [%2] does not exist in vocab table")
                             .arg(id, name.toString()));
                const QVariant start = q.value(2);
                if (!start.isNull()) {
                    const qint64 loc = start.toLongLong();
                    // 252, 253 and 254 pass without a matching location; any other value must be
                    // one of the locations read at the start.
                    if (loc != 252 && loc != 253 && loc != 254 && !locationExists(start))
                        warn(QStringLiteral("[Objects] - Object [%1] - start location [%2] does not exist")
                                 .arg(id, start.toString()));
                }
                stopped = !yield();
            }
        }) || stopped)
        return -1;

    if (!steps.run([&] {
            QSqlQuery q = cn.run(QStringLiteral("SELECT evt_id, evt_word1, evt_word2 FROM Events ORDER BY evt_id"));
            while (!stopped && q.next()) {
                // Values 1 and 2 are the two event words, each checked on its own, so one event
                // can give two warnings.
                for (int col = 1; col <= 2; ++col) {
                    const QVariant word = q.value(col);
                    if (!emptyText(word) && !wordExists(word.toString()))
                        warn(QStringLiteral(
                                 "[Events] - Event [%1] - defined vocab word [%2] does not exist in vocab table")
                                 .arg(q.value(0).toString(), word.toString()));
                }
                stopped = !yield();
            }
        }) || stopped)
        return -1;

    // This step does not yield, so it is not followed by a stopped check.
    if (!steps.run([&] {
            QSqlQuery q = cn.run(QStringLiteral("SELECT sys_advname, sys_startlocation, sys_defaultfont, sys_fontsize, "
                                                "sys_backcolor, sys_forecolor FROM Sys LIMIT 1"));
            // A missing Sys row is logged but not counted as a warning, and the run still writes
            // its closing lines.
            if (!q.next()) {
                append(QStringLiteral("[System] - No system record found") + kBreak);
                return;
            }
            if (emptyText(q.value(0)))
                warn(QStringLiteral("[System] - No adventure name defined"));
            // 0 is an ordinary location; the start is missing when it holds no value, or when
            // the adventure has locations and none of them is the start.
            const QVariant start = q.value(1);
            // The result is NULL when the table has no rows. With no locations, start 0 passes;
            // with locations 1 and 2, start 0 warns.
            const bool hasLocations = !cn.scalar(QStringLiteral("SELECT 1 FROM Locations LIMIT 1")).isNull();
            if (start.isNull() || (hasLocations && !locationExists(start)))
                warn(QStringLiteral("[System] - No start location defined"));
            if (emptyText(q.value(2)))
                warn(QStringLiteral("[System] - No adventure default font defined"));
            // A font size of 0 counts as missing, the same as NULL.
            if (q.value(3).isNull() || q.value(3).toLongLong() == 0)
                warn(QStringLiteral("[System] - No adventure default font size defined"));
            if (emptyText(q.value(4)))
                warn(QStringLiteral("[System] - No adventure background colour defined"));
            if (emptyText(q.value(5)))
                warn(QStringLiteral("[System] - No adventure foreground colour defined"));
        }))
        return -1;

    // Reached only when every step ran, so the count shown here equals the return value.
    append(kBreak + QStringLiteral("Verify Complete...") + kBreak
           + QStringLiteral("There were %1 warning(s)").arg(warnings));
    return warnings;
}

} // namespace AdventureVerify
