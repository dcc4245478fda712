#include "body.h"

#include "panels/batchctrl.h"

#include <QCloseEvent>

Body::Body(QWidget *parent)
    : QMainWindow(parent)
    , batchCtrl(new BatchCtrl)
{
    setWindowTitle(tr("Vendrakola: 2-D XAFS imaging"));
    resize(640, 480);
}

Body::~Body()
{
    // The batch window has no parent; it goes with the main window.
    delete batchCtrl;
}

void Body::closeEvent(QCloseEvent *event)
{
    emit finishing();
    QMainWindow::closeEvent(event);
}
