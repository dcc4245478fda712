#include "messagecapture.h"

#include <atomic>

namespace {
std::atomic<MessageCapture *> active = nullptr;
}

MessageCapture::MessageCapture()
{
    active = this;
    previous_ = qInstallMessageHandler(&MessageCapture::handler);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(previous_);
    active = nullptr;
}

QStringList MessageCapture::messages() const
{
    QMutexLocker lock(&mutex_);
    return messages_;
}

void MessageCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (MessageCapture *c = active.load()) {
        QMutexLocker lock(&c->mutex_);
        c->messages_ << message;
    }
}
