#pragma once

#include "batch/batchinterpreter.h"
#include "batch/cmdline.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>

// How a dispatched command list came to its end.
enum class BatchListEnd {
    Finished, // ran to its ":end" or past its last line
    Stopped,  // was running when Stop came
    Dropped,  // was waiting in the queue when Stop came; none of it ran
};

Q_DECLARE_METATYPE(BatchListEnd)

// Registers CmdLine, EX_CMD_ID and BatchListEnd for queued signals.
void registerBatchMetaTypes();

// Runs command lists of the batch language in the thread it lives in, one
// line at a time. Each ex command goes out with execCmdSig carrying a new
// request token; the script waits until finishBatchExec brings that token
// back, and no other completion moves it on. Lists that arrive while a script
// runs wait in a queue and run in turn, each as a fresh script; every list
// ends exactly once, reported by listEnded with the tag it was sent with.
//
// Made in the GUI thread (it takes "$DataRoot$" from dataRoot then) and moved
// to a thread of its own; everything reaches it and leaves it by queued
// signals carrying values, and it touches no widget.
class BatchDispatcher : public QObject
{
    Q_OBJECT

public:
    explicit BatchDispatcher(QObject *parent = nullptr);

    // State for a caller in the dispatcher's own thread.
    bool isRunning() const { return m_running; }
    qsizetype queuedLists() const { return m_queue.size(); }

public slots:
    // Queues a list (which ends with ":end" by convention); listTag comes back
    // with listEnded. When no script runs, the list starts at once.
    void doDispatchCmds(const QStringList &cmdList, quint64 listTag);
    void execNextLineSlot();
    // A command completed. Only the token of the command the script waits for
    // continues it; the id plays no part.
    void finishBatchExec(int id, quint64 token);
    // Ends the running script and drops the lists waiting behind it. A command
    // already sent goes on (but for its loads: stoppedWaitingFor); its
    // completion finds nothing waiting for it.
    void batchStopSlot();
    // Drops the lists under these tags that wait in the queue, each ending as
    // Dropped; one of them that runs already runs on.
    void dropLists(const QList<quint64> &tags);
    void batchExecEnd();

signals:
    void execNextLineSig();
    void execCmdSig(const CmdLine &cmd, bool inRem);
    void Log(const QString &Log);
    void batchExecEndSig();
    void listEnded(quint64 listTag, BatchListEnd how);
    // Stop ended the script while it waited for the command of this token:
    // the loads that command started are the script's, and end too. Sent
    // before the list's end.
    void stoppedWaitingFor(quint64 token);

private:
    struct QueuedList {
        QStringList lines;
        quint64 tag = 0;
    };

    void startNextList();
    // With `afterLog`, the step goes through the thread the dispatcher was
    // made in (the window's, where its log lines go) and runs once the lines
    // sent before are taken: a loop without commands cannot heap up lines
    // faster than they are shown, and a Stop gets through.
    void queueStep(bool afterLog = false);
    void sendLog(const QStringList &texts);

    BatchInterpreter m_interpreter;
    QList<QueuedList> m_queue;
    bool m_running = false;
    quint64 m_listTag = 0;
    quint64 m_lastToken = 0;
    quint64 m_awaitedToken = 0; // 0: not waiting for a command
    bool m_stepQueued = false;  // one step at most is ever on its way
    // Not a child: it stays in the thread the dispatcher was made in.
    QObject m_logSide;
};
