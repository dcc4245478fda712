#include "filedialog.h"

#include "core/globals.h"

#include <QEvent>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QSignalBlocker>

QIcon NameOnlyIconProvider::icon(const QFileInfo &info) const
{
    return info.isFile() ? icon(QAbstractFileIconProvider::File) : QFileIconProvider::icon(info);
}

QString NameOnlyIconProvider::type(const QFileInfo &info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

namespace {
// One for every dialog, as long as the program runs.
NameOnlyIconProvider *nameOnlyIconProvider()
{
    static NameOnlyIconProvider provider;
    return &provider;
}
} // namespace

_FileDialog::_FileDialog(const QString &title, QWidget *parent)
    : QFileDialog(parent)
    , m_model(findChild<QFileSystemModel *>(QStringLiteral("qt_filesystem_model"), Qt::FindDirectChildrenOnly))
{
    // Before the folder's listing reaches the model.
    setIconProvider(nameOnlyIconProvider());
    setOptions(options() | QFileDialog::DontUseNativeDialog);
    setWindowTitle(title);
    setDirectory(dataRoot);
    if (m_model) {
        m_model->setOption(QFileSystemModel::DontWatchForChanges, true);
        m_model->installEventFilter(this);
    }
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

bool _FileDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The model's folder reader, a thread of its own, hands in what it found
    // as queued calls: a hidden dialog leaves them, and the files they name,
    // to the fresh reading it makes when it is shown.
    if (watched == m_model && event->type() == QEvent::MetaCall && !isVisible())
        return true;
    return QFileDialog::eventFilter(watched, event);
}

SelectImgDialog::SelectImgDialog(bool single, const QString &title, QWidget *parent)
    : _FileDialog(title, parent)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(single ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    setNameFilters({QStringLiteral("VOLK Files, IMG Files, Tiff Files (*.dat *.img *.his *.tif *.tiff)"),
                    QStringLiteral("Any Files (* *.*)")});
}
