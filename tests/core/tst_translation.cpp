#include "core/translation.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void japaneseCatalogueIsInTheResources();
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

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
