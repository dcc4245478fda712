#include "analysis/analyzed2dres.h"
#include "calibration/empfile.h"
#include "core/chosenfile.h"
#include "core/paramstore.h"
#include "core/textfile.h"
#include "image/energyrule.h"
#include "image/errpoints.h"
#include "spectrum/units.h"
#include "spectrum/xafsspectrum.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "support/readcount.h"

#include <QTemporaryDir>
#include <QtTest>

// The readers of files that a user or a command chooses, side by side: each
// judges a file by the one rule, on the bytes the file holds, and a line too
// long for its format ends its reading after no more than the bound.
namespace {

enum class Reader { BadPixels, Spectrum, EnergyReference, Config, ShiftMap };

const QList<std::pair<Reader, const char *>> readers = {
    {Reader::BadPixels, "bad-pixel list"},
    {Reader::Spectrum, "spectrum"},
    {Reader::EnergyReference, "energy reference"},
    {Reader::Config, "configuration"},
    {Reader::ShiftMap, "energy-shift map"},
};

// What a reader gave for the file at `path`.
FileYield readAs(Reader reader, const QString &path)
{
    FileYield yield;
    switch (reader) {
    case Reader::BadPixels: {
        ErrPoints list;
        list.load(path, false, nullptr, &yield);
        break;
    }
    case Reader::Spectrum: {
        XafsSpectrum s;
        XafsSpectrum::ReadDefects defects;
        s.readChosenFile(path, &defects);
        yield = defects.yield;
        break;
    }
    case Reader::EnergyReference: {
        QList<double> energies;
        readRefAngleFile(path, Units::defaultD, &energies, &yield);
        break;
    }
    case Reader::Config: {
        Cfg c;
        c.readFile(path, &yield);
        break;
    }
    case Reader::ShiftMap: {
        Analyzed2DRes map;
        yield = loadEMPFile(path, map, {}).yield;
        break;
    }
    }
    return yield;
}

// The same, with the bytes the reading took into `read` (-1 where the
// system does not count them).
FileYield readCounted(Reader reader, const QString &path, qint64 &read)
{
    const qint64 start = bytesReadSoFar();
    const FileYield yield = readAs(reader, path);
    read = start < 0 ? -1 : bytesReadSoFar() - start;
    return yield;
}

// Two lines that each reader takes as two entries, after what comes first in
// its format.
QByteArray twoGoodLines(Reader reader)
{
    switch (reader) {
    case Reader::BadPixels:
        return "1 2\n3 4\n";
    case Reader::Spectrum:
        return "8000 0.1\n8001 0.2\n";
    case Reader::EnergyReference:
        return "angles\n14.3 x\n14.2\n";
    case Reader::Config:
        return "A 1\nB 2\n";
    case Reader::ShiftMap:
        break;
    }
    return {};
}

} // namespace

class TestChosenReaders : public QObject
{
    Q_OBJECT

private slots:
    void oneFileOneVerdict_data();
    void oneFileOneVerdict();
    void lineTooLongEndsTheReading_data();
    void lineTooLongEndsTheReading();
    void notTextIsReadNoFurther_data();
    void notTextIsReadNoFurther();

private:
    QTemporaryDir m_dir;
};

void TestChosenReaders::oneFileOneVerdict_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("state");       // as every reader judges it
    QTest::addColumn<bool>("givesNothing"); // as every reader, whatever its entries
    using S = FileYield::State;
    QTest::newRow("one CR") << QByteArray("\r") << int(S::Read) << true;
    QTest::newRow("CR LF only") << QByteArray("\r\n\r\n") << int(S::Read) << true;
    // Damaged past the bytes looked at: read line by line, where a format
    // that takes any line (a key of the configuration) finds one.
    QTest::newRow("8000 CRs, then a NUL") << QByteArray(textLookBytes, '\r') + QByteArray(1, '\0') << int(S::Read)
                                          << false;
    QTest::newRow("7999 CRs, then a NUL") << QByteArray(textLookBytes - 1, '\r') + QByteArray(1, '\0')
                                          << int(S::NotText) << true;
    QTest::newRow("0 bytes") << QByteArray() << int(S::Empty) << true;
}

// Whatever a file is chosen as, its bytes get one judgement: as the bytes it
// holds, however a reader opens it.
void TestChosenReaders::oneFileOneVerdict()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, state);
    QFETCH(bool, givesNothing);
    const QString path = m_dir.filePath(QStringLiteral("chosen"));
    QVERIFY(fixtures::writeFile(path, bytes));
    const MessageCapture quiet;
    for (const auto &[reader, name] : readers) {
        const FileYield yield = readAs(reader, path);
        QVERIFY2(int(yield.state) == state, name);
        if (givesNothing)
            QVERIFY2(yield.givesNothing(), name);
    }
}

void TestChosenReaders::lineTooLongEndsTheReading_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<bool>("afterGoodLines");
    for (const auto &[reader, name] : readers) {
        if (reader == Reader::ShiftMap) // a grid of values, not lines: tst_empfile
            continue;
        QTest::addRow("%s, at the start", name) << int(reader) << false;
        QTest::addRow("%s, after good lines", name) << int(reader) << true;
    }
}

// A line that never ends (its text, then 8 MiB of NUL bytes, as a sparse file
// of any size holds) ends the reading: the file gives nothing, or what was
// read before it as a file that falls short, and no more of it is read than
// the bound on a line.
void TestChosenReaders::lineTooLongEndsTheReading()
{
    QFETCH(int, reader);
    QFETCH(bool, afterGoodLines);
    const QByteArray before = afterGoodLines ? twoGoodLines(Reader(reader)) : QByteArray();
    // Text past the bytes the judgement looks at: the file is text.
    const QByteArray head = before + QByteArray(textLookBytes + 1000, 'x');
    const QString path = m_dir.filePath(QStringLiteral("endless"));
    const qint64 size = qint64(8) << 20;
    QVERIFY(writeSparseFile(path, head, size));

    const MessageCapture log;
    qint64 read = -1;
    const FileYield yield = readCounted(Reader(reader), path, read);
    QVERIFY(read >= 0);

    QCOMPARE(yield.state, FileYield::State::Read);
    const qint64 lineNo = before.count('\n') + 1;
    QCOMPARE(yield.longLine, lineNo);
    QCOMPARE(yield.entries, qsizetype(afterGoodLines ? 2 : 0));
    QCOMPARE(yield.verdict(), afterGoodLines ? FileYield::Verdict::FallsShort : FileYield::Verdict::GivesNothing);
    QVERIFY(log.messages().contains(
        QStringLiteral("Line %1 longer than 1048576 bytes, the rest is not read: \"%2\"").arg(lineNo).arg(path)));
    // The bound and a line end, and what a buffered read takes beyond them.
    QVERIFY2(read <= maxTextLineBytes + 64 * 1024, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
}

void TestChosenReaders::notTextIsReadNoFurther_data()
{
    QTest::addColumn<int>("reader");
    for (const auto &[reader, name] : readers) {
        if (reader != Reader::ShiftMap) // not judged as text: its header is bounded (tst_empfile)
            QTest::addRow("%s", name) << int(reader);
    }
}

// A file with a NUL among its first bytes (an image chosen by mistake) gives
// nothing, and is not read on past that look: 4 MiB of lines that the reader
// would take come after the NUL.
void TestChosenReaders::notTextIsReadNoFurther()
{
    QFETCH(int, reader);
    const QByteArray lines = twoGoodLines(Reader(reader));
    const QByteArray bytes = QByteArray(1, '\0') + "\n" + lines.repeated(int((qint64(4) << 20) / lines.size()));
    const QString path = m_dir.filePath(QStringLiteral("image"));
    QVERIFY(fixtures::writeFile(path, bytes));

    const MessageCapture quiet;
    qint64 read = -1;
    const FileYield yield = readCounted(Reader(reader), path, read);
    QVERIFY(read >= 0);

    QCOMPARE(yield.state, FileYield::State::NotText);
    QVERIFY(yield.givesNothing());
    // The look at the first bytes, and what a buffered read takes beyond it.
    QVERIFY2(read <= textLookBytes + 64 * 1024, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
}

QTEST_GUILESS_MAIN(TestChosenReaders)
#include "tst_chosenreaders.moc"
