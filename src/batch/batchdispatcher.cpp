#include "batchdispatcher.h"

#include "batch/excmdid.h"

#include <QMutexLocker>

void registerBatchMetaTypes()
{
    registerExCmdIdMetaType();
    qRegisterMetaType<CmdLine>("CmdLine");
}

BatchDispatcher::BatchDispatcher(QObject *parent)
    : QObject(parent)
{
}

QList<QStringList> BatchDispatcher::receivedLists() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void BatchDispatcher::doDispatchCmds(const QStringList &cmdList)
{
    QMutexLocker lock(&m_mutex);
    m_received << cmdList;
}

void BatchDispatcher::finishBatchExec(int)
{
}
