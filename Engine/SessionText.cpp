/*
 * Keeps the session's text and tells each registered listener of every change. Appends and chops
 * pass the changed piece, and a rollback passes the whole text that is left.
 */
#include "Engine/SessionText.h"

QString SessionText::plainLines(QStringView text)
{
    QString out = text.toString();
    // CR LF is replaced first, so each pair becomes one LF rather than two; any lone CR left over
    // then becomes LF.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

void SessionText::append(const QString& added)
{
    if (added.isEmpty())
        return;
    m_text += added;
    for (Listener* l : m_listeners)
        l->sessionAppended(added);
}

void SessionText::chop(qsizetype removed)
{
    // The count is clamped to the text's size: a negative count chops nothing and an oversized one
    // chops everything.
    removed = qBound(qsizetype(0), removed, m_text.size());
    if (removed == 0)
        return;
    for (Listener* l : m_listeners)
        l->sessionChopped(QStringView(m_text).right(removed));
    m_text.chop(removed);
}

void SessionText::rollBack(qsizetype size)
{
    // Only a shorter size takes effect; a size equal to the present one changes nothing and tells
    // no listener.
    if (size < 0 || size >= m_text.size())
        return;
    m_text.truncate(size);
    for (Listener* l : m_listeners)
        l->sessionRolledBack(m_text);
}

void SessionText::addListener(Listener* listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void SessionText::removeListener(Listener* listener)
{
    m_listeners.removeAll(listener);
}
