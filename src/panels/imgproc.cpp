#include "imgproc.h"

#include "panels/standinnote.h"

ImgProc::ImgProc(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ImgProc"));
    showStandInNote(this, tr("Image Processor"), tr("The image processor is not built yet."));
}
