#include "core/globals.h"
#include "widgets/filedialog.h"
#include "support/imagefixtures.h"

#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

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
    void linkIsNamedWithoutFollowingIt();
    void linksKeepTheirKind_data();
    void linksKeepTheirKind();
    void shownDialogListsTheFolderAsItIs();
    void fileArrivingAroundTheShowIsListed_data();
    void fileArrivingAroundTheShowIsListed();
    void freshLookLeavesNoStepBack();

private:
    // The names the model lists in the folder, sorted.
    static QStringList listed(const QFileSystemModel &model, const QString &folder);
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

QStringList TestFileDialogWatch::listed(const QFileSystemModel &model, const QString &folder)
{
    const QModelIndex at = model.index(folder);
    QStringList names;
    for (int i = 0; i < model.rowCount(at); ++i)
        names << model.index(i, 0, at).data().toString();
    names.sort();
    return names;
}

QStringList TestFileDialogWatch::listed(const QFileDialog &d)
{
    const auto *model = d.findChild<QFileSystemModel *>();
    if (!model)
        return {QStringLiteral("no model")};
    return listed(*model, d.directory().absolutePath());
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
    // A plain model that reads and watches the folder the way a dialog's own
    // model would if nothing held it back.
    QFileSystemModel marker;
    marker.setRootPath(dataRoot);
    const QStringList before{QStringLiteral("a0.tif"), QStringLiteral("a1.tif")};
    shown.show();
    QTRY_COMPARE_WITH_TIMEOUT(listed(shown), before, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(listed(marker, dataRoot), before, 30000);

    write(QStringLiteral("b0.tif"));
    remove(QStringLiteral("a0.tif"));
    // The marker having taken the change in tells that it could have reached
    // the hidden dialog too. The hidden one has taken in nothing of its
    // folder, not even what was there first: the program makes every dialog
    // at start-up.
    const QStringList after{QStringLiteral("a1.tif"), QStringLiteral("b0.tif")};
    QTRY_COMPARE_WITH_TIMEOUT(listed(shown), after, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(listed(marker, dataRoot), after, 30000);
    QCOMPARE(listed(hidden), QStringList());
    QCOMPARE(hidden.directory().absolutePath(), dataRoot);
    hidden.show();
    QTRY_COMPARE_WITH_TIMEOUT(listed(hidden), after, 30000);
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
    QTRY_COMPARE_WITH_TIMEOUT(listed(d), names, 30000);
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

void TestFileDialogWatch::linkIsNamedWithoutFollowingIt()
{
    // The model asks the dialog's namer about each listed entry on the
    // window's thread. A link its reader could not follow (its way may take
    // thousands of steps, and fail) must be named without following it
    // again: here a further look would find a folder at its end.
    const QDir root(dataRoot);
    const QString link = root.filePath(QStringLiteral("l_1.tif"));
    QCOMPARE(::symlink(QFile::encodeName(root.filePath(QStringLiteral("target"))).constData(),
                       QFile::encodeName(link).constData()),
             0);
    QFileInfo listed(link);
    listed.stat();
    const NameOnlyIconProvider namer;
    const auto picture = [](const QIcon &icon) { return icon.pixmap(16).toImage(); };
    const QString typeBefore = namer.type(listed);
    const QImage iconBefore = picture(namer.icon(listed));

    QVERIFY(root.mkdir(QStringLiteral("target")));
    QVERIFY(QFileInfo(link).isDir());
    QCOMPARE(namer.type(listed), typeBefore);
    QCOMPARE(picture(namer.icon(listed)), iconBefore);
}

void TestFileDialogWatch::linksKeepTheirKind_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("folder");
    QTest::newRow("link to a file") << QStringLiteral("a.tif") << false;
    QTest::newRow("link to a folder") << QStringLiteral("sub") << true;
}

void TestFileDialogWatch::linksKeepTheirKind()
{
    // Named without following them, links the listing could follow still
    // show as what they lead to, and one to a file is still chosen.
    QFETCH(QString, target);
    QFETCH(bool, folder);
    const QDir root(dataRoot);
    write(QStringLiteral("a.tif"));
    QVERIFY(root.mkdir(QStringLiteral("sub")));
    QCOMPARE(::symlink(QFile::encodeName(root.filePath(target)).constData(),
                       QFile::encodeName(root.filePath(QStringLiteral("link"))).constData()),
             0);
    SelectImgDialog d(true, QString(), nullptr);
    d.setNameFilter(QStringLiteral("Any Files (*)"));
    d.show();
    const auto *model = d.findChild<QFileSystemModel *>();
    QVERIFY(model);
    QTRY_COMPARE_WITH_TIMEOUT(listed(d), (QStringList{QStringLiteral("a.tif"), QStringLiteral("link"), QStringLiteral("sub")}),
                              30000);
    const NameOnlyIconProvider namer;
    const auto picture = [](const QIcon &icon) { return icon.pixmap(16).toImage(); };
    const QIcon expected = namer.icon(folder ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    QVERIFY(picture(namer.icon(QAbstractFileIconProvider::Folder)) != picture(namer.icon(QAbstractFileIconProvider::File)));
    QTRY_COMPARE_WITH_TIMEOUT(picture(model->fileIcon(model->index(root.filePath(QStringLiteral("link"))))),
                              picture(expected), 30000);
    QCOMPARE(model->isDir(model->index(root.filePath(QStringLiteral("link")))), folder);
    if (!folder) {
        QSignalSpy chosen(&d, &QFileDialog::fileSelected);
        auto *typed = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(typed);
        typed->setText(QStringLiteral("link"));
        QVERIFY(QMetaObject::invokeMethod(&d, "accept"));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), root.filePath(QStringLiteral("link")));
    }
}

void TestFileDialogWatch::shownDialogListsTheFolderAsItIs()
{
    write(QStringLiteral("a0.tif"));
    _FileDialog d(QString(), nullptr);

    // There before it was made, and arrived while it was hidden.
    write(QStringLiteral("b0.tif"));
    d.show();
    QTRY_COMPARE_WITH_TIMEOUT(listed(d), (QStringList{QStringLiteral("a0.tif"), QStringLiteral("b0.tif")}), 30000);
    // Arriving while it is shown.
    write(QStringLiteral("b1.tif"));
    QTRY_COMPARE_WITH_TIMEOUT(listed(d),
                              (QStringList{QStringLiteral("a0.tif"), QStringLiteral("b0.tif"), QStringLiteral("b1.tif")}),
                              30000);

    // Hidden and shown again: what came and went meanwhile.
    d.hide();
    write(QStringLiteral("b2.tif"));
    remove(QStringLiteral("a0.tif"));
    d.show();
    QTRY_COMPARE_WITH_TIMEOUT(listed(d),
                              (QStringList{QStringLiteral("b0.tif"), QStringLiteral("b1.tif"), QStringLiteral("b2.tif")}),
                              30000);
    QCOMPARE(d.directory().absolutePath(), dataRoot);
}

namespace {
// What the dialog went through before the scan's next file arrives.
enum class Past {
    Nothing, // made, then shown
    FollowedOthers, // moved to other folders and back while hidden, as a group's member is
    ShownBefore, // shown, hidden, then shown again
    MovedAboutWhileShown, // shown, then moved to other folders and back
};

// When, around the dialog's showing (or its coming back), the file arrives.
enum class Arrival {
    WhileBeingShown, // from inside the showing
    RightAfter, // its first listing still on its way
    AfterTheListing, // its first listing in
};

// Calls back once the widget it watches is being shown.
class OnShow : public QObject
{
public:
    explicit OnShow(std::function<void()> call)
        : m_call(std::move(call))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_call)
            std::exchange(m_call, nullptr)();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_call;
};
} // namespace

Q_DECLARE_METATYPE(Past)
Q_DECLARE_METATYPE(Arrival)

void TestFileDialogWatch::fileArrivingAroundTheShowIsListed_data()
{
    QTest::addColumn<Past>("past");
    QTest::addColumn<Arrival>("arrival");

    QTest::newRow("while being shown") << Past::Nothing << Arrival::WhileBeingShown;
    QTest::newRow("right after being shown") << Past::Nothing << Arrival::RightAfter;
    QTest::newRow("after its first listing") << Past::Nothing << Arrival::AfterTheListing;
    QTest::newRow("followed others, while being shown") << Past::FollowedOthers << Arrival::WhileBeingShown;
    QTest::newRow("followed others, right after being shown") << Past::FollowedOthers << Arrival::RightAfter;
    QTest::newRow("followed others, after its first listing") << Past::FollowedOthers << Arrival::AfterTheListing;
    QTest::newRow("shown again, after its listing") << Past::ShownBefore << Arrival::AfterTheListing;
    QTest::newRow("moved about while shown, right after coming back") << Past::MovedAboutWhileShown
                                                                       << Arrival::RightAfter;
}

// During a scan files come and go at any moment: whenever that is, the shown
// dialog comes to list its folder as it is, and keeps following it.
void TestFileDialogWatch::fileArrivingAroundTheShowIsListed()
{
    QFETCH(Past, past);
    QFETCH(Arrival, arrival);

    write(QStringLiteral("a0.tif"));
    write(QStringLiteral("a1.tif"));
    const QStringList before{QStringLiteral("a0.tif"), QStringLiteral("a1.tif")};
    const QStringList after{QStringLiteral("a1.tif"), QStringLiteral("b0.tif")};
    // Folders elsewhere: one with many files, long to read, and one empty.
    // The folder reader still has them to read when the dialog comes back.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString many = QDir(elsewhere.path()).filePath(QStringLiteral("many"));
    const QString few = QDir(elsewhere.path()).filePath(QStringLiteral("few"));
    QVERIFY(QDir().mkpath(many));
    QVERIFY(QDir().mkpath(few));
    if (past == Past::FollowedOthers || past == Past::MovedAboutWhileShown) {
        for (int i = 0; i < 3000; ++i)
            QVERIFY(fixtures::writeFile(QDir(many).filePath(QStringLiteral("m%1.tif").arg(i)), "x"));
    }

    _FileDialog d(QString(), nullptr);
    if (past == Past::ShownBefore || past == Past::MovedAboutWhileShown) {
        d.show();
        QTRY_COMPARE_WITH_TIMEOUT(listed(d), before, 30000);
    }
    if (past == Past::ShownBefore)
        d.hide();
    if (past == Past::FollowedOthers) {
        for (const QString &folder : {many, few, dataRoot})
            d.setDirectory(folder);
    }

    const auto change = [this] {
        write(QStringLiteral("b0.tif"));
        remove(QStringLiteral("a0.tif"));
    };
    OnShow onShow(change);
    if (arrival == Arrival::WhileBeingShown)
        d.installEventFilter(&onShow);
    if (past == Past::MovedAboutWhileShown) {
        for (const QString &folder : {many, few, dataRoot, few, dataRoot})
            d.setDirectory(folder);
    } else {
        d.show();
    }
    if (arrival == Arrival::RightAfter)
        change();
    if (arrival == Arrival::AfterTheListing) {
        QTRY_COMPARE_WITH_TIMEOUT(listed(d), before, 30000);
        change();
    }
    QTRY_COMPARE_WITH_TIMEOUT(listed(d), after, 30000);
    QCOMPARE(d.directory().absolutePath(), dataRoot);

    write(QStringLiteral("b1.tif"));
    QTRY_COMPARE_WITH_TIMEOUT(listed(d), after + QStringList{QStringLiteral("b1.tif")}, 30000);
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
