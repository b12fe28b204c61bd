/*
 * Builds the location rows of the map test adventures and writes them through
 * LargestAdventure::generateWith. rows picks a layout: squares joins 2x2 blocks by compass exits,
 * NoCompass has none, and tower stacks pairs of rooms. Squares and NoCompass then get up, down,
 * out and in exits from randomWays, whose Draws starts from the same seed every time, so a kind
 * always yields the same rows. generate turns each Row into one INSERT and sets the start location
 * to 0.
 */
#include "tools/MapAdventures.h"

#include "Platform/Database/Connection.h"

namespace MapAdventures {

namespace {

constexpr int Locations = 255, Floors = 100;
// The standard movement words' exit slots: n s e w ne nw se sw u d out in.
enum Slot { N = 0, S = 1, E = 2, W = 3, U = 8, D = 9, Out = 10, In = 11 };

// A small generator of our own, so that every platform and library draws the same numbers.
class Draws {
public:
    // One linear congruential step in wrapping 64-bit arithmetic, then the state's top 31 bits
    // modulo n; n must be positive.
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(n));
    }

private:
    quint64 m_state = 47;
};

void exit(Row& r, int slot, const char* word, int to)
{
    r.exits[slot] = QStringLiteral("%1 %2").arg(QLatin1String(word)).arg(to);
}

QList<Row> numbered(int count, const char* what)
{
    QList<Row> rows(count);
    for (int i = 0; i < count; ++i) {
        rows[i].number = i;
        rows[i].text = QStringLiteral("%1 %2, somewhere in a maze of stairs and doors.").arg(QLatin1String(what)).arg(i);
    }
    return rows;
}

// Up, down, in and out of every location to places drawn at random.
void randomWays(QList<Row>& rows)
{
    // Each call makes a fresh Draws, so Squares and NoCompass, both 255 rows, get the same up,
    // down, out and in exits; drawing in another order would change every later exit.
    Draws draw;
    const int n = int(rows.size());
    for (Row& r : rows) {
        exit(r, U, "u", draw.below(n));
        exit(r, D, "d", draw.below(n));
        exit(r, Out, "out", draw.below(n));
        exit(r, In, "in", draw.below(n));
    }
}

QList<Row> squares()
{
    QList<Row> rows = numbered(Locations, "Room");
    // a b
    // c d
    for (int a = 0; a < Locations; a += 4) {
        const int b = a + 1, c = a + 2, d = a + 3;
        // The last block, a = 252, holds only rooms 252 to 254, so d is out of range and it keeps
        // just its east and south links.
        if (b < Locations) {
            exit(rows[a], E, "e", b);
            exit(rows[b], W, "w", a);
        }
        if (c < Locations) {
            exit(rows[a], S, "s", c);
            exit(rows[c], N, "n", a);
        }
        if (d < Locations) {
            exit(rows[b], S, "s", d);
            exit(rows[d], N, "n", b);
            exit(rows[c], E, "e", d);
            exit(rows[d], W, "w", c);
        }
    }
    randomWays(rows);
    return rows;
}

QList<Row> tower()
{
    QList<Row> rows = numbered(2 * Floors, "Tower room");
    for (int f = 0; f < Floors; ++f) {
        // Floor f is rooms 2f and 2f + 1: floor 3 is rooms 6 and 7, and room 6 goes up to 8 and
        // down to 4.
        const int first = 2 * f, second = first + 1;
        exit(rows[first], E, "e", second);
        exit(rows[second], W, "w", first);
        if (f + 1 < Floors)
            exit(rows[first], U, "u", first + 2);
        if (f > 0)
            exit(rows[first], D, "d", first - 2);
    }
    return rows;
}

} // namespace

QList<Row> rows(Kind kind)
{
    switch (kind) {
    case Kind::Squares:
        return squares();
    case Kind::NoCompass: {
        QList<Row> rows = numbered(Locations, "Cell");
        randomWays(rows);
        return rows;
    }
    case Kind::Tower:
        return tower();
    }
    // Reached only for a value outside the enum, which yields no rows.
    return {};
}

Result<Outcome> generate(const QString& path, Kind kind)
{
    return LargestAdventure::generateWith(path, [kind](Connection& c) {
        QString sql = QStringLiteral("INSERT INTO Locations (loc_id, loc_desc");
        for (int k = 1; k <= 12; ++k)
            sql += QStringLiteral(", loc_exit%1").arg(k);
        sql += QStringLiteral(") VALUES (?, ?") + QStringLiteral(", ?").repeated(12) + u')';
        for (const Row& r : rows(kind)) {
            QVariantList values{r.number, r.text};
            for (const QString& e : r.exits)
                values << (e.isEmpty() ? QVariant() : QVariant(e));
            c.Execute(sql, values);
        }
        c.Execute(QStringLiteral("UPDATE Sys SET sys_startlocation = 0"), {});
    });
}

} // namespace MapAdventures
