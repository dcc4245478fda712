// The TCP line server while one peer floods it: a thread of its own writes
// junk lines ("x\n") through a plain socket as fast as the server takes them,
// and a second peer on the GUI thread sends a request every 100 ms and waits
// for its "IsBusy 0". A 1 ms timer on the GUI thread measures how long the
// event loop was held.
//
// BM_LinkFlood/seconds:S/flood:F, one run of S seconds, F = 0 without the
// flood (what the machine itself gives), 1 with it. Counters:
//   stall_ms     the largest gap between two ticks of the 1 ms timer
//   reply_ms     the longest wait of the second peer for its "IsBusy 0"
//   replies      requests of the second peer answered
//   peak_MB      peak resident memory (VmHWM) above the idle VmRSS
//   flood_MB_s   junk the flooding peer got into the connection, MB a second

#include "core/paramstore.h"
#include "remote/ctlink.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include "qtbenchmain.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak (VmHWM) afresh at the current resident size.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Writes junk lines to 127.0.0.1:port from a thread of its own until stopped.
class Flooder
{
public:
    explicit Flooder(quint16 port)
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
            const QByteArray junk = QByteArray("x\n").repeated(32 * 1024);
            while (!m_stop.load()) {
                const ssize_t n = ::send(m_fd, junk.constData(), size_t(junk.size()), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                m_written += n;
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
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_written = 0;
};

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void BM_LinkFlood(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    const bool flood = state.range(1) != 0;
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    netCfg = Cfg();
    netCfg.addParam(QStringLiteral("TcpServer_PORT"), QStringLiteral("0"), QStringLiteral("0"), QString());

    for (auto _ : state) {
        state.PauseTiming();
        CTLink link; // nobody runs its requests: each ends as it is taken
        link.start();
        Flooder flooder(link.serverPort());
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
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
        });

        QCoreApplication::processEvents();
        const qint64 idleKb = statusKb("VmRSS");
        resetPeak();
        state.ResumeTiming();

        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        if (flood)
            flooder.start();
        sinceTick.start();
        tick.start();
        ask.start();
        loop.exec();
        tick.stop();
        ask.stop();
        flooder.stop();

        state.PauseTiming();
        const qint64 peakKb = statusKb("VmHWM");
        state.counters["stall_ms"] = double(longestGap);
        state.counters["reply_ms"] = double(asked.isValid() ? std::max(longestReply, asked.elapsed()) : longestReply);
        state.counters["replies"] = replies;
        state.counters["peak_MB"] = double(peakKb - idleKb) / 1024.0;
        state.counters["flood_MB_s"] = double(flooder.written()) / (1024.0 * 1024.0) / seconds;
        state.ResumeTiming();
    }
    qInstallMessageHandler(previous);
}
BENCHMARK(BM_LinkFlood)
    ->ArgNames({"seconds", "flood"})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

VK_BENCHMARK_MAIN_WITH_EVENT_LOOP()
