// Requests of the TCP line server, and what the STARS node says of the work.
#include "body.h"

#include "batch/cmdtables.h"
#include "panels/batchctrl.h"

void Body::askedBatchExecRaw(const QStringList &cmds)
{
    QStringList list = cmds;
    list << QStringLiteral(":end");
    // The link counts its request by the list's tag until the list ends.
    ctLink->listDispatched(batchCtrl->dispatchCmds(list));
}

void Body::askedBatchExec(EX_CMD_ID id, const QString &params)
{
    batchCtrl->dispatchCmds({QStringLiteral("%1 %2").arg(exCmdName(id), params), QStringLiteral(":end")});
}

void Body::reportActivity(Stars::Activity activity, bool running)
{
    stars->setActive(activity, running);
}
