#pragma once
// A snapshot of rows. A table recordset can add and update rows: only the columns set are
// written, and a bookmark is the row's rowid, valid across requeries. Clones share the rows
// and keep a position of their own.

#include "Platform/Database/QtVbError.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class Connection;

class Recordset {
public:
    Recordset() = default; // closed

    bool isOpen() const { return d != nullptr; }
    void Close();
    bool updatable() const;
    QString table() const;

    bool isBOF() const; // (EOF is a C macro, hence the names)
    bool isEOF() const;
    int RecordCount() const;
    // 1-based position of the current row; 0 when there is none.
    int AbsolutePosition() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const; // -1 when absent; names ignore case
    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    // Starts an edit of the current row unless a new row is being added.
    void setValue(const QString& name, const QVariant& value);

    void AddNew();
    void Update();
    void CancelUpdate();
    bool editing() const { return m_mode != Mode::None; }

    // The rowid of the current row (a table recordset), else its 1-based position.
    qint64 Bookmark() const;
    void setBookmark(qint64 bookmark);
    bool hasBookmark(qint64 bookmark) const;

    Recordset Clone() const;
    // Reads the rows again and stands on the first.
    void Requery();
    // Deletes the current row from the table; the next row becomes current.
    void Delete();

private:
    friend class Connection;
    struct Row {
        qint64 rowid = 0;
        QVariantList values;
    };
    struct Data {
        std::shared_ptr<Connection> cn;
        QString sql;
        QVariantList params;
        QString table; // empty: read-only
        QStringList fields;
        std::vector<Row> rows;
    };
    enum class Mode { None, Edit, Add };

    Recordset(std::shared_ptr<Connection> cn, QString sql, QVariantList params, QString table);
    void load();
    void requireOpen() const;
    void requireRow() const;
    int indexOf(const QString& name) const; // throws when absent
    int findRow(qint64 rowid) const;
    Row readRow(qint64 rowid) const;

    std::shared_ptr<Data> d;
    int m_pos = 0; // index into rows; rows.size() is EOF, -1 is BOF
    Mode m_mode = Mode::None;
    QHash<int, QVariant> m_pending;
};
