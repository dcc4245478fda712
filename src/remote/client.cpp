#include "client.h"

#include "core/paramstore.h"

#include <QDebug>

Client::Client(QObject *parent)
    : QObject(parent)
    , m_use(netCfg.value(QStringLiteral("USE_TCP"), QStringLiteral("1")).toInt() == 1)
    , m_host(netCfg.value(QStringLiteral("TcpTarget_IP"), QStringLiteral("localhost")))
    , m_port(netCfg.value(QStringLiteral("TcpTarget_PORT"), QStringLiteral("6077")).toInt())
{
}

void Client::send(const QByteArray &data)
{
    if (!m_use)
        return;
    qDebug() << "TCP data client not built yet: dropped" << data.size() << "bytes for" << m_host << m_port;
}
