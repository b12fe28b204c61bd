#pragma once
// The widget side of the prompts layer: the real Qt message and input boxes and common
// dialogs. Only the programs (and the tests of these boxes) link it.

#include "Platform/Prompts.h"

class QWidget;

namespace PromptsWidgets {

// The Qt dialogs as a prompts host. A box stands in front of the window that owns it
// (Prompts::OwnerScope), else in front of the active window; its buttons read in the order
// Prompts::buttonAnswers() gives, whatever the style's usual order.
Prompts::Host& host();

// Makes the Qt dialogs the prompts host; each program calls it at the start of main().
void install();

// How wide a window must be for its title to show in full beside the title bar's icon and
// buttons; the input boxes are never narrower.
int titleWidth(const QWidget& window);

} // namespace PromptsWidgets
