#include "initglobals.h"

#include "panels/batchctrl.h"
#include "core/paramstore.h"
#include "core/startup.h"
#include "core/translation.h"
#include "mainwindow/body.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // A save past a file-size limit, or debug lines on a closed pipe, must
    // fail as writes, not end the program with the data loaded.
    ignoreWriteSignals();
    initGlobals();
    // The command line is read before the application object exists, so options
    // meant for Qt itself are stored in cfg as well.
    cfg.init(argc, argv, false, QStringLiteral("config.cfg"), {QStringLiteral("-c"), QStringLiteral("-config")});

    auto *app = new QApplication(argc, argv);
    auto *translator = new QTranslator;
    auto *qtTranslator = new QTranslator;
    QApplication::setStyle(QStringLiteral("Fusion"));

    const QString configFile = startupConfigFileName(cfg, QCoreApplication::applicationDirPath());
    readStartupConfig(cfg, netCfg, configFile);
    applyStartupSettings(cfg);

    const StartupFlags flags = startupFlags(cfg);
    installTranslations(*app, flags.english, *translator, *qtTranslator, qtTranslationsFolder());

    auto *body = new Body;
    QObject::connect(body, &Body::finishing, app, &QApplication::closeAllWindows);
    body->show();

    if (!flags.batchFile.isEmpty())
        body->batchCtrl->setBatchFile(flags.batchFile);
    if (flags.execute)
        body->batchCtrl->execCmdsSlot();

    const int result = QApplication::exec();
    delete body;
    delete qtTranslator;
    delete translator;
    delete app;
    return result;
}
