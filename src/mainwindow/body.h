#pragma once

#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "batch/cmdline.h"
#include "batch/excmdid.h"
#include "calibration/empheader.h"
#include "image/loadtiff.h"
#include "panels/imgproc.h"
#include "panels/stats.h"
#include "remote/remotelinks.h"
#include "spectrum/fft.h"
#include "spectrum/xafsspectrum.h"
#include "widgets/filedialog.h"
#include "widgets/spektrane.h"
#include "widgets/xafsfileselect.h"

#include "ui_Body.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QList>
#include <QMainWindow>
#include <QRectF>

class Analyzer;
class Analyzer2;
class BatchCtrl;
class BatchDispatcher;
class CalibCtrl;
class QThread;
class SaveDataCfg;
class TiffData;

// The main window: the owner of the I1 and I0 image stacks and the dark image,
// the energy-shift map, the spectrum windows, every tool window and panel, the
// worker threads of the batch interpreter and of the two image loaders, and
// the three network endpoints. The form's widgets are its members (Ui::Body);
// much of the state lives in them and is read back when it is used.
//
// The code is spread by concern: body.cpp builds and releases everything,
// body_wiring.cpp makes the connections, and body_load, body_display,
// body_save, body_analysis, body_calib, body_batch and body_remote hold the
// slots of their heading below. Slots marked STAND-IN in their file have their
// final signature and a body that does nothing harmful until their concern is
// built.
class Body : public QMainWindow, public Ui::Body
{
    Q_OBJECT

public:
    explicit Body(QWidget *parent = nullptr);
    // Tests hand in fakes of the network endpoints; empty ones are made here.
    explicit Body(RemoteLinks links, QWidget *parent = nullptr);
    ~Body() override;

    // Exposure time of the dark image in ms ("DarkExpTime"); 0 when not a number.
    double darkExpTime() const;
    // Frames per energy point ("EBins"): the number when it is an integer of
    // at least 2, else 1.
    int eBins() const;

    // Half sizes of the analysis windows ("aHWidth_", "aVWidth_") and of the
    // spectrum bin ("vHWidth_", "vVWidth_"), by absolute value; 0 when the
    // field holds no integer.
    int analyzeHWidth() const;
    int analyzeVWidth() const;
    int viewHWidth() const;
    int viewVWidth() const;

    // The suggested element from its fields.
    SuggestElm suggestElm() const;
    // The analysis grid over the selected area of the view, or over its view
    // window when none is selected, with windows tiling it; false, with ac
    // untouched, while no I1 image is loaded.
    bool setupAnalyzeCond(AnalyzeCond &ac);
    // Energy shift in eV at image pixel (x, y) from the energy-shift map, or
    // its fitted surface with "QuadSurfFittedEShift"; 0 outside the map.
    double eShiftAt(int x, int y) const;

    // The absorption spectrum of the (2|hw| + 1) x (2|vw| + 1) bin at (x, y).
    Spectrum xafsSpectrumAt(int x, int y, int hw, int vw);

    // ---- Members, in the order they are made
    QThread *i1LoaderThread = nullptr;
    QThread *i0LoaderThread = nullptr;
    LoadTiff *i1Loader = nullptr;
    LoadTiff *i0Loader = nullptr;
    QList<TiffData *> i1Images;
    QList<TiffData *> i0Images;
    TiffData *darkImage = nullptr;
    SelectImgDialog darkDialog;
    Spektrane *spektrane = nullptr;
    QList<QWidget *> subWindows; // windows the destructor deletes
    QButtonGroup dispGroup;
    CalibCtrl *calibCtrl = nullptr;
    bool calibrating = false;
    Analyzed2DRes eShiftMap;
    AnalyzeCond calibCond;
    struct CalibStats
    {
        double min = 0;
        double max = 0;
        double mean = 0; // the sum while a run goes
        double ssd = 0;  // sum of squared deviations
        int count = 0;
    } calibStats;
    XafsSpectrum stdSpectrum;
    int imageW = -1;
    int imageH = -1;
    int imgXOffset = 0;
    int imgYOffset = 0;
    int mapXOffset = 0;
    int mapYOffset = 0;
    int curX = 0;
    int curY = 0;
    Analyzer *analyzer = nullptr;
    bool analyzing = false;
    AnalyzeCond analyzeCond;
    QList<Analyzed2DRes *> lcfMaps; // the analysis panel's maps
    QList<Analyzed2DRes *> elemMaps;
    Analyzed2DRes *raDMutMap = nullptr;
    Analyzed2DRes *raRestMap = nullptr;
    Analyzed2DRes *raRatioMap = nullptr;
    Analyzed2DRes *fvMap = nullptr;
    Analyzer2 *analyzer2 = nullptr;
    _FileDialog *imageSaveDialog = nullptr;
    _FileDialog *dataSaveDialog = nullptr;
    SaveDataCfg *saveDataCfg = nullptr;
    _FileDialog *spectraSaveDialog = nullptr;
    QThread *batchThread = nullptr;
    BatchDispatcher *batchDispatcher = nullptr;
    BatchCtrl *batchCtrl = nullptr;
    ImgProc imgProc;
    FFT fft;
    bool bgLoaded = false;
    XafsFileSelect bgFileSelect;
    XafsSpectrum bgSpectrum;
    Spektrane bgView;
    bool useI0DarkArea = false;
    bool useI1DarkArea = false;
    QRectF i0DarkArea;
    QRectF i1DarkArea;
    QList<double> i0DarkAreaVals;
    QList<double> i1DarkAreaVals;
    XafsSpectrum totalI0ofI1;
    XafsSpectrum totalI0ofI0;
    Stats stats;
    bool statsHighlight = false;
    double statsRangeLo = 0.0;
    double statsRangeHi = 1.0;
    bool useStars = true;
    std::unique_ptr<Stars> stars;
    std::unique_ptr<Client> client;
    std::unique_ptr<CTLink> ctLink;
    bool showingSpectrum = false;

public slots:
    // ---- Loading, stacks and dark corrections (body_load.cpp)
    void readI1Files(const QStringList &files, bool newFile);
    void readI0Files(const QStringList &files, bool newFile);
    void loadedI1(TiffData *data, int fNo, int totalFiles, bool busy, quint64 serial);
    void loadedI0(TiffData *data, int fNo, int totalFiles, bool busy, quint64 serial);
    void finishedLoadI1Files();
    void finishedLoadI0Files();
    void clearI1Files();
    void clearI0Files();
    void clearDark();
    void selectedDark(const QString &fname);
    void setI0DarkArea();
    void setI1DarkArea();
    void clearUpdateI0DarkArea();
    void clearUpdateI1DarkArea();
    void clearI0DarkArea();
    void clearI1DarkArea();
    void newTotalI0ofI1File(const QString &fname);
    void newTotalI0ofI0File(const QString &fname);
    void darkCheck();
    void useErrPMaskToggled(bool f);

    // ---- Display, cursor, overlay and tools (body_display.cpp)
    void showData(int no);
    void seekImage(int n);
    void newImageNo();
    void prev();
    void next();
    void sliderMoved(int idx);
    void dispImgSelected(bool f);
    void cBarUpdating();
    void cBarUpdated();
    void showXafsSpectrum(double x, double y);
    void showXafsSpectrum();
    void onMouseMovedInDispA();
    void onMousePressedInDispA();
    void draw(QPainter *p);
    void savePos();
    void updatePosLbl();
    void rememberPos();
    void deletePos();
    void newCurPos();
    void selAreaFull();
    void selectedBG(const QString &fname);
    void clearedBG();
    void deglitch();
    void selectedNewRef();
    void showAnalyzedVals();
    void execFourierA();
    void giveProcData();
    void setImgShift(int dx, int dy);
    void clearAllShifts();
    void showStatistics();
    void selectedRangeInStats();

    // ---- Saving (body_save.cpp)
    void showSaveDataDialog();
    void saveImage(const QString &fname);
    void saveImageWNum(const QString &fname, const QString &num);
    void saveAllImages(const QString &fname);
    void saveData(const QString &fname);
    void saveDataAsText(const QString &fname, int ext);
    void saveDataAsTiff(const QString &fname, int ext);
    void saveDataAsText(const QFileInfo &fo, Analyzed2DRes *a2dr, bool asa, bool csv, bool xyv);
    void saveDataAsTiff(const QString &fname, Analyzed2DRes *a2dr, bool asAnalyzed, bool isFixedScale, double min,
                        double max);
    void saveScreenAs(const QString &fname);
    void savedXafsData(const QString &fname);
    void sendXafsDataToStars(const QByteArray &data);
    void saveFlatDark();
    void saveEachSpectrum(const QString &fname);
    void saveEachNormalizedXafsSpectrum(const QString &fname);
    void saveEachRawXafsSpectrum(const QString &fname);
    void saveEachRawSpectrum(const QString &fname);
    void doSumUp();

    // ---- 2-D analysis (body_analysis.cpp)
    void newElmSuggested();
    void newEdgeSuggested(int edge);
    void start2DAnalysis(const QString &additionalTag = QString());
    void start2DAnalysis0();
    void stop2DAnalysis();
    void askAnalyzeCond(AnalyzeCond &ac);
    void analyzeASpectrumFinished();
    void recordResForAPoint();
    void generateResImages();
    void saveResImages();
    void setupResAnalysisImage();
    void startCollectQInfo();

    // ---- Energy calibration and the energy-shift map (body_calib.cpp)
    void newStdFile();
    void execCalibration();
    void calibNextPoint();
    void finishCalib();
    void saveEMap(const QString &fname);
    void loadEMap(const QString &fname);
    void loadMap(const QString &fname, Analyzed2DRes &map, EMPHeader &header);
    void clearShiftMap();
    void normalizeEShift();

    // ---- Batch commands (body_batch.cpp)
    void execCmdSlot(const CmdLine &cmd, bool inRem);

    // ---- Remote requests (body_remote.cpp)
    void askedBatchExecRaw(const QStringList &cmds);
    void askedBatchExec(EX_CMD_ID id, const QString &params);
    // Work that makes the program busy started (running) or ended: the STARS
    // node answers "IsBusy" with 1 while any goes on. Scripts are reported by
    // the wiring; loads, 2-D runs and calibrations by the code that runs them.
    void reportActivity(Stars::Activity activity, bool running);

signals:
    void finishing();
    // A command has completed; token is the one its request came with (0 for
    // work nobody asked for by command).
    void finishBatchExec(int id, quint64 token);
    void loadI1Files(const LoadJob &job);
    void loadI0Files(const LoadJob &job);
    void currentPosition(int ix, int iy, int hw, int vw);
    void doCalibNextPoint();
    void doFinishCalib();
    void calibProgress(double p);
    void doCollectQInfo(const AnalyzeCond &ac);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Receives the loaders' queued results, so that those still on their way
    // when the window is destroyed can be drained and their images released.
    QObject loaderInbox;
    bool releasing = false;

    // Construction steps and wiring groups, in the order they run.
    void startLoaders();
    void wireLoader(LoadTiff *loader, void (Body::*request)(const LoadJob &),
                    void (Body::*loaded)(TiffData *, int, int, bool, quint64), void (Body::*finished)());
    void applyStarsSettings();
    void applyErrPointsSetting();
    void runStartupScript();
    void widenToolBox();
    void fitToScreen();
    void wireForm();
    void wireBatch();
    void wireSpectrumWindow();
    void wireLoading();
    void wireBrowsing();
    void wireCalibration();
    void wireAnalyzer();
    void wireAnalyzer2();
    void wireSaving();
    void wireSpectraSaving();
    void wireTools();
    void wireRemote();
    void wireCheckVals();
    void wireBackground();
    void wirePositions();
};

// Registers the value types that cross threads in the main window's queued
// signals and in those of the modules it wires.
void registerBodyMetaTypes();
