#include "windowplace.h"

#include <QAbstractButton>
#include <QWidget>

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
