/*
 * Drives a BatchInterpreter one step per queued execNextLineSig, so each script line runs on its
 * own turn of the event loop. startNextList loads the oldest waiting list. execNextLineSlot takes
 * a step and logs it, then does one of three things: queues the next step, sends a command and
 * records its token in m_awaitedToken, or ends the list. finishBatchExec clears the awaited token
 * and queues the next step. batchStopSlot and batchExecEnd both clear the interpreter and
 * m_running, and only batchExecEnd goes on to the next waiting list.
 */
#include "batchdispatcher.h"

#include "batch/excmdid.h"
#include "core/globals.h"

#include <QCoreApplication>
#include <QDebug>

void registerBatchMetaTypes()
{
    registerExCmdIdMetaType();
    qRegisterMetaType<CmdLine>("CmdLine");
    qRegisterMetaType<BatchListEnd>("BatchListEnd");
}

// The connection is queued even though sender and receiver are the same object, so emitting
// execNextLineSig only posts the step and the slot runs on a later turn.
BatchDispatcher::BatchDispatcher(QObject *parent)
    : QObject(parent)
    , m_interpreter(dataRoot)
{
    registerBatchMetaTypes();
    connect(this, &BatchDispatcher::execNextLineSig, this, &BatchDispatcher::execNextLineSlot,
            Qt::QueuedConnection);
}

void BatchDispatcher::doDispatchCmds(const QStringList &cmdList, quint64 listTag)
{
    // The list is appended before the check, so a list that arrives while a script runs waits;
    // when idle, it is taken straight back off the queue.
    m_queue.append({cmdList, listTag});
    if (!m_running)
        startNextList();
}

void BatchDispatcher::startNextList()
{
    if (m_queue.isEmpty())
        return;
    // takeFirst makes the queue first-in first-out. A fresh script resets the interpreter's line,
    // loops and comment state but not its variables, which carry over from list to list.
    const QueuedList next = m_queue.takeFirst();
    m_interpreter.start(next.lines);
    m_listTag = next.tag;
    // Cleared so that a token left over from the previous list cannot hold back the first step.
    m_awaitedToken = 0;
    m_running = true;
    queueStep();
}

void BatchDispatcher::queueStep(bool afterLog)
{
    // A step still on its way (from before a Stop) serves the new script too;
    // a second one would run two lines at once.
    if (m_stepQueued)
        return;
    // Set before the post. execNextLineSlot clears it first thing, so the flag marks exactly one
    // pending step.
    m_stepQueued = true;
    if (afterLog)
        QMetaObject::invokeMethod(&m_logSide, [this] { emit execNextLineSig(); }, Qt::QueuedConnection);
    else
        emit execNextLineSig();
}

void BatchDispatcher::sendLog(const QStringList &texts)
{
    for (const QString &text : texts)
        emit Log(text);
}

void BatchDispatcher::execNextLineSlot()
{
    // Cleared before the checks, so a step that finds nothing to do does not block the next
    // queueStep.
    m_stepQueued = false;
    // A step that arrives after Stop, or while a command is outstanding, does nothing;
    // finishBatchExec queues a new one when that command returns.
    if (!m_running || m_awaitedToken != 0)
        return;

    BatchStep step = m_interpreter.step();
    sendLog(step.log);
    switch (step.kind) {
    case BatchStep::Next:
        // Only a step that produced log lines takes the detour through the log thread; a silent
        // step goes straight on.
        queueStep(!step.log.isEmpty());
        break;
    case BatchStep::Command:
        // Tokens count up from 1, so 0 stays free to mean no command awaited. For example, the
        // third command this dispatcher ever sends carries token 3, whichever list it belongs to.
        step.cmd.token = ++m_lastToken;
        m_awaitedToken = step.cmd.token;
        emit execCmdSig(step.cmd, step.inRem);
        break;
    case BatchStep::End:
        batchExecEnd();
        break;
    }
}

void BatchDispatcher::finishBatchExec(int id, quint64 token)
{
    if (!m_running)
        return;
    // A token of 0, or one from a command sent before a Stop, is ignored with a debug line, so a
    // late completion cannot advance a newer script.
    if (token == 0 || token != m_awaitedToken) {
        qDebug() << "batch: completion" << id << "with token" << token << "is not the awaited" << m_awaitedToken;
        return;
    }
    m_awaitedToken = 0;
    queueStep();
}

void BatchDispatcher::batchStopSlot()
{
    if (!m_running)
        return;
    m_interpreter.clear();
    m_running = false;
    // The awaited token and the queue are taken and reset before any signal is emitted, so the
    // dispatcher is already idle when the signals go out.
    const quint64 awaited = std::exchange(m_awaitedToken, 0);
    const quint64 stopped = m_listTag;
    const QList<QueuedList> dropped = std::exchange(m_queue, {});
    // stoppedWaitingFor goes before the running list's end. The dropped lists end after it, in
    // queue order.
    if (awaited != 0)
        emit stoppedWaitingFor(awaited);
    emit listEnded(stopped, BatchListEnd::Stopped);
    for (const QueuedList &list : dropped)
        emit listEnded(list.tag, BatchListEnd::Dropped);
}

void BatchDispatcher::dropLists(const QList<quint64> &tags)
{
    QList<quint64> dropped;
    // Only the waiting lists are searched: the running list's tag is not in m_queue, so that list
    // keeps running even when its tag is named.
    m_queue.removeIf([&](const QueuedList &list) {
        if (!tags.contains(list.tag))
            return false;
        dropped << list.tag;
        return true;
    });
    if (!dropped.isEmpty())
        qDebug() << "batch: dropped" << dropped.size() << (dropped.size() == 1 ? "list" : "lists") << "not started";
    for (const quint64 tag : std::as_const(dropped))
        emit listEnded(tag, BatchListEnd::Dropped);
}

void BatchDispatcher::batchExecEnd()
{
    // Returns when no script is running, so each list reports its end once.
    if (!m_running)
        return;
    // A script that ends inside an open comment block is reported, but it still ends as Finished.
    if (m_interpreter.inRem())
        emit Log(QStringLiteral("Err: %1\n")
                     .arg(QCoreApplication::translate("BatchDispatcher",
                                                      "the script ended inside a :rem_start block")));
    m_interpreter.clear();
    m_running = false;
    m_awaitedToken = 0;
    emit Log(QStringLiteral("end"));
    emit batchExecEndSig();
    emit listEnded(m_listTag, BatchListEnd::Finished);
    // Chains into the next waiting list, if any, so queued lists run back to back.
    startNextList();
}
