#include "messagecapture.h"

namespace {
// Held while a message is recorded, so that a capture going out of scope
// waits for a worker thread's message in progress instead of letting it
// write into a destroyed list.
QMutex activeMutex;
MessageCapture *active = nullptr;
}

MessageCapture::MessageCapture(Keep keep)
    : keep_(keep)
{
    {
        QMutexLocker lock(&activeMutex);
        active = this;
    }
    previous_ = qInstallMessageHandler(&MessageCapture::handler);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(previous_);
    QMutexLocker lock(&activeMutex);
    active = nullptr;
}

QStringList MessageCapture::messages() const
{
    QMutexLocker lock(&mutex_);
    return messages_;
}

qint64 MessageCapture::count() const
{
    QMutexLocker lock(&mutex_);
    return count_;
}

qint64 MessageCapture::characters() const
{
    QMutexLocker lock(&mutex_);
    return characters_;
}

void MessageCapture::clear()
{
    QMutexLocker lock(&mutex_);
    messages_.clear();
    count_ = 0;
    characters_ = 0;
}

void MessageCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker activeLock(&activeMutex);
    if (MessageCapture *c = active) {
        QMutexLocker lock(&c->mutex_);
        ++c->count_;
        c->characters_ += message.size();
        if (c->keep_ == Keep::Messages)
            c->messages_ << message;
    }
}
