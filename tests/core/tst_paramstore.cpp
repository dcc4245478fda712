#include "core/chosenfile.h"
#include "core/paramstore.h"
#include "core/textfile.h"
#include "core/walkbudget.h"
#include "support/fifowatch.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "support/opencount.h"
#include "support/readcount.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(ConfigBounds)

namespace {

// The names a configuration reading looked up on disk, by their last part.
QStringList looks;
void recordLook(const QString &name)
{
    looks << QFileInfo(name).fileName();
}

// A clock for the readings' time bound that stands still but for what each
// look at a name costs and what the lines taken so far are charged.
qint64 costOfALook = 0;
qint64 lookTime = 0;
std::function<qint64()> lineTime;
WalkBudget::Times fakeTimes()
{
    const qint64 now = lookTime + (lineTime ? lineTime() : 0);
    return {now, now};
}
void chargeALook()
{
    lookTime += costOfALook;
}
class FakeReadingClock
{
public:
    FakeReadingClock(qint64 lookNs, std::function<qint64()> linesNs)
    {
        lookTime = 0;
        costOfALook = lookNs;
        lineTime = std::move(linesNs);
        WalkBudget::setClockForTests(&fakeTimes);
        WalkBudget::setLookCostForTests(&chargeALook);
    }
    ~FakeReadingClock()
    {
        WalkBudget::setLookCostForTests(nullptr);
        WalkBudget::setClockForTests(nullptr);
        lineTime = nullptr;
    }
    FakeReadingClock(const FakeReadingClock &) = delete;
    FakeReadingClock &operator=(const FakeReadingClock &) = delete;
};

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestParamStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void commandLine();
    void commandLineValues_data();
    void commandLineValues();
    void lookups();
    void commentKeptOnReplace();
    void configLines_data();
    void configLines();
    void include();
    void includeCycleIsCut();
    void missingFile();
    void includeReadsOnlyRegularFiles_data();
    void includeReadsOnlyRegularFiles();
    void includedPipeIsNotOpened();
    void overlongLineEndsTheFile();
    void includeNameWithANulIsNotRead();
    void chosenFileThatGivesNothingAddsNoKey_data();
    void chosenFileThatGivesNothingAddsNoKey();
    void cfgInitChoosesFile();
    void includeFanOutReadsEachFileOnce();
    void includedFileThatIsNoTextAddsNothing();
    void boundStopsTheReading_data();
    void boundStopsTheReading();
    void timeBoundStopsTheReading_data();
    void timeBoundStopsTheReading();
    void includeNameIsLookedUpOnce();
    void manyDistinctKeysAreReadWhole();
    void stopIsKeptForTheUser();
    void numbers_data();
    void numbers();
    void switches_data();
    void switches();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestParamStore::init()
{
    QVERIFY(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
}

void TestParamStore::commandLine()
{
    ParamStore s;
    s.parseArgs(QStringList{"prog", "-c", "my.cfg", "-d", "D:/data", "extra", "-x", "-5", "-b"});
    QCOMPARE(s.keys(), (QStringList{"-c", "-d", "-x", "-5", "-b"}));
    QCOMPARE(s.valueExact("-c", "def"), QString("my.cfg"));
    QCOMPARE(s.allArgs("-c"), (QStringList{"my.cfg"}));
    QCOMPARE(s.valueExact("-d", "def"), QString("D:/data"));
    QCOMPARE(s.allArgs("-d"), (QStringList{"D:/data extra"}));
    QCOMPARE(s.valueExact("-x", "def"), QString("-5"));
    QCOMPARE(s.allArgs("-x"), (QStringList{""}));
    QCOMPARE(s.valueExact("-5", "def"), QString());
    // A key given without a value yields the empty text, not the default.
    QCOMPARE(s.valueExact("-b", "def"), QString());
    QVERIFY(!s.hasKey("prog"));
}

void TestParamStore::commandLineValues_data()
{
    QTest::addColumn<QStringList>("argv");
    QTest::addColumn<QString>("value");

    QTest::newRow("negative number") << QStringList{"p", "-k", "-5"} << "-5";
    QTest::newRow("negative fraction") << QStringList{"p", "-k", "-.5"} << "-.5";
    QTest::newRow("option") << QStringList{"p", "-k", "-e"} << "";
    QTest::newRow("dash alone") << QStringList{"p", "-k", "-"} << "";
    QTest::newRow("last item") << QStringList{"p", "-k"} << "";
    QTest::newRow("utf-8 path") << QStringList{"p", "-k", "C:/データ"} << "C:/データ";
}

void TestParamStore::commandLineValues()
{
    QFETCH(QStringList, argv);
    QFETCH(QString, value);
    QByteArrayList bytes;
    for (const QString &a : argv)
        bytes << a.toUtf8();
    QList<const char *> ptrs;
    for (const QByteArray &b : bytes)
        ptrs << b.constData();
    ParamStore s;
    s.parseArgs(int(ptrs.size()), ptrs.constData());
    QVERIFY(s.hasKeyExact("-k"));
    QCOMPARE(s.valueExact("-k", "def"), value);
}

void TestParamStore::lookups()
{
    ParamStore s;
    s.addParam("DataRoot", "A", " A", "");
    s.addParam("dataroot", "B", " B", "");
    QCOMPARE(s.valueExact("DataRoot", "def"), QString("A"));
    QCOMPARE(s.valueExact("DATAROOT", "def"), QString("def"));
    QCOMPARE(s.value("DATAROOT", "def"), QString("B"));
    QCOMPARE(s.allArgs("DataRoot"), (QStringList{" A", " B"}));
    QVERIFY(s.hasKeyExact("dataroot"));
    QVERIFY(!s.hasKeyExact("DATAROOT"));
    QVERIFY(s.hasKey("DATAROOT"));
    QCOMPARE(s.keys(), (QStringList{"DataRoot", "dataroot"}));
    QCOMPARE(s.value("missing", "def"), QString("def"));
    QVERIFY(s.allArgs("missing").isEmpty());

    s.addParam("DataRoot", "C", " C", "");
    QCOMPARE(s.valueExact("DataRoot", "def"), QString("C"));
    QCOMPARE(s.valueExact("dataroot", "def"), QString("B"));
    QCOMPARE(s.allArgs("dataroot"), (QStringList{" A", " B", " C"}));
}

void TestParamStore::commentKeptOnReplace()
{
    // Comments are never returned by a lookup; replacing a key only keeps the row.
    ParamStore s;
    s.addParam("k", "1", " 1", "first");
    s.addParam("k", "", "", "second");
    QCOMPARE(s.keys(), (QStringList{"k"}));
    QCOMPARE(s.value("k", "def"), QString());
}

void TestParamStore::configLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("args");

    QTest::newRow("key alone") << QByteArray("key\n") << "key" << "" << "";
    QTest::newRow("leading blanks kept") << QByteArray("key  a  b\n") << "key" << "a" << "  a  b";
    QTest::newRow("quoted file and comment")
        << QByteArray("batch load \"C:/my data/x.dat\"  # comment\n") << "batch" << "load"
        << " load \"C:/my data/x.dat\"  ";
    QTest::newRow("quoted key") << QByteArray("\"my key\" v\n") << "my key" << "v" << " v";
    QTest::newRow("hash inside quotes") << QByteArray("k \"a # b\"\n") << "k" << "a # b" << " \"a # b\"";
    QTest::newRow("apostrophe") << QByteArray("k it's # x\n") << "k" << "it's" << " it's # x";
    QTest::newRow("crlf") << QByteArray("k v\r\n") << "k" << "v" << " v";
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBFk v\n") << "k" << "v" << " v";
}

void TestParamStore::configLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, args);
    // A byte-order mark only counts at the start of the file.
    const QByteArray bom("\xEF\xBB\xBF");
    const bool hasBom = line.startsWith(bom);
    writeFile(path("line.cfg"), (hasBom ? bom : QByteArray()) + "# a comment line\n\n   \n" + line.mid(hasBom ? 3 : 0));
    Cfg c;
    QVERIFY(c.readFile(path("line.cfg")));
    QCOMPARE(c.keys(), QStringList{key});
    QCOMPARE(c.valueExact(key, "def"), value);
    QCOMPARE(c.allArgs(key), QStringList{args});
}

void TestParamStore::include()
{
    writeFile(path("other.cfg"), "DataRoot inner\nOnlyInner 1\n");
    writeFile(path("a.cfg"), "DataRoot first\ninclude other.cfg\nDataRoot outer\n");
    writeFile(path("b.cfg"), "Include other.cfg\n");
    writeFile(path("c.cfg"), "INCLUDE other.cfg\n");

    Cfg a;
    QVERIFY(a.readFile("a.cfg"));
    QCOMPARE(a.valueExact("DataRoot", "def"), QString("outer"));
    QCOMPARE(a.allArgs("DataRoot"), (QStringList{" first", " inner", " outer"}));
    QVERIFY(!a.hasKey("include"));
    QCOMPARE(a.fileName, QString("a.cfg"));

    for (const char *name : {"b.cfg", "c.cfg"}) {
        Cfg c;
        QVERIFY(c.readFile(name));
        QCOMPARE(c.valueExact("OnlyInner", "def"), QString("1"));
    }
}

void TestParamStore::includeCycleIsCut()
{
    writeFile(path("x.cfg"), "X 1\nINCLUDE y.cfg\nX 3\n");
    writeFile(path("y.cfg"), "Y 2\nINCLUDE ./x.cfg\nINCLUDE y.cfg\n");
    Cfg c;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("INCLUDE of a config file already being read is skipped"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("INCLUDE of a config file already being read is skipped"));
    QVERIFY(c.readFile("x.cfg"));
    QCOMPARE(c.allArgs("X"), (QStringList{" 1", " 3"}));
    QCOMPARE(c.allArgs("Y"), (QStringList{" 2"}));
}

void TestParamStore::missingFile()
{
    Cfg c;
    c.addParam("kept", "1", " 1", "");
    QTest::ignoreMessage(QtDebugMsg, "Can't open config file :  \"nope.cfg\"");
    QVERIFY(!c.readFile("nope.cfg"));
    QVERIFY(c.fileName.isEmpty());
    QCOMPARE(c.keys(), QStringList{"kept"});

    // A missing included file is reported and the including file is read on.
    writeFile(path("inc.cfg"), "A 1\nINCLUDE gone.cfg\nB 2\n");
    QTest::ignoreMessage(QtDebugMsg, "Can't open config file :  \"gone.cfg\"");
    QVERIFY(c.readFile("inc.cfg"));
    QVERIFY(c.hasKey("A") && c.hasKey("B"));
}

void TestParamStore::includeReadsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("name");
    // A device like /dev/zero would be read for ever, into memory; this one
    // ends at once, so that the test cannot do that when it fails.
    QTest::newRow("device") << "/dev/null";
    QTest::newRow("folder") << ".";
}

void TestParamStore::includeReadsOnlyRegularFiles()
{
    QFETCH(QString, name);
    writeFile(path("dev.cfg"), "A 1\nINCLUDE " + name.toUtf8() + "\nB 2\n");
    Cfg c;
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Not a regular file, not read: \"%1\"").arg(name)));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Can't open config file :  \"%1\"").arg(name)));
    QVERIFY(c.readFile("dev.cfg"));
    QCOMPARE(c.keys(), (QStringList{"A", "B"}));
    QCOMPARE(c.fileName, QString("dev.cfg"));
}

// Start-up would wait for a writer for ever.
void TestParamStore::includedPipeIsNotOpened()
{
    FifoWatch pipe(path("pipe"));
    QVERIFY(pipe.created());
    writeFile(path("fifo.cfg"), "A 1\nINCLUDE pipe\nB 2\n");
    Cfg c;
    QTest::ignoreMessage(QtDebugMsg, "Not a regular file, not read: \"pipe\"");
    QTest::ignoreMessage(QtDebugMsg, "Can't open config file :  \"pipe\"");
    QVERIFY(c.readFile("fifo.cfg"));
    QVERIFY(!pipe.stopAndCheckBlocked());
    QCOMPARE(c.keys(), (QStringList{"A", "B"}));
}

// A binary file read as configuration must not be held whole as one line,
// nor be read through: a line too long ends the file, the keys before it
// taken.
void TestParamStore::overlongLineEndsTheFile()
{
    writeFile(path("long.cfg"), "A 1\n" + QByteArray(maxTextLineBytes + 1, 'x') + "\nB 2\n");
    Cfg c;
    QTest::ignoreMessage(QtDebugMsg, "Line 2 longer than 1048576 bytes, the rest is not read: \"long.cfg\"");
    QTest::ignoreMessage(QtDebugMsg, "Config file read in part: \"long.cfg\" line 2 is longer than 1048576 bytes: it "
                                     "and the lines after it are not read");
    QVERIFY(c.readFile("long.cfg"));
    QCOMPARE(c.keys(), QStringList{"A"});
}

// The name would open inc.cfg but escape the check for files being read:
// every such name read the file once more, and many of them took for ever.
void TestParamStore::includeNameWithANulIsNotRead()
{
    writeFile(path("main.cfg"), "INCLUDE inc.cfg\n");
    // Past the first bytes, which would make the file no text.
    const QByteArray comment = "# " + QByteArray(textLookBytes, 'x') + "\n";
    writeFile(path("inc.cfg"), comment + QByteArray("A 1\nINCLUDE inc.cfg\0x\nB 2\n", 26));
    Cfg c;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Not a file name, not read: "));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Can't open config file : "));
    QVERIFY(c.readFile("main.cfg"));
    QCOMPARE(c.allArgs("A"), QStringList{" 1"});
    QCOMPARE(c.allArgs("B"), QStringList{" 2"});
}

void TestParamStore::chosenFileThatGivesNothingAddsNoKey_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    QTest::newRow("0 bytes") << QByteArray() << "\"nothing.cfg\" is empty";
    // Taken, its bytes would make keys: here "DataRoot" among them.
    QTest::newRow("an image") << fixtures::tiffWithLines("DataRoot /elsewhere\n")
                              << "\"nothing.cfg\" is not a text file";
    QTest::newRow("comments only") << QByteArray("# nothing set\n\n") << "no key lines read from \"nothing.cfg\"";
}

void TestParamStore::chosenFileThatGivesNothingAddsNoKey()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    writeFile(path("nothing.cfg"), bytes);
    Cfg c;
    c.addParam("-c", "nothing.cfg", " nothing.cfg", "");
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Config file gives nothing: " + why));
    c.readFile("nothing.cfg");
    QCOMPARE(c.keys(), QStringList{"-c"});
}

void TestParamStore::cfgInitChoosesFile()
{
    writeFile(path("one.cfg"), "Which one\n");
    writeFile(path("two.cfg"), "Which two\n");
    const char *argv[] = {"prog", "-c", "one.cfg", "-config", "two.cfg"};
    Cfg c;
    c.init(5, argv, true, "config.cfg", {"-c", "-config"});
    QCOMPARE(c.valueExact("Which", "def"), QString("two"));

    // With the read flag clear only the command line is stored.
    Cfg parsedOnly;
    parsedOnly.init(5, argv, false, "config.cfg", {"-c", "-config"});
    QVERIFY(!parsedOnly.hasKey("Which"));
    QVERIFY(parsedOnly.fileName.isEmpty());
}

// Each file INCLUDEs the next one twice, between key lines: the entries come
// in the order the INCLUDE lines give, each time, but every file is read from
// disk once. Read again for each INCLUDE, 20 such files took minutes.
void TestParamStore::includeFanOutReadsEachFileOnce()
{
    const int depth = 5;
    for (int i = 0; i < depth; ++i) {
        QByteArray text = "K a" + QByteArray::number(i) + "\n";
        if (i + 1 < depth) {
            const QByteArray next = "INCLUDE f" + QByteArray::number(i + 1) + ".cfg\n";
            text += next + "K b" + QByteArray::number(i) + "\n" + next + "K c" + QByteArray::number(i) + "\n";
        }
        writeFile(path(QStringLiteral("f%1.cfg").arg(i)), text);
    }
    // What INCLUDE means: the file's entries at that point, every time.
    const std::function<QStringList(int)> entries = [&](int i) {
        const QString n = QString::number(i);
        if (i + 1 == depth)
            return QStringList{" a" + n};
        return QStringList{" a" + n} + entries(i + 1) + QStringList{" b" + n} + entries(i + 1) + QStringList{" c" + n};
    };

    const OpenCount opens;
    Cfg c;
    QVERIFY(c.readFile("f0.cfg"));
    QCOMPARE(c.allArgs("K"), entries(0));
    QCOMPARE(c.allArgs("K").size(), 61);
    for (int i = 0; i < depth; ++i)
        QCOMPARE(opens.of(QStringLiteral("f%1.cfg").arg(i)), 1);
    QCOMPARE(c.fileName, QString("f0.cfg"));
}

// A file with a NUL among its first bytes is no text, INCLUDEd as chosen:
// its keys are not taken, and it is read once, no further than that look,
// however often it is named. 200 INCLUDEs of 20 GB of NUL bytes read
// 426 MB when only a line too long ended each reading.
void TestParamStore::includedFileThatIsNoTextAddsNothing()
{
    QVERIFY(writeSparseFile(path("nul.cfg"), QByteArray("\0\nX 1\n", 6), qint64(64) << 20));
    writeFile(path("main.cfg"), "A 1\n" + QByteArray("INCLUDE nul.cfg\n").repeated(200) + "B 2\n");
    const OpenCount opens;
    Cfg c;
    QTest::ignoreMessage(QtDebugMsg, "Config file gives nothing: \"nul.cfg\" is not a text file");
    const qint64 before = bytesReadSoFar();
    QVERIFY(c.readFile("main.cfg"));
    const qint64 read = bytesReadSoFar() - before;
    QCOMPARE(c.keys(), (QStringList{"A", "B"}));
    QCOMPARE(opens.of("nul.cfg"), 1);
    if (before >= 0)
        QVERIFY2(read <= 256 * 1024, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
}

void TestParamStore::boundStopsTheReading_data()
{
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QByteArray>("included");
    QTest::addColumn<ConfigBounds>("bounds");
    QTest::addColumn<QStringList>("k"); // the argument strings of K, in order
    QTest::addColumn<QStringList>("i"); // and of I
    QTest::addColumn<QString>("stopped");

    ConfigBounds includes;
    includes.includeLines = 3;
    QTest::newRow("INCLUDE lines") << QByteArray("K 1\n") + QByteArray("INCLUDE inc.cfg\n").repeated(5) + "K 2\n"
                                   << QByteArray("I 1\n") << includes << QStringList{" 1"} << QStringList{" 1", " 1", " 1"}
                                   << "Config reading stopped at its bound of 3 INCLUDE lines, in \"main.cfg\": the "
                                      "rest is not read";
    ConfigBounds keys;
    keys.keyLines = 4;
    QTest::newRow("key lines") << QByteArray("K 1\nK 2\nINCLUDE inc.cfg\nK 3\n") << QByteArray("I 1\nI 2\nI 3\n")
                               << keys << QStringList{" 1", " 2"} << QStringList{" 1", " 2"}
                               << "Config reading stopped at its bound of 4 key lines, in \"inc.cfg\": the rest is "
                                  "not read";
    // The first two lines of main.cfg are 20 bytes.
    ConfigBounds bytes;
    bytes.bytes = 20;
    QTest::newRow("bytes read") << QByteArray("K 1\nINCLUDE inc.cfg\nK 2\n") << QByteArray("I 1\n") << bytes
                                << QStringList{" 1"} << QStringList{}
                                << "Config reading stopped at its bound of 20 bytes read, in \"inc.cfg\": the rest is "
                                   "not read";
}

// Past a bound the reading stops, says which, and what came before stays.
void TestParamStore::boundStopsTheReading()
{
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, included);
    QFETCH(ConfigBounds, bounds);
    QFETCH(QStringList, k);
    QFETCH(QStringList, i);
    QFETCH(QString, stopped);
    writeFile(path("main.cfg"), main);
    writeFile(path("inc.cfg"), included);
    Cfg c;
    c.bounds = bounds;
    QTest::ignoreMessage(QtDebugMsg, qPrintable(stopped));
    QVERIFY(c.readFile("main.cfg"));
    QCOMPARE(c.allArgs("K"), k);
    QCOMPARE(c.allArgs("I"), i);
}

void TestParamStore::timeBoundStopsTheReading_data()
{
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<qint64>("lookCost"); // ns
    QTest::addColumn<qint64>("lineCost"); // ns a K line taken
    QTest::addColumn<QStringList>("k");
    QTest::addColumn<QStringList>("i");

    const QByteArray lines = "K 1\nINCLUDE inc.cfg\nK 2\nK 3\nK 4\n";
    const QStringList all{" 1", " 2", " 3", " 4"};
    QTest::newRow("in time") << lines << qint64(0) << qint64(0) << all << QStringList{" 1"};
    // However slowly a machine takes lines, their count bounds them.
    QTest::newRow("lines slow to take") << lines << qint64(0) << qint64(2000000000) << all << QStringList{" 1"};
    QTest::newRow("lines and looks slow") << lines << qint64(200000000) << qint64(2000000000) << all
                                          << QStringList{" 1"};
    // Links that lead nowhere, each looked up at a cost no count sees.
    QByteArray names;
    for (int n = 0; n < 8; ++n)
        names += "INCLUDE gone" + QByteArray::number(n) + ".cfg\n";
    QTest::newRow("spent on looks") << names + lines << qint64(300000000) << qint64(0) << QStringList{}
                                    << QStringList{};
    // Plain names, there or not, are bounded by their count however slowly
    // the storage answers.
    QByteArray plain;
    for (int n = 0; n < 8; ++n)
        plain += "INCLUDE plain" + QByteArray::number(n) + ".cfg\nINCLUDE absent" + QByteArray::number(n) + ".cfg\n";
    QTest::newRow("plain names, slow storage") << plain + lines << qint64(300000000) << qint64(0) << all
                                               << QStringList{" 1"};
}

// One reading stops once looking names up has spent its time; the lines
// themselves are bounded by their counts only.
void TestParamStore::timeBoundStopsTheReading()
{
    QFETCH(QByteArray, main);
    QFETCH(qint64, lookCost);
    QFETCH(qint64, lineCost);
    QFETCH(QStringList, k);
    QFETCH(QStringList, i);
    writeFile(path("main.cfg"), main);
    writeFile(path("inc.cfg"), "I 1\n");
    for (int n = 0; n < 8; ++n) {
        const QString gone = path(QStringLiteral("gone%1.cfg").arg(n));
        QFile::remove(gone);
        QVERIFY(QFile::link(QStringLiteral("nowhere.cfg"), gone));
        writeFile(path(QStringLiteral("plain%1.cfg").arg(n)), "J 1\n");
    }
    Cfg c;
    c.bounds.timeMilliseconds = 1000;
    const FakeReadingClock clock(lookCost, [&c, lineCost] { return c.allArgs("K").size() * lineCost; });
    MessageCapture capture;
    QVERIFY(c.readFile("main.cfg"));
    QCOMPARE(c.allArgs("K"), k);
    QCOMPARE(c.allArgs("I"), i);
    const QStringList stops = capture.messages().filter("Config reading stopped");
    if (k.size() == 4) {
        QCOMPARE(stops, QStringList{});
        QVERIFY(!c.readingStopped());
        return;
    }
    QCOMPARE(stops, QStringList{"Config reading stopped at its bound of 1000 ms spent looking up the names of files "
                                "to read (waits for a busy processor not counted), in \"main.cfg\": the rest is not "
                                "read"});
    QVERIFY(c.readingStopped());
    QCOMPARE(c.readingStopped()->bound, ConfigStop::Bound::Time);
    // The words say what the clock counts.
    QVERIFY(configStopNotice(*c.readingStopped())
                .contains("bound of 1000 ms spent looking up the names of files to read (waits for a busy processor "
                          "not counted), in"));
}

// A name INCLUDEd again is not looked up again: a link that the system takes
// milliseconds to resolve held start-up for seconds when named 2,000 times.
void TestParamStore::includeNameIsLookedUpOnce()
{
    writeFile(path("inc.cfg"), "I 1\n");
    QVERIFY(QFile::link(path("inc.cfg"), path("link.cfg")));
    writeFile(path("main.cfg"), QByteArray("INCLUDE link.cfg\nINCLUDE gone.cfg\nK 1\n").repeated(50));
    looks.clear();
    setConfigLookHook(&recordLook);
    const MessageCapture quiet;
    Cfg c;
    QVERIFY(c.readFile("main.cfg"));
    setConfigLookHook(nullptr);
    QCOMPARE(c.allArgs("I").size(), 50);
    QCOMPARE(c.allArgs("K").size(), 50);
    QCOMPARE(looks.count("link.cfg"), 1);
    QCOMPARE(looks.count("gone.cfg"), 1);
}

// Why a reading stopped stays with both stores it filled, for the window to
// tell at start; the next reading starts afresh.
void TestParamStore::stopIsKeptForTheUser()
{
    writeFile(path("main.cfg"), "INCLUDE inc.cfg\nINCLUDE inc.cfg\nTcpServer_PORT 7001\n");
    writeFile(path("inc.cfg"), "I 1\n");
    writeFile(path("plain.cfg"), "I 1\n");
    const MessageCapture quiet;
    Cfg c, net;
    c.bounds.includeLines = 1;
    QVERIFY(c.readFile("main.cfg", nullptr, &net));
    QVERIFY(!c.hasKey("TcpServer_PORT"));
    for (const Cfg *store : {&c, &net}) {
        QVERIFY(store->readingStopped());
        QCOMPARE(store->readingStopped()->bound, ConfigStop::Bound::IncludeLines);
        QCOMPARE(store->readingStopped()->file, "main.cfg");
    }
    QCOMPARE(configStopNotice(*c.readingStopped()),
             "Configuration read in part: its reading stopped at its bound of 1 INCLUDE lines, in main.cfg; no line "
             "after that point was read, in that file or in those that INCLUDE it");
    QVERIFY(c.readFile("plain.cfg", nullptr, &net));
    QVERIFY(!c.readingStopped());
    QVERIFY(!net.readingStopped());
}

void TestParamStore::numbers_data()
{
    QTest::addColumn<QStringList>("entry"); // key and value; none: no key
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("refused"); // the debug line; empty: none

    const QString refusedLine = QStringLiteral("Config value refused: PORT \"%1\" is no whole number from 1 to 65535; "
                                               "6078 is used");
    QTest::newRow("absent") << QStringList{} << 6078 << "";
    QTest::newRow("number") << QStringList{"port", "7001"} << 7001 << "";
    QTest::newRow("sign") << QStringList{"PORT", "+7001"} << 7001 << "";
    QTest::newRow("least") << QStringList{"PORT", "1"} << 1 << "";
    QTest::newRow("most") << QStringList{"PORT", "65535"} << 65535 << "";
    QTest::newRow("word") << QStringList{"PORT", "abc"} << 6078 << refusedLine.arg("abc");
    QTest::newRow("partly a number") << QStringList{"PORT", "60x78"} << 6078 << refusedLine.arg("60x78");
    QTest::newRow("fraction") << QStringList{"PORT", "7001.5"} << 6078 << refusedLine.arg("7001.5");
    QTest::newRow("hexadecimal") << QStringList{"PORT", "0x1b59"} << 6078 << refusedLine.arg("0x1b59");
    QTest::newRow("no value") << QStringList{"PORT", ""} << 6078 << refusedLine.arg("");
    QTest::newRow("below") << QStringList{"PORT", "0"} << 6078 << refusedLine.arg("0");
    QTest::newRow("above") << QStringList{"PORT", "65536"} << 6078 << refusedLine.arg("65536");
    QTest::newRow("beyond 64 bits") << QStringList{"PORT", "18446744073709557079"} << 6078
                                    << refusedLine.arg("18446744073709557079");
}

// A value that is no number where one is meant never reads as one: the
// default stands, and a debug line names key and value.
void TestParamStore::numbers()
{
    QFETCH(QStringList, entry);
    QFETCH(int, number);
    QFETCH(QString, refused);
    ParamStore store;
    if (!entry.isEmpty())
        store.addParam(entry[0], entry[1], entry[1], QString());
    MessageCapture capture;
    QCOMPARE(store.wholeNumber("PORT", 6078, 1, 65535), number);
    QCOMPARE(capture.messages(), refused.isEmpty() ? QStringList{} : QStringList{refused});
    // By exact case the same, where the key is written so.
    capture.clear();
    const bool exact = !entry.isEmpty() && entry[0] == "PORT";
    QCOMPARE(store.wholeNumberExact("PORT", 6078, 1, 65535), exact ? number : 6078);
    QCOMPARE(capture.messages(), exact && !refused.isEmpty() ? QStringList{refused} : QStringList{});
}

void TestParamStore::switches_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("on"); // the default is on
    QTest::addColumn<bool>("refused");
    QTest::newRow("1") << "1" << true << false;
    QTest::newRow("0") << "0" << false << false;
    QTest::newRow("word") << "no" << false << true;
    QTest::newRow("another number") << "2" << false << true;
    QTest::newRow("partial number") << "1." << false << true;
}

// A switch is on only at 1; anything but 1 or 0 is off and said so.
void TestParamStore::switches()
{
    QFETCH(QString, value);
    QFETCH(bool, on);
    QFETCH(bool, refused);
    ParamStore store;
    store.addParam("USE_IT", value, value, QString());
    MessageCapture capture;
    QCOMPARE(store.switchOn("use_it", true), on);
    QCOMPARE(capture.messages(),
             refused ? QStringList{QStringLiteral("Config value refused: use_it \"%1\" is neither 0 nor 1; off is used")
                                       .arg(value)}
                     : QStringList{});
}

// A file of as many distinct keys as the key-line bound allows is read whole
// however slowly the machine takes its lines, the case and order rules
// holding for the last key as for the first.
void TestParamStore::manyDistinctKeysAreReadWhole()
{
    const int count = 100000;
    QByteArray text = "dup first\n";
    for (int n = 0; n < count - 3; ++n)
        text += "Key" + QByteArray::number(n) + " " + QByteArray::number(n) + "\n";
    text += "DUP last\ndup again\n";
    writeFile(path("keys.cfg"), text);
    Cfg c;
    c.bounds.keyLines = count;
    c.bounds.timeMilliseconds = 1000;
    // 20 us a key line: 100,000 lines last twice the time bound.
    const FakeReadingClock clock(0, [&c] { return qint64(c.keys().size()) * 20000; });
    const MessageCapture quiet;
    QVERIFY(c.readFile("keys.cfg"));
    QVERIFY(!c.readingStopped());
    QCOMPARE(c.keys().size(), count - 1);
    QCOMPARE(c.keys().first(), "dup");
    QCOMPARE(c.keys()[1], "Key0");
    QCOMPARE(c.keys().last(), "DUP");
    QCOMPARE(c.valueExact("Key99996", "none"), "99996");
    QCOMPARE(c.value("KEY99996", "none"), "99996");
    QCOMPARE(c.valueExact("KEY99996", "none"), "none");
    QCOMPARE(c.valueExact("dup", "none"), "again");
    QCOMPARE(c.valueExact("DUP", "none"), "last");
    QCOMPARE(c.value("Dup", "none"), "again");
    QCOMPARE(c.allArgs("dup"), (QStringList{" first", " last", " again"}));
}

QTEST_GUILESS_MAIN(TestParamStore)
#include "tst_paramstore.moc"
