// The program's layers are one-way: a file includes headers of its own layer
// and the layers below only. Checked on the real tree, and the checker itself
// on small trees that break the rule.
#include "LayerCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes the missing parent folders first, because opening a file for writing does not create them.
// A failed QVERIFY leaves this helper only, so the failure is recorded while the calling test runs
// on.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestLayering : public QObject
{
    Q_OBJECT
private slots:
    void programIsOneWay();
    void checkerFindsFaults_data();
    void checkerFindsFaults();
};

void TestLayering::programIsOneWay()
{
    // QVX_LAYER_MAP and QVX_SOURCE_ROOT are macros that must be defined for this target as string
    // literals.
    QFile map(QVX_LAYER_MAP);
    QVERIFY2(map.open(QIODevice::ReadOnly), QVX_LAYER_MAP);
    const QStringList problems = LayerCheck::check(QVX_SOURCE_ROOT, QString::fromUtf8(map.readAll()));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Each row adds one file to the sound tree of checkerFindsFaults() and gives the exact line it
// must produce.
void TestLayering::checkerFindsFaults_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("upward include") << "low/Low.cpp" << QByteArray("#include \"High.h\"\n")
                                    << "low/Low.cpp (base) includes high/High.h of the higher layer top";
    // Blanks around the # must not hide the include, and "sub/High.h" is matched by its bare name,
    // so it leads to high/High.h.
    QTest::newRow("upward include from a header, spaced")
        << "low/Low2.h" << QByteArray("#pragma once\n  #  include \"sub/High.h\"\n")
        << "low/Low2.h (base) includes high/High.h of the higher layer top";
    // The tree holds no ui_HighForm.h; the include has to be traced back to the form HighForm.ui.
    QTest::newRow("form of a higher layer") << "low/Low3.cpp" << QByteArray("#include \"ui_HighForm.h\"\n")
                                            << "low/Low3.cpp (base) includes high/HighForm.ui of the higher layer top";
    QTest::newRow("a file placed in a lower folder keeps its own layer")
        << "low/Low4.cpp" << QByteArray("#include \"Placed.h\"\n")
        << "low/Low4.cpp (base) includes low/Placed.h of the higher layer top";
    QTest::newRow("folder without layer") << "stray/Stray.cpp" << QByteArray("\n")
                                          << "stray/Stray.cpp: its folder belongs to no layer";
    QTest::newRow("two headers of one name") << "high/Low.h" << QByteArray("#pragma once\n")
                                             << "high/Low.h and low/Low.h have the same name; includes could not tell them apart";
}

void TestLayering::checkerFindsFaults()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A sound two-layer tree: the higher layer may include the lower one.
    writeFile(dir.filePath("low/Low.h"), "#pragma once\n");
    writeFile(dir.filePath("low/Placed.h"), "#pragma once\n");
    // Neither the downward include, the system header nor the High.moc below, which has no file in
    // the tree, may be reported.
    writeFile(dir.filePath("high/High.h"), "#pragma once\n#include \"Low.h\"\n#include <QObject>\n");
    writeFile(dir.filePath("high/High.cpp"), "#include \"High.h\"\n#include \"High.moc\"\n");
    writeFile(dir.filePath("high/HighForm.ui"), "<ui/>\n");
    const QString map = "base low\ntop high\ntop file low/Placed.h\n";
    // With an empty result first, the problem found below must come from the added file.
    QCOMPARE(LayerCheck::check(dir.path(), map), QStringList());

    writeFile(dir.filePath(file), text);
    const QStringList problems = LayerCheck::check(dir.path(), map);
    // Looks for the expected line among the problems, so further lines would not fail the row.
    QVERIFY2(problems.contains(problem), qPrintable(problems.join('\n')));
}

QTEST_MAIN(TestLayering)
#include "tst_layering.moc"
