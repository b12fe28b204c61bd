/*
 * Writes the largest adventure the format holds into a new file. generateWith refuses a path that
 * already exists, then has AdventureSchema::createAdventure run the standard content and a
 * row-filling callback on the new connection, and turns a null connection into a failed Result.
 * generate passes fill, which inserts one row per call to insert: locations with twelve exits
 * each, the vocabulary, objects, messages, system messages, and the event and status rows built
 * from actionText.
 */
#include "tools/LargestAdventure.h"

#include "Common/Format/AdventureFile.h"
#include "Common/Format/AdventureSchema.h"
#include "Common/Format/StandardContent.h"
#include "Platform/Database/Connection.h"

namespace LargestAdventure {

namespace {

constexpr int Locations = 256;
constexpr int Entries = 1025;
constexpr int StandardEvents = 6;
constexpr int StandardWords = 37;
constexpr int FirstSysMsg = 32; // 0 to 31 come with the standard content
constexpr int ExamineWord = 110, ObjectWord = 111;

const char* const Directions[12] = {"n", "s", "e", "w", "ne", "nw", "se", "sw", "u", "d", "out", "in"};

// Word numbers the standard vocabulary leaves free, in order.
QList<int> freeWordNumbers()
{
    QList<int> numbers;
    // 233 numbers in all: 13 to 254 without the nine from 100 to 108, so 110 and 111 sit at
    // indices 88 and 89.
    for (int n = 13; n < 255; ++n)
        if (n < 100 || n > 108)
            numbers << n;
    return numbers;
}

// Entry i's action text. The player starts in room 0 with nothing set, so each form runs a
// few true steps and then fails on a later condition; some change flags on the way.
QString actionText(int i)
{
    // a runs from 200 to 499 and b from 500 to 899; for i = 5 the second form gives "absent 6 lt
    // 205-9 plus 505-1 notzero 205 message 5 ok".
    const int a = 200 + i % 300, b = 500 + i % 400;
    switch (i % 4) {
    case 0:
        return QStringLiteral("at 0 zero %1 notcarr %2 eq %3-0 gt %3-5 message %4 ok")
            .arg(a)
            .arg(i % 256)
            .arg(b)
            .arg(i % 256);
    case 1:
        return QStringLiteral("absent %1 lt %2-9 plus %3-1 notzero %2 message %4 ok")
            .arg(1 + i % 255)
            .arg(a)
            .arg(b)
            .arg(i % 256);
    case 2:
        return QStringLiteral("notat 7 zero %1 minus %2-1 let %3-3 atgt 100 place %4-0 ok")
            .arg(a)
            .arg(b)
            .arg(a + 1)
            .arg(1 + i % 255);
    default:
        return QStringLiteral("isnotat %1-9 notworn %1 set %2 clear %2 worn %1 message %3")
            .arg(1 + i % 255)
            .arg(b)
            .arg(i % 256);
    }
}

void insert(Connection& cn, const QString& sql, const QVariantList& values) { cn.Execute(sql, values); }

void fill(Connection& cn)
{
    for (int loc = 0; loc < Locations; ++loc) {
        QVariantList values{loc, QStringLiteral("Room %1: a long and winding passage with damp walls.").arg(loc)};
        for (int k = 0; k < 12; ++k)
            values << QStringLiteral("%1 %2").arg(QLatin1String(Directions[k])).arg((loc + 1 + k * 21) % Locations);
        insert(cn,
               QStringLiteral("INSERT INTO Locations (loc_id, loc_desc, loc_exit1, loc_exit2, loc_exit3, loc_exit4, "
                              "loc_exit5, loc_exit6, loc_exit7, loc_exit8, loc_exit9, loc_exit10, loc_exit11, "
                              "loc_exit12) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               values);
    }

    // The vocabulary's free slots: "exam" and "obje" for the walk's command, then one word per
    // object, the rest as synonyms.
    const QList<int> numbers = freeWordNumbers();
    insert(cn, QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (?, ?)"), {ExamineWord, "exam"});
    insert(cn, QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (?, ?)"), {ObjectWord, "obje"});
    // Words 39 to 255 take the number at index w mod 233, which is indices 39 to 232 and then 0 to
    // 22, each once; only w088 and w089 share a number, 110 and 111, with exam and obje, and
    // numbers 36 to 51 are not used here.
    for (int w = StandardWords + 2; w < 256; ++w)
        insert(cn, QStringLiteral("INSERT INTO Words (wrd_id, wrd_text) VALUES (?, ?)"),
               {numbers[w % numbers.size()], QStringLiteral("w%1").arg(w, 3, 10, QLatin1Char('0'))});

    // Object 0 comes with the standard content.
    for (int o = 1; o < 256; ++o)
        insert(cn,
               QStringLiteral("INSERT INTO Objects (obj_id, obj_desc, obj_name, obj_startloc, obj_carried, obj_worn) "
                              "VALUES (?, ?, ?, ?, 0, 0)"),
               {o, QStringLiteral("a curious object numbered %1.").arg(o),
                QStringLiteral("w%1").arg(StandardWords + 2 + (o % 200), 3, 10, QLatin1Char('0')), (o * 7) % Locations});

    for (int m = 0; m < 256; ++m)
        insert(cn, QStringLiteral("INSERT INTO Messages (msg_id, msg_text) VALUES (?, ?)"),
               {m, QStringLiteral("Message %1: something happens somewhere.").arg(m)});
    for (int m = FirstSysMsg; m < 256; ++m)
        insert(cn, QStringLiteral("INSERT INTO SysMsg (sys_id, sys_msg) VALUES (?, ?)"),
               {m, QStringLiteral("System message %1.").arg(m)});

    // Event rows 6 to 1024, 1019 in all, all with the words exam and obje and their numbers;
    // consecutive rows get different actionText forms.
    for (int e = StandardEvents; e < Entries; ++e)
        insert(cn,
               QStringLiteral("INSERT INTO Events (evt_word1, evt_word2, evt_action, evt_word1no, evt_word2no) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {QStringLiteral("exam"), QStringLiteral("obje"), actionText(e), ExamineWord, ObjectWord});
    // Status gets all 1025 rows with no word, shifted by one: row s carries actionText(s + 1).
    for (int s = 0; s < Entries; ++s)
        insert(cn, QStringLiteral("INSERT INTO Status (evt_word, evt_action) VALUES (?, ?)"),
               {QString(), actionText(s + 1)});
}

} // namespace

QString fullWalkCommand()
{
    // Its two words begin with the texts exam and obje that fill stores under 110 and 111.
    return QStringLiteral("examine object");
}

Result<Outcome> generateWith(const QString& path, const std::function<void(Connection&)>& fillRows)
{
    if (AdventureFile::exists(path))
        return Result<Outcome>::failed(Outcome::Exists, QStringLiteral("%1 already exists").arg(path));
    QString failure;
    // failure is captured by reference so that a VbError's description is still there after
    // createAdventure returns; a false return tells createAdventure the filling failed.
    const ConnectionPtr cn = AdventureSchema::createAdventure(path, [&](Connection& c) {
        if (!StandardContent::LoadStandardContent(c))
            return false;
        try {
            fillRows(c);
        } catch (const VbError& e) {
            failure = descriptionOf(e);
            return false;
        }
        return true;
    });
    // The reason is the caught VbError's text, or a general one when the standard content or the
    // creation itself failed.
    if (!cn)
        return Result<Outcome>::failed(Outcome::NotMade,
                                       failure.isEmpty() ? QStringLiteral("the adventure could not be made") : failure);
    cn->Close();
    return Result<Outcome>::done();
}

Result<Outcome> generate(const QString& path)
{
    return generateWith(path, fill);
}

} // namespace LargestAdventure
