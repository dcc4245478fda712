/*
 * Wires the image processor's fields, slider, check boxes and buttons to an ImageAlignModel and
 * draws what the model makes. An image from setImgData goes to edge detection, which fills the
 * edge range fields and moves on to newBinThV, binarisation at the threshold and drawing. Slider
 * drags reach binarizeAndDraw through a zero-interval single-shot timer. Drawing shows either the
 * plain edge or binary picture on the colour bar's range, or the comparison with the reference at
 * the trial shift, searched first when auto shift is ticked. Shifts go out through imgShift, and
 * work that makes image-sized planes runs inside withinMemory, which clears the model's source
 * when an allocation fails.
 */
#include "imgproc.h"

#include "core/memorybudget.h"
#include "core/textutil.h"
#include "render/colortables.h"
#include "widgets/fieldtext.h"
#include "widgets/valuegate.h"

#include <QDebug>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// One step of a shift field, kept within int at the ends of its range.
int stepped(int v, int step)
{
    // Summed in 64 bits so that a step past either end clamps instead of overflowing: v =
    // 2147483647 with step 1 gives 2147483648, which is clamped back to 2147483647.
    const qint64 n = qint64(v) + step;
    return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

ImgProc::ImgProc(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    CBar->setColorMode(HeatMode);

    // Single-shot with interval 0: any number of slider moves in one turn of the event loop start
    // it once, and binarizeAndDraw then runs once at the latest threshold.
    m_thresholdTimer.setSingleShot(true);
    m_thresholdTimer.setInterval(0);
    connect(&m_thresholdTimer, &QTimer::timeout, this, &ImgProc::binarizeAndDraw);

    connect(CBar, &ColorBar::cBarUpdating, this, &ImgProc::drawOnImage);
    connect(BinThVSlider, &QSlider::sliderMoved, this, &ImgProc::movedBinThVSlider);
    // A click beside the handle, the wheel and the keys move the threshold as
    // a drag does; positions the panel sets from a typed threshold do not.
    connect(BinThVSlider, &QSlider::actionTriggered, this,
            [this](int) { movedBinThVSlider(BinThVSlider->sliderPosition()); });
    // A word read as 0 binarised at 0 and shifted by 0, in silence: such a
    // text is refused, and the value in force stays.
    constexpr qint64 least = std::numeric_limits<int>::min();
    // The shift gates refuse texts outside int's range, so a taken shift always fits a QPoint
    // coordinate.
    constexpr qint64 most = std::numeric_limits<int>::max();
    // The gate takes a text only when numberRefusal finds nothing wrong; otherwise valueNotTaken
    // words the refusal with the text kept.
    new ValueGate(BinThV, [](const QString &asked, const QString &kept) {
        const QString why = numberRefusal(asked);
        return why.isEmpty() ? QString() : valueNotTaken(tr("Img. Proc."), tr("Th."), asked, why, kept);
    });
    // Each shift field gets its own gate, with the label captured by value so that the refusal
    // names that field.
    for (auto [field, label] : {std::pair{ShiftX, tr("Shift X")}, std::pair{ShiftY, tr("Shift Y")}}) {
        new ValueGate(field, [label](const QString &asked, const QString &kept) {
            const QString why = countRefusal(asked, least, most);
            return why.isEmpty() ? QString() : valueNotTaken(tr("Img. Proc."), label, asked, why, kept);
        });
    }
    connect(BinThV, &QLineEdit::editingFinished, this, &ImgProc::setBinThV);
    connect(SetRef, &QPushButton::clicked, this, &ImgProc::setRefBin);
    // Each of the three boxes emits askGiveData, so the image is handed in again and processed
    // with the new settings.
    for (QCheckBox *box : {EdgeDetect, BinaryImage, Compare})
        connect(box, &QCheckBox::toggled, this, &ImgProc::toggledEdgeDetect);
    for (QLineEdit *field : {ShiftX, ShiftY}) {
        // Only a shift its gate takes redraws; a refused text leaves the shift and the picture as
        // they were.
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            if (offerCount(field, field->text()))
                drawOnImage();
        });
    }
    for (QToolButton *arrow : {ShiftU, ShiftD, ShiftL, ShiftR})
        connect(arrow, &QToolButton::clicked, this, &ImgProc::shiftBinImg);
    connect(ShiftAuto, &QPushButton::clicked, this, &ImgProc::autoShiftBinImg);
    connect(AAutoShift, &QCheckBox::toggled, this, &ImgProc::drawOnImage);
    // Emitting updateImg is a way to ask this panel to redraw.
    connect(this, &ImgProc::updateImg, this, &ImgProc::drawOnImage);
    connect(SetShift, &QPushButton::clicked, this, &ImgProc::setShift);
    connect(ClearAllShifts, &QPushButton::clicked, this, &ImgProc::clearAllShifts);
}

ImgProc::~ImgProc() = default;

void ImgProc::setImgData(const TiffData *img)
{
    // Null also stops a pending threshold tick, so no queued binarisation runs after the model's
    // source is cleared.
    if (!img) {
        m_thresholdTimer.stop();
        m_model.setSource(nullptr);
        return;
    }
    // Asked for again when edge detection is switched on.
    if (!EdgeDetect->isChecked())
        return;
    // The source is set only while edge detection is on, and edgeDetect follows at once.
    m_model.setSource(img);
    edgeDetect();
}

QPoint ImgProc::trialShift() const
{
    // Read through the gates' usable() texts, not the fields, so a text still refused does not
    // become the shift.
    return QPoint(fieldInt(ValueGate::of(ShiftX)->usable()), fieldInt(ValueGate::of(ShiftY)->usable()));
}

void ImgProc::setTrialShift(QPoint shift)
{
    ValueGate::of(ShiftX)->put(QString::number(shift.x()));
    ValueGate::of(ShiftY)->put(QString::number(shift.y()));
}

double ImgProc::threshold() const
{
    return fieldDouble(ValueGate::of(BinThV)->usable());
}

void ImgProc::showThreshold(double v)
{
    ValueGate::of(BinThV)->put(fieldText(v));
}

// The threshold maps onto the range as the fields show it.
double ImgProc::edgeMin() const
{
    return fieldDouble(MinEdgeV->text());
}

double ImgProc::edgeMax() const
{
    return fieldDouble(MaxEdgeV->text());
}

void ImgProc::movedBinThVSlider(int position)
{
    // The slider position maps onto the threshold between the edge range fields' minimum and
    // maximum; the timer then gathers the heavy work into one run.
    showThreshold(thresholdAtSlider(position, edgeMin(), edgeMax()));
    if (!m_thresholdTimer.isActive())
        m_thresholdTimer.start();
}

void ImgProc::newBinThV()
{
    // After edge detection the slider keeps its position and the threshold follows the new edge
    // range, then it binarises at once.
    showThreshold(thresholdAtSlider(BinThVSlider->value(), edgeMin(), edgeMax()));
    binarizeAndDraw();
}

void ImgProc::setBinThV()
{
    // A refused text stops here, leaving the slider and picture unchanged; a taken one moves the
    // slider to match before binarising.
    if (!ValueGate::of(BinThV)->offer(BinThV->text()))
        return;
    BinThVSlider->setValue(sliderAtThreshold(threshold(), edgeMin(), edgeMax()));
    binarizeAndDraw();
}

void ImgProc::binarizeAndDraw()
{
    // Stopped first so that a tick still pending does not binarise the same threshold again.
    m_thresholdTimer.stop();
    withinMemory([this] {
        binarize();
        drawOnImage();
    });
}

void ImgProc::setRefBin()
{
    withinMemory([this] {
        // The reference comes from the present binary image; nothing is redrawn when the model
        // does not take one.
        if (m_model.setReference())
            drawOnImage();
    });
}

void ImgProc::withinMemory(const std::function<void()> &work)
{
    if (MemoryBudget::completes(work))
        return;
    // After a failed allocation the source is cleared, which drops the model's planes rather than
    // keeping planes made only in part.
    m_model.setSource(nullptr);
    qDebug() << "image processor: not enough memory, its planes are dropped";
    emit notice(tr("Image processor: %1; its edge and binary images are dropped").arg(MemoryBudget::failedText()));
}

void ImgProc::toggledEdgeDetect(bool)
{
    emit askGiveData();
}

void ImgProc::edgeDetect()
{
    // The planes are made over the storage of the last ones.
    const MemoryBudget::Ask memory = MemoryBudget::ask(m_model.planesBytes(), m_model.heldBytes());
    // A refusal leaves the earlier planes, fields and picture untouched.
    if (!memory.fits()) {
        qDebug().noquote() << "edges not detected:" << memory.refusal();
        emit notice(tr("Image processor: edges not detected: %1").arg(memory.refusal()));
        return;
    }
    withinMemory([this] {
        // A failed detection or a missing edge image leaves the range fields as they were;
        // otherwise they are filled before newBinThV maps the slider onto them.
        if (!m_model.detectEdges() || !m_model.hasEdgeImage())
            return;
        MinEdgeV->setText(fieldText(m_model.edgeImage().min));
        MaxEdgeV->setText(fieldText(m_model.edgeImage().max));
        newBinThV();
    });
}

void ImgProc::binarize()
{
    m_model.binarize(threshold());
}

void ImgProc::drawOnImage()
{
    if (Compare->isChecked())
        drawComparison();
    else
        drawPlain();
}

// Whether the binary image can be compared with the reference; a debug line
// says why not.
bool ImgProc::comparable() const
{
    const AlignCheck check = m_model.check();
    if (check != AlignCheck::Ok)
        qDebug().noquote() << alignCheckMessage(check);
    return check == AlignCheck::Ok;
}

void ImgProc::drawComparison()
{
    if (!comparable()) {
        showWhyNoPicture(m_model.check());
        return;
    }
    // With auto shift ticked the search runs before every comparison, so the trial shift shown is
    // the one it found.
    if (AAutoShift->isChecked())
        autoShiftBinImg0();
    ImageAlignModel::Comparison shown = m_model.compare(trialShift(), false);
    showPicture(std::move(shown.picture));
    // The model's score is shown in six characters.
    NormScolarP->setText(numberInWidth(m_model.score(), 6));
}

void ImgProc::drawPlain()
{
    const bool binary = BinaryImage->isChecked();
    // The plain view needs the binary image while BinaryImage is ticked and the edge image
    // otherwise; either one missing gives the NoBinImage note.
    if (binary ? !m_model.hasBinImage() : !m_model.hasEdgeImage()) {
        showWhyNoPicture(AlignCheck::NoBinImage);
        return;
    }
    // The colour bar takes the picture's range, and its window is handed to plainPicture, so the
    // colours follow the bar.
    CBar->setDisplayRange(m_model.plainMin(binary), m_model.plainMax(binary));
    CBar->update();
    showPicture(m_model.plainPicture(binary, CBar->window()));
}

void ImgProc::showPicture(QImage picture)
{
    // Kept in a member because DispA is given its address; the note is cleared because a picture
    // now shows.
    m_drawnImage = std::move(picture);
    DispA->setImage(&m_drawnImage);
    DispA->setNote(QString());
    DispA->update();
}

// A view left blank, or showing the picture of the image before, says what
// it waits for; the last picture stays under the note.
void ImgProc::showWhyNoPicture(AlignCheck check)
{
    // Ok leaves why empty, which clears the note.
    QString why;
    switch (check) {
    case AlignCheck::Ok:
        break;
    case AlignCheck::NoBinImage:
        why = tr("Nothing processed yet: tick \"Edge Detect\" while an I1 image is shown");
        break;
    case AlignCheck::NoRefImage:
        why = tr("No reference to compare with: press \"Set Ref.\", or untick \"Comp.\" to see this image alone");
        break;
    case AlignCheck::SizeMismatch:
        why = tr("The reference differs in size from this image: press \"Set Ref.\" for a new one");
        break;
    }
    DispA->setNote(why);
    DispA->update();
}

void ImgProc::shiftBinImg()
{
    // The arrow is told by sender(): up and left step by -1, down and right by +1, e.g. ShiftU on
    // (3, 0) gives (3, -1). Any other sender returns without drawing.
    const QObject *arrow = sender();
    if (arrow == ShiftU || arrow == ShiftD)
        setTrialShift(QPoint(trialShift().x(), stepped(trialShift().y(), arrow == ShiftU ? -1 : 1)));
    else if (arrow == ShiftL || arrow == ShiftR)
        setTrialShift(QPoint(stepped(trialShift().x(), arrow == ShiftL ? -1 : 1), trialShift().y()));
    else
        return;
    drawOnImage();
}

void ImgProc::autoShiftBinImg()
{
    autoShiftBinImg0();
    drawOnImage();
}

void ImgProc::autoShiftBinImg0()
{
    // Without a comparable pair the trial shift stays as it is.
    if (!comparable())
        return;
    // The search starts from the present trial shift, which is then replaced by the shift found.
    const ClimbResult found = m_model.search(trialShift());
    setTrialShift(found.shift);
    // Where no edge pixels meet, nothing was measured: the image keeps the
    // shift it has rather than taking the trial shift left by another image.
    if (ASetShift->isChecked() && found.score > 0)
        emit imgShift(found.shift.x(), found.shift.y());
}

void ImgProc::setShift()
{
    // Sends the typed trial shift as it is, with no search.
    const QPoint shift = trialShift();
    emit imgShift(shift.x(), shift.y());
}

void ImgProc::clearAllShifts()
{
    emit askClearAllShifts();
}
