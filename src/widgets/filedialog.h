#pragma once

#include <QFileDialog>

// The program's file dialog: never the platform's native one, so that it looks
// and behaves the same everywhere and can be kept open beside the main window,
// and it starts in the data folder of the moment it is made. Users set the
// file mode, accept mode and name filters they need.
class _FileDialog : public QFileDialog
{
    Q_OBJECT

public:
    _FileDialog(const QString &title, QWidget *parent);
    ~_FileDialog() override;
};

// The dialog for image files: one or several existing files of the formats the
// image readers know.
class SelectImgDialog : public _FileDialog
{
    Q_OBJECT

public:
    SelectImgDialog(bool single, const QString &title, QWidget *parent);
};
