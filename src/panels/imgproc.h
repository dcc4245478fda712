#pragma once

#include <QWidget>

class TiffData;

// STAND-IN for the image-processor panel until image alignment exists: it
// has the panel's signals and takes the image to work on, which it only
// keeps (not owned). The real panel replaces it whole.
class ImgProc : public QWidget
{
    Q_OBJECT

public:
    explicit ImgProc(QWidget *parent = nullptr);

    // The image given last; null for none.
    void setImgData(TiffData *img) { m_img = img; }
    TiffData *imgData() const { return m_img; }

signals:
    void askGiveData();
    void imgShift(int sx, int sy);
    void askClearAllShifts();

private:
    TiffData *m_img = nullptr;
};
