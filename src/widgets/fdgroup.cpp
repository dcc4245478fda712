#include "fdgroup.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

FDGroup::FDGroup(QObject *parent)
    : QObject(parent)
{
}

void FDGroup::addDialog(QFileDialog *dialog)
{
    if (!dialog || m_dialogs.contains(dialog))
        return;
    m_dialogs.append(dialog);
    connect(dialog, &QFileDialog::currentChanged, this, &FDGroup::currentChanged);
    connect(dialog, &QFileDialog::directoryEntered, this, &FDGroup::directoryEntered);
}

void FDGroup::currentChanged(const QString &path)
{
    // A path that does not exist has no folder; moving the others to the
    // working folder instead would only lose their place.
    if (path.isEmpty())
        return;
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        moveOthersTo(folder);
}

void FDGroup::directoryEntered(const QString &dir)
{
    if (!dir.isEmpty())
        moveOthersTo(QFileInfo(dir).absoluteFilePath());
}

void FDGroup::moveOthersTo(const QString &folder)
{
    const QString target = QDir(folder).absolutePath();
    for (QFileDialog *d : m_dialogs) {
        // Dialogs already there are left alone, so no signal loop arises.
        if (d != sender() && d->directory().absolutePath() != target)
            d->setDirectory(target);
    }
}
