#pragma once

#include <QFrame>

// The statistics panel of the shown map. SHELL: only the signal and the slot
// the main window wires exist; the histogram and its fields come with the
// statistics work.
class Stats : public QFrame
{
    Q_OBJECT

public:
    explicit Stats(QWidget *parent = nullptr);

public slots:
    // The cursor of the image view moved to image point (x, y).
    void pointedAt(double x, double y);

signals:
    // The user chose a value range in the histogram.
    void rangeSelected();
};
