/*
 * Positions and raises top-level windows using only screen geometry. centreOnScreen and centreOn
 * fall back to the primary screen when the widget reports none.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void centreOnScreen(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen)
        window.move(screen->availableGeometry().center() - window.rect().center());
}

void centreOn(QWidget &window, const QWidget &over)
{
    const QScreen *screen = over.screen() ? over.screen() : QGuiApplication::primaryScreen();
    // Frame geometry is used so that the title bar and borders count toward the size kept on
    // screen.
    QRect place(QPoint(0, 0), window.frameGeometry().size());
    place.moveCenter(over.frameGeometry().center());
    if (screen) {
        const QRect free = screen->availableGeometry();
        // The std::max keeps clamp's upper bound at or above its lower one, so a window wider or
        // taller than the free area is put at its left or top edge.
        place.moveLeft(std::clamp(place.left(), free.left(), std::max(free.left(), free.right() - place.width() + 1)));
        place.moveTop(std::clamp(place.top(), free.top(), std::max(free.top(), free.bottom() - place.height() + 1)));
    }
    window.move(place.topLeft());
}

void bringUp(QWidget &window, QWidget *focus)
{
    window.show();
    window.raise();
    window.activateWindow();
    if (focus)
        focus->setFocus(Qt::ActiveWindowFocusReason);
}
