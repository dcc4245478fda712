// The TCP line server while one peer floods it: a thread of its own writes
// lines through a plain socket as fast as the server takes them, and a second
// peer on the GUI thread sends a request every 100 ms and waits for its
// "IsBusy 0". A 1 ms timer on the GUI thread measures how long the event loop
// was held.
//
// BM_LinkFlood/seconds:S/flood:F/window:W, one run of S seconds. F is what
// the flooding peer sends:
//   0  nothing (what the machine itself gives)
//   1  junk lines "x"
//   2  crafted lines: `a" ` repeated to 65,000 bytes, a quote at the end of
//      every item (each such item once wrote the rest of the line to the
//      debug stream)
//   3  long accepted requests: "load_I1_files NEW /data/<60,000 characters>.tif",
//      one after the other as fast as they are taken (each is refused by the
//      window as no file is there, which the batch log and the debug stream
//      report with the path)
// W = 0 runs the line server alone (nobody runs its requests: each ends as
// it is taken); W = 1 runs the whole main window with its batch window and
// interpreter, the server being its own.
// Counters:
//   stall_ms     the largest gap between two ticks of the 1 ms timer
//   reply_ms     the longest wait of the second peer for its "IsBusy 0"
//                (with F = 3 the flood keeps the link busy, so "IsBusy 0"
//                rarely comes: read replies, not reply_ms)
//   replies      requests of the second peer answered
//   peak_MB      peak resident memory (VmHWM) above the idle VmRSS
//   flood_MB_s   what the flooding peer got into the connection, MB a second
//   debug_MB     what went to the debug stream (dropped), millions of
//                characters (MiB as UTF-8 for ASCII text) in all

#include "support/readcount.h"
#include "../mainwindow/quietbody.h"
#include "../widgets/widgetbench.h"
#include "core/paramstore.h"
#include "core/procstatus.h"
#include "image/loadtiff.h"
#include "image/tiffwriter.h"
#include "panels/batchctrl.h"
#include "remote/ctlink.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Starts the peak (VmHWM) afresh at the current resident size.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

enum Flood { NoFlood = 0, Junk = 1, Crafted = 2, LongRequests = 3 };

// What the flooding peer writes again and again.
QByteArray floodPiece(int kind)
{
    switch (kind) {
    case Crafted:
        return QByteArray("a\" ").repeated(21666) + '\n';
    case LongRequests:
        return "load_I1_files NEW /data/" + QByteArray(60000, 'p') + ".tif\n";
    default:
        return QByteArray("x\n").repeated(32 * 1024);
    }
}

// Writes lines to 127.0.0.1:port from a thread of its own until stopped.
class Flooder
{
public:
    explicit Flooder(quint16 port, QByteArray piece)
        : m_piece(std::move(piece))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    ~Flooder()
    {
        stop();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool connected() const { return m_fd >= 0; }

    void start()
    {
        m_thread = std::thread([this] {
            qsizetype from = 0;
            while (!m_stop.load()) {
                const ssize_t n = ::send(m_fd, m_piece.constData() + from, size_t(m_piece.size() - from), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                m_written += n;
                from = (from + n) % m_piece.size();
            }
        });
    }

    void stop()
    {
        m_stop = true;
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR); // a send that waits returns
        if (m_thread.joinable())
            m_thread.join();
    }

    qint64 written() const { return m_written.load(); }

private:
    QByteArray m_piece;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_written = 0;
};

std::atomic<qint64> debugBytes = 0;
std::atomic<qint64> debugLines = 0;

void quiet(QtMsgType, const QMessageLogContext &, const QString &message)
{
    debugBytes += message.size();
    ++debugLines;
}

// For one benchmark: the program's debug lines counted instead of printed,
// and the line server to be made on a free port.
class QuietLineServer
{
public:
    QuietLineServer()
    {
        netCfg = Cfg();
        netCfg.addParam(QStringLiteral("TcpServer_PORT"), QStringLiteral("0"), QStringLiteral("0"), QString());
    }
    ~QuietLineServer() { qInstallMessageHandler(m_previous); }
    QuietLineServer(const QuietLineServer &) = delete;
    QuietLineServer &operator=(const QuietLineServer &) = delete;

private:
    QtMessageHandler m_previous = qInstallMessageHandler(quiet);
};

// The whole main window with a quiet STARS client and a real line server.
std::unique_ptr<Body> windowWithLineServer(CTLink *&link)
{
    RemoteLinks links;
    links.stars = std::make_unique<QuietStars>();
    links.ctLink = std::make_unique<CTLink>();
    link = links.ctLink.get();
    return std::make_unique<Body>(std::move(links));
}

// The largest gap between two ticks of a 1 ms timer while it runs: how long
// the event loop was held.
class StallMeter
{
public:
    StallMeter()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] { m_longest = std::max(m_longest, m_since.restart()); });
    }
    void start()
    {
        m_since.start();
        m_tick.start();
    }
    void stop() { m_tick.stop(); }
    qint64 longest() const { return m_longest; }

private:
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    QTimer m_tick;
};

void BM_LinkFlood(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    const int flood = int(state.range(1));
    const bool window = state.range(2) != 0;
    const QuietLineServer server;

    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CTLink> bare;
        std::unique_ptr<Body> body;
        CTLink *linkPtr = nullptr;
        if (window) {
            body = windowWithLineServer(linkPtr);
        } else {
            bare = std::make_unique<CTLink>(); // nobody runs its requests: each ends as it is taken
            bare->start();
            linkPtr = bare.get();
        }
        CTLink &link = *linkPtr;
        Flooder flooder(link.serverPort(), floodPiece(flood));
        QTcpSocket peer;
        peer.connectToHost(QHostAddress(QHostAddress::LocalHost), link.serverPort());
        if (!flooder.connected() || !peer.waitForConnected(5000)) {
            state.SkipWithError("no connection to the line server");
            break;
        }
        QElapsedTimer settle;
        settle.start();
        while (link.sockets().size() < 2 && settle.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

        // The second peer: one request at a time, the next 100 ms after.
        QElapsedTimer asked;
        qint64 longestReply = 0;
        int replies = 0;
        QByteArray received;
        QObject::connect(&peer, &QTcpSocket::readyRead, &peer, [&] {
            received += peer.readAll();
            qsizetype end;
            while ((end = received.indexOf('\n')) >= 0) {
                if (received.startsWith("IsBusy 0") && asked.isValid()) {
                    longestReply = std::max(longestReply, asked.elapsed());
                    ++replies;
                    asked.invalidate();
                }
                received.remove(0, end + 1);
            }
        });
        QTimer ask;
        ask.setInterval(100);
        QObject::connect(&ask, &QTimer::timeout, &peer, [&] {
            if (!asked.isValid()) {
                asked.start();
                peer.write("analyzer_exec_2da\n");
            }
        });

        // The event loop's ticks.
        StallMeter stall;

        // The window's start-up (its script, the first paint) is over.
        settle.restart();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 idleKb = statusKb("VmRSS");
        const qint64 debugBefore = debugBytes.load();
        resetPeak();
        state.ResumeTiming();

        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        if (flood != NoFlood)
            flooder.start();
        stall.start();
        ask.start();
        loop.exec();
        stall.stop();
        ask.stop();
        flooder.stop();

        state.PauseTiming();
        const qint64 peakKb = statusKb("VmHWM");
        state.counters["stall_ms"] = double(stall.longest());
        state.counters["reply_ms"] = double(asked.isValid() ? std::max(longestReply, asked.elapsed()) : longestReply);
        state.counters["replies"] = replies;
        state.counters["peak_MB"] = double(peakKb - idleKb) / 1024.0;
        state.counters["flood_MB_s"] = double(flooder.written()) / (1024.0 * 1024.0) / seconds;
        state.counters["debug_MB"] = double(debugBytes.load() - debugBefore) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkFlood)
    ->ArgNames({"seconds", "flood", "window"})
    ->Args({10, NoFlood, 0})
    ->Args({10, Junk, 0})
    ->Args({10, Crafted, 0})
    ->Args({10, NoFlood, 1})
    ->Args({10, Crafted, 1})
    ->Args({10, LongRequests, 1})
    ->Args({30, LongRequests, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Peers that leave and peers that say nothing.

// A connection to 127.0.0.1:port; -1 when none.
int connectToLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes all of the bytes; false when the connection took them not.
bool sendAll(int fd, const QByteArray &bytes)
{
    for (qsizetype from = 0; from < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + from, size_t(bytes.size() - from), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        from += n;
    }
    return true;
}

// Reads what waits without waiting; false once the server has closed the
// connection.
bool stillOpen(int fd)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Runs `step` every `period` ms in a thread of its own until stopped.
class Ticker
{
public:
    Ticker(int period, std::function<void()> step)
        : m_thread([this, period, step = std::move(step)] {
            std::unique_lock lock(m_mutex);
            while (!m_stop) {
                lock.unlock();
                step();
                lock.lock();
                m_wake.wait_for(lock, std::chrono::milliseconds(period), [this] { return m_stop; });
            }
        })
    {
    }
    ~Ticker() { stop(); }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is made
};

// BM_LinkReconnecting/seconds:S/reconnect:R: the main window; a program
// sends 8 heavy loads (NEW, 8 images of 2048 x 2048) every 500 ms, and
// another peer (honest) one light load (one image of 16 x 16) every 500 ms,
// 2 S in all. R = 1: the program opens a new connection for every 8 loads
// and closes it at once (it reads no reply); R = 0: it keeps one connection.
// Counters:
//   honest_taken   the honest peer's requests taken, of honest_sent
//   program_taken  the program's requests taken
//   dropped        requests dropped because their peer had gone
//   stall_ms       the largest gap between two ticks of a 1 ms timer
//   peak_MB        peak resident memory (VmHWM) above the idle VmRSS
void BM_LinkReconnecting(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    const bool reconnect = state.range(1) != 0;
    const QuietLineServer server;
    QTemporaryDir dir;
    QString heavy, light;
    {
        TiffWriter writer;
        const QList<quint16> big(2048 * 2048, 1000);
        for (int i = 0; i < 8; ++i) {
            const QString name = dir.filePath(QStringLiteral("heavy_%1.tif").arg(i));
            writer.writeWithExposure(name, 2048, 2048, big.constData(), 50);
            heavy += u' ' + name;
        }
        const QList<quint16> small(16 * 16, 1000);
        light = dir.filePath(QStringLiteral("light.tif"));
        writer.writeWithExposure(light, 16, 16, small.constData(), 50);
    }
    const QByteArray heavyLine = ("load_I1_files NEW" + heavy + u'\n').toUtf8();
    const QByteArray lightLine = ("load_I1_files NEW " + light + u'\n').toUtf8();

    for (auto _ : state) {
        state.PauseTiming();
        CTLink *linkPtr = nullptr;
        auto body = windowWithLineServer(linkPtr);
        CTLink &link = *linkPtr;
        int honestTaken = 0;
        int programTaken = 0;
        int dropped = 0;
        QObject::connect(&link, &CTLink::askBatchExecRaw, &link, [&](const QStringList &cmds) {
            ++(cmds.value(1).contains(light) ? honestTaken : programTaken);
        });
        QObject::connect(body->batchCtrl, &BatchCtrl::listEnded, &link, [&](quint64, BatchListEnd how) {
            dropped += how == BatchListEnd::Dropped;
        });
        QTcpSocket honest;
        honest.connectToHost(QHostAddress(QHostAddress::LocalHost), link.serverPort());
        if (!honest.waitForConnected(5000)) {
            state.SkipWithError("no connection to the line server");
            break;
        }
        QObject::connect(&honest, &QTcpSocket::readyRead, &honest, [&] { honest.readAll(); });
        int honestSent = 0;
        QTimer ask;
        ask.setInterval(500);
        QObject::connect(&ask, &QTimer::timeout, &honest, [&] {
            honest.write(lightLine);
            ++honestSent;
        });
        StallMeter stall;

        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 idleKb = statusKb("VmRSS");
        resetPeak();
        state.ResumeTiming();

        const quint16 port = link.serverPort();
        int kept = -1;
        const QByteArray eight = heavyLine.repeated(8);
        Ticker program(500, [&] {
            if (!reconnect) {
                if (kept < 0)
                    kept = connectToLoopback(port);
                if (kept >= 0 && (!stillOpen(kept) || !sendAll(kept, eight))) {
                    ::close(kept);
                    kept = -1;
                }
                return;
            }
            const int fd = connectToLoopback(port);
            if (fd >= 0) {
                sendAll(fd, eight);
                ::close(fd);
            }
        });
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        stall.start();
        ask.start();
        loop.exec();
        stall.stop();
        ask.stop();
        program.stop();
        if (kept >= 0)
            ::close(kept);

        state.PauseTiming();
        const qint64 peakKb = statusKb("VmHWM");
        state.counters["honest_taken"] = honestTaken;
        state.counters["honest_sent"] = honestSent;
        state.counters["program_taken"] = programTaken;
        state.counters["dropped"] = dropped;
        state.counters["stall_ms"] = double(stall.longest());
        state.counters["peak_MB"] = double(peakKb - idleKb) / 1024.0;
        body.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkReconnecting)
    ->ArgNames({"seconds", "reconnect"})
    ->Args({30, 0})
    ->Args({30, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Turns the event loop until every place of the line server is taken; false
// when that has not come after 5 s.
bool everyPlaceTaken(const CTLink &link)
{
    QElapsedTimer settle;
    settle.start();
    while (link.sockets().size() < TcpServer::maxPeers && settle.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return link.sockets().size() >= TcpServer::maxPeers;
}

void closeAll(const std::array<int, TcpServer::maxPeers> &fds)
{
    for (const int fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
}

// While every place of the line server is taken, a further peer tries to
// connect once a second and, once connected, sends a request; the run goes
// on 10 s after its answer (time for those that gave their places to come
// back), `cap` s at most. Called and returning with the timing paused.
// Counters:
//   answer_s   from the first try to the peer's first "IsBusy" line
//   tries      connections the peer opened
//   gave       connections that gave their place
//   kept       1 when the peer still had its place at the end
//   stall_ms   the largest gap between two ticks of a 1 ms timer
void newcomerTries(benchmark::State &state, CTLink &link, int cap)
{
    const quint16 port = link.serverPort();
    StallMeter stall;
    QTcpSocket peer;
    QEventLoop loop;
    QElapsedTimer waited;
    qint64 answered = -1;
    int tries = 0;
    QObject::connect(&peer, &QTcpSocket::connected, &peer, [&] { peer.write("analyzer_exec_2da\n"); });
    QObject::connect(&peer, &QTcpSocket::readyRead, &peer, [&] {
        if (peer.readAll().contains("IsBusy") && answered < 0) {
            answered = waited.elapsed();
            QTimer::singleShot(10 * 1000, &loop, &QEventLoop::quit);
        }
    });
    int gave = 0;
    QObject::connect(&link, &TcpServer::disconnectedASocket, &link, [&] { ++gave; });
    QTimer retry;
    retry.setInterval(1000);
    QObject::connect(&retry, &QTimer::timeout, &peer, [&] {
        if (peer.state() == QAbstractSocket::UnconnectedState) {
            ++tries;
            peer.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        }
    });
    state.ResumeTiming();

    QTimer::singleShot(cap * 1000, &loop, &QEventLoop::quit);
    waited.start();
    stall.start();
    retry.start();
    ++tries;
    peer.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    loop.exec();
    stall.stop();
    retry.stop();

    state.PauseTiming();
    state.counters["answer_s"] = answered < 0 ? double(cap) : double(answered) / 1000.0;
    state.counters["tries"] = tries;
    state.counters["gave"] = gave;
    state.counters["kept"] = peer.state() == QAbstractSocket::ConnectedState;
    state.counters["stall_ms"] = double(stall.longest());
}

// BM_LinkQuietPeers/reconnect:R: the line server alone; eight connections
// take every place, four of them silent and four sending a byte a second of
// a line they never end. A further peer then tries to connect once a second
// and, once it is connected, sends a request; the run goes on 10 s after its
// answer. R = 1: a quiet connection that is closed connects again within a
// second. Counters: those of newcomerTries.
void BM_LinkQuietPeers(benchmark::State &state)
{
    const bool reconnect = state.range(0) != 0;
    const QuietLineServer server;
    constexpr int cap = 120; // seconds: a figure beyond the target is plain before

    for (auto _ : state) {
        state.PauseTiming();
        CTLink link; // nobody runs its requests: each ends as it is taken
        link.start();
        const quint16 port = link.serverPort();
        std::array<int, TcpServer::maxPeers> hogs;
        hogs.fill(-1);
        int seconds = 0;
        const QByteArray drip = "load_I1_files NEW /data/a";
        Ticker quietOnes(1000, [&] {
            for (size_t i = 0; i < hogs.size(); ++i) {
                if (hogs[i] >= 0 && !stillOpen(hogs[i])) {
                    ::close(hogs[i]);
                    hogs[i] = -1;
                    if (!reconnect)
                        hogs[i] = -2; // gone for good
                }
                if (hogs[i] == -1)
                    hogs[i] = connectToLoopback(port);
                if (hogs[i] >= 0 && i % 2 == 1)
                    sendAll(hogs[i], drip.mid(seconds % drip.size(), 1));
            }
            ++seconds;
        });
        if (!everyPlaceTaken(link)) {
            state.SkipWithError("the quiet connections were not taken");
            break;
        }

        newcomerTries(state, link, cap);
        quietOnes.stop();
        closeAll(hogs);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkQuietPeers)
    ->ArgNames({"reconnect"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Connect storm
//
// BM_LinkConnectStorm/seconds:S/request:R: the main window with its line
// server; eight threads connect to it and close again at once, as fast as
// they can, for S seconds (R = 1: each sends a one-file load before it
// closes). Meanwhile an honest peer tries every 250 ms: it connects, sends a
// one-file load (`load_I1_files NEW`, one 16 x 16 TIFF; the storm loads
// another such file) and waits for its answer, the first "IsBusy 0" after
// its load has ended; then it closes. Its first try starts with the storm.
// A try that has no answer within 5 s is given up.
// Counters:
//   tries        the honest peer's tries
//   shut_out     tries whose connection the server closed before its load was taken
//   unanswered   tries given up (the load not taken, or no "IsBusy 0" after it)
//   worst_ms     the longest wait of a try from its connect to its answer
//   connect_ms   the longest of them until connected (the system's part:
//                a connection whose first packet finds the server's queue
//                of connections not yet accepted full is tried again a
//                second later)
//   slow_connects  tries connected only after 500 ms or more
//   answer_ms    the longest from the load sent to its answer
//   storm        connections the eight threads made
//   storm_taken  loads of theirs the line server took
//   debug_lines  lines written to the debug stream (dropped) during the run
//   stall_ms     the largest gap between two ticks of a 1 ms timer

// One try of the honest peer: connect, send, wait for the answer, close.
class HonestTries
{
public:
    HonestTries(quint16 port, QByteArray line)
        : m_port(port)
        , m_line(std::move(line))
    {
    }

    // Starts a try unless one is under way.
    void tryOnce()
    {
        if (m_socket)
            return;
        ++tries;
        m_taken = m_ended = false;
        m_received.clear();
        m_socket = std::make_unique<QTcpSocket>();
        QTcpSocket *s = m_socket.get();
        QObject::connect(s, &QTcpSocket::connected, s, [this, s] {
            worstConnect = std::max(worstConnect, m_since.elapsed());
            slowConnects += m_since.elapsed() >= 500;
            m_asked.start();
            s->write(m_line);
        });
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
            m_received += s->readAll();
            qsizetype end;
            while (m_socket && (end = m_received.indexOf('\n')) >= 0) {
                const bool idle = m_received.startsWith("IsBusy 0");
                m_received.remove(0, end + 1);
                if (idle && m_ended) {
                    worst = std::max(worst, m_since.elapsed());
                    worstAnswer = std::max(worstAnswer, m_asked.elapsed());
                    finish();
                }
            }
        });
        // Closed by the server, or never connected.
        QObject::connect(s, &QTcpSocket::stateChanged, s, [this](QAbstractSocket::SocketState now) {
            if (now != QAbstractSocket::UnconnectedState)
                return;
            shutOut += !m_taken;
            unanswered += m_taken;
            finish();
        });
        m_since.start();
        s->connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
    }

    // Gives up a try that has waited too long.
    void giveUpAfter(qint64 ms)
    {
        if (m_socket && m_since.elapsed() > ms) {
            ++unanswered;
            worst = std::max(worst, m_since.elapsed());
            finish();
        }
    }

    bool underWay() const { return m_socket != nullptr; }
    void taken() { m_taken = true; }
    void ended() { m_ended = m_taken; }

    int tries = 0;
    int shutOut = 0;
    int unanswered = 0;
    qint64 worst = 0;        // from the connect to the answer
    qint64 worstConnect = 0; // until connected
    int slowConnects = 0;    // tries connected after 500 ms or more
    qint64 worstAnswer = 0;  // from the request to the answer

private:
    void finish()
    {
        if (!m_socket)
            return;
        m_socket->disconnect();
        m_socket->abort();
        m_socket.release()->deleteLater();
    }

    quint16 m_port;
    QByteArray m_line;
    std::unique_ptr<QTcpSocket> m_socket;
    QElapsedTimer m_since;
    QElapsedTimer m_asked;
    QByteArray m_received;
    bool m_taken = false;
    bool m_ended = false;
};

void BM_LinkConnectStorm(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    const bool request = state.range(1) != 0;
    const QuietLineServer server;
    QTemporaryDir dir;
    const QString honestFile = dir.filePath(QStringLiteral("honest.tif"));
    const QString stormFile = dir.filePath(QStringLiteral("storm.tif"));
    {
        TiffWriter writer;
        const QList<quint16> small(16 * 16, 1000);
        writer.writeWithExposure(honestFile, 16, 16, small.constData(), 50);
        writer.writeWithExposure(stormFile, 16, 16, small.constData(), 50);
    }
    const QByteArray honestLine = ("load_I1_files NEW " + honestFile + u'\n').toUtf8();
    const QByteArray stormLine = ("load_I1_files NEW " + stormFile + u'\n').toUtf8();

    for (auto _ : state) {
        state.PauseTiming();
        CTLink *linkPtr = nullptr;
        auto body = windowWithLineServer(linkPtr);
        CTLink &link = *linkPtr;
        const quint16 port = link.serverPort();
        HonestTries honest(port, honestLine);
        int stormTaken = 0;
        quint64 honestTag = 0;
        QObject::connect(&link, &CTLink::askBatchExecRaw, &link, [&](const QStringList &cmds) {
            if (cmds.value(1).contains(honestFile))
                honest.taken();
            else
                ++stormTaken;
        });
        QObject::connect(body->batchCtrl, &BatchCtrl::doDispatchCmds, &link,
                         [&](const QStringList &cmds, quint64 tag) {
                             if (cmds.value(1).contains(honestFile))
                                 honestTag = tag;
                         });
        QObject::connect(body->batchCtrl, &BatchCtrl::listEnded, &link, [&](quint64 tag, BatchListEnd) {
            if (tag == honestTag)
                honest.ended();
        });
        QTimer tries;
        tries.setInterval(250);
        QObject::connect(&tries, &QTimer::timeout, &link, [&] {
            honest.giveUpAfter(5000);
            honest.tryOnce();
        });
        StallMeter stall;

        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 linesBefore = debugLines.load();
        state.ResumeTiming();

        std::atomic<bool> stop = false;
        std::atomic<qint64> made = 0;
        std::vector<std::thread> storm;
        for (int i = 0; i < 8; ++i) {
            storm.emplace_back([&] {
                while (!stop.load()) {
                    const int fd = connectToLoopback(port);
                    if (fd < 0)
                        continue;
                    if (request)
                        sendAll(fd, stormLine);
                    ::close(fd);
                    ++made;
                }
            });
        }
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        stall.start();
        tries.start();
        honest.tryOnce();
        loop.exec();
        tries.stop();
        // The last try gets its answer or its time, the storm still going.
        while (honest.underWay()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            honest.giveUpAfter(5000);
        }
        stall.stop();
        stop = true;
        for (std::thread &t : storm)
            t.join();

        state.PauseTiming();
        state.counters["tries"] = honest.tries;
        state.counters["shut_out"] = honest.shutOut;
        state.counters["unanswered"] = honest.unanswered;
        state.counters["worst_ms"] = double(honest.worst);
        state.counters["connect_ms"] = double(honest.worstConnect);
        state.counters["slow_connects"] = honest.slowConnects;
        state.counters["answer_ms"] = double(honest.worstAnswer);
        state.counters["storm"] = double(made.load());
        state.counters["storm_taken"] = stormTaken;
        state.counters["debug_lines"] = double(debugLines.load() - linesBefore);
        state.counters["stall_ms"] = double(stall.longest());
        body.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkConnectStorm)
    ->ArgNames({"seconds", "request"})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Silent storm
//
// BM_LinkSilentStorm/seconds:S/bytes:B: the line server alone (nobody runs
// its requests: each ends as it is taken). Twenty threads, one for each of
// twenty programs, keep up to twenty connections open each: a connection the
// server closes is opened again at once. B = 0: they never send a byte; B = 1:
// each sends one byte of a line it never ends ("x") as soon as it is
// connected. Meanwhile an honest program, a thread of its own with a plain
// socket, tries once a second: it connects, sends "analyzer_exec_2da" at once
// and waits for the "IsBusy 0" that ends its request; then it closes. A try
// with no answer 5 s after its start is given up.
// Counters:
//   tries        the honest program's tries
//   shut_out     tries the server closed before the answer (or that found
//                no connection within 5 s)
//   unanswered   tries given up while still connected
//   worst_ms     the longest answered try, from its start
//   storm        connections the twenty threads made
//   debug_lines  lines written to the debug stream (dropped) during the run
//   stall_ms     the largest gap between two ticks of a 1 ms timer

// A connection to 127.0.0.1:port made within `ms`; -1 when none.
int connectWithin(quint16 port, int ms)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        if (errno != EINPROGRESS || ::poll(&p, 1, ms) != 1
            || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

struct SilentStormCounts
{
    std::atomic<int> tries = 0;
    std::atomic<int> shutOut = 0;
    std::atomic<int> unanswered = 0;
    std::atomic<qint64> worst = 0;
    std::atomic<qint64> storm = 0;
};

// One of the twenty programs: holds up to twenty connections until stopped.
void silentProgram(quint16 port, bool oneByte, const std::atomic<bool> &stop, SilentStormCounts &counts)
{
    std::vector<int> held;
    while (!stop.load()) {
        for (auto it = held.begin(); it != held.end();) {
            if (stillOpen(*it)) {
                ++it;
            } else {
                ::close(*it);
                it = held.erase(it);
            }
        }
        while (held.size() < 20 && !stop.load()) {
            const int fd = connectWithin(port, 1000);
            if (fd < 0)
                break;
            if (oneByte)
                ::send(fd, "x", 1, MSG_NOSIGNAL);
            held.push_back(fd);
            ++counts.storm;
        }
        std::vector<pollfd> watch;
        for (const int fd : held)
            watch.push_back(pollfd{fd, POLLIN | POLLRDHUP, 0});
        ::poll(watch.data(), watch.size(), 10);
    }
    for (const int fd : held)
        ::close(fd);
}

// The honest program: a try a second until stopped; the try under way when
// it is stopped still gets its answer or its time.
void honestProgram(quint16 port, const std::atomic<bool> &stop, SilentStormCounts &counts)
{
    const QByteArray line = "analyzer_exec_2da\n";
    QElapsedTimer since;
    since.start();
    for (qint64 next = 0; !stop.load(); next += 1000) {
        while (since.elapsed() < next && !stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (stop.load())
            break;
        ++counts.tries;
        QElapsedTimer t;
        t.start();
        const int fd = connectWithin(port, 5000);
        if (fd < 0) {
            ++counts.shutOut;
            continue;
        }
        sendAll(fd, line);
        QByteArray in;
        for (;;) {
            const qint64 left = 5000 - t.elapsed();
            if (left <= 0) {
                ++counts.unanswered;
                break;
            }
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, int(left));
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                ++counts.shutOut;
                break;
            }
            if (n > 0)
                in.append(buffer, n);
            if (in.contains("IsBusy 0")) {
                counts.worst = std::max(counts.worst.load(), t.elapsed());
                break;
            }
        }
        ::close(fd);
        next = std::max(next, since.elapsed() - 1000);
    }
}

void BM_LinkSilentStorm(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    const bool oneByte = state.range(1) != 0;
    const QuietLineServer server;

    for (auto _ : state) {
        state.PauseTiming();
        auto link = std::make_unique<CTLink>(); // nobody runs its requests: each ends as it is taken
        link->start();
        const quint16 port = link->serverPort();
        SilentStormCounts counts;
        std::atomic<bool> stop = false;
        StallMeter stall;
        const qint64 linesBefore = debugLines.load();
        state.ResumeTiming();

        std::vector<std::thread> programs;
        for (int i = 0; i < 20; ++i)
            programs.emplace_back(silentProgram, port, oneByte, std::cref(stop), std::ref(counts));
        // The storm has taken every place.
        QElapsedTimer settle;
        settle.start();
        while (link->sockets().size() < TcpServer::maxPeers && settle.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::atomic<bool> honestStop = false;
        std::atomic<bool> honestDone = false;
        std::thread honest([&] {
            honestProgram(port, honestStop, counts);
            honestDone = true;
        });
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        stall.start();
        loop.exec();
        honestStop = true;
        // The last try ends while the storm goes on.
        while (!honestDone.load())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        stall.stop();
        honest.join();
        stop = true;
        // Closing the listening socket ends the connects that wait for it.
        link.reset();
        for (std::thread &t : programs)
            t.join();

        state.PauseTiming();
        state.counters["tries"] = counts.tries.load();
        state.counters["shut_out"] = counts.shutOut.load();
        state.counters["unanswered"] = counts.unanswered.load();
        state.counters["worst_ms"] = double(counts.worst.load());
        state.counters["storm"] = double(counts.storm.load());
        state.counters["debug_lines"] = double(debugLines.load() - linesBefore);
        state.counters["stall_ms"] = double(stall.longest());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkSilentStorm)
    ->ArgNames({"seconds", "bytes"})
    ->Args({40, 0})
    ->Args({40, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Pattern lines
//
// BM_PatternLine/entries:E/filters:F/kind:K, one line in the whole main window
// with its line server. A folder of E empty files (every eighth named "a_…",
// the others "e_…") is made once for each E. A first peer sends
// "load_I1_files_of_pattern NEW <folder>" followed by F filters, each ` a*`
// (K = 0), ` [` (K = 1, no wildcard pattern) or ` *` (K = 2), and waits for
// its "IsBusy 0". Once its line is taken, a second peer sends a request every
// 25 ms, four of them (its share of open requests while the line runs), and
// times each "IsBusy 1" it hears for them.
// Counters:
//   stall_ms   the largest gap between two ticks of a 1 ms timer on the GUI thread
//   busy1_ms   the longest wait of the second peer for an "IsBusy 1"
//   line_s     until the first peer heard "IsBusy 0"
//   peak_MB    peak resident memory (VmHWM) above the idle VmRSS
//   debug_MB   what went to the debug stream (dropped), millions of characters

const QString &patternFolder(int entries)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir> &dir = folders[entries];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        for (int i = 0; i < entries; ++i) {
            QFile f(dir->filePath(QStringLiteral("%1_%2.tif").arg(i % 8 == 0 ? "a" : "e").arg(i, 6, 10, QChar(u'0'))));
            f.open(QIODevice::WriteOnly);
        }
    }
    static QString path;
    path = dir->path();
    return path;
}

// The whole main window with its line server, and two peers for it.
struct WindowWithTwoPeers {
    CTLink *link = nullptr;
    std::unique_ptr<Body> body = windowWithLineServer(link);
    QTcpSocket first, second;

    // Both peers connected, taken and settled (the window's start-up over);
    // else the run is skipped with an error.
    bool connect(benchmark::State &state)
    {
        first.connectToHost(QHostAddress(QHostAddress::LocalHost), link->serverPort());
        second.connectToHost(QHostAddress(QHostAddress::LocalHost), link->serverPort());
        if (!first.waitForConnected(5000) || !second.waitForConnected(5000)) {
            state.SkipWithError("no connection to the line server");
            return false;
        }
        QElapsedTimer settle;
        settle.start();
        while ((link->sockets().size() < 2 || settle.elapsed() < 500) && settle.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return true;
    }
};

void BM_PatternLine(benchmark::State &state)
{
    const int entries = int(state.range(0));
    const int filters = int(state.range(1));
    const int kind = int(state.range(2));
    const QuietLineServer server;
    const QByteArray filter = kind == 0 ? " a*" : kind == 1 ? " [" : " *";
    const QByteArray line =
        "load_I1_files_of_pattern NEW " + patternFolder(entries).toUtf8() + filter.repeated(filters) + '\n';

    for (auto _ : state) {
        state.PauseTiming();
        WindowWithTwoPeers w;
        if (!w.connect(state))
            break;
        std::unique_ptr<Body> &body = w.body;
        QTcpSocket &first = w.first, &second = w.second;

        QEventLoop loop;
        QElapsedTimer sinceSent;
        qint64 lineDone = -1;
        QByteArray firstIn;
        QObject::connect(&first, &QTcpSocket::readyRead, &first, [&] {
            firstIn += first.readAll();
            if (firstIn.contains("IsBusy 0") && lineDone < 0) {
                lineDone = sinceSent.elapsed();
                loop.quit();
            }
        });
        // The second peer's requests and the "IsBusy 1" lines it hears: the
        // first is for the line, each later one for a request of its own.
        QList<QElapsedTimer> asked;
        qint64 longestBusy1 = 0;
        int busy1 = 0;
        QByteArray secondIn;
        QTimer ask;
        ask.setInterval(25);
        QObject::connect(&ask, &QTimer::timeout, &second, [&] {
            if (asked.size() >= 4) {
                ask.stop();
                return;
            }
            asked.append(QElapsedTimer());
            asked.last().start();
            second.write("analyzer_exec_2da\n");
        });
        QObject::connect(&second, &QTcpSocket::readyRead, &second, [&] {
            secondIn += second.readAll();
            qsizetype end;
            while ((end = secondIn.indexOf('\n')) >= 0) {
                if (secondIn.startsWith("IsBusy 1")) {
                    if (busy1 == 0)
                        ask.start();
                    else if (busy1 <= asked.size())
                        longestBusy1 = std::max(longestBusy1, asked.at(busy1 - 1).elapsed());
                    ++busy1;
                }
                secondIn.remove(0, end + 1);
            }
        });

        StallMeter stall;
        QTimer::singleShot(600 * 1000, &loop, &QEventLoop::quit);
        const qint64 idleKb = statusKb("VmRSS");
        const qint64 debugBefore = debugBytes.load();
        resetPeak();
        state.ResumeTiming();

        sinceSent.start();
        stall.start();
        first.write(line);
        loop.exec();
        stall.stop();
        ask.stop();

        state.PauseTiming();
        const qint64 peakKb = statusKb("VmHWM");
        // Requests still unanswered count with their wait so far.
        for (qsizetype i = std::max(busy1 - 1, 0); i < asked.size(); ++i)
            longestBusy1 = std::max(longestBusy1, asked.at(i).elapsed());
        state.counters["stall_ms"] = double(stall.longest());
        state.counters["busy1_ms"] = double(longestBusy1);
        state.counters["line_s"] = double(lineDone < 0 ? sinceSent.elapsed() : lineDone) / 1000.0;
        state.counters["peak_MB"] = double(peakKb - idleKb) / 1024.0;
        state.counters["debug_MB"] = double(debugBytes.load() - debugBefore) / (1024.0 * 1024.0);
        body.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PatternLine)
    ->ArgNames({"entries", "filters", "kind"})
    ->Args({2000, 1000, 0})
    ->Args({2000, 21600, 0})
    ->Args({5172, 21600, 0})
    ->Args({2000, 32400, 1})
    ->Args({300000, 1, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Lines that hold a series' loader
//
// BM_LoaderHeld/kind:K, the whole main window with its line server. A first
// peer sends one line; 0.3 s later a second peer sends a one-file load
// ("load_I1_files NEW <one 16 x 16 TIFF>") and waits for "IsBusy 0", which
// comes once both have ended (the interpreter runs them in turn). K is the
// first line:
//   0  one filter of eleven stars, "load_I1_files_of_pattern NEW <folder>
//      *a*a*a*a*a*a*a*a*a*a*b", over a folder of 200 names of 204 characters
//      ("ab" a hundred times and a number: an 'a' and a 'b', no 'b' last)
//   1  9,300 different filters "z0000*" ... "z9299*" (a 65 KB line) over a
//      folder of 3,000 names
//   2  the same line over a folder of 300,000 names
//   3  "load_I1_files ADD" naming, as often as the line holds, one text image
//      whose first line is its header tag and which then runs on for 20 GB
//      (sparse) without a line end
//   4  "load_I1_files NEW" of one multi-frame file cut short: 90 KB, a comment
//      of 65,535 bytes and 3 frames of 64 x 64 pixels, its header counting
//      60,000 frames
//   5  "load_I1_files_of_pattern NEW <folder> *" over a folder of 300,000
//      symbolic links that lead nowhere
// Counters:
//   one_s      from the second peer's line to its "IsBusy 0" (the run's cap,
//              120 s, when it has not come by then)
//   line_s     from the first line to the end of its list
//   stall_ms   the largest gap between two ticks of a 1 ms timer
//   debug_MB   what went to the debug stream (dropped), millions of characters
//   read_MB    what the process read from files meanwhile ("rchar"), MiB
//   images     I1 images the first line left in the series

// A folder of `count` empty files named by `name`(i), made once a run.
QString filledFolder(const QString &key, int count, const std::function<QString(int)> &name)
{
    static std::map<QString, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir> &dir = folders[key];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        for (int i = 0; i < count; ++i) {
            QFile f(dir->filePath(name(i)));
            f.open(QIODevice::WriteOnly);
        }
    }
    return dir->path();
}

// A folder of `count` symbolic links that lead nowhere, made once a run.
QString danglingLinks(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir> &dir = folders[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        const QByteArray base = QFile::encodeName(dir->path()) + "/l_";
        for (int i = 0; i < count; ++i)
            ::symlink("nowhere", (base + QByteArray::number(i) + ".tif").constData());
    }
    return dir->path();
}

// The 64-byte header of an ITEX file of w x h 16-bit frames that counts
// `frames`, and its comment of `commentBytes`; the frames follow it.
QByteArray itexHead(int w, int h, int frames, int commentBytes)
{
    QByteArray head(64, '\0');
    const auto put = [&head](int at, int v) { qToLittleEndian<quint16>(quint16(v), head.data() + at); };
    head[0] = 'I';
    head[1] = 'M';
    put(2, commentBytes);
    put(4, w);
    put(6, h);
    put(12, 1); // two bytes a pixel
    put(14, frames);
    return head + QByteArray(commentBytes, 'c');
}


QByteArray heldLoaderLine(int kind, const QString &scratch)
{
    switch (kind) {
    case 5:
        return "load_I1_files_of_pattern NEW " + danglingLinks(300000).toUtf8() + " *\n";
    case 4: {
        const QString cut = scratch + QStringLiteral("/cut.his");
        QByteArray bytes = itexHead(64, 64, 60000, 65535);
        for (int k = 0; k < 3; ++k)
            bytes += (k > 0 ? QByteArray(64, '\0') : QByteArray()) + QByteArray(64 * 64 * 2, char(k + 1));
        QFile f(cut);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return "load_I1_files NEW " + cut.toUtf8() + '\n';
    }
    case 0: {
        const QString folder = filledFolder(QStringLiteral("stars"), 200, [](int i) {
            return QStringLiteral("ab").repeated(100) + QStringLiteral("%1").arg(i, 4, 10, QChar(u'0'));
        });
        return "load_I1_files_of_pattern NEW " + folder.toUtf8() + " *a*a*a*a*a*a*a*a*a*a*b\n";
    }
    case 1:
    case 2: {
        const int entries = kind == 1 ? 3000 : 300000;
        const QString folder = filledFolder(QStringLiteral("names%1").arg(entries), entries, [](int i) {
            return QStringLiteral("n_%1.tif").arg(i, 6, 10, QChar(u'0'));
        });
        QByteArray line = "load_I1_files_of_pattern NEW " + folder.toUtf8();
        for (int i = 0; i < 9300; ++i)
            line += " z" + QByteArray::number(i).rightJustified(4, '0') + '*';
        return line + '\n';
    }
    default: {
        const QString endless = scratch + QStringLiteral("/endless.dat");
        QFile f(endless);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write("#VOLK-CTImg\n");
            f.resize(qint64(20) << 30);
        }
        QByteArray line = "load_I1_files ADD";
        const QByteArray one = ' ' + endless.toUtf8();
        while (line.size() + one.size() + 1 < TcpServer::maxLineLength)
            line += one;
        return line + '\n';
    }
    }
}

// The file of a peer's one-file load: a 16 x 16 TIFF in `scratch`.
QString oneImage(const QTemporaryDir &scratch)
{
    const QString one = scratch.filePath(QStringLiteral("one.tif"));
    const QList<quint16> pixels(16 * 16, 1000);
    TiffWriter().writeWithExposure(one, 16, 16, pixels.constData(), 50);
    return one;
}

// "load_I1_files NEW" of one 16 x 16 TIFF written into `scratch`.
QByteArray oneFileLoad(const QTemporaryDir &scratch)
{
    return "load_I1_files NEW " + oneImage(scratch).toUtf8() + '\n';
}

// The runs of a BM_LoaderHeld row: `line` from the first peer, `oneLine` from
// the second 0.3 s later.
void heldLoaderRuns(benchmark::State &state, const QByteArray &line, const QByteArray &oneLine)
{
    constexpr int cap = 120; // seconds
    for (auto _ : state) {
        state.PauseTiming();
        WindowWithTwoPeers w;
        if (!w.connect(state))
            break;
        std::unique_ptr<Body> &body = w.body;
        QTcpSocket &first = w.first, &second = w.second;
        QObject::connect(&first, &QTcpSocket::readyRead, &first, [&] { first.readAll(); });

        QEventLoop loop;
        QElapsedTimer sinceLine, sinceOne;
        qint64 lineDone = -1, oneDone = -1;
        qsizetype images = 0;
        QObject::connect(body->batchCtrl, &BatchCtrl::listEnded, w.link, [&](quint64, BatchListEnd) {
            if (lineDone < 0) {
                lineDone = sinceLine.elapsed();
                images = body->i1Images.size();
            }
        });
        QByteArray secondIn;
        QObject::connect(&second, &QTcpSocket::readyRead, &second, [&] {
            secondIn += second.readAll();
            if (sinceOne.isValid() && secondIn.contains("IsBusy 0") && oneDone < 0) {
                oneDone = sinceOne.elapsed();
                loop.quit();
            }
        });
        QTimer later;
        later.setSingleShot(true);
        later.setInterval(300);
        QObject::connect(&later, &QTimer::timeout, &second, [&] {
            secondIn.clear();
            sinceOne.start();
            second.write(oneLine);
        });
        StallMeter stall;
        QTimer::singleShot(cap * 1000, &loop, &QEventLoop::quit);
        const qint64 debugBefore = debugBytes.load();
        const qint64 readBefore = bytesReadSoFar();
        state.ResumeTiming();

        sinceLine.start();
        stall.start();
        first.write(line);
        later.start();
        loop.exec();
        stall.stop();

        state.PauseTiming();
        state.counters["one_s"] = double(oneDone < 0 ? cap * 1000 : oneDone) / 1000.0;
        state.counters["line_s"] = double(lineDone < 0 ? sinceLine.elapsed() : lineDone) / 1000.0;
        state.counters["stall_ms"] = double(stall.longest());
        state.counters["debug_MB"] = double(debugBytes.load() - debugBefore) / (1024.0 * 1024.0);
        state.counters["read_MB"] = double(bytesReadSoFar() - readBefore) / (1024.0 * 1024.0);
        state.counters["images"] = double(images);
        body.reset();
        state.ResumeTiming();
    }
}

void BM_LoaderHeld(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const QuietLineServer server;
    QTemporaryDir scratch;
    const QByteArray oneLine = oneFileLoad(scratch);
    heldLoaderRuns(state, heldLoaderLine(kind, scratch.path()), oneLine);
}
BENCHMARK(BM_LoaderHeld)
    ->ArgNames({"kind"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Stop during a long load
//
// BM_LoaderStopped/kind:K, the whole main window with its line server. The
// batch window runs one long load (Exec): a walk of a folder of 300,000
// names that all match (K = 0, "load_I1_files_of_pattern NEW <folder> *",
// the folder of BM_PatternLine), 600 images of 1024 x 1024 pixels (K = 1,
// "load_I1_files NEW", sparse ITEX files of 2 MiB), or a walk of a folder of
// 600,000 symbolic links that lead nowhere (K = 2, "load_I1_files_of_pattern
// NEW <folder> *"). 0.3 s later Stop is
// clicked in the batch window. Once the I1 loader has ended its work, and 2 s
// after the Stop at the latest, a peer sends a one-file load
// ("load_I1_files ADD <one 16 x 16 TIFF>").
// Counters:
//   idle_s     from the Stop until the I1 loader reported the end of its work
//   one_s      from the Stop to the peer's "IsBusy 0" (120 s when not by then)
//   kept       I1 images of the series when the loader had ended its work
//   stall_ms   the largest gap between two ticks of a 1 ms timer
void BM_LoaderStopped(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const QuietLineServer server;
    constexpr int cap = 120; // seconds
    QTemporaryDir scratch;
    const QString one = oneImage(scratch);
    QString script;
    if (kind == 0) {
        script = QStringLiteral("load_I1_files_of_pattern NEW %1 *").arg(patternFolder(300000));
    } else if (kind == 2) {
        script = QStringLiteral("load_I1_files_of_pattern NEW %1 *").arg(danglingLinks(600000));
    } else {
        const QByteArray head = itexHead(1024, 1024, 1, 0);
        QStringList files;
        for (int i = 0; i < 600; ++i) {
            files << scratch.filePath(QStringLiteral("big_%1.img").arg(i, 3, 10, QChar(u'0')));
            QFile f(files.last());
            if (f.open(QIODevice::WriteOnly) && f.write(head) == head.size())
                f.resize(head.size() + qint64(1024) * 1024 * 2); // a hole: no disk taken
        }
        script = QStringLiteral("load_I1_files NEW ") + files.join(u' ');
    }
    const QByteArray oneLine = "load_I1_files ADD " + one.toUtf8() + '\n';

    for (auto _ : state) {
        state.PauseTiming();
        WindowWithTwoPeers w;
        if (!w.connect(state))
            break;
        Body &body = *w.body;
        QTcpSocket &peer = w.second;
        QEventLoop loop;
        QElapsedTimer sinceStop;
        qint64 idle = -1, answered = -1;
        qsizetype kept = -1;
        bool asked = false;
        const auto ask = [&] {
            if (!asked) {
                asked = true;
                peer.write(oneLine);
            }
        };
        // Taken after the window took the loader's last images and its end.
        QObject::connect(
            body.i1Loader, &LoadTiff::finishLoadFiles, &peer,
            [&] {
                if (sinceStop.isValid() && idle < 0) {
                    idle = sinceStop.elapsed();
                    kept = body.i1Images.size();
                    ask();
                }
            },
            Qt::QueuedConnection);
        QByteArray peerIn;
        QObject::connect(&peer, &QTcpSocket::readyRead, &peer, [&] {
            peerIn += peer.readAll();
            if (asked && peerIn.contains("IsBusy 0") && answered < 0) {
                answered = sinceStop.elapsed();
                loop.quit();
            }
        });
        QTimer stop;
        stop.setSingleShot(true);
        stop.setInterval(300);
        QObject::connect(&stop, &QTimer::timeout, &peer, [&] {
            body.batchCtrl->Stop->click();
            sinceStop.start();
            QTimer::singleShot(2000, &peer, ask);
        });
        QTimer::singleShot(cap * 1000, &loop, &QEventLoop::quit);
        body.batchCtrl->BatchCmds->setPlainText(script);
        StallMeter stall;
        state.ResumeTiming();

        stall.start();
        body.batchCtrl->Exec->click();
        stop.start();
        loop.exec();
        stall.stop();

        state.PauseTiming();
        state.counters["idle_s"] = double(idle < 0 ? cap * 1000 : idle) / 1000.0;
        state.counters["one_s"] = double(answered < 0 ? cap * 1000 : answered) / 1000.0;
        state.counters["kept"] = double(kept);
        state.counters["stall_ms"] = double(stall.longest());
        w.body.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoaderStopped)
    ->ArgNames({"kind"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// BM_PatternWorstLine/filters:F/names:N, as BM_LoaderHeld: the first line is
// "load_I1_files_of_pattern NEW <folder>" and 256 different filters, filled
// to the 64 KiB a line may hold, over a folder of 300,000 empty files whose
// names are 255 bytes long (made once a run, in a temporary folder). F:
//   0  "*a*a…*a*b<i>" (about 250 characters: 125 stars)
//   1  "*[bbb…]q<i>" (a set of about 245 characters)
//   2  the honest "*.tif" and "x_*_*.tif", which match none of the names
// N: 0  names of 246 letters "a" and a number of 9 digits
//    1  names of 123 letters "é" and a number of 9 digits
// Counters: those of BM_LoaderHeld.

QByteArray worstPatternLine(int filters, int names)
{
    const bool accented = names != 0;
    const QString folder = filledFolder(QStringLiteral("long%1").arg(names), 300000, [accented](int i) {
        return (accented ? QString(123, QChar(0xE9)) : QString(246, u'a')) + QStringLiteral("%1").arg(i, 9, 10, QChar(u'0'));
    });
    QByteArray line = "load_I1_files_of_pattern NEW " + folder.toUtf8();
    if (filters == 2)
        return line + " *.tif x_*_*.tif\n";
    // What each filter adds to the line besides its repeated part (" *[",
    // "]q" and its number at most), and the line end.
    qsizetype fixed = line.size() + 1;
    for (int i = 0; i < 256; ++i)
        fixed += 5 + QByteArray::number(i).size();
    const qsizetype room = (TcpServer::maxLineLength - 1 - fixed) / 256;
    for (int i = 0; i < 256; ++i) {
        if (filters == 0)
            line += ' ' + QByteArray("*a").repeated(room / 2) + "*b" + QByteArray::number(i);
        else
            line += " *[" + QByteArray(room, 'b') + "]q" + QByteArray::number(i);
    }
    return line + '\n';
}

void BM_PatternWorstLine(benchmark::State &state)
{
    const QuietLineServer server;
    QTemporaryDir scratch;
    const QByteArray oneLine = oneFileLoad(scratch);
    const QByteArray line = worstPatternLine(int(state.range(0)), int(state.range(1)));
    state.counters["line_KB"] = double(line.size()) / 1024.0;
    heldLoaderRuns(state, line, oneLine);
}
BENCHMARK(BM_PatternWorstLine)
    ->ArgNames({"filters", "names"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// BM_LinkTalkingHolders/line:L: the line server alone; eight connections take
// every place, and each sends a line every 10 s that asks for nothing: an
// empty line (L = 0) or a comment (L = 1). A further peer tries to connect
// once a second and, once connected, sends a request; the run goes on 10 s
// after its answer. Counters: those of newcomerTries.
void BM_LinkTalkingHolders(benchmark::State &state)
{
    const QByteArray talk = state.range(0) == 0 ? QByteArray("\n") : QByteArray("# still here\n");
    const QuietLineServer server;
    constexpr int cap = 120; // seconds

    for (auto _ : state) {
        state.PauseTiming();
        CTLink link; // nobody runs its requests: each ends as it is taken
        link.start();
        const quint16 port = link.serverPort();
        std::array<int, TcpServer::maxPeers> holders;
        holders.fill(-1);
        for (int &fd : holders)
            fd = connectToLoopback(port);
        if (!everyPlaceTaken(link)) {
            state.SkipWithError("the holders' connections were not taken");
            break;
        }
        Ticker talking(10 * 1000, [&] {
            for (const int fd : holders) {
                if (fd >= 0 && stillOpen(fd))
                    sendAll(fd, talk);
            }
        });

        newcomerTries(state, link, cap);
        talking.stop();
        closeAll(holders);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkTalkingHolders)
    ->ArgNames({"line"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// BM_LinkScript/requests:R/window:1: the main window; one peer sends a script
// of R requests at once, with comments and blank lines: a NEW load of a
// small series (4 images of 64 x 64), an ADD of one more image and a 2-D run
// with its own tag, round after round, and waits for its "IsBusy 0".
// Counters:
//   taken      requests taken ("IsBusy 1" heard), of R
//   finished   lists of the window's that ran to their end (not dropped)
//   done       "IsBusy 0" lines the peer heard (1: only after the last request)
//   done_ms    from the send to the first "IsBusy 0"
//   stall_ms   the largest gap between two ticks of a 1 ms timer
void BM_LinkScript(benchmark::State &state)
{
    const int requests = int(state.range(0));
    const QuietLineServer server;
    QTemporaryDir dir;
    QStringList series;
    {
        TiffWriter writer;
        const QList<quint16> pixels(64 * 64, 1000);
        for (int i = 0; i < 5; ++i) {
            series << dir.filePath(QStringLiteral("s_%1.tif").arg(i));
            writer.writeWithExposure(series.last(), 64, 64, pixels.constData(), 50);
        }
    }
    QByteArray script = "# a script sent at once\nmyName script\n\n";
    for (int i = 0; i < requests; ++i) {
        switch (i % 3) {
        case 0:
            script += ("load_I1_files NEW " + series.mid(0, 4).join(u' ') + u'\n').toUtf8();
            break;
        case 1:
            script += ("load_I1_files ADD " + series.last() + u'\n').toUtf8();
            break;
        default:
            script += "analyzer_exec_2da t" + QByteArray::number(i / 3) + "   # its maps\n\n";
        }
    }

    for (auto _ : state) {
        state.PauseTiming();
        CTLink *linkPtr = nullptr;
        auto body = windowWithLineServer(linkPtr);
        CTLink &link = *linkPtr;
        int finished = 0;
        QObject::connect(body->batchCtrl, &BatchCtrl::listEnded, &link,
                         [&](quint64, BatchListEnd how) { finished += how == BatchListEnd::Finished; });
        QTcpSocket peer;
        peer.connectToHost(QHostAddress(QHostAddress::LocalHost), link.serverPort());
        if (!peer.waitForConnected(5000)) {
            state.SkipWithError("no connection to the line server");
            break;
        }
        int taken = 0;
        int done = 0;
        qint64 doneMs = -1;
        QElapsedTimer sent;
        QByteArray received;
        QEventLoop loop;
        QObject::connect(&peer, &QTcpSocket::readyRead, &peer, [&] {
            received += peer.readAll();
            qsizetype end;
            while ((end = received.indexOf('\n')) >= 0) {
                if (received.startsWith("IsBusy 1"))
                    ++taken;
                if (received.startsWith("IsBusy 0")) {
                    if (done++ == 0) {
                        doneMs = sent.elapsed();
                        // What may still come after a first "IsBusy 0" is
                        // given a moment before the count ends.
                        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
                    }
                }
                received.remove(0, end + 1);
            }
        });
        StallMeter stall;
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        finished = 0; // the window's start-up script
        state.ResumeTiming();

        QTimer::singleShot(120 * 1000, &loop, &QEventLoop::quit);
        stall.start();
        sent.start();
        peer.write(script);
        loop.exec();
        stall.stop();

        state.PauseTiming();
        state.counters["taken"] = taken;
        state.counters["finished"] = finished;
        state.counters["done"] = done;
        state.counters["done_ms"] = double(doneMs);
        state.counters["stall_ms"] = double(stall.longest());
        body.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkScript)
    ->ArgNames({"requests", "window"})
    ->Args({30, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// The main window needs widgets: an offscreen application.
int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
