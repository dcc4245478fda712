#include "stars.h"

#include <QDebug>

Stars::Stars(QObject *parent)
    : QObject(parent)
{
}

void Stars::connectToStars()
{
    qDebug() << "STARS client not built yet: no connection to" << m_settings.host << m_settings.port;
}

void Stars::sendEvent(const QString &fromCh, const QString &event)
{
    // Only the event's word: a data block may follow it.
    qDebug() << "Stars is not ready (" << fromCh << event.section(u' ', 0, 0) << ")";
}
