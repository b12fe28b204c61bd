#pragma once
// A read-only table model over a recordset, for the record grid.

#include "Platform/Database/Recordset.h"

#include <QAbstractTableModel>
#include <QStringList>

class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows the rows of `rs` (closed: no rows, no columns); captions by column position.
    void setRecordset(const Recordset& rs, const QStringList& captions = {});
    void clear() { setRecordset(Recordset()); }
    const Recordset& recordset() const { return m_rs; }
    // The bookmark (rowid) of a row of the model.
    qint64 bookmarkAt(int row) const;
    int rowOfBookmark(qint64 bookmark) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Recordset m_rs;
    QList<qint64> m_bookmarks;
    QList<QVariantList> m_rows;
    QStringList m_fields;
    QStringList m_captions;
};
