/*
 * Turns an adventure's tables into the JSON the browser page reads, and writes a release folder
 * holding that page, its runtime and that JSON. value() maps each stored value to JSON.
 * tableJson() reads a table's columns, then its rows in rowid order. tablesJson() wraps the tables
 * in a header with format, version, name and fingerprint. release() checks the folder, then
 * gathers every file in memory: the page's files from the program's resources, the runtime (and
 * any module beside it) from disk, and the data. Only then does it check the places, make the
 * folder and hand all the files to FileReplacing together. Each failure becomes a Report whose
 * outcome and sentence say where it stopped.
 */
#include "Release/WebRelease.h"

#include "Common/Format/AdventureFingerprint.h"
#include "Common/Format/FileReplacing.h"
#include "Platform/Database/RowReader.h"
#include "Platform/Database/QtVbError.h"
#include "Platform/DataFiles.h"
#include "web/runtime/AdventureData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace WebRelease {

namespace {

using Json = nlohmann::ordered_json;

// The byte count is passed explicitly, so the std::string holds every byte of the UTF-8, an
// embedded NUL included.
std::string utf8(const QString& s)
{
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// A NULL becomes JSON null. A whole number within ±AdventureData::MaxPlainInteger stays a JSON
// number. A larger one becomes an object holding its decimal text, so MaxPlainInteger + 1 is
// written as {"int": "<its digits>"}. A Bool goes through toLongLong, so true is written as 1.
Json value(const QVariant& v)
{
    if (v.isNull())
        return nullptr;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool: {
        const qint64 n = v.toLongLong();
        if (n >= -AdventureData::MaxPlainInteger && n <= AdventureData::MaxPlainInteger)
            return n;
        return Json{{"int", std::to_string(n)}};
    }
    // An unsigned value is compared before any cast, so one above the qint64 range goes to the
    // text form instead of wrapping negative.
    case QMetaType::ULongLong: {
        const quint64 n = v.toULongLong();
        if (n <= quint64(AdventureData::MaxPlainInteger))
            return qint64(n);
        return Json{{"int", std::to_string(n)}};
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        // JSON has no number for NaN or the infinities, so they are written as tagged strings.
        if (std::isnan(d))
            return Json{{"real", "nan"}};
        if (std::isinf(d))
            return Json{{"real", d > 0 ? "inf" : "-inf"}};
        return Json{{"real", d}}; // written in its shortest form that reads back exactly
    }
    // The bytes go as lowercase hex, two digits a byte: 0x01 0xAB becomes "01ab".
    case QMetaType::QByteArray:
        return Json{{"blob", v.toByteArray().toHex().toStdString()}};
    // Text and every other type not named above go as the UTF-8 of their toString().
    default:
        return utf8(v.toString());
    }
}

// The columns of `table` in their order, as the file defines them.
QStringList columnsOf(Connection& cn, const QString& table)
{
    QStringList columns;
    RowReader info = cn.read(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (info.next())
        columns << info.value(0).toString();
    if (columns.isEmpty())
        throw VbError(VbError::ProviderError, QStringLiteral("The adventure has no table %1.").arg(table));
    return columns;
}

Json tableJson(Connection& cn, const QString& table)
{
    QStringList columns = columnsOf(cn, table);
    // Only the Sys table loses a column here: sys_password, matched in any letter case, is neither
    // selected nor named.
    if (table == QLatin1String("Sys"))
        columns.removeIf([](const QString& c) { return c.compare(QLatin1String("sys_password"), Qt::CaseInsensitive) == 0; });
    QStringList quoted;
    for (const QString& c : columns)
        quoted << Connection::quoted(c);
    // Each name is quoted through Connection::quoted. The select lists the columns in the order of
    // `columns`, so value i of a row belongs to the name at i of "columns".
    RowReader rows = cn.read(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                 .arg(quoted.join(QStringLiteral(", ")), Connection::quoted(table)));
    Json names = Json::array();
    for (const QString& c : columns)
        names.push_back(utf8(c));
    Json out = Json::array();
    while (rows.next()) {
        Json row = Json::array();
        for (int i = 0; i < columns.size(); ++i)
            row.push_back(value(rows.value(i)));
        out.push_back(std::move(row));
    }
    // Each table becomes an object of its name, its column names and its rows, each row an array
    // in column order.
    return Json{{"name", utf8(table)}, {"columns", std::move(names)}, {"rows", std::move(out)}};
}

QByteArray resource(const QString& name)
{
    // The page's files are compiled into the program under the resource prefix :/web/; a name that
    // is not there is a PathFileAccessError.
    QFile f(QStringLiteral(":/web/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw VbError(VbError::PathFileAccessError, QStringLiteral("The page's file %1 is missing from this program.").arg(name));
    return f.readAll();
}

// The page titled with the adventure's name (escaped as HTML), which the browser shows until
// the story sets its caption, and keeps when the adventure cannot be read.
QByteArray titled(QByteArray html, const QString& name)
{
    // The page must hold this exact title, or the release stops. Only the first occurrence is
    // replaced.
    static const QByteArray plain = QByteArrayLiteral("<title>Taleweave</title>");
    const qsizetype at = html.indexOf(plain);
    if (at < 0)
        throw VbError(VbError::PathFileAccessError, QStringLiteral("The page's file index.html has no title to set."));
    // A blank or all-space name leaves the title as it stands.
    if (name.trimmed().isEmpty())
        return html;
    // The name is HTML-escaped before it goes in, so "A & B" is written as <title>A &amp;
    // B</title>.
    return html.replace(at, plain.size(), "<title>" + name.toHtmlEscaped().toUtf8() + "</title>");
}

// A failed report carries its outcome and sentence; `written` stays empty.
Report failed(Outcome outcome, QString why)
{
    Report report;
    report.outcome = outcome;
    report.reason = std::move(why);
    return report;
}

// Puts every file of `files` in its place in `folder`, or none of them (FileReplacing). The
// sentence to show when that failed.
QString replaceTogether(const QDir& folder, const std::vector<std::pair<QString, QByteArray>>& files)
{
    // Each name is joined to the folder's path, and the whole list goes to FileReplacing in one
    // call.
    QList<FileReplacing::File> placed;
    for (const auto& [name, bytes] : files)
        placed.append({folder.filePath(name), bytes});
    const FileReplacing::Report r = FileReplacing::replaceTogether(placed);
    const QString shown = QDir::toNativeSeparators(r.place);
    // NotAFile, NotWritten and NotPlaced each end with the folder untouched. PartlyPlaced falls
    // through to the last sentence, which says that some files were replaced and asks for another
    // release.
    switch (r.outcome) {
    case FileReplacing::Outcome::Replaced:
        return QString();
    case FileReplacing::Outcome::NotAFile:
    case FileReplacing::Outcome::NotWritten:
        return QStringLiteral("%1 could not be written (%2); the folder was left as it was.").arg(shown, r.cause);
    case FileReplacing::Outcome::NotPlaced:
        return QStringLiteral("%1 could not be put in place (%2); the folder was left as it was.").arg(shown, r.cause);
    case FileReplacing::Outcome::PartlyPlaced:
        break;
    }
    return QStringLiteral("%1 could not be put in place (%2) after other files of the release were; "
                          "release again to make it whole.")
        .arg(shown, r.cause);
}

} // namespace

QStringList tables()
{
    return {QStringLiteral("Sys"),   QStringLiteral("Status"),   QStringLiteral("Events"), QStringLiteral("Locations"),
            QStringLiteral("Words"), QStringLiteral("Messages"), QStringLiteral("SysMsg"), QStringLiteral("Objects")};
}

// The tables are read in the order given. ordered_json keeps the keys of `doc` in the order
// written here: format, version, name, fingerprint, tables.
QByteArray tablesJson(Connection& cn, const QStringList& tables, const QString& name, const QString& fingerprint)
{
    Json list = Json::array();
    for (const QString& t : tables)
        list.push_back(tableJson(cn, t));
    const Json doc{{"format", std::string(AdventureData::FormatName)},
                   {"version", AdventureData::FormatVersion},
                   {"name", utf8(name)},
                   {"fingerprint", utf8(fingerprint)},
                   {"tables", std::move(list)}};
    try {
        // dump() throws on a string that is not valid UTF-8, which is turned into a VbError below.
        // The text ends in a newline.
        std::string text = doc.dump();
        text += '\n';
        return QByteArray(text.data(), qsizetype(text.size()));
    } catch (const Json::exception& e) {
        throw VbError(VbError::ProviderError, QStringLiteral("The adventure's data could not be written for the page: %1")
                                                  .arg(QString::fromUtf8(e.what())));
    }
}

QByteArray adventureJson(Connection& cn)
{
    // The name and fingerprint come from AdventureFingerprint, and the tables from tables().
    return tablesJson(cn, tables(), AdventureFingerprint::nameOf(cn), AdventureFingerprint::of(cn));
}

QStringList pageFiles()
{
    // The runtime's file, and its module, are not in this list: release() adds them apart.
    return {QStringLiteral("index.html"), QStringLiteral("page.css"), QStringLiteral("page.js"), QStringLiteral("icon.png"),
            QStringLiteral("adventure.json")};
}

namespace {

// The whole of an open file, or false when the read stopped short (a read error, a file cut
// while it was read).
bool readWhole(QFile& f, QByteArray& bytes)
{
    // A read is whole only when no error was flagged and the bytes read equal the size the file
    // reports.
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError && bytes.size() == f.size();
}

// What a release says of a runtime that is not there. An installation's own came with its
// package, and whoever runs it has no source tree to build one in; any other is make web's.
QString runtimeMissing(const QString& runtime)
{
    // The installation's message is chosen only when the program runs installed and the runtime's
    // cleaned absolute path is exactly the installed folder's RuntimeFile. Any other path, one
    // from the environment or from options included, gets the build message.
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString shown = QDir::toNativeSeparators(runtime);
    if (DataFiles::runsInstalled(programDir)
        && QDir::cleanPath(QFileInfo(runtime).absoluteFilePath())
               == DataFiles::installedFolder(programDir) + u'/' + QLatin1String(RuntimeFile))
        return QStringLiteral("The web runtime is missing from this installation: %1 is not there. "
                              "Reinstall the taleweave package, which holds it.")
            .arg(shown);
    return QStringLiteral("The web runtime is not built: %1 is missing. Run make web first "
                          "(it needs emscripten: scripts/install-deps --web).")
        .arg(shown);
}

} // namespace

// When TALEWEAVE_WEB_RUNTIME is set, its value is returned unchecked; release() checks it.
QString builtRuntime()
{
    // A runtime chosen in the environment wins, so that a test or a user can point at one
    // whatever lies beside the program.
    const QString chosen = qEnvironmentVariable("TALEWEAVE_WEB_RUNTIME");
    if (!chosen.isEmpty())
        return chosen;
    // Else where the programs' data is: PREFIX/share/taleweave for an installed program, beside
    // the program in the build tree (make web puts it beside the build's programs).
    return DataFiles::find(QLatin1String(RuntimeFile));
}

Report release(Connection& cn, const QString& folder, const Options& options)
{
    const QFileInfo where(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    // Both refusals come before anything is read from the adventure. A folder that does not exist
    // yet passes, and is made later.
    if (folder.isEmpty())
        return failed(Outcome::NotAFolder, QStringLiteral("No folder was given for the release."));
    if (where.exists() && !where.isDir())
        return failed(Outcome::NotAFolder, QStringLiteral("%1 is a file, not a folder: the release needs a folder.").arg(shown));

    // Everything is gathered first, so that a release that cannot be made writes nothing.
    std::vector<std::pair<QString, QByteArray>> files;
    // Anything thrown while gathering that derives from std::exception ends the release as
    // Unreadable, before any file is touched.
    try {
        const QString name = AdventureFingerprint::nameOf(cn);
        files.emplace_back(QStringLiteral("index.html"), titled(resource(QStringLiteral("index.html")), name));
        for (const QString& file : {QStringLiteral("page.css"), QStringLiteral("page.js"), QStringLiteral("icon.png")})
            files.emplace_back(file, resource(file));
        if (options.fakeRuntime) {
            files.emplace_back(QLatin1String(RuntimeFile), resource(QStringLiteral("fake-runtime.js")));
        } else {
            // A runtime named in the options wins over builtRuntime().
            const QString runtime = options.runtime.isEmpty() ? builtRuntime() : options.runtime;
            const QFileInfo given(runtime);
            // The checks go in order: existence first, for the missing-runtime sentence, then the
            // kind of file, then the read.
            if (!given.exists())
                return failed(Outcome::NoRuntime, runtimeMissing(runtime));
            // Never opened when it is no file: a pipe would wait for a writer for ever.
            if (!given.isFile())
                return failed(Outcome::NoRuntime,
                              given.isDir() ? QStringLiteral("The web runtime %1 is a folder, not a file.")
                                                  .arg(QDir::toNativeSeparators(runtime))
                                            : QStringLiteral("The web runtime %1 is no file but a device, a pipe or a socket.")
                                                  .arg(QDir::toNativeSeparators(runtime)));
            QFile f(runtime);
            QByteArray bytes;
            // A read that stops short counts as unreadable, so a runtime cut while it was read is
            // never released.
            if (!f.open(QIODevice::ReadOnly) || !readWhole(f, bytes))
                return failed(Outcome::NoRuntime, QStringLiteral("The web runtime %1 could not be read (%2).")
                                                      .arg(QDir::toNativeSeparators(runtime), f.errorString()));
            files.emplace_back(QLatin1String(RuntimeFile), std::move(bytes));
            // A runtime built with its module apart has it beside, under its own base name.
            const QFileInfo info(runtime);
            // The module is looked for beside the runtime, under the runtime's base name:
            // /x/taleweave-web.js leads to /x/taleweave-web.wasm. It is written under the fixed
            // name taleweave-web.wasm, whatever the runtime's own name was.
            QFile module(info.dir().filePath(info.completeBaseName() + QStringLiteral(".wasm")));
            if (module.exists()) {
                QByteArray moduleBytes;
                if (!module.open(QIODevice::ReadOnly) || !readWhole(module, moduleBytes))
                    return failed(Outcome::NoRuntime, QStringLiteral("The web runtime's module %1 cannot be read (%2).")
                                                          .arg(QDir::toNativeSeparators(module.fileName()), module.errorString()));
                files.emplace_back(QStringLiteral("taleweave-web.wasm"), std::move(moduleBytes));
            }
        }
        // The data is read last, under the name read above, so one name titles the page and labels
        // the data.
        files.emplace_back(QStringLiteral("adventure.json"), tablesJson(cn, tables(), name, AdventureFingerprint::of(cn)));
    } catch (const std::exception& e) {
        return failed(Outcome::Unreadable, QStringLiteral("The adventure could not be read for the release: %1").arg(QString::fromUtf8(e.what())));
    }

    // Every place is checked before the folder is made or any file written. A place that is a
    // symbolic link to a folder is not refused here.
    for (const auto& [name, bytes] : files) {
        const QString place = QDir(folder).filePath(name);
        if (const QFileInfo info(place); info.isDir() && !info.isSymLink())
            return failed(Outcome::WriteFailed, QStringLiteral("%1 holds a folder named %2, where the release writes a file.")
                                                    .arg(shown, name));
        // Whatever name or link leads there, the adventure released is never written over.
        if (FileReplacing::sameFile(place, cn.path()))
            return failed(Outcome::WriteFailed,
                          QStringLiteral("%1 is the adventure itself, which is never written over; nothing was released. "
                                         "Please choose another folder.")
                              .arg(QDir::toNativeSeparators(place)));
    }
    // The error_code form reports failure without throwing. A folder that already exists is no
    // error.
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), made);
    if (made)
        return failed(Outcome::WriteFailed, QStringLiteral("The folder %1 could not be made (%2).")
                                                .arg(shown, QString::fromLocal8Bit(made.message())));

    Report report;
    // replaceTogether() returns an empty sentence only when every file was put in place.
    if (QString why = replaceTogether(QDir(folder), files); !why.isEmpty()) {
        report.outcome = Outcome::WriteFailed;
        report.reason = std::move(why);
        return report;
    }
    // The names are listed in the order they were gathered: the page files, the runtime (and its
    // module, if any), then adventure.json.
    for (const auto& [name, bytes] : files)
        report.written << name;
    report.reason = options.fakeRuntime
                         ? QStringLiteral("Released to %1 with the page's test runtime, which plays no adventure.").arg(shown)
                         : QStringLiteral("Released to %1: open index.html through a web server.").arg(shown);
    return report;
}

} // namespace WebRelease
