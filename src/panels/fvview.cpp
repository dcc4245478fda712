#include "fvview.h"

#include "core/memorybudget.h"
#include "core/savefile.h"
#include "saving/mapsave.h"
#include "widgets/fieldtext.h"
#include "widgets/valuegate.h"

#include <QDebug>
#include <QDir>
#include <QPainter>

FVView::FVView(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    // The half width is judged with the others where the kernel is used.
    gateNumberField(kernelBVal_, tr("Border Val."));
    gateNumberField(cRange_, tr("Color Range"));
    connect(dispA_, &DispA::drawImage2, this, &FVView::draw);
    connect(reDraw_, &QPushButton::clicked, this, &FVView::updateMap);
}

FVView::~FVView() = default;

const FVStats &FVView::stats() const
{
    static const FVStats none;
    return m_stats ? *m_stats : none;
}

FVKernelParams FVView::kernelParams() const
{
    FVKernelParams p;
    p.halfWidth = fieldInt(kernelHW_->text());
    p.borderValue = fieldNumber(kernelBVal_);
    p.colorRange = fieldNumber(cRange_);
    return p;
}

void FVView::draw(QPainter *p)
{
    dispA_->coord.setRealRange(0, 0, fvImageSize, fvImageSize);
    const QRectF target(0, 0, dispA_->width(), dispA_->height());
    const QRectF source(0, 0, fvImageSize, fvImageSize);
    if (!vhImage.isNull())
        p->drawImage(target, vhImage, source);
    if (!vImage.isNull())
        p->drawImage(target, vImage, source);
}

void FVView::updateMap()
{
    // Both pictures show the same points: a density that cannot be made
    // keeps the scatter picture of the same points beside it.
    if (refusedKernel())
        return;
    // The pictures shown go before the new ones are made.
    const qint64 held = (vImage.isDetached() ? vImage.sizeInBytes() : 0)
                        + (vhImage.isDetached() ? vhImage.sizeInBytes() : 0);
    const MemoryBudget::Ask memory = MemoryBudget::ask(fvPicturesBytes(kernelParams()), held);
    if (!memory.fits()) {
        qDebug().noquote() << "FV pictures kept:" << memory.refusal();
        emit notice(tr("FV pictures kept: %1").arg(memory.refusal()));
        return;
    }
    if (!MemoryBudget::completes([this] {
            vImage = QImage();
            vhImage = QImage();
            vImage = fvScatterImage(stats());
            vhImage = *fvDensityImage(stats(), kernelParams());
        })) {
        qDebug() << "FV pictures: not enough memory";
        emit notice(tr("FV pictures not all made: %1").arg(MemoryBudget::failedText()));
    } else {
        writePictures();
    }
    dispA_->update();
}

void FVView::updateVMap()
{
    vImage = QImage();
    vImage = fvScatterImage(stats());
    writePictures();
}

void FVView::updateVHMap()
{
    if (refusedKernel())
        return;
    vhImage = QImage();
    vhImage = *fvDensityImage(stats(), kernelParams());
    writePictures();
}

bool FVView::refusedKernel()
{
    // Judged where it is used: the three numbers are typed one after the
    // other, and only together they make a kernel. The kernel used next ends
    // the refusal.
    ValueGate *gate = ValueGate::on(kernelHW_);
    const QString hw = kernelHW_->text().trimmed();
    const QString b = kernelBVal_->text().trimmed();
    const QString c = cRange_->text().trimmed();
    const std::optional<QString> why = fvKernelRefusal(kernelParams());
    if (!why) {
        gate->take(QStringLiteral("%1 %2 %3").arg(hw, b, c));
        return false;
    }
    qDebug().noquote() << "FV pictures kept:" << *why;
    gate->refuse(tr("FV pictures kept: HW %1, B %2, C %3 (HW 1 to %4, B between 0 and 1, C above 0)")
                     .arg(hw, b, c)
                     .arg(fvMaxKernelHalfWidth));
    return true;
}

void FVView::writePictures()
{
    const QString scatter = QDir::current().absoluteFilePath(QStringLiteral("fvMap.png"));
    const QString density = QDir::current().absoluteFilePath(QStringLiteral("fvHMap.png"));
    // One pair: both files are replaced, or neither, so that they always
    // show the same points.
    const SetWritten outcome =
        writeMadeSet({{scatter, pictureBytes(vImage, scatter)}, {density, pictureBytes(vhImage, density)}});
    for (const QString &name : outcome.unwritten)
        qDebug() << "Can't save" << name;
    if (outcome.unwritten.isEmpty())
        emit written({scatter, density});
    else
        emit notWritten(outcome.unwritten, outcome.why);
}
