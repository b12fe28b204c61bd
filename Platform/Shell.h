#pragma once
// Opening web addresses and mail links, and starting outside programs. A program is always
// started with an argument list, never through a command shell.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace Shell {

struct Started {
    bool ok = false;
    QString error; // why it did not start, for the error box
};

class Host {
public:
    virtual ~Host() = default;
    // Opens a web address or a "mailto:" link with the desktop's handler.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts `program` with `arguments`, detached. When `outputFile` is not empty, the
    // program's standard output is written to that file (truncated first).
    virtual Started startProgram(const QString& program, const QStringList& arguments,
                                 const QString& outputFile) = 0;
};

Host& host();
void setHost(Host* replacement); // nullptr restores the desktop host; the caller keeps ownership

// A host that records calls and starts nothing; installs itself for its lifetime.
class RecordingShell final : public Host {
public:
    struct Call {
        QString program; // or the url for openUrl
        QStringList arguments;
        QString outputFile;
    };
    RecordingShell();
    ~RecordingShell() override;
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    bool openUrl(const QUrl& url) override;
    Started startProgram(const QString& program, const QStringList& arguments,
                         const QString& outputFile) override;

    QList<Call> calls;
    Started nextResult{true, {}};
    bool openResult = true;

private:
    Host* m_previous = nullptr;
};

} // namespace Shell
