#pragma once
// The colours of the web runtime: an adventure's colour value as "#rrggbb". A system colour
// (the high bit set, its index in the low bits) takes a fixed light palette, the page's own:
// the same in every browser, whatever its desktop's colours.
//
//   index  colour   what it is                 index  colour   what it is
//    0     #f0f0f0  scroll bar                  13     #0078d7  highlight
//    1     #3a6ea5  desktop                     14     #ffffff  highlighted text
//    2     #0078d7  active caption              15     #f0f0f0  button face
//    3     #bfcddb  inactive caption            16     #a0a0a0  button shadow
//    4     #f0f0f0  menu                        17     #6d6d6d  grey text
//    5     #ffffff  window background           18     #000000  button text
//    6     #646464  window frame                19     #000000  inactive caption text
//    7     #000000  menu text                   20     #ffffff  button highlight
//    8     #000000  window text                 21     #696969  dark shadow
//    9     #ffffff  caption text                22     #e3e3e3  light face
//   10     #b4b4b4  active border               23     #000000  tooltip text
//   11     #f4f7fc  inactive border             24     #ffffe1  tooltip background
//   12     #ababab  application background
// Any other value beyond 24 bits names no colour: error 6, as on the desktop.

#include "Core/StoryHost.h"

#include <string>

namespace Web {

// "#rrggbb" for the colour; throws VbError 6 (overflow) when it names none.
std::string cssColour(Core::Colour colour);

} // namespace Web
