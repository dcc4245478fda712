#pragma once

#include "batch/cmdline.h"

#include <QMutex>
#include <QObject>
#include <QStringList>

// Registers CmdLine and EX_CMD_ID for queued signals.
void registerBatchMetaTypes();

// STAND-IN until the batch interpreter exists. It lives in the batch thread
// like the real one and takes the command lists sent to it, but runs none of
// their lines: it only keeps them, so that start-up can be checked. The real
// interpreter replaces it whole.
class BatchDispatcher : public QObject
{
    Q_OBJECT

public:
    explicit BatchDispatcher(QObject *parent = nullptr);

    // The lists received so far, in order; safe to call from any thread.
    QList<QStringList> receivedLists() const;

public slots:
    void doDispatchCmds(const QStringList &cmdList);
    // A command completed; the stand-in has no script waiting for it.
    void finishBatchExec(int id);

signals:
    void execCmdSig(const CmdLine &cmd, bool inRem);

private:
    mutable QMutex m_mutex;
    QList<QStringList> m_received;
};
