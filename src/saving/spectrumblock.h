#pragma once

#include <QByteArray>
#include <QString>

// The block in which the spectrum at the cursor goes to the network peers: ten
// header lines saying where it was taken, the spectrum text, and "---".
struct SpectrumBlockInfo
{
    QString i1File; // the first I1 image's file name; empty for an empty stack
    QString i0File;
    int x = 0; // the point
    int y = 0;
    int viewHW = 0; // spectrum bin half sizes
    int viewVW = 0;
    int analyzeHW = 0; // analysis window half sizes
    int analyzeVW = 0;
};

QByteArray spectrumBlock(const SpectrumBlockInfo &info, const QByteArray &spectrum);
// The block as the text of a STARS event: one line, every line feed made "|".
QString spectrumBlockEvent(const QByteArray &block);
