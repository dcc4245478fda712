#include "filedialog.h"

#include "core/globals.h"
#include "core/textitems.h"
#include "saving/savenames.h"

#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QSignalBlocker>

// A link is named without asking where it leads. The model asks on the
// window's thread, for every entry it is handed, and keeps only what a look
// that succeeded found out: a link whose way fails, maybe after thousands of
// steps, would be followed again at each question. Its icon is left to the
// model, which picks the folder or file one from what its listing learnt.
QIcon NameOnlyIconProvider::icon(const QFileInfo &info) const
{
    if (info.isSymLink())
        return {};
    return info.isFile() ? icon(QAbstractFileIconProvider::File) : QFileIconProvider::icon(info);
}

QString NameOnlyIconProvider::type(const QFileInfo &info) const
{
    if (!info.isSymLink() && !info.isFile())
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
        // The dialog watches its folder itself, see watchFolder.
        m_model->setOption(QFileSystemModel::DontWatchForChanges, true);
        m_model->installEventFilter(this);
        // The user, or a group the dialog is in, moves it to another folder.
        connect(m_model, &QFileSystemModel::rootPathChanged, this, [this] {
            if (m_watcher)
                watchFolder();
        });
    }
}

_FileDialog::~_FileDialog()
{
    // The model outlives this part of the dialog: what it tells no longer
    // reaches it.
    if (m_model)
        m_model->disconnect(this);
}

void _FileDialog::setVisible(bool visible)
{
    if (m_model && visible && !isVisible()) {
        m_watcher = std::make_unique<QFileSystemWatcher>();
        connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this](const QString &folder) {
            if (folder == m_model->rootPath())
                readFolder();
        });
        watchFolder();
    }
    QFileDialog::setVisible(visible);
    if (!visible)
        m_watcher.reset();
}

void _FileDialog::watchFolder()
{
    // The model's own watching is not to be relied on: its folder reader
    // drops a request to read a folder that it already has waiting to be
    // read, and with it the watch that request would have set. A dialog
    // shown soon after it was made (on a busy machine), or after it passed
    // through other folders, went on listing its folder as it was then.
    // Watching first and reading after, nothing that arrives is missed.
    const QStringList old = m_watcher->directories();
    if (!old.isEmpty())
        m_watcher->removePaths(old);
    const QString folder = m_model->rootPath();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        m_watcher->addPath(folder);
    readFolder();
}

void _FileDialog::readFolder()
{
    // Leaving the folder and coming back is what makes the model read it
    // again. The dialog is not told, so its history and fields stay as they
    // are. A folder gone meanwhile could not be come back to.
    const QString folder = m_model->rootPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QSignalBlocker quiet(m_model);
    m_model->setRootPath(QString());
    m_model->setRootPath(folder);
}

void _FileDialog::accept()
{
    // A named folder is entered, as the dialog always does; any other name
    // must give the files a base, or they would be " .png", "-0.tif" or a
    // batch file named by blanks.
    if (acceptMode() == AcceptSave) {
        const QString name = selectedFiles().value(0);
        if (!name.isEmpty() && !QFileInfo(name).isDir() && !SaveNames::hasFileBase(name)) {
            refuseName(name);
            return;
        }
    }
    QFileDialog::accept();
}

void _FileDialog::refuseName(const QString &name)
{
    qDebug().noquote() << "no file name, nothing selected:" << lineHead(name);
    // Not waited for: the dialog stays open for a name that gives a base.
    auto *box = findChild<QMessageBox *>(QStringLiteral("nameRefusal"), Qt::FindDirectChildrenOnly);
    if (!box) {
        box = new QMessageBox(QMessageBox::Warning, windowTitle(), QString(), QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("nameRefusal"));
    }
    box->setText(tr("No file name in \"%1\": nothing saved. A name needs more than blanks or dots before its "
                    "suffix.")
                     .arg(lineHead(QFileInfo(name).fileName())));
    box->open();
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
