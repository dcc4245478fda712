// Batch commands: the start-up script and the command executor.
#include "body.h"

#include "core/paramstore.h"
#include "panels/batchctrl.h"

void Body::runStartupScript()
{
    // Sent also without entries: the interpreter then ends at once.
    QStringList script = cfg.allArgs(QStringLiteral("batch"));
    script << QStringLiteral(":end");
    batchCtrl->dispatchCmds(script);
}

void Body::execCmdSlot(const CmdLine &cmd, bool)
{
    // STAND-IN: the executor comes with the command effects. Completing at
    // once keeps a script from hanging on a word nobody runs yet.
    emit finishBatchExec(NOT_EX_CMD, cmd.token);
}
