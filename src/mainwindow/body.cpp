#include "body.h"

#include "analysis/metatypes.h"
#include "batch/batchdispatcher.h"
#include "core/chosenfile.h"
#include "core/globals.h"
#include "core/paramstore.h"
#include "core/textitems.h"
#include "core/textutil.h"
#include "core/victoreen.h"
#include "image/errpoints.h"
#include "image/tiffdata.h"
#include "panels/analyzer.h"
#include "panels/analyzer2.h"
#include "panels/batchctrl.h"
#include "panels/calibctrl.h"
#include "panels/fvview.h"
#include "panels/savedatacfg.h"
#include "panels/twodasaveconds.h"
#include "render/colorscale.h"
#include "widgets/fieldtext.h"
#include "widgets/eofsetup.h"
#include "widgets/fieldwidth.h"
#include "widgets/selectdatafiles.h"
#include "widgets/selectdatafilesadditionalsetup.h"
#include "widgets/squarelayout.h"
#include "widgets/valuegate.h"
#include "widgets/windowplace.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStatusBar>
#include <QThread>

#include <algorithm>
#include <limits>

namespace {
// A save dialog of the main window: any name may be typed.
_FileDialog *newSaveDialog(const QStringList &filters)
{
    auto *d = new _FileDialog(QString(), nullptr);
    d->setFileMode(QFileDialog::AnyFile);
    d->setAcceptMode(QFileDialog::AcceptSave);
    if (!filters.isEmpty())
        d->setNameFilters(filters);
    return d;
}

std::unique_ptr<Stars> orMake(std::unique_ptr<Stars> p)
{
    return p ? std::move(p) : std::make_unique<Stars>();
}
std::unique_ptr<Client> orMake(std::unique_ptr<Client> p)
{
    return p ? std::move(p) : std::make_unique<Client>();
}
std::unique_ptr<CTLink> orMake(std::unique_ptr<CTLink> p)
{
    return p ? std::move(p) : std::make_unique<CTLink>();
}
}

void registerBodyMetaTypes()
{
    registerSpectrumMetaTypes();
    registerImageMetaTypes();
    registerAnalysisMetaTypes();
    registerCalibrationMetaTypes();
    registerBatchMetaTypes();
}

Body::Body(QWidget *parent)
    : Body(RemoteLinks{}, parent)
{
}

Body::Body(RemoteLinks links, QWidget *parent)
    : QMainWindow(parent)
    , darkDialog(false, QString(), nullptr)
    , eShiftMap(QStringLiteral("a2d esm"))
    , stars(orMake(std::move(links.stars)))
    , client(orMake(std::move(links.client)))
    , ctLink(orMake(std::move(links.ctLink)))
{
    // The line server serves requests once the event loop runs.
    ctLink->start();

    loadVictoreenTable();
    registerBodyMetaTypes();
    setupUi(this);
    // The readouts of the spectrum at the cursor show their whole numbers.
    // (Four digits; the deviations are never negative.)
    for (auto [readout, widest] : {std::pair{DMut, QStringLiteral("-0.0001234")},
                                   {SigmaPre, QStringLiteral("0.0001234")},
                                   {SigmaPost, QStringLiteral("0.0001234")}}) {
        keepRoomFor(readout, widest);
        readout->setMaximumWidth(readout->minimumWidth());
    }
    const QFontMetrics valueFont = Value->fontMetrics();
    keepRoomFor(Value, valueFont.horizontalAdvance(widestValueReadout) >= valueFont.horizontalAdvance(widestValueExponent)
                           ? widestValueReadout
                           : widestValueExponent);
    Value2->setMinimumWidth(Value2->fontMetrics().horizontalAdvance(QStringLiteral("-0.00000")));
    // Made now, so that the first notice does not make the window grow.
    statusBar()->setSizeGripEnabled(false);
    // A notice longer than the bar is cut at its edge: the bar's tool tip
    // holds the whole text for as long as it is shown.
    connect(statusBar(), &QStatusBar::messageChanged, statusBar(), &QWidget::setToolTip);
    keepViewSquare();
    widenToolBox();
    wireForm();
    makeGates();

    // The members start as their declarations say; the profiles take their sides.
    VCross->setVertical(true);
    HCross->setVertical(false);

    applyStarsSettings();

    // The table energy of the form's element and edge before any edit.
    newElmSuggested();
    connect(SuggestingElm, &QLineEdit::editingFinished, this, &Body::newElmSuggested);
    connect(SuggestingEdge, &QComboBox::currentIndexChanged, this, &Body::newEdgeSuggested);

    batchThread = new QThread;
    batchDispatcher = new BatchDispatcher;
    batchDispatcher->moveToThread(batchThread);
    batchThread->start(QThread::InheritPriority);
    batchCtrl = new BatchCtrl;
    batchCtrl->setDispatcher(batchDispatcher);
    wireBatch();

    spektrane = new Spektrane;
    spektrane->setWindowTitle(tr("Spectrum at the position"));
    spektrane->toStars_->setVisible(cfg.switchOn(QStringLiteral("SHOW_SEND_TO_STARS_ON_SPEKTRANE"), false));
    wireSpectrumWindow();
    subWindows << spektrane;

    SelectI1Files->setTitle(tr("I1 Data"));
    SelectI0Files->setTitle(tr("I0 Data"));
    startLoaders();
    for (XafsFileSelect *total : {TotalI0ofI1XAFS, TotalI0ofI0XAFS}) {
        total->setMaxSelectBW(50);
        total->setMaxClearBW(50);
    }

    dispA->setResetMax(resetMax_->isChecked());
    wireBrowsing();

    calibCtrl = new CalibCtrl;
    wireCalibration();
    dispA->setShowOverLayer(!ShowData->isChecked() && !ShowI0->isChecked());

    analyzer = new Analyzer;
    wireAnalyzer();
    analyzer->spektrane()->show();

    analyzer2 = new Analyzer2;
    ShowAnalyzer2->setVisible(showAnalyzer2Button);
    wireAnalyzer2();

    imageSaveDialog = newSaveDialog({tr("Image File (*.png *.jpg)"), tr("Any Files (* *.*)")});
    // Its filters are set each time it opens.
    dataSaveDialog = newSaveDialog({});
    saveDataCfg = new SaveDataCfg;
    wireSaving();

    spectraSaveDialog = newSaveDialog({tr("XAFS Spectra (*.dat)"), tr("Any Files (* *.*)")});
    wireSpectraSaving();

    wireTools();
    applyErrPointsSetting();
    // The configuration was read before there was a window to say so in.
    if (const std::optional<ConfigStop> &stopped = cfg.readingStopped())
        tellUser(configStopNotice(*stopped));

    wireRemote();
    wireCheckVals();

    bgFileSelect.setWindowTitle(tr("BG File"));
    bgView.setWindowTitle(tr("BG Specturm"));
    bgView.xRangeFlag = true;
    bgView.Normalized->setChecked(false);
    wireBackground();
    wirePositions();
    wireSpectrumInputs();
    // Before the first command: a value it sets may be refused.
    watchValues(this);
    watchValues(analyzer);
    for (QWidget *window : toolWindows())
        watchValues(window);

    runStartupScript();
    fitToScreen();
    analyzer->minimizeUi();
    // The tool windows are made at their forms' sizes, some taller than a
    // laptop's screen: each opens within the room its screen has.
    for (QWidget *window : toolWindows())
        fitToRoom(window);

    // Attempted whatever "USE_STARS" says: that switch only decides whether
    // spectra go out as events.
    stars->connectToStars();
}

QList<QWidget *> Body::toolWindows()
{
    return {batchCtrl,
            spektrane,
            calibCtrl,
            analyzer2,
            saveDataCfg,
            &imgProc,
            &stats,
            &bgFileSelect,
            &bgView,
            analyzer->spektrane(),
            analyzer->fvView(),
            analyzer->twoDASaveConds.get(),
            SelectI1Files->eofSetup(),
            SelectI0Files->eofSetup(),
            SelectI1Files->additionalSetup(),
            SelectI0Files->additionalSetup()};
}

Body::~Body()
{
    // The workers of the calibration and of a 2-D run read the stacks: they end first.
    calibRun.reset();
    if (twoDRun) {
        twoDRun->stop();
        release2DSnapshot();
        twoDRun.reset();
    }
    // Workers go after their threads have stopped; images are released only
    // once no thread, view or panel can still reach them.
    const std::pair<QThread *, LoadTiff *> loaders[] = {{i1LoaderThread, i1Loader}, {i0LoaderThread, i0Loader}};
    for (auto [thread, loader] : loaders) {
        loader->stop();
        thread->quit();
        thread->wait();
    }
    // Images still on their way belong to this window: take and release them.
    releasing = true;
    QCoreApplication::sendPostedEvents(&loaderInbox, QEvent::MetaCall);
    for (auto [thread, loader] : loaders) {
        delete loader;
        delete thread;
    }
    batchThread->quit();
    batchThread->wait();
    delete batchDispatcher;
    delete batchThread;
    delete batchCtrl;

    dispA->setData(nullptr);
    dispA->setOverlayMap(nullptr);
    imgProc.setImgData(nullptr);
    i1Images.clear();
    i0Images.clear();
    delete darkImage;
    darkImage = nullptr;
    // Kept for a run that the calibration's release above ended unannounced.
    qDeleteAll(retiredImages);
    retiredImages.clear();

    qDeleteAll(subWindows);
    subWindows.clear();
    spektrane = nullptr;
    delete calibCtrl;
    delete analyzer;
    lcfMaps.clear();
    elemMaps.clear();
    delete analyzer2;
    delete imageSaveDialog;
    delete saveDataCfg;
    delete dataSaveDialog;
    delete spectraSaveDialog;
}

void Body::closeEvent(QCloseEvent *event)
{
    emit finishing();
    event->accept();
}

double Body::darkExpTime() const
{
    return fieldDouble(ValueGate::of(DarkExpTime)->usable());
}

int Body::eBins() const
{
    return std::max(1, fieldInt(eBinsGate->usable()));
}

void Body::eBinsEdited()
{
    eBinsGate->offer(EBins->text());
}

void Body::makeGates()
{
    // The suggested edge and its ranges decide where every spectrum's edge is
    // looked for; the deglitching limits decide which map values are replaced.
    const auto number = [this](QLineEdit *field, const QString &label, bool energy) {
        auto *gate = new ValueGate(field, [label, energy](const QString &asked, const QString &kept) {
            QString why = numberRefusal(asked);
            if (why.isEmpty() && energy && !(fieldDouble(asked) > 0))
                why = tr("an edge energy is above 0 eV");
            return why.isEmpty() ? QString() : valueNotTaken(QString(), label, asked, why, kept);
        });
        connect(field, &QLineEdit::editingFinished, gate, [gate, field] { gate->offer(field->text()); });
        return gate;
    };
    edgeEVGate = number(SuggestingEeV, tr("Edge eV"), true);
    preEndGate = number(DPreE, tr("dPreE"), false);
    postStartGate = number(DPostS, tr("dPostS"), false);
    jumpGate = number(ThJumpSigma, tr("Th. Jmp."), false);
    deglitchFactorGate = number(DeGlitchFactor, tr("de Glitch factor"), false);
    deglitchRatioGate = number(DeGlitchRatio, tr("de Glitch ratio"), false);
    edgeGate = new ValueGate(SuggestingEdge);
    connect(SuggestingEdge, &QComboBox::currentIndexChanged, edgeGate,
            [this](int k) { edgeGate->take(QString::number(k)); });
    gateEBins();
    // A half size that is no whole number read as 0: bins and windows of one
    // pixel, in silence. A negative one counts by its size.
    const qint64 least = std::numeric_limits<int>::min();
    const qint64 most = std::numeric_limits<int>::max();
    gateCountField(vHWidth_, QString(), tr("Sum R. width"), least, most);
    gateCountField(vVWidth_, QString(), tr("Sum R. height"), least, most);
    gateCountField(aHWidth_, QString(), tr("A. Step width"), least, most);
    gateCountField(aVWidth_, QString(), tr("A. Step height"), least, most);
    // A dark exposure that is no number subtracted the dark image unscaled.
    gateNumberField(DarkExpTime, QString(), tr("Dark Exp."));
    // A number past the images, or none, showed one number beside another image.
    new ValueGate(ImgNo, [this](const QString &asked, const QString &kept) {
        const ImageStack &stack = ShowI0->isChecked() ? i0Images : i1Images;
        const qint64 last = stack.isEmpty() ? std::numeric_limits<int>::max() : stack.size() - 1;
        const QString why = countRefusal(asked, 0, last);
        return why.isEmpty() ? QString() : valueNotTaken(QString(), tr("Img. No."), asked, why, kept);
    });
}

void Body::gateEBins()
{
    // A group larger than the stack would make every spectrum one point, and
    // a group of no frame is none.
    eBinsGate = new ValueGate(EBins, [this](const QString &asked, const QString &kept) {
        const qsizetype frames = i1Images.size();
        const qint64 most = frames > 0 ? frames : std::numeric_limits<int>::max();
        const QString typed = lineHead(asked.trimmed());
        switch (judgeCount(asked, 1, most)) {
        case CountText::Taken:
            return QString();
        case CountText::Above:
            return frames > 0 ? tr("E. Bins: %1 frames per energy point are more than the %2 I1 images loaded; "
                                   "E. Bins stays %3")
                                    .arg(typed, QString::number(frames), kept)
                              : tr("E. Bins: %1 frames per energy point are more than %2; E. Bins stays %3")
                                    .arg(typed, QString::number(most), kept);
        case CountText::NotACount:
        case CountText::Below:
            break;
        }
        return valueNotTaken(QString(), tr("E. Bins"), asked, countRefusal(asked, 1, most), kept);
    });
}

void Body::startLoaders()
{
    // The I1 loader runs before the I0 loader is made.
    i1LoaderThread = new QThread;
    i1Loader = new LoadTiff;
    i1Loader->moveToThread(i1LoaderThread);
    wireLoader(i1Loader, LOAD_I1_FILES, i1Requests, &Body::loadI1Files, &Body::loadedI1, &Body::finishedLoadI1Files);
    i1LoaderThread->start(QThread::InheritPriority);

    i0LoaderThread = new QThread;
    i0Loader = new LoadTiff;
    i0Loader->moveToThread(i0LoaderThread);
    wireLoader(i0Loader, LOAD_I0_FILES, i0Requests, &Body::loadI0Files, &Body::loadedI0, &Body::finishedLoadI0Files);
    i0LoaderThread->start(QThread::InheritPriority);

    wireLoading();
}

void Body::applyStarsSettings()
{
    StarsSettings s;
    s.nodeName = cfg.value(QStringLiteral("NAME_ON_STARS"), QStringLiteral("Vendrakola"));
    s.keyFile = cfg.value(QStringLiteral("KEY_ON_STARS"), QStringLiteral("Vendrakola.key"));
    s.host = cfg.value(QStringLiteral("STARS_IP"), QStringLiteral("localhost"));
    s.port = QString::number(cfg.wholeNumber(QStringLiteral("STARS_PORT"), 6057, 1, 65535));
    stars->setSettings(s);
    useStars = netCfg.switchOn(QStringLiteral("USE_STARS"), true);
    qDebug() << "STARS" << lineHead(s.nodeName) << lineHead(s.keyFile) << lineHead(s.host) << lineHead(s.port);
}

void Body::applyErrPointsSetting()
{
    const QString key = QStringLiteral("ErrPoints");
    if (!cfg.hasKey(key))
        return;
    const QString name = cfg.value(key, QString());
    int notNumbers = 0;
    FileYield yield;
    ErrPoints read;
    read.load(name, false, &notNumbers, &yield);
    if (yield.givesNothing()) {
        // No mask to switch: the images are not repaired with it.
        analyzer2->setUseErrPMaskEnabled(false);
        tellUser(notTakenNotice(tr("Bad-pixel mask"), givesNothingWhy(yield, name, errPointsEntryWords())));
        return;
    }
    // Such a line marks no pixel: whoever wrote it may have meant one.
    if (notNumbers > 0)
        tellUser(tr("Bad-pixel list %1: lines with items that are not whole numbers, left out: %2")
                     .arg(name)
                     .arg(notNumbers));
    if (yield.longLine > 0)
        tellUser(tr("Bad-pixel list %1: %2").arg(name, longLineWhy(yield)));
    globalErrPoints = read;
    globalErrPoints.use = true;
    analyzer2->setUseErrPMaskEnabled(true);
    analyzer2->setErrPMaskFileName(globalErrPoints.fileName);
}

void Body::widenToolBox()
{
    // The tool box shows each page in a scroll area, which would rather
    // scroll than widen the box: make the box as wide as its widest page.
    int width = 0;
    for (int i = 0; i < ToolBox->count(); ++i) {
        QWidget *page = ToolBox->widget(i);
        int frame = 0;
        for (QWidget *p = page->parentWidget(); p && p != ToolBox; p = p->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(p))
                frame = 2 * area->frameWidth();
        }
        width = std::max(width, page->minimumSizeHint().width() + frame);
    }
    ToolBox->setMinimumWidth(width);
}

void Body::keepViewSquare()
{
    // With "Max" the view crops a picture of another shape to fill itself: a
    // square image shows whole only in a square view. The view takes the
    // largest square its row holds; the vertical profile and the colour bar
    // stand right beside it and the horizontal profile below it, each as long
    // as the view's side, so that they stay in line with the image and their
    // marks with the cursor. The room past them stays empty.
    auto *square = new SquareLayout;
    square->setSpacing(viewLayout->spacing());
    // The form's row ends in a spacer, which the square's layout leaves out.
    while (QLayoutItem *item = viewLayout->takeAt(0)) {
        if (item->spacerItem()) {
            delete item;
        } else if (QLayout *inner = item->layout()) {
            inner->setParent(nullptr);
            square->addLayout(inner);
        } else {
            square->addItem(item);
        }
    }
    gridLayout->removeItem(viewLayout);
    delete viewLayout;
    viewLayout = nullptr;
    gridLayout->addLayout(square, 1, 0, 1, 2);
    bottomLayout->removeWidget(HCross);
    auto *hRow = new QHBoxLayout;
    hRow->setSpacing(0);
    hRow->addWidget(HCross, 1);
    hRow->addStretch();
    bottomLayout->insertLayout(0, hRow);
    connect(square, &SquareLayout::sideChanged, HCross, &QWidget::setMaximumWidth);
}

void Body::fitToScreen()
{
    // The image view asks for 600 x 600 pixels, which with the controls around
    // it is taller than many laptop screens. There it gives up what the window
    // lacks, down to half, on both sides alike, so that it stays square. The
    // window opens at its smallest, where the view is that square, and no
    // larger than the screen, so that no control falls off it.
    const QSize avail = roomOnScreen(this);
    if (avail.isEmpty())
        return;
    const QSize need = minimumSizeHint();
    const int side = std::min(dispA->minimumWidth(), dispA->minimumHeight());
    const int lack = std::max(need.width() - avail.width(), need.height() - avail.height());
    const int fitted = lack > 0 ? std::max(side / 2, side - lack) : side;
    dispA->setMinimumSize(fitted, fitted);
    // The window's own layout keeps the central widget's old minimum until told.
    centralWidget()->updateGeometry();
    // The window system keeps the window at least as large as its minimum.
    resize(minimumSizeHint().boundedTo(avail));
}

void Body::tellUser(const QString &text)
{
    tellAbout(Told::Other, text);
}

void Body::tellAbout(Told about, const QString &text, Weight weight)
{
    tellNotice({about, text, weight});
}

void Body::tellRefusal(const QObject *gate, const QString &text)
{
    tellNotice({Told::Other, text, Weight::Fault, gate});
}

void Body::tellNotice(const Notice &notice)
{
    const QString &text = notice.text;
    const Weight weight = notice.weight;
    // A run, a calibration or a save that fails says why where the user
    // looks, not only in the debug stream: someone running a script reads
    // its log.
    // What was done is no failure: no "Err:" line, and no refusal to count.
    if (weight != Weight::Done) {
        if (forCommand)
            batchCtrl->logErr(text);
        ++noticesTold;
    }
    // Told alone, it is shown at once.
    const NoticeGroup group(*this);
    // A path from a peer may run to 64 KiB; its start says enough.
    pendingNotices.append({notice.about, lineHead(text, BatchCtrl::maxLogLineLength), weight, notice.gate});
}

Body::NoticeGroup::NoticeGroup(Body &body)
    : m_body(body)
{
    ++m_body.openNoticeGroups;
}

Body::NoticeGroup::NoticeGroup(Body &body, quint64 since)
    : NoticeGroup(body)
{
    m_since = since;
}

Body::NoticeGroup::~NoticeGroup()
{
    if (--m_body.openNoticeGroups != 0 || m_body.pendingNotices.isEmpty())
        return;
    QList<Notice> notices = std::exchange(m_body.pendingNotices, {});
    if (m_since && m_body.shownAtTold > *m_since && m_body.statusBar()->currentMessage() == m_body.shownNotice)
        notices = m_body.shownNotices + notices;
    m_body.showNotices(std::move(notices));
}

void Body::showNotices(QList<Notice> notices)
{
    if (!shownNotices.isEmpty() && statusBar()->currentMessage() == shownNotice && !shownUntil.hasExpired()) {
        coveredNotices.append({shownNotices, shownUntil});
        if (coveredNotices.size() > coveredKept)
            coveredNotices.removeFirst();
    } else {
        coveredNotices.clear();
    }
    presentNotices(notices, noticeMs);
}

void Body::presentNotices(const QList<Notice> &notices, int ms)
{
    // The reason the action's results mean nothing first, what it did last;
    // otherwise in the order told, each once.
    QList<Notice> sorted = notices;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Notice &a, const Notice &b) { return a.weight < b.weight; });
    QStringList texts;
    QList<Notice> shown;
    for (const Notice &n : std::as_const(sorted)) {
        if (texts.contains(n.text))
            continue;
        texts << n.text;
        shown << n;
    }
    // One line: the first few, and the count of the rest.
    if (texts.size() > shownPerAction) {
        const qsizetype more = texts.size() - shownPerAction;
        texts.resize(shownPerAction);
        texts << tr("%1 more").arg(more);
    }
    shownNotices = std::move(shown);
    shownNotice = texts.join(QStringLiteral(" | "));
    shownAtTold = noticesTold;
    shownUntil = QDeadlineTimer(ms);
    statusBar()->showMessage(shownNotice, ms);
}

void Body::toldDone(Told about)
{
    if (about != Told::Other)
        dropShown([about](const Notice &n) { return n.about == about; });
}

void Body::refusalTaken(const QObject *gate)
{
    dropShown([gate](const Notice &n) { return n.gate == gate; });
}

void Body::watchValues(QObject *window)
{
    auto *notices = new ValueNotices(window);
    connect(notices, &ValueNotices::refused, this, &Body::tellRefusal);
    connect(notices, &ValueNotices::taken, this, &Body::refusalTaken);
}

void Body::dropShown(const std::function<bool(const Notice &)> &gone)
{
    // Only those notices, and only while the status bar still shows them:
    // anything said since stays, and so does what the same text says about
    // others.
    if (shownNotices.isEmpty() || statusBar()->currentMessage() != shownNotice)
        return;
    QList<Notice> rest;
    for (const Notice &n : std::as_const(shownNotices)) {
        if (!gone(n))
            rest << n;
    }
    if (rest.size() == shownNotices.size())
        return;
    if (!rest.isEmpty()) {
        presentNotices(rest, noticeMs);
        return;
    }
    // What the notice covered and still has time comes back, without what
    // `gone` picks there too.
    while (!coveredNotices.isEmpty()) {
        const Covered covered = coveredNotices.takeLast();
        QList<Notice> back;
        for (const Notice &n : covered.notices) {
            if (!gone(n))
                back << n;
        }
        const qint64 left = covered.until.remainingTime();
        if (!back.isEmpty() && left > 0) {
            presentNotices(back, int(left));
            return;
        }
    }
    shownNotices.clear();
    shownNotice.clear();
    statusBar()->clearMessage();
}
