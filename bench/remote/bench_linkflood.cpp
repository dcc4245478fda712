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

#include "../mainwindow/quietbody.h"
#include "../widgets/widgetbench.h"
#include "core/paramstore.h"
#include "remote/ctlink.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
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

void quiet(QtMsgType, const QMessageLogContext &, const QString &message)
{
    debugBytes += message.size();
}

void BM_LinkFlood(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    const int flood = int(state.range(1));
    const bool window = state.range(2) != 0;
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    netCfg = Cfg();
    netCfg.addParam(QStringLiteral("TcpServer_PORT"), QStringLiteral("0"), QStringLiteral("0"), QString());

    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CTLink> bare;
        std::unique_ptr<Body> body;
        CTLink *linkPtr = nullptr;
        if (window) {
            // A quiet STARS client; the line server is a real one.
            RemoteLinks links;
            links.stars = std::make_unique<QuietStars>();
            links.ctLink = std::make_unique<CTLink>();
            linkPtr = links.ctLink.get();
            body = std::make_unique<Body>(std::move(links));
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
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
        });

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
        state.counters["debug_MB"] = double(debugBytes.load() - debugBefore) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    qInstallMessageHandler(previous);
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

void BM_PatternLine(benchmark::State &state)
{
    const int entries = int(state.range(0));
    const int filters = int(state.range(1));
    const int kind = int(state.range(2));
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    netCfg = Cfg();
    netCfg.addParam(QStringLiteral("TcpServer_PORT"), QStringLiteral("0"), QStringLiteral("0"), QString());
    const QByteArray filter = kind == 0 ? " a*" : kind == 1 ? " [" : " *";
    const QByteArray line =
        "load_I1_files_of_pattern NEW " + patternFolder(entries).toUtf8() + filter.repeated(filters) + '\n';

    for (auto _ : state) {
        state.PauseTiming();
        RemoteLinks links;
        links.stars = std::make_unique<QuietStars>();
        links.ctLink = std::make_unique<CTLink>();
        CTLink &link = *links.ctLink;
        auto body = std::make_unique<Body>(std::move(links));
        QTcpSocket first, second;
        first.connectToHost(QHostAddress(QHostAddress::LocalHost), link.serverPort());
        second.connectToHost(QHostAddress(QHostAddress::LocalHost), link.serverPort());
        if (!first.waitForConnected(5000) || !second.waitForConnected(5000)) {
            state.SkipWithError("no connection to the line server");
            break;
        }
        QElapsedTimer settle;
        settle.start();
        while ((link.sockets().size() < 2 || settle.elapsed() < 500) && settle.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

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

        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        QTimer::singleShot(600 * 1000, &loop, &QEventLoop::quit);
        const qint64 idleKb = statusKb("VmRSS");
        const qint64 debugBefore = debugBytes.load();
        resetPeak();
        state.ResumeTiming();

        sinceSent.start();
        sinceTick.start();
        tick.start();
        first.write(line);
        loop.exec();
        tick.stop();
        ask.stop();

        state.PauseTiming();
        const qint64 peakKb = statusKb("VmHWM");
        // Requests still unanswered count with their wait so far.
        for (qsizetype i = std::max(busy1 - 1, 0); i < asked.size(); ++i)
            longestBusy1 = std::max(longestBusy1, asked.at(i).elapsed());
        state.counters["stall_ms"] = double(longestGap);
        state.counters["busy1_ms"] = double(longestBusy1);
        state.counters["line_s"] = double(lineDone < 0 ? sinceSent.elapsed() : lineDone) / 1000.0;
        state.counters["peak_MB"] = double(peakKb - idleKb) / 1024.0;
        state.counters["debug_MB"] = double(debugBytes.load() - debugBefore) / (1024.0 * 1024.0);
        body.reset();
        state.ResumeTiming();
    }
    qInstallMessageHandler(previous);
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

} // namespace

// The main window needs widgets: an offscreen application.
int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
