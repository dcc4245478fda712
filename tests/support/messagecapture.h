#pragma once

#include <QMutex>
#include <QStringList>
#include <QtMessageHandler>

// Records every Qt message (from any thread) while it lives, and passes none on.
// With Keep::Counts it keeps only how many messages came and how long they
// were together, for tests of code that could write without bound.
class MessageCapture
{
public:
    enum class Keep { Messages, Counts };

    explicit MessageCapture(Keep keep = Keep::Messages);
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList messages() const;
    qint64 count() const;
    qint64 characters() const;
    // Starts the counts (and the messages kept) afresh.
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    const Keep keep_;
    mutable QMutex mutex_;
    QStringList messages_;
    qint64 count_ = 0;
    qint64 characters_ = 0;
    QtMessageHandler previous_;
};
