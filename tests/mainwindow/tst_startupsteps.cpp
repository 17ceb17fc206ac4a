// The start-up steps that decide something: the one-shot renderer choice
// (against a real config.ini), the high-DPI rule, the version cut, the style
// sheet's palette, the translation file, the tool-path variables and what a
// finished event loop means.
#include "AppExit.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "StartupSteps.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QtTest>

namespace {

// Puts the choice on disk directly, as an earlier run of the program would have left it.
void writeRendererChoice(int value)
{
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + "/config.ini", "common/UseDesktopOpenGL", value);
}

// Reads the file and not SettingConfig, to prove what was written. The default of -99 is no valid
// choice, so a missing key cannot pass for the -1 that means "none".
int renderChoiceOnDisk()
{
    QSettings ini(SettingConfig::getConfigDir() + "/config.ini", QSettings::IniFormat);
    return ini.value("common/UseDesktopOpenGL", -99).toInt();
}

} // namespace

// Each function tests one start-up step, most of them with a table of rows. No window is needed,
// but several steps change state of the whole process (application attributes, environment,
// palette), so a test must set its own starting point.
class TestStartupSteps : public QObject
{
    Q_OBJECT
private slots:
    void rendererChoice_data();
    void rendererChoice();
    void highDpi_data();
    void highDpi();
    void cutVersion_data();
    void cutVersion();
    void styleSheet();
    void translationFile_data();
    void translationFile();
    void toolPathVariables();
    void finishExitCode_data();
    void finishExitCode();
};

// The last column is -1 in every row: a choice is used up by the run that reads it, even the value
// 3, which maps to no attribute.
void TestStartupSteps::rendererChoice_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("attribute"); // -1: none
    QTest::addColumn<int>("afterwards");
    QTest::newRow("-1 keeps") << -1 << -1 << -1;
    QTest::newRow("0 software") << 0 << int(Qt::AA_UseSoftwareOpenGL) << -1;
    QTest::newRow("1 gles") << 1 << int(Qt::AA_UseOpenGLES) << -1;
    QTest::newRow("2 desktop") << 2 << int(Qt::AA_UseDesktopOpenGL) << -1;
    QTest::newRow("3 none") << 3 << -1 << -1;
}

// Checks the plain mapping first, then the step that reads the file, sets the attribute and clears
// the choice. The step returns the value as it was before clearing.
void TestStartupSteps::rendererChoice()
{
    QFETCH(int, stored);
    QFETCH(int, attribute);
    QFETCH(int, afterwards);
    const auto mapped = StartupSteps::rendererAttributeFor(stored);
    // No mapping is turned into -1, the table's mark for "none".
    QCOMPARE(mapped ? int(*mapped) : -1, attribute);

    writeRendererChoice(stored);
    // Attributes and environment outlive a row. Without this reset, row 1 would still find the
    // software attribute and the variable that row 0 had set.
    for (auto a : {Qt::AA_UseSoftwareOpenGL, Qt::AA_UseOpenGLES, Qt::AA_UseDesktopOpenGL})
        QCoreApplication::setAttribute(a, false);
    qunsetenv("LIBGL_ALWAYS_SOFTWARE");
    QCOMPARE(StartupSteps::applyRendererChoice(), stored);
    // Already on disk when the call returns: a crash in the OpenGL start-up
    // that follows cannot keep the choice for the next run.
    QCOMPARE(renderChoiceOnDisk(), afterwards);
    if (attribute >= 0)
        QVERIFY(QCoreApplication::testAttribute(Qt::ApplicationAttribute(attribute)));
    QCOMPARE(qgetenv("LIBGL_ALWAYS_SOFTWARE"), stored == 0 ? QByteArray("1") : QByteArray());
    // The next run has no choice left.
    QCOMPARE(SettingConfig::getInstance()->getUseDesktopOpenGL(), -1);
}

// The limit itself does not count: 1.25 stays off and 1.26 turns scaling on. 1.25 is exact in
// binary, so the edge does not depend on rounding.
void TestStartupSteps::highDpi_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("enable");
    QTest::newRow("1.0") << 1.0 << false;
    QTest::newRow("1.25") << 1.25 << false;
    QTest::newRow("1.26") << 1.26 << true;
    QTest::newRow("1.5") << 1.5 << true;
    QTest::newRow("2") << 2.0 << true;
}

void TestStartupSteps::highDpi()
{
    QFETCH(double, scale);
    QFETCH(bool, enable);
    QCOMPARE(StartupSteps::shouldEnableHighDpi(scale), enable);
}

// At most three parts are kept, and an empty part counts as one: "1.5..0" splits into "1", "5", ""
// and "0", and the first three joined give "1.5.".
void TestStartupSteps::cutVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("cut");
    QTest::newRow("four") << "1.5.5.0" << "1.5.5";
    QTest::newRow("three") << "1.5.5" << "1.5.5";
    QTest::newRow("two") << "1.5" << "1.5";
    QTest::newRow("empty part") << "1.5..0" << "1.5.";
    QTest::newRow("empty") << "" << "";
}

void TestStartupSteps::cutVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, cut);
    QCOMPARE(StartupSteps::cutVersion(version), cut);
}

// First the search for the colour on sample text, then the real style sheet on the running
// application.
void TestStartupSteps::styleSheet()
{
    QCOMPARE(StartupSteps::paletteColourFromStyleSheet("QPalette{background:#444444;}QWidget{}"),
             QString("#444444"));
    // The NUL byte is appended separately because a QByteArray built from a literal ends at the
    // first NUL. What follows it must not disturb the colour found before it.
    QByteArray withNul("QPalette{background:#123456;}");
    withNul.append('\0');
    withNul.append("garbage");
    QCOMPARE(StartupSteps::paletteColourFromStyleSheet(withNul), QString("#123456"));

    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    QVERIFY(StartupSteps::applyStyleSheet(*app));
    QCOMPARE(app->palette().color(QPalette::Button), QColor("#444444"));
    QVERIFY(app->styleSheet().startsWith("QPalette{background:#444444;}"));
}

// Chinese has its own file; the others shown, the plain C locale among them, get the English one.
void TestStartupSteps::translationFile_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("file");
    QTest::newRow("chinese") << int(QLocale::Chinese) << ":/i18n/QVX_zh.qm";
    QTest::newRow("english") << int(QLocale::English) << ":/i18n/QVX_en.qm";
    QTest::newRow("german") << int(QLocale::German) << ":/i18n/QVX_en.qm";
    QTest::newRow("C") << int(QLocale::C) << ":/i18n/QVX_en.qm";
}

void TestStartupSteps::translationFile()
{
    QFETCH(int, language);
    QFETCH(QString, file);
    QCOMPARE(StartupSteps::translationFileFor(language), file);
    QVERIFY2(QFile::exists(file), "both translations are compiled in");
}

// The first variable is filled beforehand to show that the step replaces an existing value. The
// paths are relative, so what they reach depends on the working directory.
void TestStartupSteps::toolPathVariables()
{
    qputenv("QVX_ADB_PATH", "/somewhere/else");
    StartupSteps::setToolPathVariables();
    QCOMPARE(qgetenv("QVX_ADB_PATH"), QByteArray("../../../../third_party/adb/win/adb.exe"));
    QCOMPARE(qgetenv("QVX_SERVER_PATH"), QByteArray("../../../../third_party/qvx-server"));
    QCOMPARE(qgetenv("QVX_KEYMAP_PATH"), QByteArray("../../../../keymap/"));
    QCOMPARE(qgetenv("QVX_CONFIG_PATH"), QByteArray("../../../../config"));
}

// The restart code becomes 0 and causes one start; any other code shown passes through unchanged
// and starts nothing.
void TestStartupSteps::finishExitCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("starts");
    QTest::newRow("restart") << AppExit::kRestartCode << 0 << 1;
    QTest::newRow("normal") << 0 << 0 << 0;
    QTest::newRow("other") << 7 << 7 << 0;
}

// The function that starts a program is passed in, so the test can record the call instead of
// launching a second copy. A restart must name this same executable and pass no arguments.
void TestStartupSteps::finishExitCode()
{
    QFETCH(int, code);
    QFETCH(int, result);
    QFETCH(int, starts);
    QList<QPair<QString, QStringList>> calls;
    const int got = StartupSteps::finishExitCode(code, [&calls](const QString& program, const QStringList& args) {
        calls.append({program, args});
    });
    QCOMPARE(got, result);
    QCOMPARE(calls.size(), starts);
    if (starts) {
        QCOMPARE(calls.first().first, QCoreApplication::applicationFilePath());
        QVERIFY(calls.first().second.isEmpty());
    }
}

// In a build with Qt Widgets this macro creates a QApplication, which styleSheet() needs for its
// cast.
QTEST_MAIN(TestStartupSteps)
#include "tst_startupsteps.moc"
