/*
 * Checks how the window program reads its command line, at two levels. The table-driven test calls
 * readCommandLine inside this process and compares the exit status, the file and both output
 * streams. The other tests start the built programs as child processes in an environment without a
 * display. One of them shows that this environment really keeps the window from opening; only then
 * does it mean something that --help and --version succeed there.
 */
#include "app/CommandLine.h"

#include <QProcess>
#include <QtTest>

#include <sys/resource.h>

#include <sstream>
#include <string>
#include <vector>

using palcut::app::QtOptions;
using palcut::app::readCommandLine;

// Lets QtOptions values be stored in a test data column and fetched again. The macro specialises a
// Qt template, so it stands outside every namespace and ahead of the first use.
Q_DECLARE_METATYPE(QtOptions)

namespace {

struct Outcome {
    palcut::app::StartOptions options;
    QString out;
    QString err;
};

// Calls readCommandLine with string streams in place of the real ones, so that a message sent to
// the wrong stream shows up in a test.
Outcome read(const QStringList& arguments, QtOptions qt)
{
    std::vector<std::string> storage{"palcut"};
    for (const QString& a : arguments)
        storage.push_back(a.toStdString());
    // The pointers are taken only once `storage` is complete: a later push_back could move the
    // strings and leave earlier c_str() pointers dangling.
    std::vector<const char*> argv;
    for (const std::string& s : storage)
        argv.push_back(s.c_str());
    std::ostringstream out;
    std::ostringstream err;
    Outcome outcome;
    outcome.options = readCommandLine(int(argv.size()), argv.data(), qt, out, err);
    outcome.out = QString::fromStdString(out.str());
    outcome.err = QString::fromStdString(err.str());
    return outcome;
}

// An environment with no display at all: Qt's xcb platform cannot start in it.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // Replaces an inherited value too: a test run with the offscreen platform set would otherwise
    // pass it on, and the window would start without a display.
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

struct Run {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end and collects its exit and output. QProcess buffers both streams while
// it waits, so a child that prints much does not block on a full pipe.
Run runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Qt aborts where it finds no display; that expected crash leaves no core file.
    process.setChildProcessModifier([] {
        // This runs in the child before the program is loaded, so the test process keeps its own
        // core limit.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    process.start(program, arguments);
    Run run;
    // Also false where the program could not be started; the kill and second wait then do nothing.
    run.finished = process.waitForFinished(30000);
    if (!run.finished) {
        process.kill();
        // Waits until the killed child is really gone, so that the status and output read below
        // are final.
        process.waitForFinished();
    }
    run.exitStatus = process.exitStatus();
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheCommandLine_data();
    void readsTheCommandLine();
    void theWindowCannotStartWithoutADisplay();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void bothProgramsPrintTheProjectVersion();
};

void CommandLineTest::readsTheCommandLine_data()
{
    // Each row below must give its values in the order and with the types of these columns.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QtOptions>("qt");
    QTest::addColumn<int>("exitStatus");  // -1: the run goes on
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("out");  // expected to contain; empty: nothing printed
    QTest::addColumn<QString>("err");

    const auto removed = QtOptions::Removed;
    const auto present = QtOptions::Present;
    const QString version = QStringLiteral("palcut " PALCUT_VERSION "\n");
    const QString usage = QStringLiteral("Usage: palcut [OPTIONS] [FILE...]");

    QTest::newRow("nothing") << QStringList{} << removed << -1 << ""
                             << ""
                             << "";
    QTest::newRow("one picture") << QStringList{"sheet.bmp"} << removed << -1 << "sheet.bmp"
                                 << ""
                                 << "";
    QTest::newRow("several pictures: the first, and a word on stderr")
        << QStringList{"a b.bmp", "c.bmp", "d.bmp"} << removed << -1 << "a b.bmp"
        << ""
        << "palcut: 3 files given; only the first, a b.bmp, is opened\n";
    QTest::newRow("a file named like an option, after --") << QStringList{"--", "--help"} << removed << -1 << "--help"
                                                           << ""
                                                           << "";
    // A refused line ends with status 2 and names no file, although sheet.bmp follows the bad
    // option.
    QTest::newRow("unknown option") << QStringList{"--frame", "sheet.bmp"} << removed << 2 << ""
                                    << ""
                                    << "palcut: The following argument was not expected: --frame\n"
                                       "Run 'palcut --help' for more information.\n";
    QTest::newRow("--help") << QStringList{"--help"} << removed << 0 << "" << usage << "";
    QTest::newRow("-h after a picture") << QStringList{"sheet.bmp", "-h"} << removed << 0 << "" << usage << "";
    QTest::newRow("--version") << QStringList{"--version"} << removed << 0 << "" << version << "";

    // Before Qt has taken its options out: only help and version count, and
    // Qt's options, their values and unknown options are left alone.
    QTest::newRow("Qt options, then --version")
        << QStringList{"-platform", "offscreen", "-style=fusion", "-reverse", "--version"} << present << 0 << ""
        << version << "";
    // Neither the two pictures nor the option value dark.qss is taken as a file here, and no note
    // about several files appears.
    QTest::newRow("Qt options and a picture: judged later")
        << QStringList{"-platform", "offscreen", "-stylesheet", "dark.qss", "a.bmp", "b.bmp"} << present << -1 << ""
        << ""
        << "";
    // The same arguments as in the "unknown option" row above: with Removed they give status 2 and
    // a message, with Present they give -1 and silence.
    QTest::newRow("unknown option: judged later") << QStringList{"--frame", "sheet.bmp"} << present << -1 << ""
                                                  << ""
                                                  << "";
    QTest::newRow("--help among Qt options")
        << QStringList{"-platform", "xcb", "--help"} << present << 0 << "" << usage << "";
}

void CommandLineTest::readsTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QtOptions, qt);
    QFETCH(int, exitStatus);
    QFETCH(QString, file);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const Outcome outcome = read(arguments, qt);
    // An absent exit status means the run goes on; it becomes the -1 of the table.
    QCOMPARE(outcome.options.exitStatus.value_or(-1), exitStatus);
    QCOMPARE(QString::fromStdString(outcome.options.file), file);
    // Every string contains the empty one, so "nothing printed" needs an exact comparison of its
    // own.
    if (out.isEmpty())
        QCOMPARE(outcome.out, QString());
    else
        QVERIFY2(outcome.out.contains(out), qPrintable(outcome.out));
    QCOMPARE(outcome.err, err);
}

// What makes the next test mean something: the environment it runs the
// program in has no display for a window.
void CommandLineTest::theWindowCannotStartWithoutADisplay()
{
    const Run run = runProgram(PALCUT_PATH, {"sheet.bmp"}, withoutDisplay());
    QVERIFY(run.finished);
    // Qt may abort or the program may end with an error code; either counts as not starting.
    QVERIFY(run.exitStatus != QProcess::NormalExit || run.exitCode != 0);
    // Makes sure the display was the reason, and not, say, a program that could not be started at
    // all.
    QVERIFY2(run.err.contains("could not connect to display"), qPrintable(run.err));
}

void CommandLineTest::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");

    QTest::newRow("--help") << QStringList{"--help"} << "Usage: palcut [OPTIONS] [FILE...]";
    QTest::newRow("-h") << QStringList{"-h"} << "Usage: palcut [OPTIONS] [FILE...]";
    QTest::newRow("--version") << QStringList{"--version"} << "palcut " PALCUT_VERSION "\n";
    // The version must be found behind a Qt option, its value and a picture, before Qt tries to
    // connect to a display.
    QTest::newRow("Qt option, picture, --version")
        << QStringList{"-platform", "xcb", "sheet.bmp", "--version"} << "palcut " PALCUT_VERSION "\n";
}

void CommandLineTest::helpAndVersionNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);

    const Run run = runProgram(PALCUT_PATH, arguments, withoutDisplay());
    QVERIFY(run.finished);
    // Checked ahead of the exit code, which means nothing after a crash.
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(out), qPrintable(run.out));
    QCOMPARE(run.err, QString());
}

void CommandLineTest::bothProgramsPrintTheProjectVersion()
{
    const QProcessEnvironment env = withoutDisplay();
    const Run window = runProgram(PALCUT_PATH, {"--version"}, env);
    const Run cli = runProgram(PALCUT_CLI_PATH, {"--version"}, env);
    QCOMPARE(window.exitCode, 0);
    QCOMPARE(cli.exitCode, 0);
    // The whole output is compared, so a program that never started, and so printed nothing, fails
    // here as well.
    QCOMPARE(window.out, QStringLiteral("palcut " PALCUT_VERSION "\n"));
    QCOMPARE(cli.out, QStringLiteral("palcut-cli " PALCUT_VERSION "\n"));
}

// No GUI application is created, so the test itself runs without a display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
