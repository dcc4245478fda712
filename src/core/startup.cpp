#include "startup.h"

#include "globals.h"
#include "paramstore.h"
#include "textitems.h"
#include "textutil.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <csignal>
#endif

void ignoreWriteSignals()
{
#if defined(Q_OS_UNIX)
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    sigaction(SIGPIPE, &ignore, nullptr);
#endif
}

QString startupConfigFileName(const Cfg &c, const QString &appDir)
{
    QString name = QFileInfo(QDir(appDir).filePath(QStringLiteral("config.cfg"))).canonicalFilePath();
    if (c.hasKeyExact(QStringLiteral("-c")))
        name = c.valueExact(QStringLiteral("-c"), QString());
    if (c.hasKeyExact(QStringLiteral("-config")))
        name = c.valueExact(QStringLiteral("-config"), QString());
    return name;
}

void readStartupConfig(Cfg &c, Cfg &net, const QString &fileName)
{
    qDebug() << "cfg file" << lineHead(fileName);
    // The network switches are looked up in their own store; they come from
    // the same file, read once for both.
    c.readFile(fileName, nullptr, &net);
}

void applyStartupSettings(const Cfg &c)
{
    dataRoot = c.valueExact(QStringLiteral("DataRoot"), dataRoot);
    if (c.hasKeyExact(QStringLiteral("-d")))
        dataRoot = c.valueExact(QStringLiteral("-d"), QString());
    // Paths a peer gives as "$DataRoot$..." are taken only when absolute. An
    // empty value names no folder.
    if (!dataRoot.isEmpty())
        dataRoot = QDir(dataRoot).absolutePath();

    batchRoot = c.valueExact(QStringLiteral("BatchRoot"), batchRoot);
    if (c.hasKeyExact(QStringLiteral("-br")))
        batchRoot = c.valueExact(QStringLiteral("-br"), QString());

    showAnalyzer2Button = c.switchOnExact(QStringLiteral("ShowAnalyzer2Button"), showAnalyzer2Button);
    // The option alone hides the button.
    if (c.hasKeyExact(QStringLiteral("-showA2B")))
        showAnalyzer2Button = !c.valueExact(QStringLiteral("-showA2B"), QString()).isEmpty()
                              && c.switchOnExact(QStringLiteral("-showA2B"), false);

    qDebug() << "show analyzer 2" << showAnalyzer2Button;
    // The keys come from the command line and the configuration file: their heads.
    qDebug() << "Keys of Cfg::" << itemsHead(c.keys());
    qDebug() << "ShowAnalyzer2Button" << c.hasKeyExact(QStringLiteral("ShowAnalyzer2Button"))
             << lineHead(c.valueExact(QStringLiteral("ShowAnalyzer2Button"), QString()));
}

StartupFlags startupFlags(const Cfg &c)
{
    StartupFlags f;
    f.english = c.hasKeyExact(QStringLiteral("-e"));
    f.execute = c.hasKeyExact(QStringLiteral("-x"));
    if (c.hasKeyExact(QStringLiteral("-b")))
        f.batchFile = c.valueExact(QStringLiteral("-b"), QString());
    return f;
}
