#pragma once
// A schema builder. Tables and indexes are defined with the classic desktop-database DDL
// ("CREATE TABLE Words(wrd_id long, wrd_text text(4))", "CREATE INDEX WordsIDX on Words
// (wrd_id);"), column properties are set on the definitions, and the catalog then writes
// the SQLite statements: STRICT tables, so that a text stays a text and a number a number,
// with CHECK constraints for the sizes, the 32-bit range and the empty-text rule.

#include "Platform/Database/QtVbError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Catalog {
public:
    static inline const QString AllowZeroLength = QStringLiteral("Jet OLEDB:Allow Zero Length");

    struct Column {
        enum Type { Long, Counter, Text, Memo, Bit, DateTime };
        QString name;
        Type type = Long;
        int size = 0; // text(n)
        QList<QPair<QString, QVariant>> properties;
        // The property of that name (case ignored); throws when the column has none.
        QVariant& Properties(const QString& name);
        bool allowsZeroLength() const;
    };
    struct Table {
        QString name;
        QList<Column> columns;
        Column& Columns(const QString& name);
    };
    struct Index {
        QString name;
        QString table;
        QString column;
        bool primary = false;
    };

    // Reads one CREATE TABLE or CREATE INDEX statement; throws on anything else.
    void define(const QString& statement);
    Table& Tables(const QString& name);
    const QList<Table>& tables() const { return m_tables; }
    const QList<Index>& indexes() const { return m_indexes; }

    // One SQLite statement for each definition, in the order they were defined.
    QStringList statements() const;

private:
    struct Item {
        bool isTable;
        int index;
    };
    QString tableStatement(const Table& t) const;
    QString indexStatement(const Index& i) const;
    bool isPrimaryColumn(const QString& table, const QString& column) const;

    QList<Table> m_tables;
    QList<Index> m_indexes;
    QList<Item> m_order;
};
