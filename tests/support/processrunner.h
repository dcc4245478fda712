#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// Runs a program, collecting what it writes to stdout and stderr until every
// expected text has appeared (or the time is up), then stops it. A
// `childSetup` runs in the new process before the program starts (only what
// is safe between fork and exec: system calls).
struct ProcessRun {
    QString output;
    bool allSeen = false;
};

ProcessRun runUntilSeen(const QString &program, const QStringList &args, const QString &workDir,
                        const QStringList &expected, int timeoutMs = 30000,
                        const std::function<void()> &childSetup = {});
