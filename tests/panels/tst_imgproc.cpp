/*
 * Qt Test suite for the ImgProc panel: the widgets and layout its form builds, its Japanese
 * catalogue, the order of its declared signals and slots, and how clicks, typed fields, slider
 * drags and shift buttons drive its alignment model and its askGiveData, imgShift and
 * askClearAllShifts signals. Most tests stand in for the main window by connecting askGiveData to
 * a lambda that calls setImgData, so each redraw the panel asks for is answered at once, inside
 * the emit. Aligned packages that setup with a reference already taken, and drag imitates a mouse
 * drag on the threshold slider. Each test builds its own panel, and some run the event loop to let
 * work the panel defers take place.
 */
#include "calibration/alignfixtures.h"
#include "core/textutil.h"
#include "core/translation.h"
#include "panels/imgproc.h"
#include "render/colortables.h"
#include "support/messagecapture.h"
#include "support/privateconfig.h"
#include "support/trybounds.h"
#include "support/widgetstate.h"
#include "widgets/fieldtext.h"

#include <QGridLayout>
#include <QMetaMethod>
#include <QTranslator>
#include <QSignalSpy>
#include <QtTest>

#include <climits>

// The image processor's window: its form, its signals, and the glue between
// its fields and the alignment model.
class TestImgProc : public QObject
{
    Q_OBJECT

private slots:
    // Each _data function fills a table, and Qt Test runs the test of the same name once per row.
    void formWidgets_data();
    void formWidgets();
    void formLayout();
    void japaneseCatalogueCoversThePanel();
    void signalsAndSlotsInOrder();
    void togglesAskForTheImage_data();
    void togglesAskForTheImage();
    void nothingIsProcessedBeforeEdgeDetect();
    void autoShiftBeforeAnyImageChangesNothing();
    void clearAllShiftsLeavesTheFields();
    void alignmentRunsInSignalOrder();
    void sliderMovesAreCoalesced();
    void thresholdFollowsTheUserNotThePanel();
    void thresholdMapping_data();
    void thresholdMapping();
    void comparisonAtAFixedShift();
    void arrowsStepTheTrialShift_data();
    void arrowsStepTheTrialShift();
    void plainViewOfAFlatImage();
    void flatImageSendsNoShift();
    void droppedImageIsNeverReadAgain();
    void viewSaysWhatItWaitsFor_data();
    void viewSaysWhatItWaitsFor();

private:
    // Size of the fixture images most tests use; several checks compare drawn sizes or loop over
    // pixels with these bounds.
    static constexpr int w = 160;
    static constexpr int h = 120;
};

namespace {

// A button's caption is its own text; any other widget is captioned by a QLabel whose buddy it is,
// searched across the whole window so labels in other frames count; with neither, the result is
// empty, as the form table expects for the slider, DispA and CBar.
QString captionOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    for (QLabel *l : w->window()->findChildren<QLabel *>()) {
        if (l->buddy() == w)
            return l->text();
    }
    return QString();
}

// The panel with the reference taken from `ref` (at the default threshold)
// and then fed `cur`, as the main window feeds it on askGiveData.
struct Aligned
{
    // Declared before fed and built before the constructor body runs, so the body can connect to
    // it and click its controls.
    ImgProc panel;
    // Read by the lambda at every askGiveData, so reassigning it, as droppedImageIsNeverReadAgain
    // does with null, changes what the panel gets on its next request.
    const TiffData *fed = nullptr;

    Aligned(const TiffData *ref, const TiffData *cur)
    {
        // The panel is the connection's context object, so Qt drops the connection when the panel
        // is destroyed.
        QObject::connect(&panel, &ImgProc::askGiveData, &panel, [this] { panel.setImgData(fed); });
        fed = ref;
        // Switched on before Set Ref. is clicked, since nothing is processed while edge detection
        // is off (see nothingIsProcessedBeforeEdgeDetect).
        panel.EdgeDetect->setChecked(true);
        panel.SetRef->click();
        fed = cur;
        // With the same image the panel already holds what it would be fed, so no second request
        // is made; otherwise the emit makes the lambda feed cur, processed at the default slider
        // position.
        if (cur != ref)
            emit panel.askGiveData();
    }
};

// Drags the slider's handle through the positions, as a user's mouse does.
void drag(QSlider *slider, std::initializer_list<int> positions)
{
    // While the slider is down, each setSliderPosition also emits sliderMoved, as a mouse drag
    // does; releasing emits sliderReleased.
    slider->setSliderDown(true);
    for (int p : positions)
        slider->setSliderPosition(p);
    slider->setSliderDown(false);
}

} // namespace

void TestImgProc::formWidgets_data()
{
    // kind is matched against the exact runtime class name, caption against captionOf, value
    // against a line edit's starting text, and state against what widgetState reports (empty for
    // an ordinary enabled widget).
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("state");

    // The row name doubles as the objectName the test looks up.
    const auto row = [](const char *name, const char *kind, const char *caption, const char *value,
                        const char *state) {
        QTest::newRow(name) << QString(name) << QString(kind) << QString(caption) << QString(value)
                            << QString(state);
    };
    row("EdgeDetect", "QCheckBox", "Edge Detect", "", "unchecked");
    row("BinaryImage", "QCheckBox", "Binary", "", "checked");
    row("BinThV", "QLineEdit", "Th.", "0", "");
    // MinEdgeV and MaxEdgeV start at 0 and 1 and are read-only; edge detection later writes the
    // edge image's range into them.
    row("MinEdgeV", "QLineEdit", "Min", "0", "read-only");
    row("BinThVSlider", "QSlider", "", "", "");
    row("MaxEdgeV", "QLineEdit", "Max", "1", "read-only");
    row("SetRef", "QPushButton", "Set Ref.", "", "");
    row("Compare", "QCheckBox", "Comp.", "", "checked");
    row("NormScolarP", "QLineEdit", "S.P.", "0", "read-only");
    row("ShiftX", "QLineEdit", "Shift X:", "0", "");
    // The four arrow buttons all carry the text "..."; formLayout checks the arrows they draw.
    row("ShiftL", "QToolButton", "...", "", "");
    row("ShiftR", "QToolButton", "...", "", "");
    row("ShiftY", "QLineEdit", "Y:", "0", "");
    row("ShiftU", "QToolButton", "...", "", "");
    row("ShiftD", "QToolButton", "...", "", "");
    row("ShiftAuto", "QPushButton", "Auto Shift", "", "");
    row("SetShift", "QPushButton", "Set Shift", "", "");
    row("AAutoShift", "QCheckBox", "A. A. Shift", "", "checked");
    row("ASetShift", "QCheckBox", "A. Set Shift", "", "checked");
    row("ClearAllShifts", "QPushButton", "Clear All Shifts", "", "");
    // Custom view classes with no caption; DispA is the only widget the test lets go without a
    // tooltip.
    row("DispA", "ProcDispA", "", "", "");
    row("CBar", "ColorBar", "", "", "");
}

void TestImgProc::formWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(QString, state);
    ImgProc p;
    // findChildren searches recursively, so a count of exactly one also proves the objectName is
    // unique in the whole form.
    const QList<QWidget *> found = p.findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    QWidget *w = found.first();
    // className names the most-derived class, so a subclass of the expected widget fails here.
    QCOMPARE(QString(w->metaObject()->className()), kind);
    QCOMPARE(captionOf(w), caption);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        QCOMPARE(e->text(), value);
        // Masking away the vertical bits leaves only the horizontal alignment to compare.
        QCOMPARE(e->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    QCOMPARE(widgetState(w), state);
    // Every control says what it does; the picture speaks for itself.
    if (name != "DispA")
        QVERIFY(!w->toolTip().isEmpty());
}

void TestImgProc::formLayout()
{
    ImgProc p;
    QCOMPARE(p.objectName(), "ImgProc");
    QCOMPARE(p.windowTitle(), "Image Processor");
    QCOMPARE(p.size(), QSize(807, 781));
    QVERIFY(p.isWindow());
    p.show();
    // The window is shown so that layouts give the frames the positions and heights checked below.
    QVERIFY(QTest::qWaitForWindowExposed(&p));

    // The four row frames, top to bottom; the last, frame, holds DispA and CBar.
    const QStringList rows{"frame_16", "frame_2", "frame_3", "frame"};
    for (const QString &name : rows) {
        auto *f = p.findChild<QFrame *>(name);
        QVERIFY2(f, qPrintable(name));
        QCOMPARE(f->frameShape(), QFrame::NoFrame);
        auto *grid = qobject_cast<QGridLayout *>(f->layout());
        QVERIFY2(grid, qPrintable(name));
        QCOMPARE(grid->contentsMargins(), QMargins());
    }
    // The rows stand in their order; the last one takes the height.
    for (int i = 1; i < rows.size(); ++i)
        QVERIFY(p.findChild<QFrame *>(rows[i - 1])->y() < p.findChild<QFrame *>(rows[i])->y());
    // In the 781-pixel-high window the view frame must be taller than 390 pixels, so it gets the
    // stretch.
    QVERIFY(p.frame->height() > p.height() / 2);
    QVERIFY(p.frame->isAncestorOf(p.DispA) && p.frame->isAncestorOf(p.CBar));
    QVERIFY(p.frame_16->isAncestorOf(p.SetRef) && p.frame_2->isAncestorOf(p.ShiftD)
            && p.frame_3->isAncestorOf(p.ClearAllShifts));

    // Read-only output fields share this pale yellow; viewSaysWhatItWaitsFor finds the same colour
    // behind the view's note.
    const QString yellow = "background-color: rgb(255, 255, 231);";
    for (QLineEdit *e : {p.NormScolarP, p.MinEdgeV, p.MaxEdgeV})
        QCOMPARE(e->styleSheet(), yellow);
    for (QLineEdit *e : {p.ShiftX, p.ShiftY, p.BinThV})
        QCOMPARE(e->styleSheet(), QString());
    // The casts give the braced list a single element type.
    for (QWidget *e : {(QWidget *)p.ShiftX, (QWidget *)p.ShiftY, (QWidget *)p.BinThV, (QWidget *)p.MinEdgeV})
        QCOMPARE(e->maximumWidth(), 60);
    QCOMPARE(p.NormScolarP->maximumWidth(), 80);
    for (QWidget *b : {p.SetRef, p.ShiftAuto, p.SetShift})
        QCOMPARE(b->maximumWidth(), 70);

    QCOMPARE(p.BinThVSlider->orientation(), Qt::Horizontal);
    QCOMPARE(p.BinThVSlider->minimum(), 0);
    // Positions 0 to 999 are spread over the edge range by thresholdAtSlider; the default 100 is
    // the position every reference in these tests is taken at, and a page step moves it to 200.
    QCOMPARE(p.BinThVSlider->maximum(), 999);
    QCOMPARE(p.BinThVSlider->pageStep(), 100);
    QCOMPARE(p.BinThVSlider->value(), 100);

    QCOMPARE(p.ShiftL->arrowType(), Qt::LeftArrow);
    QCOMPARE(p.ShiftR->arrowType(), Qt::RightArrow);
    QCOMPARE(p.ShiftU->arrowType(), Qt::UpArrow);
    QCOMPARE(p.ShiftD->arrowType(), Qt::DownArrow);

    for (QFrame *f : {(QFrame *)p.DispA, (QFrame *)p.CBar}) {
        QCOMPARE(f->frameShape(), QFrame::StyledPanel);
        QCOMPARE(f->frameShadow(), QFrame::Raised);
    }
    QVERIFY(p.CBar->maximumWidth() <= 25);
    QCOMPARE(p.CBar->colorMode(), HeatMode);
    // A fresh panel has drawn nothing, scored nothing and holds no image.
    QVERIFY(p.drawnImage().isNull());
    QCOMPARE(p.model().score(), 0.0);
    QCOMPARE(p.measuredImage(), nullptr);
}

void TestImgProc::japaneseCatalogueCoversThePanel()
{
    // The texts are gathered from a panel destroyed before the catalogue is installed, so they are
    // the untranslated source strings.
    QStringList texts;
    {
        ImgProc p;
        texts << p.windowTitle();
        for (QWidget *w : p.findChildren<QWidget *>()) {
            texts << w->toolTip();
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                texts << b->text();
            else if (auto *l = qobject_cast<QLabel *>(w))
                texts << l->text();
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                texts << e->text();
        }
    }
    // Empty tooltips are dropped, and texts shown more than once, such as the four "...", are kept
    // once.
    texts.removeAll(QString());
    texts.removeDuplicates();
    // A floor that fails if the walk over the widgets finds too few texts.
    QVERIFY(texts.size() > 35);

    QTranslator translator;
    QVERIFY(installJapaneseTranslation(*QCoreApplication::instance(), translator));
    // Strings whose Japanese form is the same as the source.
    const QStringList same{"0", "1", "...", "Y:"};
    for (const QString &text : std::as_const(texts)) {
        // ImgProc is the context the panel's own strings are translated in.
        const QString ja = QCoreApplication::translate("ImgProc", text.toUtf8().constData());
        QVERIFY2(!ja.isEmpty() && (ja != text || same.contains(text)), qPrintable(text));
    }
    // Built after installation, so its texts come from the catalogue.
    ImgProc p;
    QCOMPARE(p.EdgeDetect->text(), QCoreApplication::translate("ImgProc", "Edge Detect"));
    // Removed so that later tests see the untranslated texts.
    QCoreApplication::removeTranslator(&translator);
}

void TestImgProc::signalsAndSlotsInOrder()
{
    const QMetaObject &mo = ImgProc::staticMetaObject;
    QStringList signalList, slotList;
    // Starting at methodOffset skips methods inherited from Qt's base classes, leaving ImgProc's
    // own in declaration order.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod m = mo.method(i);
        // Signals are listed whatever their access, slots only when public.
        if (m.methodType() == QMetaMethod::Signal)
            signalList << QString::fromLatin1(m.methodSignature());
        else if (m.methodType() == QMetaMethod::Slot && m.access() == QMetaMethod::Public)
            slotList << QString::fromLatin1(m.methodSignature());
    }
    QCOMPARE(signalList, (QStringList{"askGiveData()", "askClearAllShifts()", "updateImg()", "imgShift(int,int)",
                                      "notice(QString)"}));
    QCOMPARE(slotList, (QStringList{"movedBinThVSlider(int)", "newBinThV()", "setBinThV()", "setRefBin()",
                                    "toggledEdgeDetect(bool)", "edgeDetect()", "binarize()", "drawOnImage()",
                                    "shiftBinImg()", "autoShiftBinImg()", "autoShiftBinImg0()", "setShift()",
                                    "clearAllShifts()"}));
}

void TestImgProc::togglesAskForTheImage_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("Edge Detect") << "EdgeDetect";
    QTest::newRow("Binary") << "BinaryImage";
    QTest::newRow("Comp.") << "Compare";
}

void TestImgProc::togglesAskForTheImage()
{
    QFETCH(QString, box);
    ImgProc p;
    QSignalSpy ask(&p, &ImgProc::askGiveData);
    auto *b = p.findChild<QCheckBox *>(box);
    // Both ticking and unticking each ask for the image once.
    b->click();
    QCOMPARE(ask.count(), 1);
    b->click();
    QCOMPARE(ask.count(), 2);
}

void TestImgProc::nothingIsProcessedBeforeEdgeDetect()
{
    const auto img = hillsImage(w, h);
    ImgProc p;
    QSignalSpy shift(&p, &ImgProc::imgShift);
    // Fed while edge detection is off: the image is not kept, and the fields keep the form's
    // values.
    p.setImgData(img.get());
    QCOMPARE(p.measuredImage(), nullptr);
    QVERIFY(!p.model().hasEdgeImage());
    QCOMPARE(p.MaxEdgeV->text(), "1");
    QVERIFY(p.drawnImage().isNull());

    // Switched on, the panel asks, and the answer is processed.
    connect(&p, &ImgProc::askGiveData, &p, [&] { p.setImgData(img.get()); });
    p.EdgeDetect->click();
    QCOMPARE(p.measuredImage(), img.get());
    QCOMPARE(p.MinEdgeV->text(), fieldText(p.model().edgeImage().min));
    QCOMPARE(p.MaxEdgeV->text(), fieldText(p.model().edgeImage().max));
    // The threshold shown is the default slider position 100 mapped onto the new edge range.
    QCOMPARE(p.BinThV->text(), fieldText(thresholdAtSlider(100, p.model().edgeImage().min, p.model().edgeImage().max)));
    QVERIFY(p.model().hasBinImage());
    // Comp. is ticked by default, but with no reference the search has nothing to send.
    QCOMPARE(shift.count(), 0); // no reference yet
}

void TestImgProc::autoShiftBeforeAnyImageChangesNothing()
{
    ImgProc p;
    QSignalSpy shift(&p, &ImgProc::imgShift);
    // setText does not emit editingFinished, so this only sets the field.
    p.ShiftX->setText("3");
    MessageCapture capture;
    p.ShiftAuto->click();
    QVERIFY(capture.messages().contains("no bin image"));
    QCOMPARE(p.ShiftX->text(), "3");
    QCOMPARE(p.ShiftY->text(), "0");
    // The search ends at the missing binary image, so the shift fields, the score and the signals
    // are untouched.
    QCOMPARE(p.NormScolarP->text(), "0");
    QCOMPARE(shift.count(), 0);
    QVERIFY(p.drawnImage().isNull());
}

void TestImgProc::clearAllShiftsLeavesTheFields()
{
    ImgProc p;
    QSignalSpy clear(&p, &ImgProc::askClearAllShifts);
    QSignalSpy shift(&p, &ImgProc::imgShift);
    p.ShiftX->setText("4");
    p.ShiftY->setText("-2");
    // Clearing only emits askClearAllShifts; the fields keep their values, and Set Shift then
    // sends them as typed.
    p.ClearAllShifts->click();
    QCOMPARE(clear.count(), 1);
    QCOMPARE(p.ShiftX->text(), "4");
    QCOMPARE(p.ShiftY->text(), "-2");
    p.SetShift->click();
    QCOMPARE(shift.count(), 1);
    QCOMPARE(shift.at(0), (QVariantList{4, -2}));
}

// With the form's defaults every drawing of the comparison searches and sends
// what it found: nothing before there is a reference, then (0, 0) for the
// reference's own image, and the aligning shift for a moved image.
void TestImgProc::alignmentRunsInSignalOrder()
{
    const auto ref = hillsImage(w, h);
    const auto cur = hillsImage(w, h, 7, -4);
    ImgProc p;
    const TiffData *fed = ref.get();
    QStringList log;
    connect(&p, &ImgProc::askGiveData, &p, [&] {
        log << "askGiveData";
        p.setImgData(fed);
    });
    connect(&p, &ImgProc::imgShift, &p, [&](int sx, int sy) { log << QString("imgShift %1 %2").arg(sx).arg(sy); });
    connect(&p, &ImgProc::askClearAllShifts, &p, [&] { log << "askClearAllShifts"; });

    MessageCapture capture;
    // The first request is answered with the reference, and the search then reports that there is
    // no reference yet.
    p.EdgeDetect->click();
    QCOMPARE(capture.messages(), QStringList{"no ref bin image"});
    p.SetRef->click();
    fed = cur.get();
    p.Compare->click(); // off: the plain view searches nothing
    p.Compare->click();
    p.ClearAllShifts->click();
    // Edge Detect asks and sends nothing; Set Ref. asks nothing and sends (0, 0) for the reference
    // against itself; Comp. off asks and sends nothing; Comp. on asks, is fed cur and sends (7,
    // -4); Clear All Shifts only asks for the clear.
    QCOMPARE(log, (QStringList{"askGiveData", "imgShift 0 0", "askGiveData", "askGiveData", "imgShift 7 -4",
                               "askClearAllShifts"}));
    QCOMPARE(p.trialShift(), QPoint(7, -4));
    QCOMPARE(p.measuredImage(), cur.get());
    // The score field shows the model's score formatted to six characters by numberInWidth.
    QCOMPARE(p.NormScolarP->text(), numberInWidth(p.model().score(), 6));
    // Each image is thresholded within its own edge range, so the rings of
    // the moved scene are not quite those of the reference.
    QVERIFY(p.model().score() > 0.95);
    QCOMPARE(p.drawnImage().size(), QSize(w, h));
}

void TestImgProc::sliderMovesAreCoalesced()
{
    const auto ref = hillsImage(w, h);
    const auto cur = hillsImage(w, h, 7, -4);
    Aligned a(ref.get(), cur.get());
    ImgProc &p = a.panel;
    // A typed threshold first, so that the drag ends where the reference was
    // made (the slider's default) and yet every move changes the threshold.
    const double min = fieldDouble(p.MinEdgeV->text());
    const double max = fieldDouble(p.MaxEdgeV->text());
    // A threshold is typed for position 300, so the drag below can end at 100, where the reference
    // was taken, and still change the threshold at every move.
    p.BinThV->setText(fieldText(thresholdAtSlider(300, min, max)));
    emit p.BinThV->editingFinished();
    QCOMPARE(p.BinThVSlider->value(), 300);
    QSignalSpy shift(&p, &ImgProc::imgShift);
    // Snapshot of the binary image before the drag, to show the moves leave it alone.
    const BinImage before = p.model().binImage();

    drag(p.BinThVSlider, {200, 150, 100});
    QCOMPARE(p.BinThV->text(), fieldText(thresholdAtSlider(100, min, max)));
    // Nothing is binarised, drawn or searched within the moves...
    QCOMPARE(p.model().binImage().data, before.data);
    QCOMPARE(shift.count(), 0);
    // ... and once in the next turn of the event loop, at the last threshold.
    QTRY_COMPARE(shift.count(), 1);
    QCoreApplication::processEvents();
    // Running the loop again sends nothing more, so the three moves left a single pass queued.
    QCOMPARE(shift.count(), 1);
    // The binary image is that of the edge image at the threshold finally shown.
    QCOMPARE(p.model().binImage().data, ::binarize(p.model().edgeImage(), fieldDouble(p.BinThV->text())).data);
    // Back at the reference's threshold, the search again finds (7, -4).
    QCOMPARE(shift.at(0), (QVariantList{7, -4}));
}

void TestImgProc::thresholdFollowsTheUserNotThePanel()
{
    const auto img = hillsImage(w, h);
    Aligned a(img.get(), img.get());
    ImgProc &p = a.panel;
    const double min = fieldDouble(p.MinEdgeV->text());
    const double max = fieldDouble(p.MaxEdgeV->text());

    // A page step by a click beside the handle.
    p.BinThVSlider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page step moves the handle from the default 100 to 200, and the threshold field follows.
    QCOMPARE(p.BinThVSlider->value(), 200);
    QCOMPARE(p.BinThV->text(), fieldText(thresholdAtSlider(200, min, max)));

    // A typed threshold moves the handle and stays as typed.
    p.MinEdgeV->setText("0");
    p.MaxEdgeV->setText("1000");
    const QString typed = "500.5";
    p.BinThV->setText(typed);
    emit p.BinThV->editingFinished();
    // 500.5 in 0..1000 puts the handle at 500, while the field keeps the text as typed.
    QCOMPARE(p.BinThVSlider->value(), 500);
    QCOMPARE(p.BinThV->text(), typed);
    // Any deferred work leaves the typed text in place.
    QCoreApplication::processEvents();
    QCOMPARE(p.BinThV->text(), typed);
}

void TestImgProc::thresholdMapping_data()
{
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("typed"); // empty: the slider is dragged
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("threshold"); // empty: the one in force before
    QTest::addColumn<bool>("anyEdge");

    // The fields as shown are the range, whatever the edge image holds.
    QTest::newRow("slider at 500 of 0..1000") << "0" << "1000" << "" << 500 << "500" << true;
    QTest::newRow("slider at 0 gives the minimum") << "20" << "1000" << "" << 0 << "20" << true;
    QTest::newRow("slider at the top stays under the maximum") << "0" << "1000" << "" << 999 << "999" << true;
    // A value above the maximum pins the handle at 999 and is kept as typed; no edge reaches 1e9,
    // so the binary image is empty.
    QTest::newRow("typed above the maximum") << "0" << "1000" << "1e9" << 999 << "1e9" << false;
    // Below the minimum the handle goes to 0, and the threshold stays -5.
    QTest::newRow("typed below the minimum") << "20" << "1000" << "-5" << 0 << "-5" << true;
    // With min and max equal the handle goes to 999 and the threshold stays 7.
    QTest::newRow("typed into an empty range") << "7" << "7" << "7" << 999 << "7" << true;
    // A word is no threshold: refused, the threshold in force stays, and so does the handle.
    QTest::newRow("typed word") << "0" << "1000" << "abc" << 100 << "" << true;
}

void TestImgProc::thresholdMapping()
{
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, typed);
    QFETCH(int, position);
    QFETCH(QString, threshold);
    QFETCH(bool, anyEdge);
    const auto img = hillsImage(w, h);
    Aligned a(img.get(), img.get());
    ImgProc &p = a.panel;
    p.MinEdgeV->setText(min);
    p.MaxEdgeV->setText(max);
    const QString before = p.BinThV->text();
    if (typed.isEmpty()) {
        drag(p.BinThVSlider, {position});
        // A drag is binarised on a later turn of the event loop, so the loop runs before the
        // binary image is read.
        QCoreApplication::processEvents();
    } else {
        p.BinThV->setText(typed);
        emit p.BinThV->editingFinished();
    }
    QCOMPARE(p.BinThVSlider->value(), position);
    QCOMPARE(p.BinThV->text(), threshold.isEmpty() ? before : threshold);
    // anyEdge says whether the binary image holds any set pixel at the threshold left in force.
    QCOMPARE(p.model().binImage().count() > 0, anyEdge);
}

// The reference taken from the image itself, without the search: a perfect
// match at (0, 0); at (2, 0) the two leftmost columns are not reached.
void TestImgProc::comparisonAtAFixedShift()
{
    const auto img = hillsImage(w, h);
    Aligned a(img.get(), img.get());
    ImgProc &p = a.panel;
    QSignalSpy shift(&p, &ImgProc::imgShift);
    // Auto search off: the drawing compares at the shift in the fields, (0, 0), where the image
    // matches its own reference, and the score field shows 1.
    p.AAutoShift->setChecked(false);
    QCOMPARE(p.NormScolarP->text(), "1");
    const QImage &pic = p.drawnImage();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = pic.pixel(x, y);
            // With the two images coinciding, only these two colours appear.
            QVERIFY(c == qRgb(255, 255, 0) || c == qRgb(0, 0, 0));
        }
    }

    p.ShiftX->setText("2");
    // The edited field redraws the comparison at (2, 0).
    emit p.ShiftX->editingFinished();
    const QImage &moved = p.drawnImage();
    for (int y = 0; y < h; ++y) {
        QCOMPARE(moved.pixel(0, y), qRgb(0, 0, 255));
        QCOMPARE(moved.pixel(1, y), qRgb(0, 0, 255));
        // Exactly two columns, 0 and 1, are blue.
        QVERIFY(moved.pixel(2, y) != qRgb(0, 0, 255));
    }
    QCOMPARE(p.NormScolarP->text(), numberInWidth(p.model().scoreAt(QPoint(2, 0)), 6));
    QVERIFY(p.model().score() < 1);
    // With the search off, no shift is sent.
    QCOMPARE(shift.count(), 0);
}

void TestImgProc::arrowsStepTheTrialShift_data()
{
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("newX");
    QTest::addColumn<QString>("newY");

    QTest::newRow("up") << "ShiftU" << "3" << "5" << "3" << "4";
    QTest::newRow("down") << "ShiftD" << "3" << "5" << "3" << "6";
    QTest::newRow("left") << "ShiftL" << "3" << "5" << "2" << "5";
    QTest::newRow("right") << "ShiftR" << "3" << "5" << "4" << "5";
    // A word is no shift: the shift in force (0) is stepped, and shown.
    QTest::newRow("a word takes the shift in force") << "ShiftU" << "abc" << "x" << "0" << "-1";
    // "1.5" is not an integer and counts as 0, so one step right gives 1.
    QTest::newRow("a fraction counts 0") << "ShiftR" << "1.5" << "0" << "1" << "0";
    // At INT_MAX a step right leaves the value at INT_MAX; the next row does the same at INT_MIN.
    QTest::newRow("end of the range") << "ShiftR" << "2147483647" << "0" << "2147483647" << "0";
    QTest::newRow("start of the range") << "ShiftU" << "0" << "-2147483648" << "0" << "-2147483648";
}

void TestImgProc::arrowsStepTheTrialShift()
{
    QFETCH(QString, arrow);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, newX);
    QFETCH(QString, newY);
    ImgProc p;
    p.ShiftX->setText(x);
    p.ShiftY->setText(y);
    // The capture keeps the message the drawing gives when it finds no image.
    MessageCapture capture; // the drawing finds no image
    p.findChild<QToolButton *>(arrow)->click();
    QCOMPARE(p.ShiftX->text(), newX);
    QCOMPARE(p.ShiftY->text(), newY);
}

// A zero image has a flat edge image and an empty binary image; both plain
// views colour them without dividing by their empty range.
void TestImgProc::plainViewOfAFlatImage()
{
    const auto img = flatImage(32, 24, 0);
    ImgProc p;
    connect(&p, &ImgProc::askGiveData, &p, [&] { p.setImgData(img.get()); });
    // Both boxes are unticked before edge detection starts, so the first drawing is the plain edge
    // view.
    p.Compare->setChecked(false);
    p.BinaryImage->setChecked(false);
    p.EdgeDetect->click();
    QCOMPARE(p.MinEdgeV->text(), "0");
    QCOMPARE(p.MaxEdgeV->text(), "0");
    QCOMPARE(p.BinThV->text(), "0");
    // First pass: the edge image; the click at the end of it asks again and redraws as the binary
    // image.
    for (int pass = 0; pass < 2; ++pass) { // the edge image, then the binary image
        const QImage &pic = p.drawnImage();
        QCOMPARE(pic.size(), QSize(32, 24));
        QCOMPARE(pic.format(), QImage::Format_RGB888);
        // Every pixel must be the heat table's first entry, and the colour bar shows the range
        // 0..0.
        const QRgb lowest = qRgb(heatTable[0][0], heatTable[0][1], heatTable[0][2]);
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                QCOMPARE(pic.pixel(x, y), lowest);
        QCOMPARE(p.CBar->displayMin(), 0.0);
        QCOMPARE(p.CBar->displayMax(), 0.0);
        p.BinaryImage->click();
    }
}

// Nothing can be matched on a flat image: the search stays where it is and
// the image is not given the trial shift of the image before.
void TestImgProc::flatImageSendsNoShift()
{
    const auto img = flatImage(32, 24, 0);
    Aligned a(img.get(), img.get());
    ImgProc &p = a.panel;
    QSignalSpy shift(&p, &ImgProc::imgShift);
    p.ShiftX->setText("5");
    p.ShiftY->setText("-3");
    // The search on a flat image leaves the fields at (5, -3), the score at 0, and sends nothing.
    p.ShiftAuto->click();
    QCOMPARE(p.trialShift(), QPoint(5, -3));
    QCOMPARE(p.NormScolarP->text(), "0");
    QCOMPARE(shift.count(), 0);
    // Sent by hand, it goes.
    p.SetShift->click();
    QCOMPARE(shift.count(), 1);
}

// The stack's owner passes null before it deletes its images, also while
// edge detection is off; nothing the panel does afterwards reads them.
void TestImgProc::droppedImageIsNeverReadAgain()
{
    auto ref = hillsImage(w, h);
    auto cur = hillsImage(w, h, 7, -4);
    Aligned a(ref.get(), cur.get());
    ImgProc &p = a.panel;
    QSignalSpy shift(&p, &ImgProc::imgShift);
    // No event loop runs after the drag, so its binarisation is still queued.
    drag(p.BinThVSlider, {300}); // leaves a binarisation pending
    p.EdgeDetect->setChecked(false);
    // Edge detection is off when null arrives, the case the comment above names.
    p.setImgData(nullptr);
    // Later requests are answered with null too.
    a.fed = nullptr;
    ref.reset();
    cur.reset();
    QCOMPARE(p.measuredImage(), nullptr);
    QCOMPARE(p.model().source(), nullptr);

    MessageCapture capture;
    // The queued binarisation runs now, after the images are freed.
    QCoreApplication::processEvents();
    p.EdgeDetect->setChecked(true);
    p.ShiftAuto->click();
    p.SetRef->click();
    p.Compare->click();
    p.BinaryImage->click();
    drag(p.BinThVSlider, {400});
    QCoreApplication::processEvents();
    // Every action below could redraw, search or rebinarise; none finds an image, and the search
    // reports "no bin image".
    emit p.updateImg();
    QCOMPARE(p.measuredImage(), nullptr);
    QVERIFY(capture.messages().contains("no bin image"));
    // Only the shift typed and sent by hand; the model measured nothing.
    p.SetShift->click();
    // Only the shift sent by Set Shift arrives.
    QCOMPARE(shift.count(), 1);
}

void TestImgProc::viewSaysWhatItWaitsFor_data()
{
    QTest::addColumn<bool>("compare");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QSize>("refSize"); // of the image the reference is taken from; empty: none
    QTest::addColumn<QString>("note");  // what the view says before "Set Ref." is pressed
    const QString noRef = "No reference to compare with: press \"Set Ref.\", or untick \"Comp.\" to see this image alone";
    QTest::newRow("edges, no reference") << true << false << QSize() << noRef;
    QTest::newRow("binary, no reference") << true << true << QSize() << noRef;
    // The reference comes from an image half as wide as the one compared.
    QTest::newRow("reference of another size")
        << true << true << QSize(w / 2, h) << "The reference differs in size from this image: press \"Set Ref.\" for a new one";
    QTest::newRow("plain view needs none") << false << false << QSize() << QString();
}

// A view with nothing of the present image to show says why, and the note
// goes once a picture is drawn.
void TestImgProc::viewSaysWhatItWaitsFor()
{
    QFETCH(bool, compare);
    QFETCH(bool, binary);
    QFETCH(QSize, refSize);
    QFETCH(QString, note);
    const auto img = hillsImage(w, h);
    // A second image exists only for the row whose reference differs in size.
    const auto other = refSize.isEmpty() ? nullptr : hillsImage(refSize.width(), refSize.height());
    ImgProc p;
    // The first image fed, and so the reference, is the other one when it exists.
    const TiffData *fed = other ? other.get() : img.get();
    connect(&p, &ImgProc::askGiveData, &p, [&] { p.setImgData(fed); });
    // Shown at a fixed size so that grabbing the view paints it.
    p.resize(400, 400);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    p.Compare->setChecked(compare);
    p.BinaryImage->setChecked(binary);
    // Swallows the messages the steps below produce.
    const MessageCapture quiet;
    p.EdgeDetect->click();
    if (other) {
        p.SetRef->click();
        fed = img.get();
        // Set Ref. took the reference from the other image; the present image is fed afterwards.
        emit p.askGiveData();
    }
    QCOMPARE(p.DispA->note(), note);
    if (!note.isEmpty()) {
        // With no reference at all, nothing has been drawn.
        if (!other)
            QVERIFY(p.drawnImage().isNull());
        // Written on the view, on its pale box.
        const QImage shown = p.DispA->grab().toImage();
        // The point (6, 6) lies on the note's pale box, the colour of the read-only fields.
        QCOMPARE(shown.pixelColor(6, 6), QColor(255, 255, 231));
    }

    // A reference taken from the present image clears the note and draws a full-size picture.
    p.SetRef->click();
    QVERIFY(p.DispA->note().isEmpty());
    QCOMPARE(p.drawnImage().size(), QSize(w, h));
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestImgProc)
#include "tst_imgproc.moc"
