#include "windowplace.h"

#include <QAbstractButton>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Room kept for a title bar above a window and its frame below it.
constexpr int titleBarRoom = 40;

} // namespace

void bringToFront(QWidget *window)
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

void bringToFrontOnClick(QAbstractButton *button, QWidget *window)
{
    QObject::connect(button, &QAbstractButton::clicked, window, [window] { bringToFront(window); });
}

QSize roomOnScreen(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return {};
    QSize frame = window->isVisible() ? window->frameGeometry().size() - window->geometry().size() : QSize(0, 0);
    // Until the window manager has framed the window its frame reads as none,
    // and a title bar pushed off the screen cannot be reached to move the window.
    frame.setHeight(std::max(frame.height(), titleBarRoom));
    return screen->availableGeometry().size() - frame;
}

void fitToRoom(QWidget *window)
{
    const QSize room = roomOnScreen(window);
    if (room.isEmpty())
        return;
    // Until activated a layout has not set the window's smallest size.
    if (QLayout *layout = window->layout())
        layout->activate();
    window->resize(window->size().boundedTo(room));
}
