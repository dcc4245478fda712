// Requests of the TCP line server.
#include "body.h"

// STAND-IN: filled with the remote links; the line server stand-in never
// accepts a peer, so no request arrives before then.

void Body::askedBatchExecRaw(const QStringList &)
{
}

void Body::askedBatchExec(EX_CMD_ID, const QString &)
{
}
