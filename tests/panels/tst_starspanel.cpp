/*
 * Qt Test cases for StarsPanel and its ConnectStat helper. They cover where each caption and field
 * sits in the grid, and how the label and button look for connection states 0 to 2. They also
 * cover which request signal a button click raises in each state, and how the fields and the Stars
 * client settings update each other. The last check is that the form fits its texts in English and
 * Japanese. Each slot builds its own client and panel. fieldsEditTheClient switches the current
 * directory and restores it. picture sets the Fusion style and installs, then removes, a Japanese
 * translator.
 */
#include "core/translation.h"
#include "panels/starspanel.h"
#include "support/layoutcheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The STARS settings panel: its form, the connection state on the status
// label and button, and the fields that edit the client's settings.
class TestStarsPanel : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void states_data();
    void states();
    void buttonAsksByState();
    void fieldsEditTheClient();
    void picture_data();
    void picture();
};

// Each row names a child by object name, gives the grid cell it must occupy, and optionally gives
// its text.
void TestStarsPanel::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text"); // empty for the fields, which show the client
    QTest::newRow("L11") << "L11" << 1 << 0 << "Stars:";
    QTest::newRow("L01") << "L01" << 0 << 1 << "Name on Stares";
    QTest::newRow("nameOnStarsLE") << "nameOnStarsLE" << 1 << 1 << "";
    QTest::newRow("L02") << "L02" << 0 << 2 << "Key File Name";
    QTest::newRow("keyFileLE") << "keyFileLE" << 1 << 2 << "";
    QTest::newRow("L03") << "L03" << 0 << 3 << "Host";
    QTest::newRow("hostLE") << "hostLE" << 1 << 3 << "";
    QTest::newRow("L04") << "L04" << 0 << 4 << "Port";
    QTest::newRow("portLE") << "portLE" << 1 << 4 << "";
    QTest::newRow("L05") << "L05" << 0 << 5 << "Action";
    QTest::newRow("connectB") << "connectB" << 1 << 5 << "Connect";
    QTest::newRow("L06") << "L06" << 0 << 6 << "Status";
    QTest::newRow("statusL") << "statusL" << 1 << 6 << "Disconnected";
}

void TestStarsPanel::form()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    Stars client;
    StarsPanel panel(&client);
    QCOMPARE(panel.objectName(), "Stars");
    QCOMPARE(panel.windowTitle(), "Stars Settings");
    // The grid must have zero contents margins.
    QCOMPARE(panel.gridLayout->contentsMargins(), QMargins());
    QWidget *w = panel.findChild<QWidget *>(name);
    QVERIFY(w);
    int r = -1, c = -1, rs = 0, cs = 0;
    panel.gridLayout->getItemPosition(panel.gridLayout->indexOf(w), &r, &c, &rs, &cs);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    // The text is read through the generic "text" property, so labels and the button are checked
    // alike.
    if (!text.isEmpty())
        QCOMPARE(w->property("text").toString(), text);
}

// Each row gives four strings in a fixed order: status text, status style, button text, button
// style.
void TestStarsPanel::states_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("look"); // status text and style, button text and style
    QTest::newRow("0") << 0
                       << QStringList{"Disconnected", "background-color: rgb(176, 192, 192);", "Connect",
                                      "background-color: rgb(96, 255, 181);"};
    QTest::newRow("1") << 1
                       << QStringList{"Connecting", "background-color: rgb(255, 243, 162);", "Connecting",
                                      "background-color: rgb(240, 240, 240);"};
    QTest::newRow("2") << 2
                       << QStringList{"Connected", "background-color: rgb(211, 255, 241);", "Disconnect",
                                      "background-color: rgb(255, 255, 128);"};
}

void TestStarsPanel::states()
{
    QFETCH(int, state);
    QFETCH(QStringList, look);
    QLabel label;
    QPushButton button;
    ConnectStat stat;
    stat.setWidgets(&label, &button);
    stat.setState(state);
    QCOMPARE((QStringList{label.text(), label.styleSheet(), button.text(), button.styleSheet()}), look);
    // Another value is kept, the widgets stay as they are.
    stat.setState(7);
    // state() reports the stored value even when it has no look of its own.
    QCOMPARE(stat.state(), 7);
    QCOMPARE(label.text(), look[0]);
    // Missing widgets are passed over.
    ConnectStat bare;
    bare.setState(state);
    // A ConnectStat with no widgets still stores the state.
    QCOMPARE(bare.state(), state);
}

// Trace: a click in state 0 asks to connect, and clicks in states 1 and 2 ask to disconnect,
// giving counts of 1 and 2. A null label is passed to show that only the button is needed.
void TestStarsPanel::buttonAsksByState()
{
    QPushButton button;
    ConnectStat stat;
    stat.setWidgets(nullptr, &button);
    QSignalSpy connectAsked(&stat, &ConnectStat::askConnect);
    QSignalSpy disconnectAsked(&stat, &ConnectStat::askDisconnect);
    button.click();
    stat.setState(1);
    button.click();
    stat.setState(2);
    button.click();
    QCOMPARE(connectAsked.count(), 1);
    QCOMPARE(disconnectAsked.count(), 2);
}

void TestStarsPanel::fieldsEditTheClient()
{
    // A temporary directory is made current so that files written relative to it, such as the
    // history read below, land in a throwaway place.
    QTemporaryDir dir;
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    Stars client;
    // The fields are given in this order: node name, key file, host, port.
    client.setSettings({"Vendrakola", "Vendrakola.key", "localhost", "6057"});
    StarsPanel panel(&client);
    QCOMPARE(panel.nameOnStarsLE->text(), "Vendrakola");
    QCOMPARE(panel.keyFileLE->text(), "Vendrakola.key");
    QCOMPARE(panel.hostLE->text(), "localhost");
    QCOMPARE(panel.portLE->text(), "6057");
    QCOMPARE(panel.statusL->text(), "Disconnected");

    panel.hostLE->setText("stars.example");
    emit panel.hostLE->editingFinished();
    // The same host, confirmed twice, must give only one history line, and the earlier "localhost"
    // is not recorded at all.
    emit panel.hostLE->editingFinished(); // the same host again
    panel.nameOnStarsLE->setText("node2");
    emit panel.nameOnStarsLE->editingFinished();
    QCOMPARE(client.settings().host, "stars.example");
    // Only the host is expected in the history file; the name change writes nothing there.
    QCOMPARE(client.settings().nodeName, "node2");
    QFile history(Stars::historyFile());
    QVERIFY(history.open(QIODevice::ReadOnly));
    QCOMPARE(history.readAll(), "A: stars.example\n");
    history.close();

    client.setSettings({"n", "k", "h", "1"});
    // Settings changed on the client after the panel exists must show in the panel's fields.
    QCOMPARE(panel.portLE->text(), "1");
    QDir::setCurrent(oldDir);
}

// Each language is tried with a short key file name and a long one.
void TestStarsPanel::picture_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QString>("keyFile");
    QTest::newRow("English") << false << "Vendrakola.key";
    QTest::newRow("Japanese") << true << "Vendrakola.key";
    QTest::newRow("English, long key file") << false << "/etc/stars/keys/beamline-imaging-node.key";
    QTest::newRow("Japanese, long key file") << true << "/etc/stars/keys/beamline-imaging-node.key";
}

// At the form's size or the least above it that its texts need, every caption
// and field shows its whole text, the key file's name among them.
void TestStarsPanel::picture()
{
    QFETCH(bool, japanese);
    QFETCH(QString, keyFile);
    // As start-up sets it.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QTranslator translator;
    // The translator is installed only for the Japanese rows and is removed once the panel is
    // gone.
    if (japanese)
        QVERIFY(installJapaneseTranslation(*qApp, translator));
    {
        Stars client;
        client.setSettings({"Vendrakola", keyFile, "localhost", "6057"});
        StarsPanel panel(&client);
        panel.resize(591, 37);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Screenshots are saved only when VK_SHOTS_DIR is set. The file name carries the language
        // and the key file's length, for example starspanel-en-14.png for "Vendrakola.key" and
        // starspanel-en-41.png for the long path.
        const QString out = qEnvironmentVariable("VK_SHOTS_DIR");
        if (!out.isEmpty())
            QVERIFY(panel.grab().save(QDir(out).filePath(
                QStringLiteral("starspanel-%1-%2.png").arg(japanese ? "ja" : "en").arg(keyFile.size()))));
        QCOMPARE(panel.keyFileLE->text(), keyFile);
        // layoutcheck reports one message per control whose text does not fit. Any message fails
        // the test, and all of them are joined into the failure text.
        const QStringList faults = layoutcheck::faults(&panel, layoutcheck::controls(&panel));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));
    }
    if (japanese)
        QCoreApplication::removeTranslator(&translator);
}

QTEST_MAIN(TestStarsPanel)
#include "tst_starspanel.moc"
