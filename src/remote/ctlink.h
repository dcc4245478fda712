#pragma once

#include "batch/excmdid.h"

#include <QObject>
#include <QStringList>

// STAND-IN for the TCP line server until the remote links exist. It has the
// server's signals and its completion slot but never listens, so no peer can
// reach the program yet. The real server replaces the bodies; tests keep a
// recording fake derived from it.
class CTLink : public QObject
{
    Q_OBJECT

public:
    explicit CTLink(QObject *parent = nullptr);

    // Starts serving as the network settings say; the stand-in stays closed.
    virtual void start();

public slots:
    // A batch or remote command completed; the link counts only the tokens
    // of the requests it sent.
    virtual void finishBatchExecSlot(int id, quint64 token);

signals:
    void askBatchExecRaw(const QStringList &cmds);
    void askBatchExec(EX_CMD_ID id, const QString &params);
};
