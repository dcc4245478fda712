#include "ctlink.h"

#include <QDebug>

CTLink::CTLink(QObject *parent)
    : QObject(parent)
{
}

void CTLink::start()
{
    qDebug() << "TCP line server not built yet: not listening";
}

void CTLink::finishBatchExecSlot(int, quint64)
{
}
