// Reads an adventure.json with the page's reader and prints each table, its columns and every
// value with its kind, so that the WebAssembly build can be checked against the native one
// (make web). Exit 1 when the file is refused.

#include "web/runtime/AdventureData.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: data-selftest adventure.json\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    try {
        const AdventureData::Adventure a = AdventureData::read(bytes.str());
        std::cout << "adventure " << AdventureData::toUtf8(a.name) << ' ' << a.fingerprint << '\n';
        for (const AdventureData::Table& t : a.tables) {
            std::cout << "table " << t.name << ' ' << t.rows.size() << " rows:";
            for (const std::string& c : t.columns)
                std::cout << ' ' << c;
            std::cout << '\n';
            for (const auto& row : t.rows) {
                for (const AdventureData::Value& v : row) {
                    switch (v.kind) {
                    case AdventureData::Value::Kind::Null: std::cout << " N"; break;
                    case AdventureData::Value::Kind::Integer: std::cout << " I" << v.integer; break;
                    case AdventureData::Value::Kind::Real: {
                        char buf[40];
                        std::snprintf(buf, sizeof buf, " R%a", v.real);
                        std::cout << buf;
                        break;
                    }
                    case AdventureData::Value::Kind::Text: std::cout << " T" << v.text.size() << ':' << AdventureData::toUtf8(v.text); break;
                    case AdventureData::Value::Kind::Blob: std::cout << " B" << v.blob.size(); break;
                    }
                }
                std::cout << '\n';
            }
        }
    } catch (const AdventureData::FormatError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
