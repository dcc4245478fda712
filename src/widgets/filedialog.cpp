#include "filedialog.h"

#include "core/globals.h"

#include <QFileSystemModel>
#include <QSignalBlocker>

_FileDialog::_FileDialog(const QString &title, QWidget *parent)
    : QFileDialog(parent)
    , m_model(findChild<QFileSystemModel *>(QStringLiteral("qt_filesystem_model"), Qt::FindDirectChildrenOnly))
{
    setOptions(options() | QFileDialog::DontUseNativeDialog);
    setWindowTitle(title);
    setDirectory(dataRoot);
    if (m_model)
        m_model->setOption(QFileSystemModel::DontWatchForChanges, true);
}

_FileDialog::~_FileDialog() = default;

void _FileDialog::setVisible(bool visible)
{
    if (m_model && visible && !isVisible()) {
        m_model->setOption(QFileSystemModel::DontWatchForChanges, false);
        // The listing is as old as the last look: leaving the folder and
        // coming back makes the model read it again and watch it. The dialog
        // is not told, so its history and fields stay as they are.
        const QString folder = m_model->rootPath();
        const QSignalBlocker quiet(m_model);
        m_model->setRootPath(QString());
        m_model->setRootPath(folder);
    }
    QFileDialog::setVisible(visible);
    if (m_model && !visible)
        m_model->setOption(QFileSystemModel::DontWatchForChanges, true);
}

SelectImgDialog::SelectImgDialog(bool single, const QString &title, QWidget *parent)
    : _FileDialog(title, parent)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(single ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    setNameFilters({QStringLiteral("VOLK Files, IMG Files, Tiff Files (*.dat *.img *.his *.tif *.tiff)"),
                    QStringLiteral("Any Files (* *.*)")});
}
