#pragma once
// Spare files: what a step writes before it puts the result in place (a backup's ".part", the
// new adventure that import-text builds beside its target, the copy of an adventure a recorded
// walkthrough plays). A run that is killed leaves its spare behind. So that the next step can
// tell such a spare from one that a live run is still writing, each spare is held while it is
// in use with a lock that the system lets go when its process ends, however it ends (flock).
//
// Headless; failures carry their reason in *why.

#include <QString>
#include <QStringList>

namespace SpareFiles {

// A spare file or folder, locked while this lives. Moving it moves the lock.
class Held {
public:
    Held() = default;
    Held(Held&& other) noexcept;
    Held& operator=(Held&& other) noexcept;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held();

    bool isHeld() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    // The open file, for writing what the spare is to hold.
    int handle() const { return m_fd; }

    // Lets the lock go and leaves the spare where it is (it has been renamed into place).
    void release();
    // Removes the spare, a folder with all it holds, then lets the lock go.
    void remove();

private:
    friend Held holdOpened(int fd, const QString& path, bool folder);
    int m_fd = -1;
    QString m_path;
    bool m_folder = false;
};

// Makes the file `path`, empty; nothing may stand there yet. SQLite's VACUUM INTO writes into
// such a file.
Held createFile(const QString& path, QString* why);

// Makes a new folder in `parent`, named `prefix` and some letters that nothing else bears.
Held createFolder(const QString& parent, const QString& prefix, QString* why);

// Holds a spare that this process has just made itself, under a name of its own: it fails when
// the file is not there (another step swept it in the moment before the lock), and the step
// then stops without using it.
Held hold(const QString& path, QString* why);

// Removes each spare in `folder` whose name matches one of `patterns` (wildcards, as in
// QDir's name filters) that no process holds: a file with its journal ("-journal", "-wal",
// "-shm"), a folder with all it holds, and a journal whose file is gone. Returns the names
// removed. Call it when a step on the file starts, before it makes a spare of its own.
QStringList sweep(const QString& folder, const QStringList& patterns);

// `name` as a part of a pattern that matches only itself: a file's own name may hold "*", "?"
// or "[".
QString literal(const QString& name);

} // namespace SpareFiles
