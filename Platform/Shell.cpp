#include "Platform/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Shell {

namespace {

class DesktopHost final : public Host {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    bool openPage(const QUrl& url, const std::function<void()>& failed) override
    {
        // Qt's own opening starts xdg-open detached and so cannot hear it fail; where it is
        // there, it is started here and its exit heard.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return QDesktopServices::openUrl(url);
        auto* process = new QProcess(QCoreApplication::instance());
        process->setProgram(opener);
        process->setArguments({url.toString(QUrl::FullyEncoded)});
        // The browser it starts may outlive this program: it holds none of its pipes.
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
            // Ended with the program, it failed at nothing to tell.
            if (QCoreApplication::closingDown())
                return;
            process->deleteLater();
            if (status == QProcess::NormalExit && code != 0 && failed)
                failed();
        });
        process->start();
        if (!process->waitForStarted()) {
            delete process;
            return false;
        }
        return true;
    }

    Started startProgram(const QString& program, const QStringList& arguments,
                         const QString& outputFile) override
    {
        // A detached start cannot always tell a missing program from one that failed
        // later, so the program file is checked first for a clear reason.
        QString path;
        if (program.contains(QLatin1Char('/'))) {
            const QFileInfo info(program);
            if (!info.exists())
                return {false, QStringLiteral("The program \"%1\" was not found.").arg(program)};
            if (!info.isFile() || !info.isExecutable())
                return {false, QStringLiteral("\"%1\" is not a program.").arg(program)};
            path = info.absoluteFilePath();
        } else {
            path = QStandardPaths::findExecutable(program);
            if (program.isEmpty() || path.isEmpty())
                return {false, QStringLiteral("The program \"%1\" was not found.").arg(program)};
        }

        QProcess process;
        process.setProgram(path);
        process.setArguments(arguments);
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile, QIODevice::Truncate);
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
    calls.append({url.toString(), {}, {}});
    return openResult;
}

bool RecordingShell::openPage(const QUrl& url, const std::function<void()>& failed)
{
    calls.append({url.toString(), {}, {}});
    pageFailed = failed;
    return openResult;
}

Started RecordingShell::startProgram(const QString& program, const QStringList& arguments,
                                     const QString& outputFile)
{
    calls.append({program, arguments, outputFile});
    return nextResult;
}

} // namespace Shell
