#include "Platform/Widgets/EarlyFonts.h"

#include <fontconfig/fontconfig.h>

// FcInit loads the configuration once for the process; fontconfig's set-up is safe on any
// thread, and a later FcInit (Qt's) only finds it there.
EarlyFonts::EarlyFonts() : m_loading([] { FcInit(); }) {}
