/*
 * Tests readLinkRequest, which turns one line into a LinkRequest. Its kind says whether the line
 * was accepted, ignored, refused or a name, and it carries the command word, its id and the
 * commands to run. The tests also cover the two checks it rests on: isRemotePathAllowed for file
 * and folder arguments, and isPlainNameComponent for run tags. Accepted lines are compared for
 * their exact command lists. Lines not taken are checked only for their kind, an empty command
 * list and, on refusal, a reason. Paths are checked against a fixed data root, and against other
 * roots where the root itself decides.
 */
#include "batch/cmdtables.h"
#include "remote/linkrequest.h"
#include "support/messagecapture.h"

#include <QtTest>

// What the line server takes from a controlling program: exactly its three
// requests and "myName", with arguments that stay within plain local files.
class TestLinkRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void accepted_data();
    void accepted();
    void notTaken_data();
    void notTaken();
    void names_data();
    void names();
    void paths_data();
    void paths();
    void tags_data();
    void tags();
};

namespace {
// This is the value $DataRoot$ stands for here. It is absolute and single-slashed, so paths
// starting with $DataRoot$ pass on the variable alone.
const QString root = QStringLiteral("/data/beam");
}

void TestLinkRequest::initTestCase()
{
    // The command tables are set up once, before any row reads a request.
    initCmdTables();
}

void TestLinkRequest::accepted_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("cmds");
    const QString sel0 = QStringLiteral("select_disp_image 0");
    const QString sel3 = QStringLiteral("select_disp_image 3");
    // A load comes out as select_disp_image 0 followed by the command, while a run comes out as
    // the command followed by select_disp_image 3. The ids are 4 for a load, 6 for a pattern load
    // and 101 for a run.
    QTest::newRow("load files") << QByteArray("load_I1_files NEW /d/a.tif /d/b.tif") << 4 << "load_I1_files"
                                << QStringList{sel0, "load_I1_files NEW /d/a.tif /d/b.tif"};
    // The command word matches in any case and is passed on as sent, and the mode word keeps
    // whatever case it arrived in.
    QTest::newRow("capitals, spelled as sent")
        << QByteArray("LOAD_I1_FILES new /d/a.tif") << 4 << "LOAD_I1_FILES" << QStringList{sel0, "LOAD_I1_FILES new /d/a.tif"};
    // Tabs and runs of blanks become single spaces, and the trailing CR, which LineBuffer leaves
    // in a line, goes away with the edge blanks.
    QTest::newRow("white space and CR simplified")
        << QByteArray("  load_I1_files\tNEW   /d/a.tif \r") << 4 << "load_I1_files"
        << QStringList{sel0, "load_I1_files NEW /d/a.tif"};
    QTest::newRow("comment dropped") << QByteArray("load_I1_files NEW /d/a.tif # the first") << 4
                                     << "load_I1_files" << QStringList{sel0, "load_I1_files NEW /d/a.tif"};
    // A # inside double quotes is part of the file name, and the quotes stay in the command.
    QTest::newRow("quoted # kept") << QByteArray("load_I1_files NEW \"/d/run #1/a.tif\"") << 4 << "load_I1_files"
                                   << QStringList{sel0, "load_I1_files NEW \"/d/run #1/a.tif\""};
    QTest::newRow("trailing backslash stripped")
        << QByteArray("load_I1_files NEW /d/a.tif \\") << 4 << "load_I1_files"
        << QStringList{sel0, "load_I1_files NEW /d/a.tif"};
    // The backslash words and the comment are all removed, leaving the run with its tag.
    QTest::newRow("backslashes and comment stripped")
        << QByteArray("analyzer_exec_2da T1 \\ \\\\ # go") << 101 << "analyzer_exec_2da"
        << QStringList{"analyzer_exec_2da T1", sel3};
    // A load with no files, or with only the mode word, is still accepted as written. The file
    // checks apply only to the files given.
    QTest::newRow("no files") << QByteArray("load_I1_files") << 4 << "load_I1_files"
                              << QStringList{sel0, "load_I1_files"};
    QTest::newRow("mode word only") << QByteArray("load_I1_files NEW") << 4 << "load_I1_files"
                                    << QStringList{sel0, "load_I1_files NEW"};
    QTest::newRow("data root") << QByteArray("load_I1_files NEW $DataRoot$/s1/a.tif") << 4 << "load_I1_files"
                               << QStringList{sel0, "load_I1_files NEW $DataRoot$/s1/a.tif"};
    QTest::newRow("pattern") << QByteArray("load_I1_files_of_pattern NEW /d/scan/ *.tif *.tiff") << 6
                             << "load_I1_files_of_pattern"
                             << QStringList{sel0, "load_I1_files_of_pattern NEW /d/scan/ *.tif *.tiff"};
    QTest::newRow("run") << QByteArray("analyzer_exec_2da") << 101 << "analyzer_exec_2da"
                         << QStringList{"analyzer_exec_2da", sel3};
    QTest::newRow("run with tag") << QByteArray("analyzer_exec_2da T1-a.b") << 101 << "analyzer_exec_2da"
                                  << QStringList{"analyzer_exec_2da T1-a.b", sel3};
    // The line is read as UTF-8, so the tag arrives as the letters it encodes rather than as
    // separate bytes.
    QTest::newRow("run, tag in UTF-8") << QByteArray("analyzer_exec_2da \xe8\xa9\xa6\xe6\x96\x99") << 101
                                       << "analyzer_exec_2da"
                                       << QStringList{QString::fromUtf8("analyzer_exec_2da 試料"), sel3};
}

void TestLinkRequest::accepted()
{
    QFETCH(QByteArray, line);
    QFETCH(int, id);
    QFETCH(QString, word);
    QFETCH(QStringList, cmds);
    // This holds the messages the reader writes; these rows do not look at them.
    MessageCapture quiet;
    const LinkRequest r = readLinkRequest(line, root);
    QCOMPARE(r.kind, LinkRequest::Accepted);
    QCOMPARE(int(r.id), id);
    QCOMPARE(r.word, word);
    QCOMPARE(r.cmds, cmds);
}

void TestLinkRequest::notTaken_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");
    const int ignored = LinkRequest::Ignored;
    const int refused = LinkRequest::Refused;
    // Empty, blank, comment-only and backslash-only lines are Ignored, and these rows need no
    // reason.
    QTest::newRow("empty") << QByteArray() << ignored;
    QTest::newRow("blank") << QByteArray(" \t\r") << ignored;
    QTest::newRow("comment") << QByteArray("# load_I1_files NEW /d/a.tif") << ignored;
    QTest::newRow("backslash alone") << QByteArray("\\") << ignored;
    // Any other word asks for something the server does not do.
    QTest::newRow("control word") << QByteArray(":end") << refused;
    QTest::newRow("loop") << QByteArray(":for i x 1 3") << refused;
    QTest::newRow("let") << QByteArray(":let DataRoot //host/share") << refused;
    QTest::newRow("other command") << QByteArray("quit") << refused;
    QTest::newRow("save command") << QByteArray("save_image /tmp/x.png") << refused;
    // Near relatives of the accepted words are refused by name, and a word glued to a path is not
    // split off from it.
    QTest::newRow("I0 load") << QByteArray("load_I0_files NEW /d/a.tif") << refused;
    QTest::newRow("other run word") << QByteArray("analyzer_exec_LCF") << refused;
    QTest::newRow("unknown word") << QByteArray("load_files NEW /d/a.tif") << refused;
    QTest::newRow("word glued to its argument") << QByteArray("load_I1_files/d/a.tif") << refused;
    // myName is matched only in this exact spelling, unlike the command words.
    QTest::newRow("name in other case") << QByteArray("myname x") << refused;
    QTest::newRow("look-alike letter") << QByteArray("load_\xc4\xb1" "1_files NEW /d/a.tif") << refused;
    // Every file argument must pass isRemotePathAllowed, so one bad file, even the second, refuses
    // the whole line. $x$ is refused where $DataRoot$ would be taken.
    QTest::newRow("UNC file") << QByteArray("load_I1_files NEW \\\\host\\share\\a.tif") << refused;
    QTest::newRow("UNC, slashes") << QByteArray("load_I1_files NEW //host/share/a.tif") << refused;
    QTest::newRow("device path") << QByteArray("load_I1_files NEW \\\\?\\C:\\a.tif") << refused;
    QTest::newRow("relative file") << QByteArray("load_I1_files NEW a.tif") << refused;
    QTest::newRow("second file relative") << QByteArray("load_I1_files NEW /d/a.tif ../b.tif") << refused;
    QTest::newRow("variable in file") << QByteArray("load_I1_files NEW /d/$x$/a.tif") << refused;
    // For a pattern load the folder is the argument that gets checked, and leaving it out is
    // refused, unlike a plain load with no files.
    QTest::newRow("pattern, UNC folder") << QByteArray("load_I1_files_of_pattern NEW //host/share/ *.tif") << refused;
    QTest::newRow("pattern, relative folder") << QByteArray("load_I1_files_of_pattern NEW scan/ *.tif") << refused;
    QTest::newRow("pattern, no folder") << QByteArray("load_I1_files_of_pattern NEW") << refused;
    // Run tags go through isPlainNameComponent, so a separator, a parent step, a drive colon or a
    // variable refuses the run.
    QTest::newRow("tag with slash") << QByteArray("analyzer_exec_2da a/b") << refused;
    QTest::newRow("tag climbing up") << QByteArray("analyzer_exec_2da ..") << refused;
    QTest::newRow("tag with backslashes") << QByteArray("analyzer_exec_2da ..\\..\\x") << refused;
    QTest::newRow("tag with drive") << QByteArray("analyzer_exec_2da C:x") << refused;
    QTest::newRow("tag as variable") << QByteArray("analyzer_exec_2da $DataRoot$") << refused;
    QTest::newRow("tag with override") << QByteArray("analyzer_exec_2da x\xe2\x80\xaegnp") << refused;
}

void TestLinkRequest::notTaken()
{
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    MessageCapture quiet;
    const LinkRequest r = readLinkRequest(line, root);
    QCOMPARE(int(r.kind), kind);
    // Neither an ignored nor a refused line carries commands, so nothing from it can run.
    QVERIFY(r.cmds.isEmpty());
    if (kind == LinkRequest::Refused)
        QVERIFY(!r.reason.isEmpty());
}

void TestLinkRequest::names_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("name");
    // myName takes only its first argument, with quotes removed. With no argument the line is
    // still Named, with an empty name.
    QTest::newRow("name") << QByteArray("myName ctl") << true << "ctl";
    QTest::newRow("first argument only") << QByteArray("myName ctl two") << true << "ctl";
    QTest::newRow("quoted") << QByteArray("myName \"beam line\"") << true << "beam line";
    QTest::newRow("no name empties it") << QByteArray("myName") << true << "";
    QTest::newRow("other case") << QByteArray("myname ctl") << false << "";
    QTest::newRow("capitals") << QByteArray("MYNAME ctl") << false << "";
}

void TestLinkRequest::names()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, named);
    QFETCH(QString, name);
    MessageCapture quiet;
    const LinkRequest r = readLinkRequest(line, root);
    // Rows that are not Named must leave name empty.
    QCOMPARE(r.kind == LinkRequest::Named, named);
    QCOMPARE(r.name, name);
}

void TestLinkRequest::paths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dataRoot");
    QTest::addColumn<bool>("allowed");
    // Only absolute paths with a single leading slash pass; a lone $ is an ordinary character.
    QTest::newRow("absolute") << "/data/a.tif" << root << true;
    QTest::newRow("with a dollar") << "/data/$a.tif" << root << true;
    QTest::newRow("relative") << "data/a.tif" << root << false;
    QTest::newRow("dot relative") << "./a.tif" << root << false;
    QTest::newRow("empty") << "" << root << false;
    QTest::newRow("UNC") << "\\\\host\\share\\a.tif" << root << false;
    QTest::newRow("UNC mixed") << "/\\host/share/a.tif" << root << false;
    QTest::newRow("double slash") << "//host/share/a.tif" << root << false;
    QTest::newRow("device") << "\\\\.\\PhysicalDrive0" << root << false;
    QTest::newRow("NT object") << "\\??\\C:\\a.tif" << root << false;
    // A control character anywhere in the path, NUL included, refuses it.
    QTest::newRow("control character") << QString("/data/a\u0001.tif") << root << false;
    QTest::newRow("NUL") << QString("/data/a") + QChar(0) + ".tif" << root << false;
    // $DataRoot$ is allowed only as the whole first component, alone or followed by /. It is also
    // allowed only when the root it stands for would itself pass, so a relative or UNC root
    // refuses the path.
    QTest::newRow("data root") << "$DataRoot$/a.tif" << root << true;
    QTest::newRow("data root alone") << "$DataRoot$" << root << true;
    QTest::newRow("data root glued") << "$DataRoot$x/a.tif" << root << false;
    QTest::newRow("data root relative") << "$DataRoot$/a.tif" << "rel" << false;
    QTest::newRow("data root UNC") << "$DataRoot$/a.tif" << "//host/share" << false;
    // No other $name$ is taken, and $DataRoot$ anywhere but the start is refused.
    QTest::newRow("other variable") << "$scan$/a.tif" << root << false;
    QTest::newRow("variable inside") << "/data/$scan$/a.tif" << root << false;
    QTest::newRow("data root inside") << "/x/$DataRoot$" << root << false;
}

void TestLinkRequest::paths()
{
    QFETCH(QString, path);
    QFETCH(QString, dataRoot);
    QFETCH(bool, allowed);
    QCOMPARE(isRemotePathAllowed(path, dataRoot), allowed);
}

void TestLinkRequest::tags_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain") << "T1" << true;
    QTest::newRow("dots inside") << "a.b-c_d" << true;
    // A single $ is ordinary; only a $...$ pair, as in the variable row, is refused.
    QTest::newRow("one dollar") << "a$b" << true;
    QTest::newRow("blank inside") << "a b" << true;
    // Length is limited two ways: at most maxTagLength characters, and at most 255 bytes of the
    // file name, as the comment below says.
    QTest::newRow("longest") << QString(maxTagLength, u'x') << true;
    QTest::newRow("too long") << QString(maxTagLength + 1, u'x') << false;
    // Empty, blank-only and dot-only tags are refused, and so is .. anywhere in a tag.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "  " << false;
    QTest::newRow("blanks and a dot") << " . " << false;
    // Path separators, the drive colon and control characters, DEL included, are refused.
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("colon") << "a:b" << false;
    QTest::newRow("one dot") << "." << false;
    QTest::newRow("two dots") << ".." << false;
    QTest::newRow("two dots inside") << "a..b" << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("delete") << QString("a\u007fb") << false;
    QTest::newRow("variable") << "$x$" << false;
    // Characters that make a name read otherwise than it is.
    QTest::newRow("right-to-left override") << QString("evil\u202Egnp.tif") << false;
    QTest::newRow("left-to-right mark") << QString("a\u200Eb") << false;
    QTest::newRow("right-to-left mark") << QString("a\u200Fb") << false;
    QTest::newRow("embedding") << QString("a\u202Ab") << false;
    QTest::newRow("isolate") << QString("a\u2066b\u2069") << false;
    QTest::newRow("arabic letter mark") << QString("a\u061Cb") << false;
    QTest::newRow("zero width space") << QString("a\u200Bb") << false;
    QTest::newRow("zero width no-break space") << QString("a\uFEFFb") << false;
    QTest::newRow("C1 control") << QString("a\u0085b") << false;
    QTest::newRow("line separator") << QString("a\u2028b") << false;
    // Letters of any script, and characters outside the basic plane, are accepted; only the
    // invisible or direction-changing ones above are not.
    QTest::newRow("letters of other scripts") << QString("\u8a66\u6599-\u05d0\u05d1") << true;
    QTest::newRow("beyond the basic plane") << QString("a\U0001F600") << true;
    // Measured in bytes of the file name tag.tiff, 255 at most.
    QTest::newRow("three-byte letters that fit") << QString(83, u'\u3042') << true;
    QTest::newRow("three-byte letters one too many") << QString(84, u'\u3042') << false;
    // maxTagLength letters pass the character count, as the x row shows, but fail on bytes.
    QTest::newRow("128 three-byte letters") << QString(maxTagLength, u'\u3042') << false;
    // 63 four-byte characters make 252 bytes, or 257 with .tiff.
    QTest::newRow("four-byte letters beyond the limit") << QString("\U0001F600").repeated(63) << false;
}

void TestLinkRequest::tags()
{
    QFETCH(QString, tag);
    QFETCH(bool, plain);
    QCOMPARE(isPlainNameComponent(tag), plain);
}

QTEST_GUILESS_MAIN(TestLinkRequest)
#include "tst_linkrequest.moc"
