#pragma once

#include <QCoreApplication>

// Lets the event loop of this thread turn `turns` times: each turn handles
// what was posted before it, also what the turn before posted (a layout that
// asks for more layout, a paint that asks for more painting). Layouts settle
// and paints come in a few turns; a widget that keeps asking for more does so
// in every turn. Unlike a wait of a fixed time, it gets as far on a busy
// machine as on an idle one.
inline void turnEventLoop(int turns = 20)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}
