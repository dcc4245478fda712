// Saving images, maps, view pictures and per-pixel spectra, the sum-up map,
// and sending spectra to the network.
#include "body.h"

// STAND-IN: every slot here is filled with the saving work; until then
// nothing is written and nothing is announced.

void Body::showSaveDataDialog()
{
}

void Body::saveImage(const QString &)
{
}

void Body::saveImageWNum(const QString &, const QString &)
{
}

void Body::saveAllImages(const QString &)
{
}

void Body::saveData(const QString &)
{
}

void Body::saveDataAsText(const QString &, int)
{
}

void Body::saveDataAsTiff(const QString &, int)
{
}

void Body::saveDataAsText(const QFileInfo &, Analyzed2DRes *, bool, bool, bool)
{
}

void Body::saveDataAsTiff(const QString &, Analyzed2DRes *, bool, bool, double, double)
{
}

void Body::saveScreenAs(const QString &)
{
}

void Body::savedXafsData(const QString &)
{
}

void Body::sendXafsDataToStars(const QByteArray &)
{
}

void Body::saveFlatDark()
{
}

void Body::saveEachSpectrum(const QString &)
{
}

void Body::saveEachNormalizedXafsSpectrum(const QString &)
{
}

void Body::saveEachRawXafsSpectrum(const QString &)
{
}

void Body::saveEachRawSpectrum(const QString &)
{
}

void Body::doSumUp()
{
}
