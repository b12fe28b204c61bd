#pragma once
// Ending the program at once, with every window, as the classic End statement does.
// Tests install a handler to observe the call instead of quitting.

#include <functional>

namespace ProgramEnd {

// Ends the program: runs the installed handler, or by default closes every top-level
// window without asking and leaves every running event loop.
void endProgram();

// Replaces the default (an empty function restores it). Returns the previous handler.
std::function<void()> setHandler(std::function<void()> handler);

} // namespace ProgramEnd
