#pragma once
// The labels the record editors show before the boxes of the texts an author writes, by the
// column each box edits. The editors take their labels from here, so a list that names a
// column (the find window's) names it as its editor does.

#include <QString>
#include <QStringView>

namespace FieldLabels {

// The label as its editor shows it ("Description:"); empty for a column no editor labels
// here. The twelve exits share one label, as do an event's two words.
inline QString label(QStringView table, QStringView column)
{
    struct Entry {
        QStringView table, column, label;
    };
    static constexpr Entry entries[] = {
        {u"Locations", u"loc_desc", u"Description:"},
        {u"Locations", u"loc_exit", u"Exits:"},
        {u"Objects", u"obj_desc", u"Description:"},
        {u"Objects", u"obj_name", u"Vocab:"},
        {u"Messages", u"msg_text", u"Message:"},
        {u"Events", u"evt_word", u"Vocab:"},
        {u"Events", u"evt_action", u"Actions:"},
        {u"Status", u"evt_word", u"Vocab:"},
        {u"Status", u"evt_action", u"Actions:"},
        {u"SysMsg", u"sys_msg", u"Message:"},
        {u"Words", u"wrd_text", u"Vocab:"},
        {u"Sys", u"sys_advname", u"Adv. Name:"},
        {u"Sys", u"sys_writtenby", u"Author:"},
        {u"Sys", u"sys_defaultfont", u"Default Font:"},
        {u"Sys", u"sys_backcolor", u"Back colour:"},
        {u"Sys", u"sys_forecolor", u"Fore Colour:"},
    };
    // "loc_exit7" and "evt_word2" are boxes of a shared label: their number is dropped.
    QStringView base = column;
    while (!base.isEmpty() && base.back().isDigit())
        base.chop(1);
    for (const Entry& e : entries)
        if (e.table == table && e.column == base)
            return e.label.toString();
    return {};
}

// The column as a list names it: its editor's label without the colon ("Description"), with
// the box's number where one label stands for several ("Exits 7", "Vocab 2"). The column's
// own name when no editor labels it.
inline QString name(QStringView table, QStringView column)
{
    QString text = label(table, column);
    if (text.isEmpty())
        return column.toString();
    text.remove(u'&');
    if (text.endsWith(u':'))
        text.chop(1);
    qsizetype digits = column.size();
    while (digits > 0 && column[digits - 1].isDigit())
        --digits;
    if (digits < column.size())
        text += u' ' + column.mid(digits).toString();
    return text;
}

} // namespace FieldLabels
