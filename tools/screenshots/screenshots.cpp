// Opens every window of the program on a scan folder, as a user would after
// loading it, and saves each window as a PNG:
//
//   screenshots -d <scan folder> -o <output folder> [-e] [-w <width>]
//
// The scan folder is one that make-sample writes. Pictures are named
// <window>-<ja|en>.png; titles-<ja|en>.txt lists each window's title beside
// its picture. -w also writes main-window-small.png, the main window and the
// spectrum window side by side scaled to that width.

#include "../../src/app/initglobals.h"

#include "core/globals.h"
#include "core/paramstore.h"
#include "core/startup.h"
#include "core/translation.h"
#include "mainwindow/body.h"
#include "panels/analyzer.h"
#include "panels/analyzer2.h"
#include "panels/batchctrl.h"
#include "panels/calibctrl.h"
#include "panels/elemctrl.h"
#include "panels/eshiftmapdialog.h"
#include "panels/fvview.h"
#include "panels/lcfreference.h"
#include "panels/savedatacfg.h"
#include "panels/starspanel.h"
#include "panels/twodasaveconds.h"
#include "widgets/eofsetup.h"
#include "widgets/imgdispa.h"
#include "widgets/selectdatafiles.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTranslator>

#include <cstdio>
#include <functional>

namespace {

// Runs events until `done` holds or `ms` pass; false on the time-out.
bool waitFor(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

void settle(int ms = 150)
{
    waitFor([] { return false; }, ms);
}

class Shots
{
public:
    Shots(const QString &dir, const QString &lang)
        : m_dir(dir)
        , m_lang(lang)
    {
    }

    // Shows the window if needed, lets it lay out and paint, and saves it.
    bool take(QWidget *w, const QString &name)
    {
        if (!w->isVisible() && w->isWindow())
            w->show();
        // Room for a busy machine to lay out and paint.
        settle(300);
        const QString file = m_dir.filePath(name + '-' + m_lang + ".png");
        if (!w->grab().save(file)) {
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
            return false;
        }
        m_titles << QStringLiteral("%1\t%2x%3\t%4")
                        .arg(QFileInfo(file).fileName())
                        .arg(w->width())
                        .arg(w->height())
                        .arg(w->window()->windowTitle());
        return true;
    }

    bool writeTitles() const
    {
        QFile f(m_dir.filePath("titles-" + m_lang + ".txt"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return false;
        QTextStream(&f) << m_titles.join('\n') << '\n';
        return true;
    }

private:
    QDir m_dir;
    QString m_lang;
    QStringList m_titles;
};

// Both series and the dark image of the folder through their panels, with the
// energy read from the names; false when the loads do not end in time.
bool loadScan(Body &body, const QDir &scan)
{
    QStringList i1Files, i0Files;
    for (const QString &f : scan.entryList({QStringLiteral("x_*.tif")}, QDir::Files, QDir::Name))
        i1Files << scan.filePath(f);
    for (const QString &f : scan.entryList({QStringLiteral("i0_*.tif")}, QDir::Files, QDir::Name))
        i0Files << scan.filePath(f);
    if (i1Files.isEmpty() || i1Files.size() != i0Files.size())
        return false;
    for (SelectDataFiles *panel : {body.SelectI1Files, body.SelectI0Files}) {
        panel->setEngByName(true);
        panel->setEngByNameRegExp(QStringLiteral("\\d\\d\\d\\d_\\d\\deV"));
    }
    emit body.darkDialog.fileSelected(scan.filePath(QStringLiteral("dark.tif")));
    int loads = 0;
    const QMetaObject::Connection c = QObject::connect(&body, &Body::finishBatchExec, [&loads] { ++loads; });
    emit body.SelectI1Files->filesSelected(i1Files, true);
    emit body.SelectI0Files->filesSelected(i0Files, true);
    const bool ok = waitFor([&loads] { return loads >= 2; }, 240000);
    QObject::disconnect(c);
    return ok;
}

// The spectrum of a 21 x 21 bin at p as a two-column file, for a reference row.
QString referenceFile(Body &body, QPoint p, const QString &name)
{
    const Spectrum s = body.xafsSpectrumAt(p.x(), p.y(), 10, 10);
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    for (const QPointF &q : s.points)
        f.write(QByteArray::number(q.x(), 'g', 10) + ' ' + QByteArray::number(q.y(), 'g', 10) + '\n');
    return QFileInfo(f).absoluteFilePath();
}

// A 2-D run of the edge position, LCF against regions A and B, and the
// feature values, over the whole image in 21 x 21 windows.
bool runAnalysis(Body &body, const QDir &work)
{
    Analyzer *a = body.analyzer;
    a->setLCFStd(0, true, 0, referenceFile(body, {73, 136}, work.filePath("refA.dat")), QStringLiteral("0"));
    a->setLCFStd(1, true, 0, referenceFile(body, {178, 73}, work.filePath("refB.dat")), QStringLiteral("0"));
    for (int row = 2; row < a->lcfRefs().size(); ++row)
        a->lcfRefs()[row]->XFS->setUse(false);
    a->Sel2DADEdgeA->setChecked(true);
    a->Sel2DAMLCFA->setChecked(true);
    a->Sel2DAElemA->setChecked(false);
    a->Sel2DARAA->setChecked(false);
    a->Sel2DAFVA->setChecked(true);
    for (QLineEdit *f : {body.aHWidth_, body.aVWidth_})
        f->setText(QStringLiteral("10"));
    body.dispA->setSelectedArea(0, 0, 256, 256);
    int done = 0;
    const QMetaObject::Connection c = QObject::connect(&body, &Body::finishBatchExec, [&done] { ++done; });
    body.exec2DAnalysisFor(117, 1, QString());
    const bool ok = waitFor([&done] { return done >= 1; }, 300000);
    QObject::disconnect(c);
    return ok && !body.analyzing;
}

int fail(const char *what)
{
    std::fprintf(stderr, "screenshots: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    initGlobals();
    cfg.init(argc, argv, false, QStringLiteral("config.cfg"), {QStringLiteral("-c"), QStringLiteral("-config")});
    QApplication app(argc, argv);
    QTranslator translator;
    QTranslator qtTranslator;
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QString configFile = startupConfigFileName(cfg, QCoreApplication::applicationDirPath());
    readStartupConfig(cfg, netCfg, configFile);
    applyStartupSettings(cfg);
    const StartupFlags flags = startupFlags(cfg);
    installTranslations(app, flags.english, translator, qtTranslator, qtTranslationsFolder());
    if (!flags.english && translator.isEmpty())
        return fail("no Japanese catalogue");
    // Without Qt's own catalogue its dialogs and buttons would be English in the Japanese pictures.
    if (!flags.english && qtTranslator.isEmpty())
        return fail("no Japanese catalogue of Qt (Debian package qt6-translations-l10n)");

    const QDir scan(QFileInfo(dataRoot).absoluteFilePath());
    const QString outArg = cfg.valueExact(QStringLiteral("-o"), QString());
    const QString out = QFileInfo(outArg).absoluteFilePath();
    if (outArg.isEmpty() || !QDir().mkpath(out))
        return fail("usage: screenshots -d <scan folder> -o <output folder> [-e] [-w <width>]");
    if (!QFile::exists(scan.filePath(QStringLiteral("dark.tif"))))
        return fail("no scan in the folder given with -d");
    // What the program writes on its own (reference spectra, histories) stays
    // out of the scan and the pictures.
    const QTemporaryDir workDir;
    if (!workDir.isValid())
        return fail("no temporary folder");
    const QDir work(workDir.path());
    QDir::setCurrent(work.path());
    const QString badPixels = scan.filePath(QStringLiteral("badpixels.txt"));
    cfg.addParam(QStringLiteral("ErrPoints"), badPixels, badPixels, QString());

    Shots shots(out, flags.english ? QStringLiteral("en") : QStringLiteral("ja"));
    int status = 0;
    const auto ok = [&status](bool f) {
        if (!f)
            status = 1;
    };
    {
        Body body;
        body.show();
        settle();
        // The window as it first opens, before anything is loaded.
        ok(shots.take(&body, QStringLiteral("main-window-opening")));
        if (!loadScan(body, scan))
            return fail("the scan did not load");

        // A Cu K scan: background windows 30 eV from the edge.
        body.UseSuggestElm->setChecked(true);
        body.SuggestingElm->setText(QStringLiteral("Cu"));
        body.SuggestingEdge->setCurrentIndex(0);
        body.newElmSuggested();
        body.DPreE->setText(QStringLiteral("-30"));
        body.DPostS->setText(QStringLiteral("30"));
        if (!runAnalysis(body, work))
            return fail("the 2-D run did not end");

        // The share of region A's spectrum over the image, the cursor on
        // region A at an energy just above the edges, the spectrum window open.
        Analyzer *a = body.analyzer;
        a->lcfRefs()[0]->Show->setChecked(true);
        body.ShowResAnalysis->setChecked(true);
        body.sliderMoved(70);
        body.dispA->setRealMousePos(72, 128);
        body.ShowSpektrane->click();
        settle(400);

        ok(shots.take(&body, QStringLiteral("main-window")));
        ok(shots.take(body.spektrane, QStringLiteral("spectrum")));
        // For the README: the absorption image with the cursor on region A and
        // the spectrum window beside the main window.
        const int small = cfg.valueExact(QStringLiteral("-w"), QStringLiteral("0")).toInt();
        if (small > 0) {
            body.ShowData->setChecked(true);
            body.sliderMoved(70);
            body.dispA->setRealMousePos(72, 129);
            body.dispA->setRealMousePos(72, 128);
            settle(400);
            const QImage main = body.grab().toImage();
            const QImage plot = body.spektrane->grab().toImage();
            QImage both(main.width() + plot.width(), main.height(), QImage::Format_RGB32);
            both.fill(QColor(0x60, 0x60, 0x60));
            QPainter p(&both);
            p.drawImage(0, 0, main);
            p.drawImage(main.width(), 0, plot);
            p.end();
            ok(both.scaledToWidth(std::min(small, both.width()), Qt::SmoothTransformation)
                   .save(QDir(out).filePath(QStringLiteral("main-window-small.png"))));
            body.ShowResAnalysis->setChecked(true);
        }

        body.ShowAnalyzer->click();
        a->minimizeUi();
        ok(shots.take(a, QStringLiteral("analyzer-2d")));
        ok(shots.take(a->spektrane(), QStringLiteral("analyzer-view")));
        ok(shots.take(a->lcfRefs()[0], QStringLiteral("reference-row")));
        a->Sel2DAElemA->setChecked(true);
        a->setTargetElements(QStringLiteral("Fe Co Ni Cu Zn"));
        body.dispA->setRealMousePos(72, 129);
        settle(400);
        a->minimizeUi();
        ok(shots.take(a, QStringLiteral("analyzer-2d-all")));
        if (!a->elems().isEmpty())
            ok(shots.take(a->elems()[0], QStringLiteral("element-row")));
        a->SelZZImgProc1_SumUp->setChecked(true);
        a->minimizeUi();
        ok(shots.take(a, QStringLiteral("analyzer-sumup")));
        ok(shots.take(a->SumUpC, QStringLiteral("sumup")));
        a->SelZZImgProc2_ProcMaps->setChecked(true);
        a->minimizeUi();
        ok(shots.take(a, QStringLiteral("analyzer-procmaps")));
        a->Sel2DA->setChecked(true);
        a->lcfRefs()[0]->Show->setChecked(true);
        a->Sel2DAElemA->setChecked(false);
        a->minimizeUi();
        ok(shots.take(a->twoDASaveConds.get(), QStringLiteral("2d-auto-save")));
        a->updateFVMap();
        ok(shots.take(a->fvView(), QStringLiteral("fv-view")));
        ok(shots.take(a->map1Dialog(), QStringLiteral("map-file-dialog")));
        a->map1Dialog()->hide();
        ok(shots.take(body.analyzer2, QStringLiteral("analyzer2")));
        body.OpenCalibCtrl->click();
        ok(shots.take(body.calibCtrl, QStringLiteral("calibration")));
        body.BatchCtrlB->click();
        ok(shots.take(body.batchCtrl, QStringLiteral("batch")));
        body.SaveDataCfgB->click();
        ok(shots.take(body.saveDataCfg, QStringLiteral("save-settings")));

        // The shares' statistics, the windows where region A's spectrum makes up most outlined.
        body.stats.ShowOverImage->setChecked(true);
        body.stats.Bins->setText(QStringLiteral("40"));
        body.ShowStatistics->click();
        body.stats.setMarkers(0.7, 1.2);
        body.stats.commitSelection();
        body.dispA->setRealMousePos(72, 128);
        ok(shots.take(&body.stats, QStringLiteral("statistics")));
        ok(shots.take(&body, QStringLiteral("main-window-stats")));

        StarsPanel stars(body.stars.get());
        ok(shots.take(&stars, QStringLiteral("stars")));

        ok(shots.take(body.SelectI1Files->eofSetup(), QStringLiteral("energy-of-files")));
        ok(shots.take(body.SelectI1Files->additionalSetup(), QStringLiteral("additional-setup")));
        // The image file dialog in the scan folder: its labels and buttons are Qt's texts.
        ok(shots.take(body.SelectI1Files->imgDialog(), QStringLiteral("file-dialog")));
        body.SelectI1Files->imgDialog()->hide();
        body.SelectDark->click();
        ok(shots.take(&body.darkDialog, QStringLiteral("dark-file")));
        body.darkDialog.hide();
        body.SelectBG->click();
        ok(shots.take(&body.bgFileSelect, QStringLiteral("background-file")));
        body.ShowBG->click();
        ok(shots.take(&body.bgView, QStringLiteral("background-spectrum")));

        // The image processor measures the I1 image on show.
        body.ShowData->setChecked(true);
        body.sliderMoved(71);
        body.sliderMoved(70);
        body.dispA->setRealMousePos(72, 129);
        body.dispA->setRealMousePos(72, 128);
        body.ShowImgProc->click();
        // It measures the edges of the image on show once asked to.
        body.imgProc.EdgeDetect->setChecked(true);
        settle();
        // The image on show as the reference the others are compared with.
        body.imgProc.SetRef->click();
        ok(shots.take(&body.imgProc, QStringLiteral("image-processor")));
        ok(shots.take(&body, QStringLiteral("main-window-data")));
        QApplication::closeAllWindows();
    }
    if (!shots.writeTitles())
        status = 1;
    return status;
}
