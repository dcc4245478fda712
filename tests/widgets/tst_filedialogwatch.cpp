#include "core/globals.h"
#include "widgets/filedialog.h"
#include "support/imagefixtures.h"

#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

// The file dialogs and a busy data folder: a hidden dialog leaves the folder
// alone, a dialog being shown lists it as it is now and follows it.
class TestFileDialogWatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hiddenDialogDoesNotFollowTheFolder();
    void listingOpensNoFile();
    void shownDialogListsTheFolderAsItIs();
    void freshLookLeavesNoStepBack();

private:
    // The names the dialog lists in its folder, sorted.
    static QStringList listed(const QFileDialog &d);
    // The folders the Back button leads to, one click after another.
    static QStringList backWalk(QFileDialog &d);
    void write(const QString &name) const;
    void remove(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldRoot;
};

void TestFileDialogWatch::init()
{
    // A folder of its own for each test.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldRoot = dataRoot;
    dataRoot = QDir(m_dir->path()).canonicalPath();
}

void TestFileDialogWatch::cleanup()
{
    dataRoot = m_oldRoot;
    m_dir.reset();
}

QStringList TestFileDialogWatch::listed(const QFileDialog &d)
{
    const auto *model = d.findChild<QFileSystemModel *>();
    if (!model)
        return {QStringLiteral("no model")};
    const QModelIndex folder = model->index(d.directory().absolutePath());
    QStringList names;
    for (int i = 0; i < model->rowCount(folder); ++i)
        names << model->index(i, 0, folder).data().toString();
    names.sort();
    return names;
}

QStringList TestFileDialogWatch::backWalk(QFileDialog &d)
{
    auto *back = d.findChild<QToolButton *>(QStringLiteral("backButton"));
    if (!back)
        return {QStringLiteral("no back button")};
    QStringList folders;
    for (int i = 0; i < 10 && back->isEnabled(); ++i) {
        back->click();
        folders << d.directory().absolutePath();
    }
    return folders;
}

void TestFileDialogWatch::write(const QString &name) const
{
    QVERIFY(fixtures::writeFile(QDir(dataRoot).filePath(name), "x"));
}

void TestFileDialogWatch::remove(const QString &name) const
{
    QVERIFY(QFile::remove(QDir(dataRoot).filePath(name)));
}

void TestFileDialogWatch::hiddenDialogDoesNotFollowTheFolder()
{
    write(QStringLiteral("a0.tif"));
    write(QStringLiteral("a1.tif"));
    _FileDialog hidden(QString(), nullptr);
    _FileDialog shown(QString(), nullptr);
    const QStringList before{QStringLiteral("a0.tif"), QStringLiteral("a1.tif")};
    shown.show();
    QTRY_COMPARE(listed(shown), before);

    write(QStringLiteral("b0.tif"));
    remove(QStringLiteral("a0.tif"));
    // The shown one tells when the change could have reached both. The hidden
    // one has taken in nothing of its folder, not even what was there first:
    // the program makes every dialog at start-up.
    QTRY_COMPARE(listed(shown), (QStringList{QStringLiteral("a1.tif"), QStringLiteral("b0.tif")}));
    QTest::qWait(300);
    QCOMPARE(listed(hidden), QStringList());
    QCOMPARE(hidden.directory().absolutePath(), dataRoot);
    hidden.show();
    QTRY_COMPARE(listed(hidden), (QStringList{QStringLiteral("a1.tif"), QStringLiteral("b0.tif")}));
}

// Files whose names say little of their kind: a dialog listing them names
// them by their names, without opening one (a pipe in a file's place would
// hold the window's thread).
void TestFileDialogWatch::listingOpensNoFile()
{
    const QStringList names{QStringLiteral("a.cfg"), QStringLiteral("b.dat"), QStringLiteral("c.key")};
    for (const QString &name : names)
        write(name);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(dataRoot).constData(), IN_OPEN) >= 0);
    _FileDialog d(QString(), nullptr);
    d.show();
    QTRY_COMPARE(listed(d), names);
    QStringList opened;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            if (e->len > 0 && !(e->mask & IN_ISDIR))
                opened << QString::fromUtf8(e->name);
            at += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
    ::close(watch);
    QCOMPARE(opened, QStringList());
}

void TestFileDialogWatch::shownDialogListsTheFolderAsItIs()
{
    write(QStringLiteral("a0.tif"));
    _FileDialog d(QString(), nullptr);

    // There before it was made, and arrived while it was hidden.
    write(QStringLiteral("b0.tif"));
    d.show();
    QTRY_COMPARE(listed(d), (QStringList{QStringLiteral("a0.tif"), QStringLiteral("b0.tif")}));
    // Arriving while it is shown.
    write(QStringLiteral("b1.tif"));
    QTRY_COMPARE(listed(d), (QStringList{QStringLiteral("a0.tif"), QStringLiteral("b0.tif"), QStringLiteral("b1.tif")}));

    // Hidden and shown again: what came and went meanwhile.
    d.hide();
    write(QStringLiteral("b2.tif"));
    remove(QStringLiteral("a0.tif"));
    d.show();
    QTRY_COMPARE(listed(d), (QStringList{QStringLiteral("b0.tif"), QStringLiteral("b1.tif"), QStringLiteral("b2.tif")}));
    QCOMPARE(d.directory().absolutePath(), dataRoot);
}

void TestFileDialogWatch::freshLookLeavesNoStepBack()
{
    _FileDialog d(QString(), nullptr);
    d.show();
    d.hide();
    const QStringList before = backWalk(d);
    auto *forward = d.findChild<QToolButton *>(QStringLiteral("forwardButton"));
    QVERIFY(forward);
    for (qsizetype i = 0; i < before.size(); ++i)
        forward->click();
    QCOMPARE(d.directory().absolutePath(), dataRoot);
    // Shown again, it reads its folder afresh: the Back button leads where it did.
    d.show();
    QCOMPARE(backWalk(d), before);
}

QTEST_MAIN(TestFileDialogWatch)
#include "tst_filedialogwatch.moc"
