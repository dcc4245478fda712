#pragma once

#include <QMutex>
#include <QStringList>
#include <QtMessageHandler>

// Records every Qt message (from any thread) while it lives, and passes none on.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList messages() const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable QMutex mutex_;
    QStringList messages_;
    QtMessageHandler previous_;
};
