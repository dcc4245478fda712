#pragma once

// Header-only: test targets that include it link vk_batch themselves.

#include "batch/batchdispatcher.h"
#include "batch/cmdtables.h"

#include <QCoreApplication>
#include <QThread>

// A batch interpreter in a thread of its own, as the main window runs it, and
// a fake executor on the test's thread that records every command it is sent
// and, when `autoComplete` is on, completes it at once with its token.
class BatchHarness
{
public:
    struct Sent {
        CmdLine cmd;
        bool inRem = false;
        QString text() const { return (inRem ? QStringLiteral("rem ") : QString()) + cmd.command + u'|' + cmd.args.join(u'|'); }
    };
    struct Ended {
        quint64 tag = 0;
        BatchListEnd how = BatchListEnd::Finished;
    };

    explicit BatchHarness(bool autoCompleteCommands = true)
        : autoComplete(autoCompleteCommands)
    {
        initCmdTables();
        m_dispatcher = new BatchDispatcher;
        m_dispatcher->moveToThread(&m_thread);
        QObject::connect(m_dispatcher, &BatchDispatcher::execCmdSig, &m_context, [this](const CmdLine &cmd, bool inRem) {
            sent.append({cmd, inRem});
            transcript << QStringLiteral("cmd ") + sent.last().text();
            if (autoComplete)
                complete(inRem ? NOT_EX_CMD : exCmdId(cmd), cmd.token);
        });
        QObject::connect(m_dispatcher, &BatchDispatcher::Log, &m_context, [this](const QString &text) {
            log += text;
            transcript << text;
        });
        QObject::connect(m_dispatcher, &BatchDispatcher::listEnded, &m_context, [this](quint64 tag, BatchListEnd how) {
            ended.append({tag, how});
        });
        m_thread.start();
    }

    ~BatchHarness()
    {
        m_thread.quit();
        m_thread.wait();
        delete m_dispatcher;
    }

    BatchDispatcher *dispatcher() const { return m_dispatcher; }

    void dispatch(const QStringList &lines, quint64 tag = 1)
    {
        BatchDispatcher *d = m_dispatcher;
        QMetaObject::invokeMethod(d, [d, lines, tag] { d->doDispatchCmds(lines, tag); }, Qt::QueuedConnection);
    }

    void stop()
    {
        BatchDispatcher *d = m_dispatcher;
        QMetaObject::invokeMethod(d, [d] { d->batchStopSlot(); }, Qt::QueuedConnection);
    }

    void complete(int id, quint64 token)
    {
        BatchDispatcher *d = m_dispatcher;
        QMetaObject::invokeMethod(d, [d, id, token] { d->finishBatchExec(id, token); }, Qt::QueuedConnection);
    }

    // Completes the command sent last, with its own token.
    void completeLast(int id) { complete(id, sent.last().cmd.token); }

    // Lets everything already on its way settle: what the interpreter's thread
    // has queued (a step queues the next) and what it sent to this thread.
    void settle(int rounds = 4)
    {
        for (int i = 0; i < rounds; ++i) {
            QMetaObject::invokeMethod(m_dispatcher, [] {}, Qt::BlockingQueuedConnection);
            QCoreApplication::processEvents();
        }
    }

    // Lets the interpreter's thread take n turns of its event loop while this
    // thread handles none of its own events: whatever the interpreter can do
    // without this thread it has had the chance to do by then.
    void turnWithoutEvents(int n)
    {
        for (int i = 0; i < n; ++i)
            QMetaObject::invokeMethod(m_dispatcher, [] {}, Qt::BlockingQueuedConnection);
    }

    bool isRunning()
    {
        bool running = false;
        BatchDispatcher *d = m_dispatcher;
        QMetaObject::invokeMethod(d, [d, &running] { running = d->isRunning(); }, Qt::BlockingQueuedConnection);
        return running;
    }

    QStringList sentTexts() const
    {
        QStringList out;
        for (const Sent &s : sent)
            out << s.text();
        return out;
    }

    bool autoComplete;
    QList<Sent> sent;
    QList<Ended> ended;
    QString log;
    QStringList transcript; // commands ("cmd word|arg|...") and log texts, in the order they came

private:
    QThread m_thread;
    QObject m_context; // lives in the test's thread: what the interpreter sends is queued to it
    BatchDispatcher *m_dispatcher = nullptr;
};
