/*
 * Tests helpers from core/textutil.h with Qt Test: changing a file name's suffix or adding a tag,
 * formatting numbers with thousands separators, left padding and a fixed width, and reading whole
 * and decimal numbers from text. Further checks cover linear interpolation, picking a value after
 * a key out of raw bytes, and writing a timestamped debug line. Each `_data` slot builds a table
 * of inputs and expected results, and the matching slot fetches one row and compares a single
 * call.
 */
#include "core/textutil.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>

class TestTextUtil : public QObject
{
    Q_OBJECT

private slots:
    void changeSuffix_data();
    void changeSuffix();
    void relativeNamesUseWorkingFolder();
    void fileNameWithTag_data();
    void fileNameWithTag();
    void thousands_data();
    void thousands();
    void padLeft_data();
    void padLeft();
    void numberInWidth_data();
    void numberInWidth();
    void numbersOfText_data();
    void numbersOfText();
    void isIntegerOne_data();
    void isIntegerOne();
    void isIntegerAbove_data();
    void isIntegerAbove();
    void linInterpolate_data();
    void linInterpolate();
    void valueOfKey_data();
    void valueOfKey();
    void debugWithTime();
};

void TestTextUtil::changeSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("expected");

    // With keep true an existing suffix stays and only a missing one is added. A trailing dot
    // counts as no suffix, so "/a/b." becomes "/a/b.png", and only the text after the last dot is
    // replaced.
    QTest::newRow("keep existing") << "/a/b.dat" << "png" << true << "/a/b.dat";
    QTest::newRow("replace") << "/a/b.dat" << "png" << false << "/a/b.png";
    QTest::newRow("keep without suffix") << "/a/b" << "png" << true << "/a/b.png";
    QTest::newRow("only last dot") << "/a/x.tar.gz" << "png" << false << "/a/x.tar.png";
    QTest::newRow("dot at end") << "/a/b." << "png" << true << "/a/b.png";
}

void TestTextUtil::changeSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(bool, keep);
    QFETCH(QString, expected);
    QCOMPARE(::changeSuffix(name, suffix, keep, true), expected);
    // The last argument picks the full path or the file name alone, and the short form must equal
    // the name part of the full one.
    QCOMPARE(::changeSuffix(name, suffix, keep, false), QFileInfo(expected).fileName());
}

void TestTextUtil::relativeNamesUseWorkingFolder()
{
    // A relative name comes back resolved against the current working folder, for both
    // changeSuffix and fileNameWithTag.
    QCOMPARE(::changeSuffix("x.tar.gz", "png", false, true), QDir::current().filePath("x.tar.png"));
    QCOMPARE(::fileNameWithTag("sub/b.dat", "3", true), QDir::current().filePath("sub/b-3.dat"));
}

void TestTextUtil::fileNameWithTag_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");

    // The tag goes before the last dot after a hyphen, and without a suffix the dot is still
    // written: "/a/b" with "3" becomes "/a/b-3.".
    QTest::newRow("with suffix") << "/a/b.dat" << "3" << "/a/b-3.dat";
    QTest::newRow("without suffix keeps the dot") << "/a/b" << "3" << "/a/b-3.";
    QTest::newRow("two dots") << "/a/b.c.dat" << "I0" << "/a/b.c-I0.dat";
}

void TestTextUtil::fileNameWithTag()
{
    QFETCH(QString, name);
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    QCOMPARE(::fileNameWithTag(name, tag, true), expected);
}

void TestTextUtil::thousands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Commas go only into the run of integer digits. Digits after a point or an 'e' are left
    // alone, a sign or leading blanks stay in front, and text that is not a number passes through
    // unchanged.
    QTest::newRow("integer") << "1234567" << "1,234,567";
    QTest::newRow("fraction untouched") << "1234.5678" << "1,234.5678";
    QTest::newRow("short") << "123.45" << "123.45";
    QTest::newRow("eight digits") << "12345678.9" << "12,345,678.9";
    QTest::newRow("exact thousand") << "1000" << "1,000";
    QTest::newRow("negative short") << "-123" << "-123";
    QTest::newRow("negative") << "-1234" << "-1,234";
    QTest::newRow("negative long") << "-123456" << "-123,456";
    QTest::newRow("exponent untouched") << "1e+06" << "1e+06";
    QTest::newRow("exponent with mantissa") << "1234e+06" << "1,234e+06";
    QTest::newRow("leading blanks") << "  1234.50" << "  1,234.50";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("not a number") << "nan" << "nan";
}

void TestTextUtil::thousands()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(withThousandsSeparators(text), expected);
}

void TestTextUtil::padLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    // padLeft fills on the left up to the width and never shortens, so a width at or below the
    // text length, even a negative one, returns the text as it is.
    QTest::newRow("padded") << "7" << 3 << "007";
    QTest::newRow("never cut") << "1234" << 3 << "1234";
    QTest::newRow("exact") << "123" << 3 << "123";
    QTest::newRow("negative width") << "1" << -2 << "1";
}

void TestTextUtil::padLeft()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(::padLeft(text, width, u'0'), expected);
}

void TestTextUtil::numberInWidth_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    const double inf = std::numeric_limits<double>::infinity();
    // Rows read as value, width in characters and expected text. Plain forms are cut rather than
    // rounded: 0.987654 in 5 gives "0.987", not "0.988", and 12345.6 in 6 drops the point to give
    // "12345". Exponent forms are rounded and lose the '+' and leading zeros of the exponent:
    // 9.87654e-05 becomes "9.9e-5" in 6 and "1e-4" in 5. When no form fits, the shortest is
    // returned over the width, so 1e-100 in 4 gives "1e-100".
    QTest::newRow("fits") << 0.5 << 6 << "0.5";
    QTest::newRow("one") << 1.0 << 6 << "1";
    QTest::newRow("fraction cut to four digits") << 0.123456789 << 6 << "0.1234";
    QTest::newRow("fraction cut, five wide") << 0.987654 << 5 << "0.987";
    QTest::newRow("no point left hanging") << 12345.6 << 6 << "12345";
    QTest::newRow("integer part too wide") << 123456.7 << 5 << "1.2e5";
    QTest::newRow("small score") << 9.87654e-05 << 6 << "9.9e-5";
    QTest::newRow("small score, five wide") << 9.87654e-05 << 5 << "1e-4";
    QTest::newRow("exponent that fits as it is") << 1e-05 << 5 << "1e-05";
    QTest::newRow("large") << 1234567.0 << 6 << "1.23e6";
    QTest::newRow("negative small") << -2.5e-07 << 7 << "-2.5e-7";
    QTest::newRow("negative fraction") << -0.123456 << 5 << "-0.12";
    QTest::newRow("nothing fits: shortest, whole") << 1e-100 << 4 << "1e-100";
    QTest::newRow("not a number") << std::nan("") << 5 << "nan";
    QTest::newRow("infinite") << -inf << 5 << "-inf";
}

void TestTextUtil::numberInWidth()
{
    QFETCH(double, value);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(::numberInWidth(value, width), expected);
}

// The one reader of numbers in text: a partial number is a whole number
// nowhere, and a real number everywhere as what it reads as; a word is none.
void TestTextUtil::numbersOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<qint64>("wholeValue");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<double>("decimalValue");
    // wholeNumberOf takes only an optional sign, digits and surrounding blanks. decimalNumberOf
    // also takes points and exponents. Trailing letters or a comma make both fail, and twenty
    // nines overflow qint64, so only the decimal reader gives 1e20.
    QTest::newRow("whole") << "12" << true << qint64(12) << true << 12.0;
    QTest::newRow("signs and blanks") << " -3 " << true << qint64(-3) << true << -3.0;
    QTest::newRow("trailing dot") << "2." << false << qint64(0) << true << 2.0;
    QTest::newRow("leading dot") << ".5" << false << qint64(0) << true << 0.5;
    QTest::newRow("exponent") << "1e2" << false << qint64(0) << true << 100.0;
    QTest::newRow("fraction") << "60.5" << false << qint64(0) << true << 60.5;
    QTest::newRow("word") << "abc" << false << qint64(0) << false << 0.0;
    QTest::newRow("number then word") << "12abc" << false << qint64(0) << false << 0.0;
    QTest::newRow("empty") << "" << false << qint64(0) << false << 0.0;
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << false << qint64(0) << true << 1e20;
    QTest::newRow("comma") << "1,5" << false << qint64(0) << false << 0.0;
}

void TestTextUtil::numbersOfText()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(bool, decimal);
    const std::optional<qint64> w = wholeNumberOf(text);
    QCOMPARE(w.has_value(), whole);
    // Values are compared only when a number was read; failing rows carry 0 in those columns, and
    // it is never checked.
    if (w)
        QTEST(*w, "wholeValue");
    const std::optional<double> d = decimalNumberOf(text);
    QCOMPARE(d.has_value(), decimal);
    if (d)
        QTEST(*d, "decimalValue");
}

void TestTextUtil::isIntegerOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    // The integer 1 matches even with leading zeros or a plus sign, while "1.0" is not an integer
    // and fails.
    QTest::newRow("1") << "1" << true;
    QTest::newRow("leading zero") << "01" << true;
    QTest::newRow("plus sign") << "+1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("decimal") << "1.0" << false;
    QTest::newRow("word") << "yes" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTextUtil::isIntegerOne()
{
    QFETCH(QString, text);
    QFETCH(bool, on);
    QCOMPARE(::isIntegerOne(text), on);
}

void TestTextUtil::isIntegerAbove_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("above");
    // The comparison is strict, so 1000000 itself is false. Text beyond 64 bits still counts as
    // above, and negative, exponent, word and empty text are false.
    QTest::newRow("at the bound") << "1000000" << false;
    QTest::newRow("one above") << "1000001" << true;
    QTest::newRow("plus sign and blanks") << " +2000000000 " << true;
    QTest::newRow("leading zeros") << "0001000000" << false;
    QTest::newRow("beyond 32 bits") << "99999999999" << true;
    QTest::newRow("beyond 64 bits") << "99999999999999999999999" << true;
    QTest::newRow("negative") << "-99999999999" << false;
    QTest::newRow("decimal") << "2e9" << false;
    QTest::newRow("word") << "many" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTextUtil::isIntegerAbove()
{
    QFETCH(QString, text);
    QFETCH(bool, above);
    QCOMPARE(::isIntegerAbove(text, 1000000), above);
}

void TestTextUtil::linInterpolate_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("x0");
    QTest::addColumn<double>("y0");
    QTest::addColumn<double>("x1");
    QTest::addColumn<double>("y1");
    QTest::addColumn<double>("expected");

    // The line through (x0,y0) and (x1,y1) is extended outside the interval: x=4 gives 10 +
    // (4-1)*10 = 40. When x0 equals x1, the mean of y0 and y1 is expected whatever x is: (1+3)/2 =
    // 2.
    QTest::newRow("inside") << 1.5 << 1.0 << 10.0 << 2.0 << 20.0 << 15.0;
    QTest::newRow("extrapolate below") << 0.0 << 1.0 << 10.0 << 2.0 << 20.0 << 0.0;
    QTest::newRow("extrapolate above") << 4.0 << 1.0 << 10.0 << 2.0 << 20.0 << 40.0;
    QTest::newRow("equal abscissae give the mean") << 99.0 << 2.0 << 1.0 << 2.0 << 3.0 << 2.0;
}

void TestTextUtil::linInterpolate()
{
    QFETCH(double, x);
    QFETCH(double, x0);
    QFETCH(double, y0);
    QFETCH(double, x1);
    QFETCH(double, y1);
    QFETCH(double, expected);
    QCOMPARE(::linInterpolate(x, x0, y0, x1, y1), expected);
}

void TestTextUtil::valueOfKey_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // The key is found anywhere in the raw bytes, and the value runs up to the separator or the
    // end, untrimmed. With the key absent, the default "0.1" comes back. The last row is given an
    // explicit 21-byte length so its leading NUL does not end the array.
    QTest::newRow("between others") << QByteArray("Mode=1,ExposureTime=0.5,Gain=2") << "0.5";
    QTest::newRow("at the end") << QByteArray("ExposureTime=0.5") << "0.5";
    QTest::newRow("not trimmed") << QByteArray("ExposureTime= 2 ,x") << " 2 ";
    QTest::newRow("empty value") << QByteArray("ExposureTime=,x") << "";
    QTest::newRow("missing key") << QByteArray("Mode=1,Gain=2") << "0.1";
    QTest::newRow("binary around") << QByteArray("\0\1ExposureTime=1.25,\xff", 21) << "1.25";
}

void TestTextUtil::valueOfKey()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(::valueOfKey(bytes, "ExposureTime=", ',', "0.1"), expected);
}

void TestTextUtil::debugWithTime()
{
    // Only the shape of the line is fixed: the text, a space, six digits and a time with
    // milliseconds, whose values change with every run.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^progress \\d{6} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
    ::debugWithTime("progress");
}

QTEST_GUILESS_MAIN(TestTextUtil)
#include "tst_textutil.moc"
