/*
 * Starts a program on the offscreen platform with stdout and stderr merged. It reads the output
 * every 100 ms until every expected text has appeared, the program ends or the deadline passes,
 * then kills the program if it is still running.
 */
#include "processrunner.h"

#include <QDeadlineTimer>
#include <QProcess>

ProcessRun runUntilSeen(const QString &program, const QStringList &args, const QString &workDir,
                        const QStringList &expected, int timeoutMs, const std::function<void()> &childSetup)
{
    ProcessRun run;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(program, args);
    // When the program cannot start, output holds the error text and allSeen stays false.
    if (!process.waitForStarted(timeoutMs)) {
        run.output = process.errorString();
        return run;
    }

    auto allSeen = [&] {
        for (const QString &e : expected) {
            if (!run.output.contains(e))
                return false;
        }
        return true;
    };

    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        process.waitForReadyRead(100);
        run.output += QString::fromUtf8(process.readAll());
        if (allSeen()) {
            run.allSeen = true;
            break;
        }
        if (process.state() == QProcess::NotRunning)
            break;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(30000);
    }
    // A last read takes whatever came after the loop, and allSeen is checked again so that text
    // arriving in it still counts. With no expected texts, allSeen is true at the first check.
    run.output += QString::fromUtf8(process.readAll());
    run.allSeen = allSeen();
    return run;
}
