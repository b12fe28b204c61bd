#pragma once
// Esc closes a tool window, as it closes a dialog: the window's keyPressEvent, which gets the
// keys that none of its controls took, asks this first.

#include <QKeyEvent>
#include <QWidget>

namespace EscapeCloses {

// A plain Esc closes `window` through its closeEvent, as its Close button does; true then.
inline bool closeOnEscape(QWidget& window, const QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    window.close();
    return true;
}

} // namespace EscapeCloses
