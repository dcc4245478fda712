#pragma once

#include <QMainWindow>

class BatchCtrl;

// STAND-IN for the main window until it is built: it owns the batch window and
// tells when it is closing, which is all start-up needs of it.
class Body : public QMainWindow
{
    Q_OBJECT

public:
    explicit Body(QWidget *parent = nullptr);
    ~Body() override;

    BatchCtrl *batchCtrl = nullptr;

signals:
    void finishing();

protected:
    void closeEvent(QCloseEvent *event) override;
};
