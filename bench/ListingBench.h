#pragma once
// What the import and verify benchmarks share: the largest listing the format allows, made
// any number of times over, the floors that SQLite itself sets, and the figure lines with
// their budgets (from BenchFigures).

#include "Core/EngineLimits.h"
#include "bench/BenchFigures.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace ListingBench {

// The largest listing (three-digit numbers, full exit slots, both tables full), its every
// part written `copies` times. Copies past the first repeat the numbered records, which the
// reader leaves out with a warning, and add whole tables of entries and vocabulary rows,
// which an import writes all of.
inline QByteArray largestListing(int copies)
{
    QString t;
    t += QStringLiteral("Listing\n\n6a00: Player can carry  10 objects\n\n6a10: Response [Event] table\n");
    const QString cond = QString(20, u' ');
    for (int c = 0; c < copies; ++c) {
        for (int i = 0; i < EngineLimits::Entries - 1; ++i) {
            t += QStringLiteral("6c5b: W%1 N%2 Conditions:\n").arg(i % 250, 3, 10, QChar(u'0')).arg(i % 200, 3, 10, QChar(u'0'));
            t += cond + QStringLiteral("AT      %1\n").arg(i % 250, 3);
            t += cond + QStringLiteral("EQ      %1  %2\n").arg(i % 200, 3).arg(i % 7, 3);
            t += QStringLiteral("6c5b: Actions:\n") + cond + QStringLiteral("MESSAGE %1 \n").arg(i % 250, 3) + cond
                 + QStringLiteral("DONE       \n\n");
        }
    }
    t += QStringLiteral("6d00: Process [Status] table\n");
    for (int c = 0; c < copies; ++c) {
        for (int i = 0; i < EngineLimits::Entries - 1; ++i) {
            t += QStringLiteral("6ca8:    Conditions:\n") + cond + QStringLiteral("GT      %1  %2\n").arg(i % 250, 3).arg(3, 3);
            t += QStringLiteral("6ca8: Actions:\n") + cond + QStringLiteral("MINUS   %1    1 \n").arg(i % 250, 3);
        }
    }
    t += QStringLiteral("\nObjects.\n");
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < 252; ++i)
            t += QStringLiteral("6e00: Object %1\nObject number %1, a thing of some <INK=3>colour</INK>.\n").arg(i, 3);
    t += QStringLiteral("\nLocations.\n");
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < 252; ++i)
            t += QStringLiteral("6b00: Location %1\n  You are in room %1 of the <INK3>maze<INK0>.\n  Passages lead everywhere.\n")
                     .arg(i, 3);
    t += QStringLiteral("Messages.\n");
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < 256; ++i)
            t += QStringLiteral("6c00: Message %1\nMessage %1 says <PAPER%2>something<,>%25; sure.\n").arg(i, 3).arg(i % 8);
    t += QStringLiteral("\n");
    for (int c = 0; c < copies; ++c) {
        for (int i = 0; i < 252; ++i) {
            t += QStringLiteral("6f00: Connections from %1\n").arg(i, 3);
            for (int e = 0; e < 12; ++e)
                t += QStringLiteral("    D%1       %2\n").arg(e, 3, 10, QChar(u'0')).arg((i + e + 1) % 252, 3);
        }
    }
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < 255; ++i)
            t += QStringLiteral("7000: Word %1: W%2\n").arg(i, 3).arg(i, 3, 10, QChar(u'0'));
    t += u'\n';
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < 252; ++i)
            t += QStringLiteral("7100: Object %1 is initially in room %2.\n").arg(i, 3).arg(i, 3);
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < 252; ++i)
            t += QStringLiteral("7200: Object %1 named W%2\n").arg(i, 3).arg(i, 3, 10, QChar(u'0'));
    t += QStringLiteral("\nSystem messages.\n----------------\n");
    for (int i = 0; i < 64; ++i)
        t += QStringLiteral("ff00: System message %1\n  System text %1.\n").arg(i, 3);
    t += QStringLiteral("#define GAME_DATA\n");
    return t.toUtf8();
}

// A listing of long texts: every location and message of the largest listing, each text
// of many lines (a line of markup now and then), `bytes` in all or a little more.
inline QByteArray longTextListing(qsizetype bytes)
{
    constexpr int Texts = 252 + 256;
    const QByteArray line = "  The passage winds on between walls of old stone, cold and damp.\n";
    const QByteArray marked = "  A <INK3>lantern<INK0> hangs here, its <PAPER2>light<,> faint.\n";
    const qsizetype linesPerText = bytes / Texts / line.size() + 1;
    QByteArray t;
    t.reserve(bytes + bytes / 16);
    t += "Listing\n\n6a00: Player can carry  10 objects\n\nLocations.\n";
    const auto text = [&] {
        for (qsizetype l = 0; l < linesPerText; ++l)
            t += l % 16 == 15 ? marked : line;
    };
    for (int i = 0; i < 252; ++i) {
        t += "6b00: Location " + QByteArray::number(i).rightJustified(3, ' ') + "\n";
        text();
    }
    t += "Messages.\n";
    for (int i = 0; i < 256; ++i) {
        t += "6c00: Message " + QByteArray::number(i).rightJustified(3, ' ') + "\n";
        text();
    }
    t += "\n";
    for (int i = 0; i < 252; ++i)
        t += "6f00: Connections from " + QByteArray::number(i).rightJustified(3, ' ') + "\n    D000       "
             + QByteArray::number((i + 1) % 252).rightJustified(3, ' ') + "\n";
    t += "#define GAME_DATA\n";
    return t;
}

// A database of the C API, closed at the end of its scope.
class Db {
public:
    explicit Db(const QString& path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    ~Db() { sqlite3_close(m_db); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    sqlite3* get() const { return m_db; }
    void exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string what = error ? error : "sqlite3_exec failed";
            sqlite3_free(error);
            throw std::runtime_error(what);
        }
    }

private:
    sqlite3* m_db = nullptr;
};

// Each row of a query, its columns as text (empty for Null), to `row`.
template <typename Row>
void eachRow(sqlite3* db, const std::string& sql, Row&& row)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::vector<std::string> cols;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        cols.assign(n, {});
        for (int i = 0; i < n; ++i) {
            const unsigned char* text = sqlite3_column_text(st, i);
            if (text)
                cols[i].assign(reinterpret_cast<const char*>(text), sqlite3_column_bytes(st, i));
        }
        row(cols);
    }
    sqlite3_finalize(st);
}

// The whole file as SQL text, as `sqlite3 FILE .dump` writes it: the schema, then every row
// as an INSERT of quoted values, in one transaction.
inline std::string dump(const QString& path)
{
    Db db(path, SQLITE_OPEN_READONLY);
    std::string out = "PRAGMA foreign_keys=OFF;\nBEGIN TRANSACTION;\n";
    std::vector<std::pair<std::string, std::string>> tables;   // name, CREATE
    std::vector<std::string> rest;                             // indexes, triggers, views
    eachRow(db.get(), "SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL "
                      "AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
            [&](const std::vector<std::string>& c) {
                if (c[0] == "table")
                    tables.emplace_back(c[1], c[2]);
                else
                    rest.push_back(c[2]);
            });
    for (const auto& [name, create] : tables) {
        out += create + ";\n";
        std::vector<std::string> columns;
        eachRow(db.get(), "SELECT name FROM pragma_table_info('" + name + "')",
                [&](const std::vector<std::string>& c) { columns.push_back(c[0]); });
        std::string select = "SELECT 'INSERT INTO \"" + name + "\" VALUES(' ";
        for (size_t i = 0; i < columns.size(); ++i)
            select += std::string(i ? "|| ',' " : "") + "|| quote(\"" + columns[i] + "\") ";
        select += "|| ');' FROM \"" + name + "\" ORDER BY rowid";
        eachRow(db.get(), select, [&](const std::vector<std::string>& c) { out += c[0] + "\n"; });
    }
    out += "DELETE FROM sqlite_sequence;\n";
    eachRow(db.get(), "SELECT name, seq FROM sqlite_sequence", [&](const std::vector<std::string>& c) {
        out += "INSERT INTO sqlite_sequence VALUES('" + c[0] + "'," + c[1] + ");\n";
    });
    for (const std::string& sql : rest)
        out += sql + ";\n";
    out += "COMMIT;\n";
    return out;
}

// The figure lines and rounds every benchmark shares.
using BenchFigures::bestOfRounds;
using BenchFigures::medianMs;
using BenchFigures::report;
using BenchFigures::reportGrowth;

} // namespace ListingBench
