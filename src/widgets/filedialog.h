#pragma once

#include <QFileDialog>

class QFileSystemModel;

// The program's file dialog: never the platform's native one, so that it looks
// and behaves the same everywhere and can be kept open beside the main window,
// and it starts in the data folder of the moment it is made. Users set the
// file mode, accept mode and name filters they need.
//
// Only a shown dialog watches its folder: during a scan files keep arriving
// in the data folder, and every hidden dialog re-reading it on each arrival
// would cost the window's event loop dearly. A dialog being shown reads its
// folder afresh.
class _FileDialog : public QFileDialog
{
    Q_OBJECT

public:
    _FileDialog(const QString &title, QWidget *parent);
    ~_FileDialog() override;

    void setVisible(bool visible) override;

private:
    QFileSystemModel *m_model = nullptr;
};

// The dialog for image files: one or several existing files of the formats the
// image readers know.
class SelectImgDialog : public _FileDialog
{
    Q_OBJECT

public:
    SelectImgDialog(bool single, const QString &title, QWidget *parent);
};
