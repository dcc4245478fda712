#pragma once

#include <QFileDialog>
#include <QFileIconProvider>

#include <memory>

class QFileSystemModel;
class QFileSystemWatcher;

// Names the kind and the icon of a listed file by its name alone. Qt's own
// provider reads the start of a file whose name says too little (".dat",
// ".cfg", ".key") with a plain open after a look by name, on the window's
// thread, for every file of every dialog's folder: a pipe put in a file's
// place meanwhile held the window. This one never opens a file, and never
// follows a link.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};

// The program's file dialog: never the platform's native one, so that it looks
// and behaves the same everywhere and can be kept open beside the main window,
// and it starts in the data folder of the moment it is made. Users set the
// file mode, accept mode and name filters they need.
//
// Files are named by the NameOnlyIconProvider: listing a folder opens none.
//
// Only a shown dialog takes in its folder and watches it: every dialog of the
// program is made at start-up, and each taking in the data folder, file by
// file on the window's thread, would hold the window in proportion to the
// folder's size; during a scan files keep arriving there too. A dialog being
// shown, or moved to another folder while shown, watches its folder and then
// reads it afresh; each change there makes it read the folder again.
class _FileDialog : public QFileDialog
{
    Q_OBJECT

public:
    _FileDialog(const QString &title, QWidget *parent);
    ~_FileDialog() override;

    void setVisible(bool visible) override;

public slots:
    // A save dialog takes no name without a file base
    // (SaveNames::hasFileBase), as no command does: it says so and stays
    // open, and nothing is selected.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Watches the folder the model shows, alone, and reads it afresh.
    void watchFolder();
    void readFolder();

    void refuseName(const QString &name);

    QFileSystemModel *m_model = nullptr;
    // Only while shown.
    std::unique_ptr<QFileSystemWatcher> m_watcher;
};

// The dialog for image files: one or several existing files of the formats the
// image readers know.
class SelectImgDialog : public _FileDialog
{
    Q_OBJECT

public:
    SelectImgDialog(bool single, const QString &title, QWidget *parent);
};
