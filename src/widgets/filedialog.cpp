#include "filedialog.h"

#include "core/globals.h"

_FileDialog::_FileDialog(const QString &title, QWidget *parent)
    : QFileDialog(parent)
{
    setOptions(options() | QFileDialog::DontUseNativeDialog);
    setWindowTitle(title);
    setDirectory(dataRoot);
}

_FileDialog::~_FileDialog() = default;

SelectImgDialog::SelectImgDialog(bool single, const QString &title, QWidget *parent)
    : _FileDialog(title, parent)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(single ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    setNameFilters({QStringLiteral("VOLK Files, IMG Files, Tiff Files (*.dat *.img *.his *.tif *.tiff)"),
                    QStringLiteral("Any Files (* *.*)")});
}
