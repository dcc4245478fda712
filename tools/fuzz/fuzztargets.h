#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringView>

// The entry points of the fuzz harnesses. Each hands bytes from outside to one
// reader the way the program meets them; readers that take a path get the
// bytes through a file in a scratch folder of the process. The libFuzzer
// harnesses and the test that replays the regression corpus both call these.
namespace fuzztargets {

using Entry = void (*)(QByteArrayView bytes);

struct Target {
    const char *name;
    Entry run;
};

const QList<Target> &all();
// The target of that name; null when there is none.
const Target *find(QStringView name);

// Drops Qt's messages and libtiff's warnings and errors: a harness runs
// millions of inputs, and the readers report every refusal.
void silence();

} // namespace fuzztargets
