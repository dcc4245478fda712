#include "fvview.h"

#include "core/memorybudget.h"
#include "saving/mapsave.h"
#include "widgets/fieldtext.h"

#include <QDebug>
#include <QDir>
#include <QPainter>

namespace {

void saveShown(const QImage &img, const QString &name)
{
    // A failed write is noted but not reported to the user; the last picture
    // stays under the name.
    if (!savePicture(img, name))
        qDebug() << "Can't save" << QDir::current().absoluteFilePath(name);
}

} // namespace

FVView::FVView(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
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
    p.borderValue = fieldDouble(kernelBVal_->text());
    p.colorRange = fieldDouble(cRange_->text());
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
            updateVMap();
            updateVHMap();
        })) {
        qDebug() << "FV pictures: not enough memory";
        emit notice(tr("FV pictures not all made: %1").arg(MemoryBudget::failedText()));
    }
    dispA_->update();
}

void FVView::updateVMap()
{
    vImage = QImage();
    vImage = fvScatterImage(stats());
    saveShown(vImage, QStringLiteral("fvMap.png"));
}

void FVView::updateVHMap()
{
    const FVKernelParams params = kernelParams();
    if (const std::optional<QString> why = fvKernelRefusal(params)) {
        qDebug().noquote() << "FV density picture kept:" << *why;
        emit notice(tr("FV density picture kept: HW %1, B %2, C %3 (HW 1 to %4, B between 0 and 1, C above 0)")
                        .arg(kernelHW_->text().trimmed(), kernelBVal_->text().trimmed(), cRange_->text().trimmed())
                        .arg(fvMaxKernelHalfWidth));
        return;
    }
    vhImage = QImage();
    vhImage = *fvDensityImage(stats(), params);
    saveShown(vhImage, QStringLiteral("fvHMap.png"));
}
