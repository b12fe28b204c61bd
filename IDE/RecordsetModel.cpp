/*
 * Copies every row of a recordset clone into memory once, with each row's bookmark. The view's
 * calls (rowCount, data, headerData) then read only these lists. setRecordset resets the whole
 * model and is the only thing that changes its contents.
 */
#include "IDE/RecordsetModel.h"

void RecordsetModel::setRecordset(const Recordset& rs, const QStringList& captions)
{
    beginResetModel();
    // Working on a clone leaves the caller's recordset where it stood; a closed one yields an
    // empty Recordset and an empty model.
    m_rs = rs.isOpen() ? rs.Clone() : Recordset();
    m_captions = captions;
    m_rows.clear();
    m_bookmarks.clear();
    m_fields.clear();
    if (m_rs.isOpen()) {
        for (int i = 0; i < m_rs.fieldCount(); ++i)
            m_fields << m_rs.fieldName(i);
        for (m_rs.MoveFirst(); !m_rs.isEOF(); m_rs.MoveNext()) {
            QVariantList values;
            for (int i = 0; i < m_fields.size(); ++i)
                values << m_rs.value(i);
            m_rows << values;
            m_bookmarks << m_rs.Bookmark();
        }
        // The clone is left on its first row for recordset() users.
        m_rs.MoveFirst();
    }
    endResetModel();
}

qint64 RecordsetModel::bookmarkAt(int row) const
{
    return (row >= 0 && row < m_bookmarks.size()) ? m_bookmarks.at(row) : -1;
}

int RecordsetModel::rowOfBookmark(qint64 bookmark) const
{
    // QList::indexOf gives -1 for a bookmark not loaded.
    return int(m_bookmarks.indexOf(bookmark));
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: valid parents have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.size())
        return {};
    const QVariant& v = m_rows.at(index.row()).at(index.column());
    // Columns whose names end in "_carried" or "_worn" show a check box instead of text: 1 shows
    // checked, 0 unchecked.
    const bool yesNo = m_fields.at(index.column()).endsWith(QLatin1String("_carried"))
                       || m_fields.at(index.column()).endsWith(QLatin1String("_worn"));
    if (yesNo) {
        if (role == Qt::CheckStateRole)
            return v.toInt() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};
    }
    // The raw value sorts numbers as numbers; line breaks would make rows tall.
    if (role == Qt::DisplayRole)
        return v.typeId() == QMetaType::QString ? QVariant(v.toString().replace(QLatin1String("\r\n"), QStringLiteral(" ")))
                                                : v;
    // UserRole gives the stored value unchanged, including line breaks.
    if (role == Qt::UserRole)
        return v;
    return {};
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count from 1, so section 0 shows 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_fields.size())
        return {};
    // A column past the end of the captions list shows its field name.
    return section < m_captions.size() ? m_captions.at(section) : m_fields.at(section);
}
