// Which settings files may go to Qt's INI reader: only the serialised form
// the program writes (a float) passes, whatever escapes, quotes, blanks or
// joined lines spell the others with.
#include "SettingsFileCheck.h"

#include <QtTest>

// Runs two table-driven checks on the settings file filter: whole file texts go to isSafe() with
// the verdict expected for each, and single raw values go to unescapedValue() with the text they
// must decode to. Each test slot fetches its columns by the names its _data slot declares, so the
// two must change together. Rows share nothing but the constant head.
class TestSettingsFileCheck : public QObject
{
    Q_OBJECT
private slots:
    void files_data();
    void files();
    void unescaping_data();
    void unescaping();
};

void TestSettingsFileCheck::files_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("safe");
    // Ends in a newline, so the text a row appends starts a fresh line inside [common].
    const QByteArray head = "[common]\nBitRateIndex=7\nRecordPath=/data/\xe5\xbd\x95\n";
    QTest::newRow("plain values") << head << true;
    QTest::newRow("float as written") << head + "Brightness=@Variant(\\0\\0\\0\\x87>\\x80\\0\\0)\n" << true;
    QTest::newRow("negative float, CRLF") << head + "Hue=@Variant(\\0\\0\\0\\x87\\xbf\\xc0\\0\\0)\r\n" << true;
    QTest::newRow("float with a blank byte") << head + "Hue=@Variant(\\0\\0\\0\\x87 \\0\\0\\0)\n" << true;
    QTest::newRow("other forms") << head + "S=@Size(3 4)\nB=@ByteArray(abc)\nR=@Rect(1 2 3 4)\n" << true;
    QTest::newRow("list of many") << head + "Brightness=@Variant(\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)\n" << false;
    // Two bytes, > and \x80, follow the type number where a float needs four.
    QTest::newRow("float cut short") << head + "Brightness=@Variant(\\0\\0\\0\\x87>\\x80)\n" << false;
    QTest::newRow("fuzzer's find") << head + "Brightness=@Variant(\\0\\0\\0\\\xd4" "1\xdd" "witex=@Size(3 4)\n" << false;
    QTest::newRow("escaped at sign") << head + "B=\\x40Variant(\\0\\0\\0\\t)\n" << false;
    // 0x10040 cut to its low 16 bits is 0x0040, the at sign.
    QTest::newRow("hex cut to 16 bits") << head + "B=\\x10040Variant(\\0\\0\\0\\t)\n" << false;
    QTest::newRow("octal at sign") << head + "B=\\100Variant(\\0\\0\\0\\t)\n" << false;
    QTest::newRow("split by quotes") << head + "B=@Var\"iant(\"\\0\\0\\0\\t)\n" << false;
    QTest::newRow("blank inside") << head + "B=@ Variant(\\0\\0\\0\\t)\n" << false;
    QTest::newRow("joined lines") << head + "B=@Var\\\niant(\\0\\0\\0\\t)\n" << false;
    QTest::newRow("second item of a list") << head + "B=1, @Variant(\\0\\0\\0\\x87>\\x80\\0\\0)\n" << false;
    // The key holds a NUL, so the length comes from sizeof, less one for the terminator; a plain C
    // string would end after B.
    static const char nulKey[] = "B\0x=@Variant(\\0\\0\\0\\x4d)\n";
    QTest::newRow("after a NUL byte") << head + QByteArray(nulKey, int(sizeof(nulKey)) - 1) << false;
    QTest::newRow("date and time") << head + "D=@DateTime(\\0\\0\\0\\0)\n" << false;
}

void TestSettingsFileCheck::files()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, safe);
    QCOMPARE(SettingsFileCheck::isSafe(text), safe);
}

void TestSettingsFileCheck::unescaping_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("value");
    QTest::newRow("quotes dropped") << "\"a, b\"" << "a, b";
    QTest::newRow("escaped quote kept") << "a\\\"b" << "a\"b";
    QTest::newRow("named escapes") << "\\t\\n\\\\" << "\t\n\\";
    QTest::newRow("hex, greedy") << "\\x41g" << "Ag";
    // Octal 101 is 65, an A; 8 is no octal digit and stays as text.
    QTest::newRow("octal, greedy") << "\\1018" << "A8";
    QTest::newRow("nul") << "\\0x" << QString(QChar(0)) + "x";
    QTest::newRow("backslash at the end") << "a\\" << "a\\";
}

void TestSettingsFileCheck::unescaping()
{
    QFETCH(QString, raw);
    QFETCH(QString, value);
    QCOMPARE(SettingsFileCheck::unescapedValue(raw), value);
}

QTEST_APPLESS_MAIN(TestSettingsFileCheck)
#include "tst_settingsfilecheck.moc"
