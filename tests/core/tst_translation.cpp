#include "core/translation.h"
#include "support/japanesetext.h"

#include <QCoreApplication>
#include <QDir>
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
};

void TestTranslation::japaneseCatalogueIsInTheResources()
{
    const char *source = "Show Spectrum";
    QCOMPARE(QCoreApplication::translate("Body", source), QString(source));

    QTranslator translator;
    QVERIFY(installJapaneseTranslation(*QCoreApplication::instance(), translator));
    const QString japanese = QCoreApplication::translate("Body", source);
    QVERIFY(japanese != QLatin1String(source));
    QVERIFY(japanese.contains(QStringLiteral("スペクトル")));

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
    if (!qtJapaneseCatalogueInstalled())
        QSKIP(qPrintable(qtJapaneseCatalogueMissing()));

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
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("Qt's Japanese catalogue qtbase_ja not found in \"%1\"")
                                        .arg(empty.path())));
    installTranslations(*QCoreApplication::instance(), false, program, qt, empty.path());
    QVERIFY(containsJapanese(QCoreApplication::translate("Body", "Show Spectrum")));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
