/*
 * Writes and reads the JSON text of a saved-game file. write lays out the format name, the
 * version, the adventure's name and fingerprint, and the saved game with its objects. read checks
 * the size, the JSON, the format name and the version first, then reads each section through the
 * field helpers. Each helper throws TypeMismatch, through damaged, at the first fault, with a
 * message naming the field and where it sits.
 */
#include "Engine/SavedGameFormat.h"

#include "Platform/QtText.h"

#include "Core/EngineLimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <limits>

namespace SavedGameFormat {

namespace {

const QString FormatName = QStringLiteral("Taleweave saved game");

// These widths are the column limits of the saved-game tables, so text that passes here also fits
// where a restore or import stores it.
constexpr qsizetype AdventureNameWidth = 100; // sys_advname
constexpr qsizetype SavedNameWidth = 50;      // sav_name
constexpr qsizetype DescriptionWidth = 200;   // obj_desc
constexpr qsizetype WordWidth = 4;            // obj_name
constexpr qsizetype MaxObjects = EngineLimits::Records;
// Every flag with the longest value: "1024:-2147483648" and two blanks each.
constexpr qsizetype MaxFlagsText = EngineLimits::Flags * 18;

// Every fault found in reading goes out as the one error, with only the message telling them
// apart.
[[noreturn]] void damaged(const QString& why)
{
    throw VbError(VbError::TypeMismatch, why);
}

QJsonObject objectField(const QJsonObject& in, const QString& key, const QString& where)
{
    const QJsonValue v = in.value(key);
    if (!v.isObject())
        damaged(QStringLiteral("%1 has no \"%2\" section").arg(where, key));
    return v.toObject();
}

QString textField(const QJsonObject& in, const QString& key, qsizetype width, const QString& where)
{
    const QJsonValue v = in.value(key);
    if (!v.isString())
        damaged(QStringLiteral("%1 has no text \"%2\"").arg(where, key));
    const QString text = v.toString();
    // Length is counted in code points rather than UTF-16 units, so a character outside the basic
    // plane counts once, as SQLite's length() counts it.
    if (text.toUcs4().size() > width)
        damaged(QStringLiteral("The \"%1\" of %2 is longer than %3 characters").arg(key, where).arg(width));
    return text;
}

qint32 numberField(const QJsonObject& in, const QString& key, const QString& where)
{
    const QJsonValue v = in.value(key);
    const double d = v.toDouble();
    if (!v.isDouble() || d != std::trunc(d) || d < std::numeric_limits<qint32>::min()
        || d > std::numeric_limits<qint32>::max())
        damaged(QStringLiteral("The \"%1\" of %2 is not a whole number of 32 bits").arg(key, where));
    return qint32(d);
}

bool yesNoField(const QJsonObject& in, const QString& key, const QString& where)
{
    const QJsonValue v = in.value(key);
    if (!v.isBool())
        damaged(QStringLiteral("The \"%1\" of %2 is not true or false").arg(key, where));
    return v.toBool();
}

} // namespace

QByteArray write(const Contents& contents)
{
    QJsonArray objects;
    // Each Core::Value goes through SavedGameStore::variantOf, so an empty value becomes a null
    // QVariant, which toInt reads as 0 and toString as empty text.
    const auto v = [](const Core::Value& value) { return SavedGameStore::variantOf(value); };
    for (const Core::SavedObject& o : contents.game.objects) {
        objects.append(QJsonObject{
            {QStringLiteral("id"), v(o.id).toInt()},
            {QStringLiteral("description"), v(o.desc).toString()},
            {QStringLiteral("word"), v(o.name).toString()},
            {QStringLiteral("location"), v(o.location).toInt()},
            {QStringLiteral("startLocation"), v(o.startloc).toInt()},
            {QStringLiteral("carried"), v(o.carried).toLongLong() != 0},
            {QStringLiteral("worn"), v(o.worn).toLongLong() != 0},
        });
    }
    const QJsonObject root{
        {QStringLiteral("format"), FormatName},
        {QStringLiteral("version"), Version},
        {QStringLiteral("adventure"),
         QJsonObject{{QStringLiteral("name"), contents.adventureName},
                     {QStringLiteral("fingerprint"), contents.fingerprint}}},
        {QStringLiteral("savedGame"),
         QJsonObject{{QStringLiteral("name"), Core::toQString(contents.game.name)},
                     {QStringLiteral("location"), v(contents.game.location).toInt()},
                     {QStringLiteral("flags"), Core::toQString(contents.game.flags.value_or(Core::Text()))},
                     {QStringLiteral("objects"), objects}}},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Contents read(const QByteArray& text)
{
    // The size is checked before parsing, so an oversized file is refused without being parsed.
    if (text.size() > MaxBytes)
        damaged(QStringLiteral("The file is larger than a saved game can be"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        damaged(QStringLiteral("The file is not a saved game (%1 at character %2)")
                    .arg(error.errorString())
                    .arg(error.offset));
    if (!doc.isObject())
        damaged(QStringLiteral("The file is not a saved game"));
    const QJsonObject root = doc.object();
    // A missing or non-text format field reads as empty text here and so fails the comparison like
    // a wrong name.
    if (root.value(QStringLiteral("format")).toString() != FormatName)
        damaged(QStringLiteral("The file is not a saved game"));
    const QJsonValue version = root.value(QStringLiteral("version"));
    // The version must be a whole number of at least 1: 0, 1.5 and "1" are all refused. A version
    // above Version is refused by the next check, so only versions 1 to Version are read.
    if (!version.isDouble() || version.toDouble() != std::trunc(version.toDouble()) || version.toDouble() < 1)
        damaged(QStringLiteral("The file has no version number"));
    if (version.toDouble() > Version)
        damaged(QStringLiteral("The file was written by a newer Taleweave (version %1)").arg(version.toDouble()));

    Contents out;
    const QString file = QStringLiteral("the file");
    const QJsonObject adventure = objectField(root, QStringLiteral("adventure"), file);
    const QString theAdventure = QStringLiteral("the adventure");
    out.adventureName = textField(adventure, QStringLiteral("name"), AdventureNameWidth, theAdventure);
    // The width check reads at most 64 characters. The pattern then needs exactly 64 lowercase hex
    // digits, and \A and \z anchor the whole text, so uppercase digits or a trailing newline are
    // refused.
    out.fingerprint = textField(adventure, QStringLiteral("fingerprint"), 64, theAdventure);
    static const QRegularExpression hex(QStringLiteral("\\A[0-9a-f]{64}\\z"));
    if (!hex.match(out.fingerprint).hasMatch())
        damaged(QStringLiteral("The fingerprint of the adventure is not 64 hex digits"));

    const QJsonObject game = objectField(root, QStringLiteral("savedGame"), file);
    const QString theGame = QStringLiteral("the saved game");
    out.game.name = Core::fromQString(textField(game, QStringLiteral("name"), SavedNameWidth, theGame));
    out.game.location = (long long)numberField(game, QStringLiteral("location"), theGame);
    const QString flags = textField(game, QStringLiteral("flags"), MaxFlagsText, theGame);
    // Empty flags text leaves the optional flags unset, matching what write produces for a game
    // without flags.
    if (!flags.isEmpty())
        out.game.flags = Core::fromQString(flags);
    const QJsonValue objects = game.value(QStringLiteral("objects"));
    if (!objects.isArray())
        damaged(QStringLiteral("The saved game has no list of \"objects\""));
    const QJsonArray list = objects.toArray();
    // The object count is bounded before any entry is read.
    if (list.size() > MaxObjects)
        damaged(QStringLiteral("The saved game lists more than %1 objects").arg(MaxObjects));
    // Object ids must be distinct within one file. The second time an id appears, reading stops
    // with the id in the message.
    QSet<qint32> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Positions in messages count from 1, so the first entry is "saved object 1 in the list".
        const QString where = QStringLiteral("saved object %1 in the list").arg(i + 1);
        if (!list.at(i).isObject())
            damaged(QStringLiteral("The %1 is not an object's values").arg(where));
        const QJsonObject o = list.at(i).toObject();
        Core::SavedObject row;
        const qint32 id = numberField(o, QStringLiteral("id"), where);
        if (seen.contains(id))
            damaged(QStringLiteral("The saved object %1 is listed twice").arg(id));
        seen.insert(id);
        row.id = (long long)id;
        row.desc = Core::fromQString(textField(o, QStringLiteral("description"), DescriptionWidth, where));
        row.name = Core::fromQString(textField(o, QStringLiteral("word"), WordWidth, where));
        row.location = (long long)numberField(o, QStringLiteral("location"), where);
        row.startloc = (long long)numberField(o, QStringLiteral("startLocation"), where);
        // true and false are stored as 1 and 0, the only values the carried and worn columns
        // allow.
        row.carried = (long long)yesNoField(o, QStringLiteral("carried"), where);
        row.worn = (long long)yesNoField(o, QStringLiteral("worn"), where);
        out.game.objects.push_back(std::move(row));
    }
    return out;
}

} // namespace SavedGameFormat
