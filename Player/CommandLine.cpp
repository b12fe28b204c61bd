/*
 * Pulls the adventure path out of argv and shortens argc so the toolkit never parses it.
 */
#include "Player/CommandLine.h"

#include <QFileInfo>

namespace Player {

QString takeAdventureArgument(int& argc, char** argv)
{
    // Only the first "--" counts; it and all after it are cut off, even when no file follows.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--") != 0)
            continue;
        const QString file = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        // The toolkit sees only what stands before "--".
        argc = i;
        argv[argc] = nullptr;
        return file;
    }
    if (argc == 2) {
        const QString file = QString::fromLocal8Bit(argv[1]);
        if (QFileInfo(file).isFile()) {
            argc = 1;
            argv[argc] = nullptr;
            return file;
        }
    }
    return {};
}

} // namespace Player
