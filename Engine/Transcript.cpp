/*
 * Listens to a session's text and writes it to the file at each turn's end, with the line breaks
 * at its end held back. sessionAppended splits each addition into text ready to write and the
 * breaks still held in m_breaks, sessionChopped trims those held breaks, and sessionRolledBack
 * sets them again from the restored text. writeTurn writes the ready text, and stop writes what is
 * left and lets go of the session. start has to come first, and any failed write detaches the
 * transcript and closes the file.
 */
#include "Engine/Transcript.h"

#include "Platform/QtText.h"

#include <utility>

namespace {

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Where the run of line breaks at the end of `text` begins.
qsizetype trailingBreaks(QStringView text)
{
    // For "look\r\n" the loop stops at 4. Empty text, or text made only of breaks, gives 0.
    qsizetype n = text.size();
    while (n > 0 && isBreak(text[n - 1]))
        --n;
    return n;
}

} // namespace

Transcript::~Transcript()
{
    stop();
}

bool Transcript::start(const QString& path, SessionText& session)
{
    // Stopping first writes out the rest of any transcript already running and detaches it from
    // its session before the state is cleared.
    stop();
    m_error.clear();
    m_ready.clear();
    m_breaks.clear();
    m_wroteAny = false;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = m_file.errorString();
        return false;
    }
    m_session = &session;
    session.addListener(this);
    return true;
}

void Transcript::sessionAppended(Core::TextView addedText)
{
    const QStringView added(addedText.data(), addedText.size());
    const qsizetype end = trailingBreaks(added);
    // The addition is empty or only breaks, so all of it is held, since the turn's tidying may
    // still cut it.
    if (end == 0) {
        m_breaks += added;
        return;
    }
    // Non-break text makes the held breaks final. For example, with "\r\n" held and "You see\r\n"
    // added, the ready text gains "\r\nYou see" and "\r\n" is held again.
    m_ready += m_breaks;
    m_ready += added.left(end);
    m_breaks = added.mid(end).toString();
}

void Transcript::sessionChopped(Core::TextView removedText)
{
    const QStringView removed(removedText.data(), removedText.size());
    // Only held breaks can be taken back, so qMin keeps the chop within m_breaks.
    m_breaks.chop(qMin(removed.size(), m_breaks.size()));
}

void Transcript::sessionRolledBack(const Core::Text& wholeText)
{
    const QStringView whole(wholeText.data(), wholeText.size());
    // What was played stays in the file; play goes on from the end of the restored text.
    m_breaks = QStringView(whole).mid(trailingBreaks(whole)).toString();
}

bool Transcript::writeTurn()
{
    if (!isActive())
        return false;
    if (m_ready.isEmpty())
        return true;
    // m_ready is emptied before writing, so a failed write is not tried again at the next turn.
    QString text = std::exchange(m_ready, QString());
    // The file begins with the first text played after the start, not with a blank line.
    if (!m_wroteAny) {
        qsizetype skip = 0;
        while (skip < text.size() && isBreak(text[skip]))
            ++skip;
        text.remove(0, skip);
    }
    if (text.isEmpty())
        return true;
    // After a failed write isActive() is false, so later calls to writeTurn return false and stop
    // returns true.
    if (!write(text)) {
        detach();
        m_file.close();
        return false;
    }
    m_wroteAny = true;
    return true;
}

bool Transcript::stop()
{
    if (!isActive())
        return true;
    bool ok = writeTurn();
    // Held breaks are written only after some text, so a transcript of nothing but breaks leaves
    // the file empty.
    if (ok && m_wroteAny && !m_breaks.isEmpty())
        ok = write(m_breaks);
    detach();
    m_file.close();
    return ok;
}

bool Transcript::write(const QString& text)
{
    const QByteArray bytes = Core::toQString(SessionText::plainLines(Core::viewOf(text))).toUtf8();
    // A short write or a failed flush keeps the file's error for errorString().
    if (m_file.write(bytes) != bytes.size() || !m_file.flush()) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

void Transcript::detach()
{
    if (m_session)
        m_session->removeListener(this);
    m_session = nullptr;
}
