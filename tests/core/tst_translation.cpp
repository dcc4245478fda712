/*
 * Checks that the program's Japanese catalogue is built into the resources and can be installed
 * and removed. It checks that the startup path puts both the program's texts and Qt's own into the
 * language its arguments pick, and that a missing Qt catalogue leaves the program's texts
 * translated. It also checks that the Japanese catalogue in the source tree uses one word for
 * calibration. Every check reads through QCoreApplication::translate, so each result depends on
 * which translators are installed at that moment.
 */
#include "core/translation.h"
#include "support/japanesetext.h"
#include "support/tscatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void japaneseCatalogueIsInTheResources();
    void startupTranslations_data();
    void startupTranslations();
    void missingQtCatalogueKeepsTheProgramsOwn();
    void calibrationHasOneJapaneseName();
};

void TestTranslation::japaneseCatalogueIsInTheResources()
{
    const char *source = "Show Spectrum";
    // The text must be untranslated before the install, or a translator left over from another
    // test would make the comparisons below meaningless.
    QCOMPARE(QCoreApplication::translate("Body", source), QString(source));

    QTranslator translator;
    QVERIFY(installJapaneseTranslation(*QCoreApplication::instance(), translator));
    const QString japanese = QCoreApplication::translate("Body", source);
    QVERIFY(japanese != QLatin1String(source));
    QVERIFY(japanese.contains(QStringLiteral("スペクトル")));

    // Removing the translator must bring back the source text, so later tests start without it.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(QCoreApplication::translate("Body", source), QString(source));
}

void TestTranslation::startupTranslations_data()
{
    addStartupLanguageRows();
}

// The program's texts and Qt's own (its dialogs, message boxes and standard
// buttons, by Qt's context names) speak the same language.
void TestTranslation::startupTranslations()
{
    QFETCH(QStringList, args);
    QFETCH(bool, japanese);
    // Without Qt's own Japanese catalogue the Qt contexts below cannot be translated, so the row
    // is skipped rather than failed.
    if (!qtJapaneseCatalogueInstalled())
        QSKIP(qPrintable(qtJapaneseCatalogueMissing()));

    // The object stays alive through the whole loop, and every check reads whatever it set up from
    // args.
    const StartupTranslations translations(args);

    const QList<std::pair<const char *, const char *>> texts{
        {"Body", "Show Spectrum"},
        {"QPlatformTheme", "Cancel"},
        {"QPlatformTheme", "Open"},
        {"QFileDialog", "Look in:"},
        {"QFileDialog", "Files of type:"},
        {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given."},
        {"QFileSystemModel", "Name"},
        {"QMessageBox", "Show Details..."},
        {"QProgressDialog", "Cancel"},
        {"QLineEdit", "&Copy"},
    };
    for (const auto &[context, source] : texts) {
        const QString text = QCoreApplication::translate(context, source);
        if (japanese)
            QVERIFY2(containsJapanese(text), qPrintable(QStringLiteral("%1: %2").arg(context, text)));
        else
            QCOMPARE(text, QString::fromUtf8(source));
    }
}

void TestTranslation::missingQtCatalogueKeepsTheProgramsOwn()
{
    const QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QTranslator program, qt;
    // An empty folder stands where Qt's catalogue is sought; the debug message naming that path
    // must appear, or the test fails.
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("Qt's Japanese catalogue qtbase_ja not found in \"%1\"")
                                        .arg(empty.path())));
    installTranslations(*QCoreApplication::instance(), false, program, qt, empty.path());
    QVERIFY(containsJapanese(QCoreApplication::translate("Body", "Show Spectrum")));
    // Qt's text stays English while the program's own text is Japanese.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// The calibration window calls itself 校正: every text that speaks of
// calibration says so too, and none uses the other word for it.
void TestTranslation::calibrationHasOneJapaneseName()
{
    TsCatalogue catalogue;
    // Reads the .ts source catalogue, not the installed translations; it is indexed by context,
    // then by source text, giving the translation.
    QVERIFY(readTsCatalogue(QStringLiteral(VK_SOURCE_DIR "/resources/Vendrakola_ja_JP.ts"), catalogue));
    QCOMPARE(catalogue["CalibCtrl"].value("Calibration"), QStringLiteral("エネルギー校正"));
    const QRegularExpression calibration(QStringLiteral("calib"), QRegularExpression::CaseInsensitiveOption);
    int named = 0;
    for (auto context = catalogue.cbegin(); context != catalogue.cend(); ++context) {
        for (auto it = context->cbegin(); it != context->cend(); ++it) {
            const QString where = context.key() + ": " + it.key() + " -> " + it.value();
            QVERIFY2(!it.value().contains(QStringLiteral("較正")), qPrintable(where));
            if (it.key().contains(calibration)) {
                QVERIFY2(it.value().contains(QStringLiteral("校正")), qPrintable(where));
                ++named;
            }
        }
    }
    // More than ten matches shows the search really found calibration texts, so an empty or
    // misread catalogue cannot pass.
    QVERIFY(named > 10);
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
