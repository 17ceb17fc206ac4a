// The key-map editor's rules as tables: where dragged items may go, the
// steering wheel's size and inner layout, the tool panel's one size
// threshold and its layout, the name field's filter and validator, what
// Save, Save as and the close button do, which files a game's map list
// holds (kept-aside copies never), and where the list popup opens.
#include "KeyEditGeometry.h"
#include "KeyMapList.h"
#include "KeyMapToolRules.h"
#include "KeyPopupWindow.h"

#include <QDir>
#include <QFile>
#include <QRegularExpressionValidator>
#include <QTemporaryDir>
#include <QtTest>

using G = KeyEditGeometry;
using R = KeyMapToolRules;

// Lets the enum pass through QVariant as a table column, which addColumn<R::Save> and QFETCH
// depend on. It has to stand at global scope, ahead of those uses.
Q_DECLARE_METATYPE(R::Save)
Q_DECLARE_METATYPE(R::Close)

class TestKeyEditRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row; a
    // slot without such a partner runs once. A renamed slot must take its partner along, or its
    // QFETCH calls find no columns.
    void dragClamp_data();
    void dragClamp();
    void anchors();
    void steerWheelSize_data();
    void steerWheelSize();
    void steerWheelLayout();
    void toolPanel_data();
    void toolPanel();
    void toolPanelLayout();
    void nameField_data();
    void nameField();
    void nameFilter_data();
    void nameFilter();
    void save_data();
    void save();
    void saveAs_data();
    void saveAs();
    void closeQuestion();
    void mapList();
    void popupPosition_data();
    void popupPosition();
};

void TestKeyEditRules::dragClamp_data()
{
    // Names and types here must match the QFETCH lines in dragClamp(), and each row streams its
    // values in column order.
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QPoint>("expected");
    // A 52 x 52 cap on a 1200 x 540 surface: half of it may hang over.
    QTest::newRow("inside") << QPoint(100, 100) << QPoint(120, -30) << QPoint(220, 70);
    // 1100 + 5000 is cut to 1200 - 26 = 1174, so half the cap stays on the surface. The top-left
    // corner may range over -26..1174 across and -26..514 down.
    QTest::newRow("far right") << QPoint(1100, 100) << QPoint(5000, 0) << QPoint(1174, 100);
    QTest::newRow("far left") << QPoint(10, 100) << QPoint(-5000, 0) << QPoint(-26, 100);
    QTest::newRow("far down") << QPoint(100, 500) << QPoint(0, 900) << QPoint(100, 514);
    QTest::newRow("far up") << QPoint(100, 5) << QPoint(0, -900) << QPoint(100, -26);
    // Both axes already sit on their limits, so one more pixel outwards changes nothing.
    QTest::newRow("at the edge already") << QPoint(1174, -26) << QPoint(1, -1) << QPoint(1174, -26);
}

void TestKeyEditRules::dragClamp()
{
    QFETCH(QPoint, pos);
    QFETCH(QPoint, delta);
    QFETCH(QPoint, expected);
    QCOMPARE(G::dragTo(pos, QSize(52, 52), QSize(1200, 540), delta), expected);
}

void TestKeyEditRules::anchors()
{
    // Centre truncated; top-left for a centre by integer halving.
    QCOMPARE(G::anchorOf(QRect(274, 174, 52, 52)), QPoint(300, 200));
    // 10 + 75.5 truncates to 85. QRect::center() would do here too, but not for the even 52 x 52
    // rectangle above, where it gives (299, 199).
    QCOMPARE(G::anchorOf(QRect(10, 10, 151, 151)), QPoint(85, 85));
    QCOMPARE(G::topLeftFor(QPoint(300, 200), QSize(52, 52)), QPoint(274, 174));
    // An odd side halves to 71: 192 - 71 = 121 and 405 - 71 = 334.
    QCOMPARE(G::topLeftFor(QPoint(192, 405), QSize(143, 143)), QPoint(121, 334));
    QCOMPARE(G::pixelAnchor(QPointF(0.16, 0.75), QSize(1200, 540)), QPoint(192, 405));
    // Truncated toward zero: 1200 * 0.57 is 683.99...
    QCOMPARE(G::pixelAnchor(QPointF(0.57, 0.26), QSize(1200, 540)), QPoint(683, 140));
    // A place survives a surface that grows and shrinks back.
    const QPoint a(333, 211);
    // The factor is 1.6, so the point passes through (532.8, 337.6). Truncating on both trips
    // would bring it back as (332, 210), one pixel off on each axis.
    QCOMPARE(G::rescaled(G::rescaled(a, QSize(1200, 540), QSize(1920, 864)), QSize(1920, 864), QSize(1200, 540)), a);
    QCOMPARE(G::rescaled(QPoint(600, 270), QSize(1200, 540), QSize(600, 270)), QPoint(300, 135));
}

void TestKeyEditRules::steerWheelSize_data()
{
    QTest::addColumn<int>("surfaceWidth");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("offset");
    QTest::newRow("0.1 on 1280") << 1280 << 0.1 << 151 << 0.1;
    // The offset is worked back from the clamped side, not from the scale that was asked for: the
    // rows agree on (side - 23) / width, so 0.01 returns as 73 / 1280, about 0.057.
    QTest::newRow("0.01 on 1280: the floor") << 1280 << 0.01 << 96 << 73.0 / 1280;
    QTest::newRow("0.5 on 1280: the ceiling") << 1280 << 0.5 << 256 << 233.0 / 1280;
    QTest::newRow("0.1 on 1200") << 1200 << 0.1 << 143 << 0.1;
}

void TestKeyEditRules::steerWheelSize()
{
    QFETCH(int, surfaceWidth);
    QFETCH(double, scale);
    QFETCH(int, side);
    QFETCH(double, offset);
    QCOMPARE(G::steerWheelSide(surfaceWidth, scale), side);
    QCOMPARE(G::steerWheelOffset(side, surfaceWidth), offset);
    // Steps of 500 overshoot from whichever side the row supplies, so they must stop at the same
    // 256 and 96 that bound steerWheelSide(). The 120 + 7 step shows that nothing is snapped
    // between those limits.
    QCOMPARE(G::steerWheelStep(side, 500), 256);
    QCOMPARE(G::steerWheelStep(side, -500), 96);
    QCOMPARE(G::steerWheelStep(120, 7), 127);
}

void TestKeyEditRules::steerWheelLayout()
{
    const G::WheelLayout l = G::steerWheelLayout(QSize(151, 151));
    // Centred across by integer halving, (151 - 30) / 2 = 60, and 6 px from the edge. The far
    // buttons mirror that margin: 151 - 6 - 30 = 115.
    QCOMPARE(l.up, QRect(60, 6, 30, 30));
    QCOMPARE(l.left, QRect(6, 60, 30, 30));
    QCOMPARE(l.down, QRect(60, 115, 30, 30));
    QCOMPARE(l.right, QRect(115, 60, 30, 30));
    // The close and scale boxes have no margin; they touch the right-hand corners, at 151 - 16 =
    // 135 and 151 - 15 = 136.
    QCOMPARE(l.close, QRect(135, 0, 16, 16));
    QCOMPARE(l.scale, QRect(136, 136, 15, 15));
}

void TestKeyEditRules::toolPanel_data()
{
    QTest::addColumn<int>("surfaceWidth");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("pos");
    // One threshold, 452, for the size and the layout alike.
    QTest::newRow("379") << 379 << QSize(276, 232) << QPoint(51, 48);
    // Centred with the half pixel dropped: (380 - 276) / 2 = 52, while 379 gives 51.5 and so 51.
    QTest::newRow("380") << 380 << QSize(276, 232) << QPoint(52, 48);
    QTest::newRow("451") << 451 << QSize(276, 232) << QPoint(87, 48);
    // The first wide width fills the surface exactly, hence x = 0; one pixel less falls back to
    // the narrow panel.
    QTest::newRow("452") << 452 << QSize(452, 145) << QPoint(0, 48);
    QTest::newRow("1200") << 1200 << QSize(452, 145) << QPoint(374, 48);
}

void TestKeyEditRules::toolPanel()
{
    QFETCH(int, surfaceWidth);
    QFETCH(QSize, size);
    QFETCH(QPoint, pos);
    QCOMPARE(G::toolPanelSize(surfaceWidth), size);
    // Takes the size from the table, not from toolPanelSize(), so the position is checked on its
    // own.
    QCOMPARE(G::toolPanelPos(surfaceWidth, size), pos);
    // A panel of that size lays itself out the same way.
    QCOMPARE(G::isNarrowPanel(size.width()), G::isNarrowPanel(surfaceWidth));
}

void TestKeyEditRules::toolPanelLayout()
{
    QCOMPARE(G::toolPanelChild(G::NameEdit, 276), QRect(15, 9, 247, 35));
    QCOMPARE(G::toolPanelChild(G::NameEdit, 452), QRect(24, 9, 404, 35));
    // Only the corner is compared, as the loop below checks the size. 204 + 28 = 232 puts this row
    // flush with the bottom of the narrow panel, as 117 + 28 = 145 does in the wide one.
    QCOMPARE(G::toolPanelChild(G::SteerWheelBox, 276).topLeft(), QPoint(15, 204));
    QCOMPARE(G::toolPanelChild(G::SteerWheelBox, 452).topLeft(), QPoint(268, 117));
    QCOMPARE(G::toolPanelChild(G::MapBackpackButton, 276).topLeft(), QPoint(96, 204));
    QCOMPARE(G::toolPanelChild(G::DeleteButton, 452).topLeft(), QPoint(354, 62));
    QCOMPARE(G::toolPanelChild(G::CloseButton, 452), QRect(416, 0, 36, 36));
    QCOMPARE(G::toolPanelBottomInset(276), 79);
    QCOMPARE(G::toolPanelBottomInset(452), 36);
    // Every button and toggle is 76 x 28 and lies inside the panel.
    for (int w : {276, 452}) {
        // toolPanelSize() takes the width of the surface and toolPanelChild() that of the panel.
        // 300 is just a surface under the 452 threshold, which yields the 276 wide panel.
        const QRect panel(QPoint(0, 0), G::toolPanelSize(w == 276 ? 300 : 452));
        // Walks the enum by value, so the order of the enumerators matters: whatever lies between
        // these two must be 76 x 28, and NameEdit and CloseButton, which have other sizes, must
        // stay outside.
        for (int c = G::AddButton; c <= G::MapBackpackButton; ++c) {
            const QRect r = G::toolPanelChild(G::PanelChild(c), w);
            QCOMPARE(r.size(), QSize(76, 28));
            QVERIFY2(panel.contains(r), qPrintable(QString("child %1 at width %2").arg(c).arg(w)));
        }
    }
}

void TestKeyEditRules::nameField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("letters, digits, underscore, ideographs") << QString::fromUtf8("ab_中文12") << true;
    QTest::newRow("a blank") << "a b" << false;
    QTest::newRow("a slash") << "a/b" << false;
    QTest::newRow("dots") << ".." << false;
    QTest::newRow("full-width punctuation") << QString::fromUtf8("测试（一）") << false;
    // One code point past U+9FA5, the last one accepted; together with the next row it pins the
    // upper end of the range.
    QTest::newRow("an ideograph past the range") << QString(QChar(0x9FA6)) << false;
    QTest::newRow("the last ideograph") << QString(QChar(0x9FA5)) << true;
}

void TestKeyEditRules::nameField()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QRegularExpressionValidator v(R::nameExpression());
    int pos = 0;
    // Intermediate and Invalid both count as refused. The validator matches the whole text, so a
    // single bad character is enough to fail a name.
    QCOMPARE(v.validate(text, pos) == QValidator::Acceptable, accepted);
}

void TestKeyEditRules::nameFilter_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The dash is removed only as a pair, unlike the parentheses, which go one by one.
    QTest::newRow("parentheses and a dash pair") << QString::fromUtf8("测试（一）——") << QString::fromUtf8("测试一");
    QTest::newRow("a single dash stays") << QString::fromUtf8("测试（一）—") << QString::fromUtf8("测试一—");
    QTest::newRow("double ellipsis goes") << QString::fromUtf8("a……b") << "ab";
    QTest::newRow("single ellipsis stays") << QString::fromUtf8("a…b") << QString::fromUtf8("a…b");
    // The first two go as a pair, and the one left over has no partner, so it stays.
    QTest::newRow("three ellipses: one stays") << QString::fromUtf8("………") << QString::fromUtf8("…");
    QTest::newRow("every one of them")
        << QString::fromUtf8("【】？！·￥（）、：；“”’‘《》，。x") << "x";
    QTest::newRow("plain text") << "Keyboard1" << "Keyboard1";
}

void TestKeyEditRules::nameFilter()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(R::filterName(in), out);
}

void TestKeyEditRules::save_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<R::Save>("outcome");
    const QString preset = QString::fromUtf8("和平精英_预置");
    // K1 is also in the user list, so the unchanged test has to come before the duplicate test, or
    // saving a map under its own name would be refused.
    QTest::newRow("unchanged") << "K1" << "K1" << "K1" << R::Save::Unchanged;
    QTest::newRow("empty") << "" << "K1" << "K1" << R::Save::EmptyName;
    QTest::newRow("a name in the user folder") << "Other" << "K1" << "K1" << R::Save::Duplicate;
    QTest::newRow("a name in the preset folder") << "Preset" << "K1" << "K1" << R::Save::Duplicate;
    // Kept-aside copies are no rows in the map list, yet their names are still taken here.
    QTest::newRow("a kept-aside copy's name") << "Old.bak" << "K1" << "K1" << R::Save::Duplicate;
    QTest::newRow("a new name") << "Mine" << "K1" << "K1" << R::Save::NewName;
    // Shown cut to ten characters or in English: still no rename.
    QTest::newRow("cut for the field") << "ABCDEFGHIJ" << "ABCDEFGHIJ" << "ABCDEFGHIJKL" << R::Save::Unchanged;
    QTest::newRow("shown in English") << QString::fromUtf8(" 和平精英_preset") << QString::fromUtf8(" 和平精英_preset")
                                      << preset << R::Save::Unchanged;
    // One letter shorter than the text shown. The edit is judged against the shown text, not the
    // stored name, which differs from it even when nothing was typed.
    QTest::newRow("really edited after that") << "ABCDEFGHI" << "ABCDEFGHIJ" << "ABCDEFGHIJKL" << R::Save::NewName;
}

void TestKeyEditRules::save()
{
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(R::Save, outcome);
    // The outcomes in the table rest on these names; changing one here means changing its row.
    const QStringList user{"K1", "Other", "Old.bak"};
    const QStringList preset{"Preset"};
    QCOMPARE(R::saveDecision(field, shown, stored, user, preset), outcome);
}

void TestKeyEditRules::saveAs_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("user");
    QTest::addColumn<R::Save>("outcome");
    const QStringList four{"A", "B", "C", "D"};
    const QStringList five{"A", "B", "C", "D", "E"};
    // The four user maps and the preset P that saveAs() passes make five names, yet a new one is
    // allowed: presets do not count towards the limit.
    QTest::newRow("new name") << "F" << four << R::Save::NewName;
    QTest::newRow("empty before the limit") << "" << five << R::Save::EmptyName;
    // Fits two outcomes at once, as A is taken and five maps exist. The order is empty name, then
    // limit, then duplicate.
    QTest::newRow("the limit before the duplicate") << "A" << five << R::Save::TooMany;
    QTest::newRow("duplicate") << "A" << four << R::Save::Duplicate;
    QTest::newRow("preset duplicate") << "P" << four << R::Save::Duplicate;
    // Copies kept aside are no maps: four maps and a copy leave room.
    QTest::newRow("kept-aside copies do not count") << "F" << (four + QStringList{"A.bak", "B.bak"}) << R::Save::NewName;
}

void TestKeyEditRules::saveAs()
{
    QFETCH(QString, field);
    QFETCH(QStringList, user);
    QFETCH(R::Save, outcome);
    QCOMPARE(R::saveAsDecision(field, user, QStringList{"P"}), outcome);
}

void TestKeyEditRules::closeQuestion()
{
    // With the first argument false the second has no effect; with it true, the second picks which
    // question is asked.
    QCOMPARE(R::closeDecision(false, true), R::Close::Close);
    QCOMPARE(R::closeDecision(false, false), R::Close::Close);
    QCOMPARE(R::closeDecision(true, true), R::Close::AskSave);
    QCOMPARE(R::closeDecision(true, false), R::Close::AskPreset);
}

void TestKeyEditRules::mapList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString preset = dir.filePath("preset");
    const QString user = dir.filePath("user");
    // mkpath() creates the parents too, so this makes the preset folder along with a subfolder
    // that the listing must leave out.
    QVERIFY(QDir().mkpath(preset + "/sub") && QDir().mkpath(user));
    for (const QString& f : {preset + "/b", preset + "/A", preset + "/.hidden", user + "/c", user + "/A",
                             user + "/B2", user + "/c.bak"}) {
        // The files stay empty, since only their names matter here.
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QStringList presetFiles = KeyMapList::files(preset);
    const QStringList userFiles = KeyMapList::files(user);
    // Plain files only: no folders, no hidden files.
    QCOMPARE(presetFiles.size(), 2);
    // files() still reports the copy, because the save rules need its name; it is merged() and
    // userMapCount() that leave it out.
    QVERIFY(userFiles.contains("c.bak"));
    // Presets first, each part without regard to case; a user map of a
    // preset's name is one row; kept-aside copies are no rows.
    QCOMPARE(KeyMapList::merged(presetFiles, userFiles), (QStringList{"A", "b", "B2", "c"}));
    // A, B2 and c. A counts although it shares its row with the preset of that name.
    QCOMPARE(KeyMapList::userMapCount(userFiles), 3);
    QVERIFY(KeyMapList::files(dir.filePath("missing")).isEmpty());
    // QDir takes an empty path as the current directory, so a null path needs an empty result of
    // its own, not a listing of wherever the program runs.
    QVERIFY(KeyMapList::files(QString()).isEmpty());
}

void TestKeyEditRules::popupPosition_data()
{
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("sidePanel");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<QPoint>("expected");
    // 210 wide, 50 per row; right edge 57 px left of the tool bar's (400
    // wide), 5 px above it.
    QTest::newRow("three rows") << QPoint(1000, 900) << 3 << false << 1080 << QPoint(1133, 745);
    // The side panel moves the popup 50 px further left and 5 px up from the row above; on the low
    // screen it is 15 px left and 5 px up. The rows show only that the switch lies above 900 and
    // no higher than 1080.
    QTest::newRow("side panel, tall screen") << QPoint(1000, 900) << 3 << true << 1080 << QPoint(1083, 740);
    QTest::newRow("side panel, low screen") << QPoint(1000, 900) << 1 << true << 900 << QPoint(1118, 840);
}

void TestKeyEditRules::popupPosition()
{
    QFETCH(QPoint, anchor);
    QFETCH(int, rows);
    QFETCH(bool, sidePanel);
    QFETCH(int, screenHeight);
    QFETCH(QPoint, expected);
    // Built from the window's own constants, so a change to the row width or pitch shifts the
    // expected points. Three rows: x = 1000 + 400 - 57 - 210 = 1133, y = 900 - 5 - 150 = 745.
    const QSize popup(KeyPopupWindow::kRowWidth, KeyPopupWindow::kRowPitch * rows);
    QCOMPARE(KeyPopupWindow::popupPosition(anchor, popup, 400, sidePanel, screenHeight), expected);
}

// Supplies main() with an application object. The include after it brings in the moc output that a
// Q_OBJECT class in a .cpp file needs, and its name must follow that of the source file.
QTEST_MAIN(TestKeyEditRules)
#include "tst_keyeditrules.moc"
