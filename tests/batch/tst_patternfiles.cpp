#include "batch/patternfiles.h"
#include "support/fakewalkclock.h"
#include "support/patternlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

// The files a "_of_pattern" load takes: plain, visible files in name order,
// whatever order they were written in; the work of matching them, counted as
// it is spent and bounded for the whole walk.
class TestPatternFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void listsByName_data();
    void listsByName();
    void emptyFolderIsTheWorkingOne();
    void filtersAreTakenOnce_data();
    void filtersAreTakenOnce();
    void charactersBeyondLatin1Count_data();
    void charactersBeyondLatin1Count();
    void walkStaysWithinItsBound_data();
    void walkStaysWithinItsBound();
    void everyEntryCounts_data();
    void everyEntryCounts();
    void slowLooksAreBoundByTime_data();
    void slowLooksAreBoundByTime();
    void slowListingIsNoLook_data();
    void slowListingIsNoLook();
    void aFewQuickLooksLastAStepAtMost_data();
    void aFewQuickLooksLastAStepAtMost();
    void cleanup();

private:
    // Walks last as long as the test says: no time passes but what looks cost.
    std::optional<FakeWalkClock> m_clock;
    QTemporaryDir m_dir;
    QTemporaryDir m_long; // "a", "é" and "α": 300 names of 255 bytes each, of those letters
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
    // One of each kind of entry: only a file and a link to one are taken.
    QVERIFY(d.mkpath(QStringLiteral("kinds/folder.tif")));
    const QByteArray kinds = QFile::encodeName(d.filePath(QStringLiteral("kinds/")));
    QVERIFY(QFile(d.filePath(QStringLiteral("kinds/file.tif"))).open(QIODevice::WriteOnly));
    QCOMPARE(::symlink("file.tif", kinds + "link.tif"), 0);
    QCOMPARE(::symlink("file.tif", kinds + ".hiddenlink.tif"), 0);
    QCOMPARE(::symlink("gone.tif", kinds + "dangling.tif"), 0);
    QCOMPARE(::symlink("folder.tif", kinds + "folderlink.tif"), 0);
    QCOMPARE(::mkfifo(kinds + "fifo.tif", 0600), 0);
    QVERIFY(m_long.isValid());
    for (const QChar letter : QStringLiteral("aéα")) {
        const QString folder = m_long.filePath(letter);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(patternlines::writeLongNames(folder, 300, letter));
    }
}

void TestPatternFiles::init()
{
    m_clock.emplace(0);
}

void TestPatternFiles::cleanup()
{
    PatternWalk::setMaxWorkForTests(std::nullopt);
    m_clock.reset();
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
    QTest::newRow("every kind of entry") << "/kinds" << QStringList{}
                                         << QStringList{"kinds/file.tif", "kinds/link.tif"};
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

namespace {

// The walk of `folder` over, with the work it spent.
qint64 walkedWork(const QString &folder, const QStringList &filters)
{
    PatternWalk walk(folder, filters);
    while (!walk.step()) {
    }
    return walk.work();
}

} // namespace

// A name of letters beyond Latin-1 costs the look-ups of its letters' masks
// on top of what a name of as many ASCII letters costs, and the walk counts
// them.
void TestPatternFiles::charactersBeyondLatin1Count_data()
{
    QTest::addColumn<QString>("beyond"); // a name
    QTest::addColumn<QString>("ascii");  // a name as long
    QTest::addColumn<QStringList>("filters");
    // As long as the longest names, and longer than the filters need.
    const QString alphas = patternlines::longName(0, QChar(0x3B1));
    QString plain = alphas;
    plain.replace(QChar(0x3B1), u'a');
    QString greek;
    for (char16_t c = 0x3B1; c <= 0x3C9; ++c)
        greek += QChar(c);
    QString cjk;
    for (char16_t c = 0x4E00; c < 0x4E00 + 80; ++c)
        cjk += QChar(c);
    QTest::newRow("one letter again and again, one filter") << alphas << plain << QStringList{"*.tif"};
    QTest::newRow("one letter again and again, many filters")
        << alphas << plain << patternlines::costliest(patternlines::Filters::ManyStars).mid(0, 16);
    QTest::newRow("Greek letters, a long set")
        << greek << QString(greek.size(), u'g') << patternlines::costliest(patternlines::Filters::LongSet).mid(0, 16);
    QTest::newRow("80 different letters") << cjk << QString(cjk.size(), u'c') << QStringList{"*.tif", "x_*_*.tif"};
}

void TestPatternFiles::charactersBeyondLatin1Count()
{
    QFETCH(QString, beyond);
    QFETCH(QString, ascii);
    QFETCH(QStringList, filters);
    QCOMPARE(beyond.size(), ascii.size());
    QTemporaryDir dir;
    for (const QString &sub : {QStringLiteral("beyond"), QStringLiteral("ascii")})
        QVERIFY(QDir(dir.path()).mkpath(sub));
    QVERIFY(QFile(dir.filePath(QStringLiteral("beyond/") + beyond)).open(QIODevice::WriteOnly));
    QVERIFY(QFile(dir.filePath(QStringLiteral("ascii/") + ascii)).open(QIODevice::WriteOnly));
    const qint64 beyondWork = walkedWork(dir.filePath(QStringLiteral("beyond")), filters);
    const qint64 asciiWork = walkedWork(dir.filePath(QStringLiteral("ascii")), filters);
    QVERIFY2(beyondWork > asciiWork, qPrintable(QStringLiteral("%1 / %2").arg(beyondWork).arg(asciiWork)));
}

// The bound of one walk, taken at the scale of 300 names for 300,000: the
// costliest lines reach it and end there, honest filters stay well within
// it (a third), with letters beyond ASCII or without.
void TestPatternFiles::walkStaysWithinItsBound_data()
{
    QTest::addColumn<QString>("names"); // the letter of the names
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<bool>("reachesIt");
    using patternlines::costliest;
    using patternlines::Filters;
    for (const QChar letter : QStringLiteral("aéα")) {
        const QString names(letter);
        const QByteArray in = QStringLiteral("names of %1").arg(letter).toUtf8();
        QTest::addRow("many stars, %s", in.constData()) << names << costliest(Filters::ManyStars) << true;
        QTest::addRow("a long set, %s", in.constData()) << names << costliest(Filters::LongSet) << true;
        QTest::addRow("*.tif, %s", in.constData()) << names << QStringList{"*.tif"} << false;
        QTest::addRow("x_*_*.tif, %s", in.constData()) << names << QStringList{"x_*_*.tif"} << false;
        QTest::addRow("both, %s", in.constData()) << names << QStringList{"*.tif", "x_*_*.tif"} << false;
    }
}

void TestPatternFiles::walkStaysWithinItsBound()
{
    QFETCH(QString, names);
    QFETCH(QStringList, filters);
    QFETCH(bool, reachesIt);
    const qint64 bound = PatternWalk::defaultMaxWork / 1000;
    PatternWalk::setMaxWorkForTests(bound);
    PatternWalk walk(m_long.filePath(names), filters);
    while (!walk.step()) {
    }
    QCOMPARE(walk.tooMuchWork(), reachesIt);
    if (!reachesIt) {
        QVERIFY2(walk.work() <= bound / 3, qPrintable(QStringLiteral("%1 of %2").arg(walk.work()).arg(bound)));
        QCOMPARE(walk.files().size(), 300);
    }
}

namespace {

// Makes `count` entries of one kind in `folder`, named e_00000 on.
bool makeEntries(const QString &folder, const QString &kind, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1/e_%2").arg(folder).arg(i, 5, 10, QChar(u'0'));
        const QByteArray path = QFile::encodeName(name);
        bool made = false;
        if (kind == QLatin1String("dangling links"))
            made = ::symlink("nowhere/at/all", path.constData()) == 0;
        else if (kind == QLatin1String("links to folders"))
            made = ::symlink(".", path.constData()) == 0;
        else if (kind == QLatin1String("links to themselves"))
            made = ::symlink(QFile::encodeName(QFileInfo(name).fileName()).constData(), path.constData()) == 0;
        else if (kind == QLatin1String("folders"))
            made = QDir().mkpath(name);
        else if (kind == QLatin1String("fifos"))
            made = ::mkfifo(path.constData(), 0600) == 0;
        else if (kind == QLatin1String("files"))
            made = QFile(name).open(QIODevice::WriteOnly);
        else if (kind == QLatin1String("hidden files"))
            made = QFile(QStringLiteral("%1/.e_%2").arg(folder).arg(i)).open(QIODevice::WriteOnly);
        if (!made)
            return false;
    }
    return true;
}

} // namespace

// Every entry a walk looks at counts toward its bound, whatever it turns out
// to be, and a look at where a link leads costs more than a name: a folder of
// entries that are no files is refused at the bound as matching is. The
// links are taken at the scale of 300 for 300,000; the other kinds, that cost
// no look, against a bound of 200 entries.
void TestPatternFiles::everyEntryCounts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<bool>("reachesIt");
    const qint64 scaled = PatternWalk::defaultMaxWork / 1000;
    const qint64 entries200 = 200 * PatternWalk::entryWork;
    QTest::newRow("dangling links, every name") << "dangling links" << QStringList{} << scaled << true;
    QTest::newRow("dangling links, *") << "dangling links" << QStringList{"*"} << scaled << true;
    QTest::newRow("links to folders, *") << "links to folders" << QStringList{"*"} << scaled << true;
    // Where a link leads is looked at only for a name that is taken.
    QTest::newRow("dangling links, a filter that takes none")
        << "dangling links" << QStringList{"x_*"} << scaled << false;
    QTest::newRow("folders") << "folders" << QStringList{"*"} << entries200 << true;
    QTest::newRow("fifos") << "fifos" << QStringList{"*"} << entries200 << true;
    QTest::newRow("hidden files") << "hidden files" << QStringList{"*"} << entries200 << true;
    QTest::newRow("fifos cost no look") << "fifos" << QStringList{"*"} << 2 * scaled / 3 << false;
}

void TestPatternFiles::everyEntryCounts()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, filters);
    QFETCH(qint64, bound);
    QFETCH(bool, reachesIt);
    QTemporaryDir dir;
    QVERIFY(makeEntries(dir.path(), kind, 300));
    PatternWalk::setMaxWorkForTests(bound);
    PatternWalk walk(dir.path(), filters);
    while (!walk.step()) {
    }
    QCOMPARE(walk.tooMuchWork(), reachesIt);
    QCOMPARE(walk.files(), QStringList{});
}

// What a look at where a link leads costs is known only from the time it
// takes: a walk over links whose looks are slow ends each step within a
// step's time and is refused once its steps hold a walk's time, before its
// count would end it. A short one, or one over entries that cost no look,
// runs to its end.
void TestPatternFiles::slowLooksAreBoundByTime_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("listNs"); // what listing an entry costs
    QTest::addColumn<bool>("refused");
    // 4 ms a look: 13 make a step's time, 250 a walk's.
    QTest::newRow("links that lead nowhere") << "dangling links" << 400 << qint64(0) << true;
    QTest::newRow("links to themselves") << "links to themselves" << 400 << qint64(0) << true;
    QTest::newRow("links to folders") << "links to folders" << 400 << qint64(0) << true;
    QTest::newRow("a few links") << "dangling links" << 100 << qint64(0) << false;
    QTest::newRow("fifos, which cost no look") << "fifos" << 400 << qint64(0) << false;
    // The listing's time is no look's: the walk is refused when its looks
    // alone hold its time, not before.
    QTest::newRow("links listed slowly") << "dangling links" << 400 << qint64(4'000'000) << true;
}

void TestPatternFiles::slowLooksAreBoundByTime()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(qint64, listNs);
    QFETCH(bool, refused);
    const qint64 lookNs = 4'000'000;
    m_clock.reset();
    m_clock.emplace(lookNs, listNs);
    QTemporaryDir dir;
    QVERIFY(makeEntries(dir.path(), kind, count));
    PatternWalk walk(dir.path(), {QStringLiteral("*")});
    qint64 mostLooks = 0;
    for (bool done = false; !done;) {
        const qint64 before = FakeWalkClock::looks();
        done = walk.step();
        mostLooks = std::max(mostLooks, FakeWalkClock::looks() - before);
    }
    const qint64 stepLooks = (WalkBudget::stepNs + lookNs - 1) / lookNs;
    QVERIFY2(mostLooks <= stepLooks, qPrintable(QString::number(mostLooks)));
    QCOMPARE(walk.tooMuchTime(), refused);
    QVERIFY(!walk.tooMuchWork());
    if (refused) {
        QVERIFY2(FakeWalkClock::looks() >= WalkBudget::defaultWalkNs / lookNs &&
                     FakeWalkClock::looks() <= WalkBudget::defaultWalkNs / lookNs + stepLooks,
                 qPrintable(QString::number(FakeWalkClock::looks())));
    }
    QCOMPARE(walk.files(), QStringList{});
}

// An honest folder is bounded by its count of entries, never by how long the
// system takes to list it: a listing that lasts longer than a walk's time
// still ends each step within a step's time, and gives every file.
void TestPatternFiles::slowListingIsNoLook_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("found");
    QTest::newRow("files") << "files" << 400;
    QTest::newRow("hidden files") << "hidden files" << 0;
    QTest::newRow("folders") << "folders" << 0;
}

void TestPatternFiles::slowListingIsNoLook()
{
    QFETCH(QString, kind);
    QFETCH(int, found);
    // 4 ms an entry: 400 of them take 1.6 s, 13 a step's time.
    const qint64 listNs = 4'000'000;
    m_clock.reset();
    m_clock.emplace(0, listNs);
    QTemporaryDir dir;
    QVERIFY(makeEntries(dir.path(), kind, 400));
    PatternWalk walk(dir.path(), {QStringLiteral("*")});
    qint64 steps = 0;
    for (bool done = false; !done; ++steps)
        done = walk.step();
    // No step lists more entries than a step's time holds.
    const qint64 stepEntries = (WalkBudget::stepNs + listNs - 1) / listNs;
    QVERIFY2(steps >= 400 / stepEntries, qPrintable(QString::number(steps)));
    QVERIFY(!walk.tooMuchTime());
    QVERIFY(!walk.tooMuchWork());
    QCOMPARE(walk.files().size(), found);
}

// The window's look for a file among the first names of a load lasts no
// longer than a step: names whose looks are slow are left to the loader.
void TestPatternFiles::aFewQuickLooksLastAStepAtMost_data()
{
    QTest::addColumn<int>("lookMs");
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("looks");
    QTest::addColumn<int>("look"); // FileLook
    QTest::addColumn<bool>("links"); // the names are links to no file, else names not there
    QTest::newRow("quick looks at every name")
        << 0 << int(quickLooks) << int(quickLooks) << int(FileLook::NoneThere) << true;
    QTest::newRow("quick looks, more names") << 0 << 40 << int(quickLooks) << int(FileLook::LookFurther) << true;
    QTest::newRow("slow looks") << 20 << int(quickLooks) << 3 << int(FileLook::LookFurther) << true;
    // A name without a link on its way is bounded by the count alone.
    QTest::newRow("slow storage, plain names") << 20 << int(quickLooks) << 0 << int(FileLook::NoneThere) << false;
}

void TestPatternFiles::aFewQuickLooksLastAStepAtMost()
{
    QFETCH(int, lookMs);
    QFETCH(int, names);
    QFETCH(int, looks);
    QFETCH(int, look);
    QFETCH(bool, links);
    m_clock.reset();
    m_clock.emplace(qint64(lookMs) * 1'000'000);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < names; ++i) {
        files << dir.filePath(QStringLiteral("gone_%1.tif").arg(i));
        if (links)
            QCOMPARE(::symlink("nowhere.tif", QFile::encodeName(files.last()).constData()), 0);
    }
    QCOMPARE(int(lookForAFile(files)), look);
    QCOMPARE(FakeWalkClock::looks(), qint64(looks));
}

QTEST_GUILESS_MAIN(TestPatternFiles)
#include "tst_patternfiles.moc"
