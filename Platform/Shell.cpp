/*
 * Keeps a replaceable Shell::Host for opening URLs and starting programs. The default DesktopHost
 * opens through QDesktopServices and, after checking the program file, starts a detached QProcess.
 * RecordingShell installs itself when built, records each call and returns canned results, then
 * restores the host that was installed before it; instances must therefore end in reverse order of
 * creation.
 */
#include "Platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Shell {

namespace {

class DesktopHost final : public Host {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    Started startProgram(const QString& program, const QStringList& arguments,
                         const QString& outputFile) override
    {
        // A detached start cannot always tell a missing program from one that failed
        // later, so the program file is checked first for a clear reason.
        QString path;
        // A name containing "/" is checked as a path; any other name is looked up on the search
        // path through findExecutable.
        if (program.contains(QLatin1Char('/'))) {
            const QFileInfo info(program);
            if (!info.exists())
                return {false, QStringLiteral("The program \"%1\" was not found.").arg(program)};
            if (!info.isFile() || !info.isExecutable())
                return {false, QStringLiteral("\"%1\" is not a program.").arg(program)};
            path = info.absoluteFilePath();
        } else {
            path = QStandardPaths::findExecutable(program);
            // An empty name is reported as not found rather than searched for.
            if (program.isEmpty() || path.isEmpty())
                return {false, QStringLiteral("The program \"%1\" was not found.").arg(program)};
        }

        QProcess process;
        process.setProgram(path);
        process.setArguments(arguments);
        // Only standard output is redirected, and Truncate empties an existing file instead of
        // appending to it.
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile, QIODevice::Truncate);
        // startDetached lets the program outlive this QProcess; only a failure to start is
        // reported here.
        if (!process.startDetached())
            return {false, QStringLiteral("The program \"%1\" could not be started: %2")
                               .arg(program, process.errorString())};
        return {true, {}};
    }
};

DesktopHost& desktopHost()
{
    static DesktopHost desktop;
    return desktop;
}

// Not owned; setHost neither deletes the old host nor returns it.
Host* installed = nullptr;

} // namespace

Host& host()
{
    return installed ? *installed : desktopHost();
}

void setHost(Host* replacement)
{
    installed = replacement;
}

// m_previous may be nullptr, meaning the desktop default, and the destructor restores exactly
// that.
RecordingShell::RecordingShell() : m_previous(installed)
{
    setHost(this);
}

RecordingShell::~RecordingShell()
{
    setHost(m_previous);
}

bool RecordingShell::openUrl(const QUrl& url)
{
    // A URL is stored as its text, with empty arguments and output file.
    calls.append({url.toString(), {}, {}});
    return openResult;
}

Started RecordingShell::startProgram(const QString& program, const QStringList& arguments,
                                     const QString& outputFile)
{
    calls.append({program, arguments, outputFile});
    return nextResult;
}

} // namespace Shell
