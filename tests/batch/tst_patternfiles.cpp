#include "batch/patternfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The files a "_of_pattern" load takes: plain, visible files in name order,
// whatever order they were written in.
class TestPatternFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsByName_data();
    void listsByName();
    void emptyFolderIsTheWorkingOne();
    void filtersAreTakenOnce_data();
    void filtersAreTakenOnce();

private:
    QTemporaryDir m_dir;
};

void TestPatternFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QDir d(m_dir.path());
    QVERIFY(d.mkpath(QStringLiteral("sub.tif")));
    for (const char *name : {"p_c.tif", "p_a.tif", "p_b.tif", ".hidden.tif", "notes.txt"}) {
        QFile f(d.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

void TestPatternFiles::listsByName_data()
{
    QTest::addColumn<QString>("suffix"); // after the folder's path
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("names");
    const QStringList tifs{"p_a.tif", "p_b.tif", "p_c.tif"};
    QTest::newRow("with separator") << "/" << QStringList{"*.tif"} << tifs;
    QTest::newRow("without separator") << "" << QStringList{"*.tif"} << tifs;
    QTest::newRow("two filters") << "" << QStringList{"p_a.*", "p_c.*"} << QStringList{"p_a.tif", "p_c.tif"};
    QTest::newRow("no filter") << "" << QStringList{} << QStringList{"notes.txt", "p_a.tif", "p_b.tif", "p_c.tif"};
    // A filter names files inside the folder only.
    QTest::newRow("filter leaving the folder") << "" << QStringList{"../*.tif"} << QStringList{};
    QTest::newRow("case ignored") << "" << QStringList{"P_B.TIF"} << QStringList{"p_b.tif"};
    QTest::newRow("character classes") << "" << QStringList{"p_[ac].tif"} << QStringList{"p_a.tif", "p_c.tif"};
    // Thousands of copies of one filter, and an invalid one beside them.
    QTest::newRow("a filter many times") << "" << QStringList(20000, QStringLiteral("p_?.tif")) + QStringList{"["}
                                         << tifs;
}

void TestPatternFiles::listsByName()
{
    QFETCH(QString, suffix);
    QFETCH(QStringList, filters);
    QFETCH(QStringList, names);
    QStringList want;
    for (const QString &name : names)
        want << m_dir.path() + u'/' + name;
    QCOMPARE(patternFiles(m_dir.path() + suffix, filters), want);
}

void TestPatternFiles::emptyFolderIsTheWorkingOne()
{
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const QStringList files = patternFiles(QString(), {QStringLiteral("p_*")});
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(files, (QStringList{"p_a.tif", "p_b.tif", "p_c.tif"}));
}

void TestPatternFiles::filtersAreTakenOnce_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("distinct");
    QTest::addColumn<QString>("invalid"); // empty: none
    QTest::newRow("none") << QStringList{} << QStringList{} << "";
    QTest::newRow("repeated, in first order")
        << QStringList{"b*", "a*", "b*", "a*", "c"} << QStringList{"b*", "a*", "c"} << "";
    QTest::newRow("an open bracket") << QStringList{"a*", "[", "x[", "["} << QStringList{"a*", "[", "x["} << "[";
    QTest::newRow("closed brackets are classes") << QStringList{"[[]", "a[!b]"} << QStringList{"[[]", "a[!b]"} << "";
    QTest::newRow("the same invalid one many times")
        << QStringList(32400, QStringLiteral("[")) << QStringList{"["} << "[";
}

void TestPatternFiles::filtersAreTakenOnce()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, distinct);
    QFETCH(QString, invalid);
    QCOMPARE(distinctFilters(filters), distinct);
    QCOMPARE(invalidFilter(filters), invalid.isEmpty() ? std::nullopt : std::optional<QString>(invalid));
}

QTEST_GUILESS_MAIN(TestPatternFiles)
#include "tst_patternfiles.moc"
