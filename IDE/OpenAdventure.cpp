/*
 * Keeps the open adventure's connection and path; opening closes the previous connection and binds
 * the history to the new one unless a Replacing guard is set.
 */
#include "IDE/OpenAdventure.h"

#include "Common/Format/AdventureFile.h"

OpenAdventure::~OpenAdventure()
{
    m_history.release();
    close();
}

QString OpenAdventure::sConnect() const
{
    return isOpen() ? AdventureFile::openText(sAdventureFile) : QString();
}

void OpenAdventure::open(ConnectionPtr cn, const QString& path)
{
    // The check keeps open() from closing a connection that is handed in again.
    if (m_cn && m_cn != cn)
        m_cn->Close();
    m_cn = std::move(cn);
    sAdventureFile = path;
    if (!m_replacing)
        m_history.bind(m_cn);
}

void OpenAdventure::reopen()
{
    close();
    m_cn = AdventureFile::open(sAdventureFile);
    if (!m_replacing)
        m_history.bind(m_cn);
}

void OpenAdventure::close()
{
    if (m_cn)
        m_cn->Close();
}

void OpenAdventure::keepNamingOpenOne()
{
    sAdventureFile = isOpen() ? m_cn->path() : QString();
}
