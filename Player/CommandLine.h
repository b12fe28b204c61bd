#pragma once
// The adventure named on the player's command line, as a file association passes it.

#include <QString>

namespace Player {

// Takes the adventure's path out of the arguments before the toolkit reads its own options,
// so that a file named like one of them ("-reverse") is opened, not obeyed. "--" ends the
// options: the argument after it is the file. A lone argument that names an existing file is
// the file. Whatever is taken is removed from argc/argv; otherwise they are left as they are
// and the empty string is returned.
QString takeAdventureArgument(int& argc, char** argv);

} // namespace Player
