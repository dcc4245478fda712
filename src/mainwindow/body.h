#pragma once

#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "analysis/twodrun.h"
#include "batch/cmdline.h"
#include "batch/excmdid.h"
#include "calibration/calibrationrun.h"
#include "calibration/empheader.h"
#include "core/memorybudget.h"
#include "core/savefile.h"
#include "image/loadtiff.h"
#include "mainwindow/displayimages.h"
#include "mainwindow/loadrequests.h"
#include "panels/imgproc.h"
#include "panels/stats.h"
#include "remote/remotelinks.h"
#include "spectrum/fft.h"
#include "spectrum/xafsspectrum.h"
#include "stack/imagestack.h"
#include "stack/stackspectra.h"
#include "widgets/filedialog.h"
#include "widgets/spektrane.h"
#include "widgets/xafsfileselect.h"

#include "ui_Body.h"

#include <QButtonGroup>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class Analyzer;
class Analyzer2;
class BatchCtrl;
class BatchDispatcher;
class CalibCtrl;
struct EMPLoadResult;
struct ShiftSearchFault;
class QThread;
class SaveDataCfg;
struct MapTiff;
class StackSpectra;
class TiffData;
class ValueGate;
enum class SpectraKind;

// The widest map value the "Val:" read-out shows in fixed form, four decimals
// behind nine digits; larger values show in exponent form within as many
// characters, the widest of which is the second text.
inline const QString widestValueReadout = QStringLiteral("-999,999,999.9999");
inline const QString widestValueExponent = QStringLiteral("-9.999999999e+308");

// The main window: the owner of the I1 and I0 image stacks and the dark image,
// the energy-shift map, the spectrum windows, every tool window and panel, the
// worker threads of the batch interpreter and of the two image loaders, and
// the three network endpoints. The form's widgets are its members (Ui::Body);
// much of the state lives in them and is read back when it is used.
//
// The code is spread by concern: body.cpp builds and releases everything,
// body_wiring.cpp makes the connections, and body_load, body_spectrum,
// body_display, body_save, body_analysis, body_calib, body_batch and
// body_remote hold the slots of their heading below; body_align holds the
// image processor's two, listed with the tools.
class Body : public QMainWindow, public Ui::Body
{
    Q_OBJECT

public:
    explicit Body(QWidget *parent = nullptr);
    // Tests hand in fakes of the network endpoints; empty ones are made here.
    explicit Body(RemoteLinks links, QWidget *parent = nullptr);
    ~Body() override;

    // Exposure time of the dark image in ms ("DarkExpTime"): the one in force
    // (a text typed and not yet taken counts once it could be taken; a word
    // or a number that is not finite is refused where it is set).
    double darkExpTime() const;
    // Frames per energy point ("EBins"): the count in force (a text typed
    // and not yet taken counts once it could be taken).
    int eBins() const;
    // A count typed into "EBins" is taken when the field is left; one below 1,
    // no whole number, or one above the I1 images loaded (above the int range
    // without images) is refused, the field gets back what it held, and the
    // user hears of it.
    void eBinsEdited();

    // Half sizes of the analysis windows ("aHWidth_", "aVWidth_") and of the
    // spectrum bin ("vHWidth_", "vVWidth_"), by absolute value: those in
    // force (a text that is no whole number is refused where it is set).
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
    // Sets up the grid as setupAnalyzeCond does, for an action that walks it
    // and writes what it finds: why the action is refused (no I1 image, or no
    // window of the area lies in the images), or empty when it may go on.
    QString analysisAreaRefusal(AnalyzeCond &ac);
    // Energy shift in eV at image pixel (x, y) from the energy-shift map, or
    // its fitted surface with "QuadSurfFittedEShift"; 0 outside the map.
    double eShiftAt(int x, int y) const;
    // "calib_exec": starts or stops a calibration through the slot the
    // panel's button reaches. The command completes exactly once: when the
    // run it started ends, is stopped or is refused, or at once when it
    // started nothing. A run the user started is left running ("Err:").
    void execCalibrationFor(int id, quint64 token);
    // Writes `map` as an energy-shift map file with the calibration's header
    // and the standard of shiftMapStd; a map of no size is refused with a
    // notice, and nothing is written.
    void saveEMap(const QString &fname, const Analyzed2DRes &map);

    // ---- Spectra of the stacks (body_spectrum.cpp)
    // The absorption spectrum of the (2|hw| + 1) x (2|vw| + 1) bin at (x, y).
    Spectrum xafsSpectrumAt(int x, int y, int hw, int vw);
    // (energy, box sum) of every I1 image over the bin.
    Spectrum rawSpectrumAt(int x, int y, int hw, int vw);
    // Box sums along image row y, or up image column x, of the image chosen
    // in the shown series' panel: of the I1 stack converted with the I0 stack
    // when asAbsorption, else of the I0 stack.
    Spectrum rowProfile(int y, int hw, int vw, bool asAbsorption);
    Spectrum columnProfile(int x, int hw, int vw, bool asAbsorption);
    // The form's values that shape a spectrum, the dark-area series brought
    // up to date first. StackSpectra(i1Images, i0Images, spectrumSettings())
    // may be shared by the threads of a run while the stacks stay unchanged.
    SpectrumSettings spectrumSettings();
    // Work queued for the cursor is done now: what reads the shown spectrum
    // next (a save) finds the one the settings in force give.
    void settleCursorWork();

    // ---- Loads a command waits for (body_load.cpp)
    // As readI1Files and readI0Files; the end of the load completes the
    // command with its token, and so does a stop (a new selection, a clear).
    // A new selection of which no file exists is refused (refuseLoad).
    // Files left out (missing, unreadable, of another size than the series)
    // and files whose energy is their place in the series are named in one
    // notice when the load ends (tellUser: an "Err:" line for a command).
    // A new selection replaces the series with its first image; one that
    // takes no image leaves the series as it was and says so in that notice.
    // A new selection of which no file exists is refused (refuseLoad): at
    // once when the first few files tell, else when the loader has looked at
    // the rest. Before it reads a pixel the loader compares what the images
    // would take with the memory left: a load that would not fit is refused.
    void readI1FilesFor(const QStringList &files, bool newFile, quint64 token);
    void readI0FilesFor(const QStringList &files, bool newFile, quint64 token);
    // The same for the files of `folder` whose names match `filters` (each
    // once) for the series of id LOAD_I1_FILES or LOAD_I0_FILES, which the
    // loader lists; refused when there is no such folder or when there are
    // more than maxPatternFilters distinct filters (both at once), when a
    // filter is no wildcard pattern, when no file matches or when matching
    // the folder's names reaches PatternWalk::maxWork().
    void readPatternFor(EX_CMD_ID id, const QString &folder, const QStringList &filters, bool newFile,
                        quint64 token);
    // A load (of id LOAD_I1_FILES or LOAD_I0_FILES) that is refused loads
    // nothing: the series stays as it was, why goes to the debug stream and
    // the status bar, and the command waiting for the load completes now.
    void refuseLoad(EX_CMD_ID id, quint64 token, const QString &why);

    // Runs a long pass on the GUI thread behind a progress dialog that can
    // cancel: the pass reports (done, total) and stops when told false. Events
    // go on meanwhile, so images that a clear or a new load would delete are
    // kept until the pass ends. A pass that runs out of memory (a failed
    // allocation) ends there, and false is returned for the caller to say so.
    using PassProgress = std::function<bool(qsizetype done, qsizetype total)>;
    bool runLongPass(const QString &label, const std::function<void(const PassProgress &)> &pass);

    // ---- 2-D runs (body_analysis.cpp)
    // Starts a 2-D run for a command (a run the command started before is
    // stopped instead, as the panel's button does). The command completes
    // exactly once: when its run ends, is stopped or is refused, or at once
    // when it started nothing. A run the user started is never stopped or
    // replaced by a command: refused with an "Err:" line, completed at once.
    void exec2DAnalysisFor(int id, quint64 token, const QString &additionalTag);
    // The run's workers and their batches; the defaults use every core.
    AreaScanRunner::Options twoDRunOptions;
    // With "DispOnTime", the least time between two redraws during a run: a
    // few pictures a second are enough to watch it grow.
    qint64 onTimeImagesEveryMs = 300;
    std::unique_ptr<TwoDRun> twoDRun; // made after the maps, released before them and the stacks
    // ---- Members, in the order they are made
    QThread *i1LoaderThread = nullptr;
    QThread *i0LoaderThread = nullptr;
    LoadTiff *i1Loader = nullptr;
    LoadTiff *i0Loader = nullptr;
    ImageStack i1Images;
    ImageStack i0Images;
    LoadRequests i1Requests; // the loads of each stack, by serial
    LoadRequests i0Requests;
    DisplayImages displayImages; // only the shown image keeps a display image
    TiffData *darkImage = nullptr;
    SelectImgDialog darkDialog;
    Spektrane *spektrane = nullptr;
    QList<QWidget *> subWindows; // windows the destructor deletes
    QButtonGroup dispGroup;
    CalibCtrl *calibCtrl = nullptr;
    bool calibrating = false;
    Analyzed2DRes eShiftMap;
    AnalyzeCond calibCond;
    // The run's windows go to its workers; it holds the statistics. Made
    // after the map it writes and released before it and the stacks.
    std::unique_ptr<CalibrationRun> calibRun;
    AreaScanRunner::Options calibRunOptions; // workers and batches of a run
    XafsSpectrum stdSpectrum;
    QString stdSpectrumFile; // the file of stdSpectrum, as the standard's selector named it
    // The standard an energy-shift map was made with, which its file records.
    struct MapStandard
    {
        QString fileName;
        double edgeEV = 0;
        // The crystal spacing its angles were read with; 0: none yet, the
        // crystal selected when it is saved.
        double spacing = 0;
    };
    // That of eShiftMap: the standard at the start of the run that made it,
    // or for a loaded file the name it records with the edge energy and
    // spacing its angles were read with, so that saving it writes the same
    // angles; none before and after a clear.
    MapStandard shiftMapStd;
    // The standard a calibration started now would compare with.
    MapStandard currentStandard() const;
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

    // ---- The cursor and the overlay (body_display.cpp)
    // The canvas size at which the view last painted a picture; empty before.
    QSize lastPaintSize;
    // A remembered position: a "[label] x y" text, its last two items x and
    // y, the label all before them, blanks and all. x and y are read as the
    // position fields read them; none where an item is no number or lies
    // beyond the image's reach.
    struct RememberedPos
    {
        QString label;
        std::optional<int> x;
        std::optional<int> y;
    };
    static RememberedPos rememberedPos(const QString &item);
    // The analysis windows (2hw x 2vw, at their centres) whose map value lies
    // in the statistics range; walked again only when their inputs change.
    const QList<QRectF> &highlightedWindows();

public slots:
    // ---- Loading, browsing and the colour bar (body_load.cpp)
    void readI1Files(const QStringList &files, bool newFile);
    void readI0Files(const QStringList &files, bool newFile);
    void loadedI1(TiffData *data, int fNo, int totalFiles, bool busy, quint64 serial);
    void loadedI0(TiffData *data, int fNo, int totalFiles, bool busy, quint64 serial);
    void finishedLoadI1Files();
    void finishedLoadI0Files();
    void clearI1Files();
    void clearI0Files();
    void showData(int no);
    void seekImage(int n);
    void newImageNo();
    void prev();
    void next();
    void sliderMoved(int idx);
    void dispImgSelected(bool f);
    void cBarUpdating();
    void cBarUpdated();

    // ---- Dark corrections and total I0 (body_spectrum.cpp)
    void clearDark();
    void selectedDark(const QString &fname);
    // `dark` (owned from now; null for none) in place of the dark image.
    void replaceDark(TiffData *dark);
    // The selected area becomes the series' dark area; refused with a notice
    // (the dark area in use stays) when none is selected or it holds no pixel
    // of the images.
    void setI0DarkArea();
    void setI1DarkArea();
    void clearUpdateI0DarkArea();
    void clearUpdateI1DarkArea();
    void clearI0DarkArea();
    void clearI1DarkArea();
    void updateI0DarkArea();
    void updateI1DarkArea();
    // Both series anew from the images, their shifts and the dark image as
    // they stand: after any of these changed.
    void rebuildDarkAreaSeries();
    void newTotalI0ofI1File(const QString &fname);
    void newTotalI0ofI0File(const QString &fname);
    void darkCheck();
    void useErrPMaskToggled(bool f);

    // ---- Display, cursor, overlay and tools (body_display.cpp)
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
    // The gate of the cursor position, set by the fields or by a command: a
    // position taken takes back the refusal of one before.
    ValueGate *positionGate();
    // The notice of refusing the position `asked` for lying beyond the
    // image's reach.
    QString positionTooFar(const QString &asked) const;
    // Puts the cursor at (x, y) when both are given and the pixel lies on the
    // images; otherwise refuses `asked` whole, and the cursor stays.
    bool putCursorOnImages(std::optional<int> x, std::optional<int> y, const QString &asked);
    void selAreaFull();
    // Says that an area set or dragged past the image was held to it.
    void areaHeldToImage(const QRectF &asked, const QRectF &held);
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
    // The selected map when it holds a value in some window, drawn or not;
    // else null, and the user hears why `file` is not saved and what to
    // select to save a map that holds values.
    Analyzed2DRes *mapToSave(const QString &file);
    // Tells, after `file` was written, how many of the map's windows hold a
    // value when some hold none (their zeros are no values).
    void noteWindowsHeld(const QString &file, const Analyzed2DRes &map);
    // True when the file was written.
    bool saveDataAsText(const QFileInfo &fo, Analyzed2DRes *a2dr, bool asa, bool csv, bool xyv);
    // With the colour-bar copy under colorBar (none when empty), put in
    // place together with the map. True when both were written.
    bool saveDataAsTiff(const QString &fname, Analyzed2DRes *a2dr, bool asAnalyzed, bool isFixedScale, double min,
                        double max, const QString &colorBar = QString());
    void saveScreenAs(const QString &fname);
    // The screen picture was written under fname: peers hear of it.
    void savedScreen(const QString &fname);
    void savedXafsData(const QString &fname);
    void sendXafsDataToStars(const QByteArray &data);
    void saveFlatDark();
    void saveEachSpectrum(const QString &fname);
    void saveEachNormalizedXafsSpectrum(const QString &fname);
    void saveEachRawXafsSpectrum(const QString &fname);
    void saveEachRawSpectrum(const QString &fname);
    void doSumUp();
    // A file that a save could not write: told once the save is done (see
    // SaveReport), at once when no save is open; `why` is what stood in its way.
    void noteUnsaved(const QString &file, const QString &why = QString());
    // A set not written: `why` names its member in the way and why.
    void noteUnsaved(const QStringList &files, const QString &why = QString());
    void noteUnsaved(const SetWritten &set);
    // The spectra of a spectrum window's Save that were not written.
    void spectraNotSaved(const QStringList &files, const QString &why);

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
    // True when the tag in the field could not be saved with: it was refused,
    // or no file carrying it was written.
    bool saveResImages();
    void setupResAnalysisImage();
    void startCollectQInfo();
    void autoSaveAsPng(const QDir &dir, const QString &subDir, const QString &baseName, const QString &addTag,
                       const QImage *img);
    // Over the fixed scale min..max, which the user sets where scaleSetIn says.
    void autoSaveAsTiff(const QDir &dir, const QString &subDir, const QString &baseName, const QString &addTag,
                        Analyzed2DRes *a2dr, double min, double max, const QString &scaleSetIn);
    void autoSaveAsText(const QDir &dir, const QString &subDir, const QString &baseName, const QString &addTag,
                        Analyzed2DRes *a2dr);

    // ---- Energy calibration and the energy-shift map (body_calib.cpp)
    void newStdFile();
    void stdFileUnusable(const QString &fname, const QString &why);
    void execCalibration();
    void finishCalib();
    void saveEMap(const QString &fname);
    void loadEMap(const QString &fname);
    void loadMap(const QString &fname, Analyzed2DRes &map, EMPHeader &header);
    void clearShiftMap();
    void normalizeEShift();

    // ---- Batch commands (body_batch.cpp)
    void execCmdSlot(const CmdLine &cmd, bool inRem);
    // The command did nothing, for the reason given: a debug line, the
    // status bar and an "Err:" line in the batch log say so. Told through
    // `gate`, when given, the value that gate takes next takes it back.
    void refuseCommand(const CmdLine &cmd, const QString &why, ValueGate *gate = nullptr);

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
    // Something the spectrum at the cursor is made of changed: a correction
    // (dark image, dark areas, exposures, I0 totals), the I0 or fluorescence
    // switch, the bin or the frames per point, the energy shifts, the image
    // shifts, a series, the standard or the suggested edge. The spectrum, its
    // readouts and the profiles are made again for the cursor where it
    // stands, as a move makes them.
    void spectrumInputsChanged();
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
    // The count "EBins" took last, which a refused one gives back to the field.
    ValueGate *eBinsGate = nullptr;
    // The gates of the numbers of the suggested edge, of the deglitching and
    // of the edge box (ValueGate).
    ValueGate *edgeEVGate = nullptr;
    ValueGate *preEndGate = nullptr;
    ValueGate *postStartGate = nullptr;
    ValueGate *jumpGate = nullptr;
    ValueGate *deglitchFactorGate = nullptr;
    ValueGate *deglitchRatioGate = nullptr;
    ValueGate *edgeGate = nullptr;
    void makeGates();
    void gateEBins();
    // Why the selected area cannot be a dark area; empty when it can.
    QString darkAreaRefusal() const;
    // The selected area may become the dark area of `series`; else it says why.
    bool darkAreaTaken(const QString &series);
    // The windows of their own that the window makes.
    QList<QWidget *> toolWindows();

    // The cursor (body_display.cpp): moves are gathered and handled once per
    // turn of the event loop, for the latest position.
    struct CursorWork
    {
        bool queued = false;
        bool spectrum = false;
        bool profiles = false;
        // A spectrum asked for during a 2-D run, made when the run is over.
        bool owed = false;
    };
    CursorWork cursorWork;
    // A 2-D run is over: the cursor's spectrum it held back is made.
    void analysisOver();
    // What decides whether the dark image can be scaled, as spectrumSettings
    // last saw it: the debug line about an unscaled dark image is written once
    // per change, not for every engine made (every cursor move makes some).
    struct DarkScaleInputs
    {
        quint64 dark = 0; // darkSerial
        double darkMs = 0, i1Ms = 0, i0Ms = 0;
        bool operator==(const DarkScaleInputs &o) const; // bit for bit: NaN equals NaN
    };
    std::optional<DarkScaleInputs> darkScaleSeen;
    quint64 darkSerial = 0; // counts the changes of the dark image
    // All of it again, for the current point and cursor: a switch changed
    // what it shows.
    void redoCursorWork();
    void queueCursorWork();
    void runCursorWork();
    void showProfilesAndValues();
    void drawPositions(QPainter *p);
    struct HighlightKey
    {
        const Analyzed2DRes *map = nullptr;
        qint64 picture = 0;
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0, xw = 0, yw = 0, xStep = 0, yStep = 0, hw = 0, vw = 0;
        double lo = 0, hi = 0;
        bool operator==(const HighlightKey &) const = default;
    };
    struct Highlight
    {
        std::optional<HighlightKey> key;
        QList<QRectF> windows;
    };
    Highlight highlight;

    // Loading and browsing (body_load.cpp).
    bool i1ViewBehind = false;           // images came in while the view waited for the last
    int longPasses = 0;                  // long passes running
    QList<TiffData *> retiredImages;     // dropped while a long pass may read them
    SelectDataFiles *activePanel() const; // that of the shown series
    const ImageStack &activeStack() const;
    void showImage(TiffData *image);
    // Takes a loaded image into the stack with its energy from the panel;
    // false when there is none, it belongs to a stopped load or it does not
    // fit the size of the series (deleted). The first image of a new series
    // drops the series it replaces.
    bool takeImage(TiffData *data, int fNo, int totalFiles, quint64 serial, LoadRequests &requests,
                   SelectDataFiles *panel, ImageStack &stack);
    // The size of the loaded images: that of the I1 images, else of the I0
    // images, with the name of that series; none while both are empty.
    struct SeriesSize
    {
        QSize size;
        QString series; // empty: the size most files of a load share
    };
    std::optional<SeriesSize> loadedSize() const;
    // The size an image of the load of that serial (id LOAD_I1_FILES or
    // LOAD_I0_FILES) must have: that of the I1 images, except for a new I1
    // series; else that of the I0 images the load adds to; else the size most
    // files of the load share; none when that is not known.
    std::optional<SeriesSize> sizeToFit(EX_CMD_ID id, quint64 serial, const LoadRequests &requests) const;
    // After the size of the images loaded changed: an I0 series and a dark
    // image that no longer fit are cleared, each with a notice.
    void dropMisfits();
    // Why a dark image does not fit the loaded images; empty when it does.
    QString darkMisfit(const TiffData &dark) const;
    static QString seriesName(EX_CMD_ID id); // "I1" or "I0"
    // A file of the load of that serial gave no image for the series: the
    // debug stream names it at once, the end of the load in its notice.
    void leaveOut(EX_CMD_ID id, LoadRequests &requests, quint64 serial, const QString &file, const QString &why);
    void loadSkipped(EX_CMD_ID id, LoadRequests &requests, const QString &file, FileFault fault, quint64 serial);
    // Files of a load left out that the debug stream names one by one; the
    // rest are counted in one line at its end.
    static constexpr qsizetype leftOutInDebug = 10;
    // Sends a load request of the series of that id (see readI1FilesFor).
    void requestLoad(EX_CMD_ID id, LoadJob job, bool newFile, quint64 token);
    // The loader refused the request of job.serial.
    void loadRefused(EX_CMD_ID id, LoadRequests &requests, const LoadJob &job, const LoadRefusal &why);
    // Why a request was refused, for the user (the user's own selection, or a command).
    static QString refusalText(const LoadJob &job, const LoadRefusal &why, bool byCommand);
    // What a load left out or placed by position, for its one notice.
    QString notesText(const LoadRequests::Notes &notes) const;
    // At most this many files are named in a notice; the rest are counted.
    static constexpr qsizetype namedInNotice = 5;
    void takeI1View();
    void stopLoad(LoadTiff *loader, LoadRequests &requests, EX_CMD_ID id);
    // Stop in the batch window ended the script that waited for the command
    // of this token: the load that command started ends between two of its
    // steps, the images it took stay as the series, and its end completes
    // the command as every end does. Loads the user started go on.
    void endCommandLoads(quint64 token);
    // The multi-frame file of the load of that serial holds fewer frames
    // than its header counts; told in the load's notice.
    void framesMissing(LoadRequests &requests, const QString &file, int present, int counted, quint64 serial);
    // The images of a series go, with its panel's list and what shows them.
    void dropI1Series();
    void dropI0Series();
    void dropImages(ImageStack &stack);
    // The view lets go of its record when the record is one of the stack's.
    void dropViewOf(const ImageStack &stack);
    // Deletes an image, or keeps it in retiredImages while a long pass or a
    // run may read it.
    void retireImage(TiffData *image);
    // A long pass or a run that reads the images begins or ends; the last to
    // end deletes the images retired meanwhile.
    void beginLongPass();
    void endLongPass();
    void loadEnded(EX_CMD_ID id, const QList<LoadRequests::Ended> &ended);
    // Reads a totals file of the series ("I1" or "I0"); one that gives
    // nothing (FileYield) leaves the totals and the chooser's name as they
    // were, and says so. Totals of I1 shorter than the series are told.
    void takeTotalI0File(const QString &fname, XafsSpectrum &totals, XafsFileSelect *chooser, const QString &series);
    // The I0 totals in use have fewer rows than the I1 series needs: that
    // in words, as a notice of its own or a part of a load's; else empty.
    QString totalI0Shortfall(bool inLoadNotice) const;
    // Tells the STARS node whether the series of that load id still loads.
    void reportLoadActivity(EX_CMD_ID id);

    // Construction steps and wiring groups, in the order they run.
    void startLoaders();
    void wireLoader(LoadTiff *loader, EX_CMD_ID id, LoadRequests &requests, void (Body::*request)(const LoadJob &),
                    void (Body::*loaded)(TiffData *, int, int, bool, quint64), void (Body::*finished)());
    void applyStarsSettings();
    void applyErrPointsSetting();
    void runStartupScript();
    void keepViewSquare();
    void widenToolBox();
    void fitToScreen();
    void wireForm();
    void wireBatch();
    void wireSpectrumWindow();
    // What a spectrum view's Save writes and tells beside its spectra.
    void wireSpectrumSaves(Spektrane *view);
    // The view's canvas as it last painted, with the overlay; null before
    // the view painted a picture.
    QImage screenImage();
    void wireLoading();
    void wireBrowsing();
    void wireCalibration();

    // The calibration's settings from its panel and the suggested element.
    CalibSettings calibSettings() const;
    // The bin spectra of the stacks as they stand, shared by a run's workers.
    std::shared_ptr<const StackSpectra> calibrationSpectra();
    struct CalibCommand
    {
        int id = 0;
        quint64 token = 0;
    };
    void calibrationEnded(quint64 run, AreaScanRunner::End how);
    void completeCalibCommand(std::optional<CalibCommand> cmd);
    // Handed by execCalibrationFor to the next execCalibration.
    std::optional<CalibCommand> calibCommandPending;
    // The commands waiting for the runs they started, by run number.
    QHash<quint64, CalibCommand> calibCommands;
    // The run that counts as a long pass while its workers read the images; 0: none.
    quint64 calibPassRun = 0;
    // 2-D runs (body_analysis.cpp).
    struct TwoDSnapshot;
    // A failure or refusal said where the user looks: the status bar for some
    // seconds, and for work a command asked for also an "Err:" line in the
    // batch log.
    void tellUser(const QString &text);
    // The action a notice is about: when the same action later succeeds, its
    // notice leaves the status bar instead of standing beside the result.
    enum class Told {
        Other, SumUp, SaveImage, SaveAllImages, SaveData, SaveScreen, SpectrumWindow, SaveFlatDark, SaveSpectra,
        DarkCheck, AutoSave, TwoDAnalysis, Calibration, ShiftMapSave, ShiftMapLoad, Standard, DarkImage,
        FVPictures
    };
    // Where a notice stands among those its action tells: the reason the
    // action's results mean nothing first, what it did (files written under
    // fixed names) last. What was done is no failure: it gets no "Err:" line.
    enum class Weight { Voids, Fault, Done };
    void tellAbout(Told about, const QString &text, Weight weight = Weight::Fault);
    // `about` succeeded: its notice goes, if the status bar still shows it;
    // what the same action told about others stays.
    void toldDone(Told about);
    // Every refused value comes through here, from the gate of the field or
    // command that refused it (ValueGate): told like a failure, and taken back
    // when that gate takes a value.
    void tellRefusal(const QObject *gate, const QString &text);
    void refusalTaken(const QObject *gate);
    // The gates of `window` and of the widgets in it report to this window.
    void watchValues(QObject *window);
    // Opened by an action for its whole length: what it tells meanwhile is
    // shown as one status-bar text when the outermost group closes, so that
    // no notice of it hides another. A notice told with no group open is an
    // action of its own.
    class NoticeGroup
    {
    public:
        explicit NoticeGroup(Body &body);
        // For an action that let events run since noticesTold was `since`:
        // what was told meanwhile and is still shown stays beside it.
        NoticeGroup(Body &body, quint64 since);
        ~NoticeGroup();
        NoticeGroup(const NoticeGroup &) = delete;
        NoticeGroup &operator=(const NoticeGroup &) = delete;

    private:
        Body &m_body;
        std::optional<quint64> m_since;
    };
    struct Notice
    {
        Told about = Told::Other;
        QString text;
        Weight weight = Weight::Fault;
        const QObject *gate = nullptr; // the gate of a refused value
    };
    void tellNotice(const Notice &notice);
    // The notices shown that `gone` picks leave the status bar, while it still shows them.
    void dropShown(const std::function<bool(const Notice &)> &gone);
    int openNoticeGroups = 0;
    QList<Notice> pendingNotices; // told in the open group
    QList<Notice> shownNotices;   // those the status bar shows, as shownNotice
    QString shownNotice;
    // Refusals and failures told so far (what was done is not counted), and
    // their count when the status bar took its text.
    quint64 noticesTold = 0;
    quint64 shownAtTold = 0;
    // At most this many notices of one action are shown; the rest are counted.
    static constexpr qsizetype shownPerAction = 8;
    // How long the status bar shows a notice.
    static constexpr int noticeMs = 15000;
    QDeadlineTimer shownUntil;
    // Notices a later one covered while they were still shown: when the
    // later one is taken back (a refused value taken), the one it covered
    // comes back for the rest of its time, so that a save's failure is not
    // lost to an unrelated field's refusal.
    struct Covered
    {
        QList<Notice> notices;
        QDeadlineTimer until;
    };
    QList<Covered> coveredNotices;
    static constexpr qsizetype coveredKept = 4;
    void showNotices(QList<Notice> notices);
    // Shows `notices` as one line for `ms`, covering nothing.
    void presentNotices(const QList<Notice> &notices, int ms);
    // One notice for a spectrum file that did not read in full.
    void tellSpectrumReadInPart(const QString &fname, const XafsSpectrum::ReadDefects &defects);
    // One notice for a map file whose grid lacked values or held values that
    // are not numbers, with their counts.
    void tellMapReadShort(const QString &fname, const EMPLoadResult &r);
    // With "QuadSurfFittedEShift" checked, says so when no surface is fitted
    // to the energy-shift map's values, so that its own shifts are looked up.
    void tellIfNoShiftSurface(Told about);
    // Set while the executor runs a command, and while the end of a run that
    // a command started is handled.
    bool forCommand = false;
    // Opened by a save for its whole length: the files that it, and the saves
    // it calls, could not write are told in one notice when the outermost
    // closes, so that one save says so once. A save that closes having told
    // nothing succeeded: the last notice about the same save goes.
    class SaveReport
    {
    public:
        explicit SaveReport(Body &body, Told about = Told::Other);
        // For a save that began earlier, when noticesTold was `noticesBefore`:
        // what was told meanwhile and is still shown stays beside its notices.
        SaveReport(Body &body, Told about, quint64 noticesBefore);
        ~SaveReport();
        SaveReport(const SaveReport &) = delete;
        SaveReport &operator=(const SaveReport &) = delete;

    private:
        // What the save tells is shown together with what it noted.
        NoticeGroup m_group;
        Body &m_body;
        Told m_about;
        quint64 m_noticesBefore;
    };
    int openSaveReports = 0;
    QStringList unsavedFiles;
    QStringList unsavedWhy; // what stood in their way, each once
    // Map TIFF files saved with values outside their fixed scale, or refused
    // for a scale that gives no values: told with the unsaved files, one
    // notice for each place where a scale is set.
    struct ScaleNote
    {
        QString setIn; // where the user sets the scale
        double min = 0;
        double max = 0;
        bool refused = false;
        QStringList files;
        qint64 clipped = 0;
        qint64 total = 0;
    };
    QList<ScaleNote> scaleNotes;
    // Notes what a map TIFF save under `file` came to against its fixed scale.
    void noteScale(const QString &setIn, double min, double max, const QString &file, const MapTiff &saved);
    // One per-pixel spectrum file of the kind over the analysis grid, written
    // behind a progress dialog that can stop it.
    void writeEachSpectrum(const QString &fname, SpectraKind kind);
    // A sum-up's pass is running: its panel stays usable meanwhile.
    bool sumUpRunning = false;
    void tellUnsaved(Told about);
    // Files written under fixed names into one folder (the working folder):
    // `what` wrote them, and the notice names them with their folder.
    void tellWritten(Told about, const QString &what, const QStringList &files);
    // The pictures of the feature-value view that were not written.
    void fvPicturesNotSaved(const QStringList &files, const QString &why);
    // The fields of a shift search as their panel labels them, with the
    // values typed there, and the method that searches.
    struct ShiftSearchFields
    {
        QString method;
        QString range, step, minStep;
        double rangeValue = 0, stepValue = 0, minStepValue = 0;
    };
    // Why a shift search with those values is refused, naming the field at
    // fault and its value ("E-step is 0; inner P. needs it above 0").
    static QString shiftSearchNotice(const ShiftSearchFault &fault, const ShiftSearchFields &fields);
    // Those of the calibration panel's inner-product search.
    ShiftSearchFields calibSearchFields() const;
    // Refused before anything changed: the reason in a debug line and the
    // status bar.
    void refuse2DAnalysis(const QString &reason, std::optional<CalibCommand> cmd);
    // The maps of the run kinds get the grid and their numbers; the lists point at them.
    void setUp2DMaps(const AnalysisSetup &setup);
    // The maps a run of the setup's kinds makes anew, in the order of their
    // numbers; the LCF rows' maps (dMut of every row, then the ratios) and
    // the element rows' maps (kind by kind, then the correlation maps).
    QList<Analyzed2DRes *> runMaps(const AnalysisSetup &setup) const;
    QList<Analyzed2DRes *> lcfRunMaps() const;
    QList<Analyzed2DRes *> elemRunMaps() const;
    // What a run of the setup's kinds over `windows` windows would take
    // before it starts, the maps it makes anew given back first.
    MemoryBudget::Ask twoDRunMemory(const AnalysisSetup &setup, qint64 windows) const;
    // The pictures (and the ratio map) of the kinds switched on.
    void generateResImagesOf(const KindSwitches &on);
    KindSwitches twoDKindsOn() const; // the run kinds whose switches are still on
    void twoDRunEnded(quint64 run, AreaScanRunner::End how);
    void twoDRecordedSome();
    void release2DSnapshot();
    std::optional<CalibCommand> twoDCommandPending; // handed by exec2DAnalysisFor to start2DAnalysis
    // The tag a command gave its run, and what the field held before: a tag
    // that the run could not save with is taken back when the run ends.
    struct RunTag {
        quint64 run = 0;
        QString tag;
        QString before;
    };
    std::optional<RunTag> twoDRunTag;
    // The files an automatic save tried and wrote.
    struct AutoSaveCount {
        int tried = 0;
        int written = 0;
    };
    AutoSaveCount autoSaves;
    QHash<quint64, CalibCommand> twoDCommands;      // the commands waiting for their runs
    std::shared_ptr<TwoDSnapshot> twoDSnapshot;     // what the run's workers read
    // What a completed run tells besides its maps, taken at its start: what
    // its setup shows (a kind with nothing to compare with, a reference
    // without an edge) and the ranges that its tally counts against.
    struct TwoDNotes {
        quint64 run = 0;
        QStringList setup;
        KindSwitches kinds{};
        bool lcfFits = false; // references take part and are not refused
        double lcfFrom = 0;
        double lcfTo = 0;
        QStringList elemNames;
        double fvEdgeEV = 0;
    };
    TwoDNotes twoDNotes;
    // Those of a run about to start; idle: its kinds with nothing to compare with.
    TwoDNotes twoDNotesAtStart(const AnalysisSetup &setup, const PointAnalysis &analysis,
                               const QStringList &idle) const;
    // Told once at the end of a completed run: the notes of its setup, and
    // every range that held no point of any window's spectrum.
    void tell2DNotes(quint64 run);
    KindSwitches runKinds{};
    qint64 lastOnTimeImagesMs = 0; // of the last images drawn during a run ("DispOnTime")
    void wireAnalyzer();
    void wireAnalyzer2();
    void wireSaving();
    void wireSpectraSaving();
    void wireTools();
    void wireRemote();
    void wireCheckVals();
    void wireBackground();
    void wirePositions();
    // Every setting the spectrum at the cursor depends on reaches spectrumInputsChanged.
    void wireSpectrumInputs();
};

// Registers the value types that cross threads in the main window's queued
// signals and in those of the modules it wires.
void registerBodyMetaTypes();
