#pragma once
// A window's size and place, kept per user under a key of its own: put back when the window
// is first shown (if it still fits on a screen), kept when it closes. Changing screens can
// leave a kept place off every screen; such a place is not used and the window opens where
// its program puts it.

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

class WindowPlace final : public QObject {
public:
    // `key` names the window among the program's settings, so two kinds of window keep
    // their places apart. The helper belongs to the window.
    WindowPlace(QWidget* window, QString key);

    // Keeps the window's place; a maximised or minimised window keeps the place it has when
    // shown normally, and whether it was maximised.
    void save();
    // Puts the kept place back, when there is one that fits a screen. False when none did.
    bool restore();

    // Whether a place lies wholly within the free area of one of the screens.
    static bool fitsAScreen(const QRect& place);
    // Where a window of `size` goes that would stand centred on `centre`: moved, and where
    // need be made smaller, so that it and its `frame` lie within `available` (a screen's
    // free area).
    static QRect placeWithin(QSize size, QPoint centre, const QRect& available, const QMargins& frame = {});

    // The settings key the place is kept under, where the window may keep more of its own.
    QString subKey() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QString m_key;
    bool m_shown = false;
};
