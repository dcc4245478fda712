/*
 * Checks the text handling of batch files as pure functions, one data table each: decodeBatchFile
 * turns bytes into text and notes any Latin-1 fallback, batchEditorText makes the lines shown in
 * the editor, batchFileBytes makes the saved bytes with the header, and batchFileSaveName picks
 * the saved name.
 */
#include "batch/batchfile.h"

#include "support/messagecapture.h"

#include <QDir>
#include <QtTest>

// The text form of batch files: decoding, the editor's lines, the saved bytes.
class TestBatchFile : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void editorText_data();
    void editorText();
    void fileBytes_data();
    void fileBytes();
    void saveName_data();
    void saveName();
};

void TestBatchFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The latin1 column says whether a message naming "Latin-1" and the file name must appear.
    QTest::addColumn<bool>("latin1");

    QTest::newRow("ascii") << QByteArray("seek_image 1\n") << "seek_image 1\n" << false;
    QTest::newRow("utf-8") << QByteArray("save_image \"C:/\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf/a.png\"")
                           << QStringLiteral("save_image \"C:/\u30c7\u30fc\u30bf/a.png\"") << false;
    // Bytes that are not valid UTF-8 make the text decode as Latin-1, with a message.
    QTest::newRow("latin-1") << QByteArray("save_image C:/M\xfcller/a.png") << QStringLiteral("save_image C:/M\u00fcller/a.png")
                             << true;
    // A UTF-8 sequence cut off at the end counts as invalid, so each byte becomes one Latin-1
    // character.
    QTest::newRow("cut utf-8 sequence") << QByteArray("a \xe3\x83") << QStringLiteral("a \u00e3\u0083") << true;
    QTest::newRow("byte-order mark dropped") << QByteArray("\xef\xbb\xbfseek_image 1") << "seek_image 1" << false;
    QTest::newRow("empty") << QByteArray() << QString() << false;
}

void TestBatchFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, latin1);
    MessageCapture capture;
    QTEST(decodeBatchFile(bytes, QStringLiteral("x.bat")), "text");
    // All captured messages are searched together, so a note of any level counts.
    const bool noted = capture.messages().join(u'\n').contains(QStringLiteral("Latin-1"));
    QCOMPARE(noted, latin1);
    if (latin1)
        QVERIFY(capture.messages().join(u'\n').contains(QStringLiteral("x.bat")));
}

void TestBatchFile::editorText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("editor");

    QTest::newRow("lf") << "a\nb\n" << "a\nb\n";
    // CRLF line ends become LF, and a missing last line end is added; a lone CR stays inside its
    // line.
    QTest::newRow("crlf") << "a\r\nb\r\n" << "a\nb\n";
    QTest::newRow("no last line end") << "a\r\nb" << "a\nb\n";
    QTest::newRow("blank lines kept") << "\n\na\n\n" << "\n\na\n\n";
    QTest::newRow("lone cr stays in its line") << "a\rb\n" << "a\rb\n";
    QTest::newRow("empty") << "" << "";
}

void TestBatchFile::editorText()
{
    QFETCH(QString, file);
    QTEST(batchEditorText(file), "editor");
}

void TestBatchFile::fileBytes_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QByteArray>("bytes");

    // The header is put first unless the first line is exactly the header, so a loaded file keeps
    // one copy.
    QTest::newRow("header added") << "seek_image 1\nsave_data x" << QByteArray("## Vendrakola Batch File\nseek_image 1\nsave_data x");
    QTest::newRow("empty editor") << "" << QByteArray("## Vendrakola Batch File\n");
    QTest::newRow("loaded file keeps one header") << "## Vendrakola Batch File\nseek_image 1\n"
                                                  << QByteArray("## Vendrakola Batch File\nseek_image 1\n");
    // No line end is added after a header that stands alone.
    QTest::newRow("header alone") << "## Vendrakola Batch File" << QByteArray("## Vendrakola Batch File");
    QTest::newRow("longer first line is no header") << "## Vendrakola Batch Files\n"
                                                    << QByteArray("## Vendrakola Batch File\n## Vendrakola Batch Files\n");
    // The text is saved as UTF-8.
    QTest::newRow("utf-8") << QStringLiteral("save_image \u30c7") << QByteArray("## Vendrakola Batch File\nsave_image \xe3\x83\x87");
}

void TestBatchFile::fileBytes()
{
    QFETCH(QString, editor);
    QTEST(batchFileBytes(editor), "bytes");
}

QTEST_GUILESS_MAIN(TestBatchFile)
#include "tst_batchfile.moc"

void TestBatchFile::saveName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("saved");

    // ".bat" is added only when the file name itself has no dot; a dot in a folder name does not
    // count.
    QTest::newRow("no suffix") << "/d/script" << "/d/script.bat";
    QTest::newRow("relative, no suffix") << "script" << "script.bat";
    QTest::newRow("the batch suffix") << "/d/script.bat" << "/d/script.bat";
    QTest::newRow("a suffix of its own") << "/d/script.txt" << "/d/script.txt";
    QTest::newRow("a dot in the folder only") << "/d/v1.2/script" << "/d/v1.2/script.bat";
    // As the save dialog judges a typed name: a dot is a suffix, even last.
    QTest::newRow("a dot last") << "/d/script." << "/d/script.";
    // A path ending in a slash, or naming an existing folder, has no file name and is returned
    // unchanged.
    QTest::newRow("no file name") << "/d/" << "/d/";
    QTest::newRow("an existing folder") << QDir::tempPath() << QDir::tempPath();
}

void TestBatchFile::saveName()
{
    QFETCH(QString, given);
    QTEST(batchFileSaveName(given), "saved");
}
