#pragma once
// The record kinds of an adventure: the catalogue's nodes, their tables, editors and texts.

#include <QString>
#include <QStringList>

struct RecordKind {
    int index;                // CatalogIndex: 0 the root, 1 to 9 the kinds
    QString nodeText;         // tree node text, also the header caption
    QString table;            // "" for the root and the visual map
    QString editor;           // editor window name; "" where there is none
    QString buttonCaption;    // button bar item caption ("" for the root)
    QString tooltip;
    QStringList captions;     // grid column captions by position; missing ones keep the column name
    QStringList hiddenColumns; // never read into the grid

    QString editorKey() const { return editor.isEmpty() ? QString() : QStringLiteral("Cat%1-").arg(index); }
};

// Kind n at position n, 0 to 9.
const QList<RecordKind>& recordKinds();
inline const RecordKind& recordKind(int index) { return recordKinds().at(index); }
