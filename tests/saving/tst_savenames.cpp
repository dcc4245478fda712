/*
 * Table-driven QtTest cases for SaveNames, which derives the names of saved files from a name the
 * user chose. They also cover its checks that a name has a usable base and that a tag can go into
 * a name. Each names row carries a Derive, a std::function from the given name to the derived
 * name, so one slot tests every derivation. Small lambdas bind the numbers or tags each derivation
 * needs.
 */
#include "saving/savenames.h"

#include <QDir>
#include <QtTest>

#include <functional>

class TestSaveNames : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void relativeNamesAreAbsolute();
    void fileBase_data();
    void fileBase();
    void plainComponent_data();
    void plainComponent();
};

using Derive = std::function<QString(const QString &)>;
// Registers Derive so std::function objects can be QTest data columns.
Q_DECLARE_METATYPE(Derive)

void TestSaveNames::names_data()
{
    QTest::addColumn<Derive>("derive");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");

    // Each helper captures n by value, so the Derive it returns stays valid after the helper
    // returns.
    const auto tiff = [](int n) { return Derive([n](const QString &f) { return SaveNames::mapTiff(f, n); }); };
    const auto text = [](int n) { return Derive([n](const QString &f) { return SaveNames::mapText(f, n); }); };
    const auto bar = [](int n) { return Derive([n](const QString &f) { return SaveNames::mapColorBar(f, n); }); };
    QTest::newRow("map tiff") << tiff(0) << "/data/map.tif" << "/data/map-0.tif";
    // The map TIFF takes the base name, a dash, the number and .tif, dropping whatever suffix was
    // given.
    QTest::newRow("map tiff drops other suffix") << tiff(2) << "/data/map.dat" << "/data/map-2.tif";
    QTest::newRow("map tiff without suffix") << tiff(0) << "/data/map" << "/data/map-0.tif";
    // Only the last suffix is dropped, so a.b.tif keeps a.b.
    QTest::newRow("map tiff two dots") << tiff(1) << "/data/a.b.tif" << "/data/a.b-1.tif";
    QTest::newRow("map text") << text(0) << "/data/map.tif" << "/data/map-0.dat";
    QTest::newRow("map colour bar") << bar(0) << "/data/map.tif" << "/data/map-0--cBar.tif";
    // A name whose suffix gives no picture format: the bar takes the map's.
    QTest::newRow("map colour bar without suffix") << bar(0) << "/data/map" << "/data/map-0--cBar.tif";
    // A suffix that is not a picture format, .dat here, gives way to .tif; .png is kept.
    QTest::newRow("map colour bar of a text name") << bar(3) << "/data/map.dat" << "/data/map-3--cBar.tif";
    // Here .b counts as the suffix and is dropped, leaving a.
    QTest::newRow("map colour bar two dots") << bar(1) << "/data/a.b" << "/data/a-1--cBar.tif";
    QTest::newRow("map colour bar as png") << bar(0) << "/data/map.png" << "/data/map-0--cBar.png";

    const Derive view = SaveNames::viewPicture;
    // A view picture without a suffix gets .png, while a given picture suffix is kept.
    QTest::newRow("view without suffix") << view << "/data/v" << "/data/v.png";
    QTest::newRow("view keeps jpg") << view << "/data/v.jpg" << "/data/v.jpg";
    const auto num = [](const QString &n) {
        return Derive([n](const QString &f) { return SaveNames::viewPictureWithNumber(f, n); });
    };
    QTest::newRow("view numbered") << num("007") << "/data/v.png" << "/data/v-007.png";
    QTest::newRow("view numbered without suffix") << num("3") << "/data/v" << "/data/v-3.png";
    QTest::newRow("view colour bar") << Derive(SaveNames::viewColorBar) << "/data/v.png" << "/data/v-cBar.png";
    QTest::newRow("view colour bar jpg") << Derive(SaveNames::viewColorBar) << "/data/v.jpg" << "/data/v-cBar.jpg";
    // The info file replaces the picture's suffix with .info.
    QTest::newRow("image info") << Derive(SaveNames::imageInfo) << "/data/v.png" << "/data/v.info";
    const auto ref = [](int r, int t) {
        return Derive([r, t](const QString &f) { return SaveNames::referenceMap(f, r, t); });
    };
    // Reference map names carry both numbers, r then t, and default to .png as well.
    QTest::newRow("reference map") << ref(2, 1) << "/data/all.png" << "/data/all-2-1.png";
    QTest::newRow("reference map without suffix") << ref(0, 0) << "/data/allrefs" << "/data/allrefs-0-0.png";
    QTest::newRow("reference map keeps jpg") << ref(1, 0) << "/data/all.jpg" << "/data/all-1-0.jpg";
    // Screen and spectra names replace any suffix with .png and .dat.
    QTest::newRow("screen replaces suffix") << Derive(SaveNames::screenPicture) << "/data/s.dat" << "/data/s.png";
    QTest::newRow("spectra replaces suffix") << Derive(SaveNames::spectraFile) << "/data/spectra.txt"
                                             << "/data/spectra.dat";
    QTest::newRow("spectra without suffix") << Derive(SaveNames::spectraFile) << "/data/spectra"
                                            << "/data/spectra.dat";
}

void TestSaveNames::names()
{
    QFETCH(Derive, derive);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QCOMPARE(derive(given), expected);
}

void TestSaveNames::relativeNamesAreAbsolute()
{
    // A relative name is resolved against the current directory.
    QCOMPARE(SaveNames::screenPicture(QStringLiteral("s.dat")), QDir::current().absoluteFilePath("s.png"));
}

void TestSaveNames::fileBase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("base");

    QTest::newRow("plain") << "map" << true;
    QTest::newRow("with suffix and folder") << "/a/map.png" << true;
    QTest::newRow("into the folder above") << "../map.png" << true;
    // A base after a leading dot counts, but a name that is only a suffix, or blank before one,
    // does not.
    QTest::newRow("a dot before the base") << ".m.png" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << " " << false;
    QTest::newRow("folder") << "sub/" << false;
    QTest::newRow("bare suffix") << ".png" << false;
    QTest::newRow("blank before the suffix") << " .png" << false;
    // These gave "..png", ".-0.tif" and "..emp", or names in the folder above.
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("dots before the suffix") << "..png" << false;
    QTest::newRow("last component dot") << "sub/." << false;
    QTest::newRow("last component dot dot") << "sub/.." << false;
    QTest::newRow("absolute, dot dot") << "/a/b/.." << false;
}

void TestSaveNames::fileBase()
{
    QFETCH(QString, name);
    QFETCH(bool, base);
    QCOMPARE(SaveNames::hasFileBase(name), base);
}

void TestSaveNames::plainComponent_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<bool>("plain");
    QTest::newRow("word") << "T1" << true;
    // Blanks and single dots inside a word are allowed.
    QTest::newRow("blank inside") << "a b" << true;
    QTest::newRow("dot inside") << "a.b" << true;
    QTest::newRow("empty") << "" << false;
    // These named files "m-  .dat" and the like: a tag nobody can tell apart.
    QTest::newRow("blanks only") << "  " << false;
    QTest::newRow("tab") << "\t" << false;
    QTest::newRow("blank and dot") << " . " << false;
    QTest::newRow("dot") << "." << false;
    // Two dots in a row, or a slash, make a component unusable.
    QTest::newRow("dot dot inside") << "a..b" << false;
    QTest::newRow("slash") << "a/b" << false;
}

void TestSaveNames::plainComponent()
{
    QFETCH(QString, component);
    QFETCH(bool, plain);
    QCOMPARE(SaveNames::isPlainComponent(component), plain);
}

QTEST_GUILESS_MAIN(TestSaveNames)
#include "tst_savenames.moc"
