// The settings dialog's rules without a widget: the values the options
// store and the options stored values check, the repairs of the recording
// page, the refusals of the lab page, the rows each connection shows with
// the page heights, and the change throttle on a clock stepped by hand.
#include "ChangeThrottle.h"
#include "SettingDialogRules.h"

#include <QtTest>

using Rules = SettingDialogRules;
// Lets the refusal columns of the hunting and wide-view tables be stored and fetched as this enum.
Q_DECLARE_METATYPE(Rules::Refusal)

class TestSettingRules : public QObject
{
    Q_OBJECT
private slots:
    void qualityTable_data();
    void qualityTable();
    void qualityOutOfRange();
    void audioSourceTable();
    void effectPresets();
    void recordChoices_data();
    void recordChoices();
    void recordNotices();
    void hunting_data();
    void hunting();
    void viewScale_data();
    void viewScale();
    void visibilityByConnection_data();
    void visibilityByConnection();
    void fpsLimitNeedsFastMonitor_data();
    void fpsLimitNeedsFastMonitor();
    void pageHeights_data();
    void pageHeights();
    void throttle();
};

void TestSettingRules::qualityTable_data()
{
    // The values list is indexed by radio, in the order named behind the column. The flag gives
    // the first three radios other values and leaves lowerQua at 1 and fluent at 2, so a stored 4
    // means autoQua with the flag and anchorQua without it.
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QList<int>>("values"); // autoQua, anchorQua, heightQua, lowerQua, fluent
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("resolution can change") << true << QList<int>{4, 0, 3, 1, 2}
                                           << QStringList{"Extreme", "Ultra", "High"};
    QTest::newRow("fixed resolution") << false << QList<int>{3, 4, 0, 1, 2} << QStringList{"Auto", "Extreme", "High"};
}

void TestSettingRules::qualityTable()
{
    QFETCH(bool, flag);
    QFETCH(QList<int>, values);
    QFETCH(QStringList, texts);
    // The enum values double as list indices, so AutoQua to Fluent have to run from 0 to 4. With
    // the flag set, radio 0 stores 4, and a stored 4 has to lead back to radio 0.
    for (int r = Rules::AutoQua; r <= Rules::Fluent; ++r) {
        const auto radio = Rules::QualityRadio(r);
        QCOMPARE(Rules::qualityValue(radio, flag), values.at(r));
        // Reloading a stored value checks the radio that stored it.
        QCOMPARE(Rules::qualityRadio(values.at(r), flag), radio);
    }
    QCOMPARE(Rules::qualityTexts(flag), texts);
}

void TestSettingRules::qualityOutOfRange()
{
    QCOMPARE(Rules::qualityRadio(5, true), Rules::QualityNone);
    QCOMPARE(Rules::qualityRadio(-1, false), Rules::QualityNone);
}

void TestSettingRules::audioSourceTable()
{
    // The table is read in both directions, so storing and reloading cannot drift apart.
    // NoneSource is a real choice with the value 0, while SourceNone is the answer for a number no
    // radio stores, such as 4.
    const QList<QPair<Rules::SourceRadio, int>> table{
        {Rules::BothOfAll, 1}, {Rules::SystemSource, 2}, {Rules::MicSource, 3}, {Rules::NoneSource, 0}};
    for (const auto& row : table) {
        QCOMPARE(Rules::audioSourceValue(row.first), row.second);
        QCOMPARE(Rules::audioSourceRadio(row.second), row.first);
    }
    QCOMPARE(Rules::audioSourceRadio(4), Rules::SourceNone);
}

void TestSettingRules::effectPresets()
{
    // The footstep boxes step3 and step4 carry the texts of each other, but
    // their values and presets follow the object names.
    const QList<int> presets{0, 0, 0, 1, 2, 1, 2};
    // The list has seven entries, so kEffectCount has to stay at 7 or the list has to grow with
    // it. Effects 3 and 5 share preset 1, effects 4 and 6 share preset 2, and the first three use
    // 0.
    for (int e = 0; e < Rules::kEffectCount; ++e)
        QCOMPARE(Rules::effectPreset(e), presets.at(e));
    // Outside 0 to 6 the answer is -1, which stays apart from preset 0, a valid one.
    QCOMPARE(Rules::effectPreset(7), -1);
    QCOMPARE(Rules::effectPreset(-1), -1);
}

using ChoiceFn = Rules::Choice (*)(int);
// Lets a row carry the function it tests, so one table serves the six choice functions, which
// share a signature.
Q_DECLARE_METATYPE(ChoiceFn)

void TestSettingRules::recordChoices_data()
{
    QTest::addColumn<ChoiceFn>("fn");
    // stored is the number from the settings, shown the one the page checks for it, and repair
    // tells whether the stored number is to be replaced by the shown one.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("repair");
    const ChoiceFn bit = &Rules::bitRateChoice;
    QTest::newRow("bit rate 0") << bit << 0 << 0 << false;
    QTest::newRow("bit rate 4") << bit << 4 << 4 << false;
    // Known bit rates other than 0 and 4 show as high without a repair, so a stored 5 survives a
    // reload. The unknown 7 and -1 below show the same option but are replaced by 2.
    for (int v : {1, 2, 3, 5})
        QTest::addRow("bit rate %d shows high", v) << bit << v << 2 << false;
    QTest::newRow("bit rate 7 repaired") << bit << 7 << 2 << true;
    QTest::newRow("bit rate -1 repaired") << bit << -1 << 2 << true;
    const ChoiceFn size = &Rules::maxSizeChoice;
    // The size is treated differently from the other choices: 0 shows option 1 and 9 shows option
    // 4, yet neither is repaired, so the stored number outlives the reload.
    QTest::newRow("size 0 shows 720P, kept") << size << 0 << 1 << false;
    QTest::newRow("size 1") << size << 1 << 1 << false;
    QTest::newRow("size 2") << size << 2 << 2 << false;
    QTest::newRow("size 3") << size << 3 << 3 << false;
    QTest::newRow("size 4") << size << 4 << 4 << false;
    QTest::newRow("size 5") << size << 5 << 5 << false;
    QTest::newRow("size 9 shows 1080P, kept") << size << 9 << 4 << false;
    const ChoiceFn format = &Rules::recordFormatChoice;
    QTest::newRow("format 2") << format << 2 << 2 << false;
    // The value a repair falls back to depends on the choice: format, encoder and rotation go to
    // 0, the frame rate to 1 and the bit rate to 2.
    QTest::newRow("format 9 repaired to MP4") << format << 9 << 0 << true;
    const ChoiceFn encode = &Rules::encodeChoice;
    QTest::newRow("encode 1") << encode << 1 << 1 << false;
    QTest::newRow("encode 2 repaired") << encode << 2 << 0 << true;
    const ChoiceFn fps = &Rules::recordFpsChoice;
    QTest::newRow("fps 3") << fps << 3 << 3 << false;
    QTest::newRow("fps 4 repaired to 60") << fps << 4 << 1 << true;
    const ChoiceFn rotation = &Rules::rotationChoice;
    QTest::newRow("rotation 2") << rotation << 2 << 2 << false;
    QTest::newRow("rotation -3 repaired") << rotation << -3 << 0 << true;
}

void TestSettingRules::recordChoices()
{
    QFETCH(ChoiceFn, fn);
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(bool, repair);
    // The functions take just the stored number and report a repair instead of writing it, so the
    // test needs no store and the writing is left to the caller.
    const Rules::Choice c = fn(stored);
    QCOMPARE(c.value, shown);
    QCOMPARE(c.repair, repair);
}

void TestSettingRules::recordNotices()
{
    // With true the notices name 720P and lower bit rates, with false 1080P. The three leading
    // spaces belong to the text, so a change of the padding fails here too.
    QCOMPARE(Rules::highRecordNotice(true), QString("   720P 12M"));
    QCOMPARE(Rules::superRecordNotice(true), QString("   720P 16M"));
    QCOMPARE(Rules::highRecordNotice(false), QString("   1080P 16M"));
    QCOMPARE(Rules::superRecordNotice(false), QString("   1080P 20M"));
}

void TestSettingRules::hunting_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("keyguard");
    QTest::addColumn<bool>("packageKnown");
    QTest::addColumn<bool>("isGame");
    QTest::addColumn<Rules::Refusal>("refusal");
    QTest::addColumn<bool>("setFlag");
    QTest::addColumn<bool>("announce");
    // On a lock screen, switching on is refused and switching off passes without a notice, but
    // neither sets the flag or announces. An unknown package is refused with the same notice as a
    // lock screen.
    QTest::newRow("lock screen, on") << true << true << true << true << Rules::Refusal::LockScreen << false << false;
    QTest::newRow("lock screen, off") << false << true << true << true << Rules::Refusal::None << false << false;
    QTest::newRow("no package, on") << true << false << false << true << Rules::Refusal::LockScreen << false << false;
    QTest::newRow("game, on") << true << false << true << true << Rules::Refusal::None << true << true;
    QTest::newRow("game, off") << false << false << true << true << Rules::Refusal::None << true << true;
    // Outside a game the flag stays untouched in both directions, yet both directions are
    // announced. This accounts for the two announcements the dialog test counts for one refused
    // click: the switch-on, and the clearing of the box once the notice is confirmed.
    QTest::newRow("no game, on") << true << false << true << false << Rules::Refusal::NotInGame << false << true;
    QTest::newRow("no game, off") << false << false << true << false << Rules::Refusal::None << false << true;
}

void TestSettingRules::hunting()
{
    QFETCH(bool, on);
    QFETCH(bool, keyguard);
    QFETCH(bool, packageKnown);
    QFETCH(bool, isGame);
    QFETCH(Rules::Refusal, refusal);
    QFETCH(bool, setFlag);
    QFETCH(bool, announce);
    const Rules::HuntingDecision d = Rules::huntingMode(on, keyguard, packageKnown, isGame);
    QCOMPARE(d.refusal, refusal);
    QCOMPARE(d.setFlag, setFlag);
    QCOMPARE(d.announce, announce);
    QCOMPARE(d.clearOnConfirm, refusal == Rules::Refusal::NotInGame);
}

void TestSettingRules::viewScale_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("keyguard");
    QTest::addColumn<bool>("packageKnown");
    QTest::addColumn<bool>("smallMirror");
    QTest::addColumn<bool>("pubg");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("expanding");
    QTest::addColumn<bool>("isGame");
    QTest::addColumn<Rules::Refusal>("refusal");
    QTest::addColumn<bool>("apply");
    const QSize wide(1920, 1080), tall(1080, 1920);
    // This row breaks three rules at once, portrait screen, lock screen and unknown package, and
    // expects the portrait refusal, which fixes that the screen is checked before the phone.
    QTest::newRow("portrait PC screen first") << true << tall << true << false << true << true << true << false << true
                                              << Rules::Refusal::PortraitScreen << false;
    QTest::newRow("portrait, off asks nothing") << false << tall << false << true << false << true << true << true
                                                << true << Rules::Refusal::None << false;
    QTest::newRow("lock screen") << true << wide << true << true << false << true << true << false << true
                                 << Rules::Refusal::LockScreen << false;
    QTest::newRow("small window") << true << wide << false << true << true << true << true << false << true
                                  << Rules::Refusal::SmallWindow << false;
    QTest::newRow("PUBG, visible") << true << wide << false << true << false << true << true << false << true
                                   << Rules::Refusal::None << true;
    // Here and in the next row the game is the right one, but the box is hidden or the view is
    // expanding already. There is nothing to apply, and since that is no refusal, no notice may
    // come up.
    QTest::newRow("PUBG, hidden (a reload)") << true << wide << false << true << false << true << false << false
                                             << true << Rules::Refusal::None << false;
    QTest::newRow("PUBG, already expanding") << true << wide << false << true << false << true << true << true << true
                                             << Rules::Refusal::None << false;
    QTest::newRow("PUBG, off") << false << wide << false << true << false << true << true << true << true
                               << Rules::Refusal::None << true;
    QTest::newRow("other game") << true << wide << false << true << false << false << true << false << true
                                << Rules::Refusal::GameNotSupported << false;
    QTest::newRow("no game") << true << wide << false << true << false << false << true << false << false
                             << Rules::Refusal::NotInGame << false;
    QTest::newRow("no game, off") << false << wide << false << true << false << false << true << true << false
                                  << Rules::Refusal::None << false;
}

void TestSettingRules::viewScale()
{
    QFETCH(bool, on);
    QFETCH(QSize, screen);
    QFETCH(bool, keyguard);
    QFETCH(bool, packageKnown);
    QFETCH(bool, smallMirror);
    QFETCH(bool, pubg);
    QFETCH(bool, visible);
    QFETCH(bool, expanding);
    QFETCH(bool, isGame);
    QFETCH(Rules::Refusal, refusal);
    QFETCH(bool, apply);
    // Eight of the nine arguments are bool, so two of them swapped would still compile; the order
    // here has to follow the signature.
    const Rules::ViewScaleDecision d =
        Rules::viewScale(on, screen, keyguard, packageKnown, smallMirror, pubg, visible, expanding, isGame);
    QCOMPARE(d.refusal, refusal);
    QCOMPARE(d.apply, apply);
}

namespace {

Rules::ShowInputs allSupported(bool connected, bool wireless)
{
    // Describes a phone that supports everything on a PC with a fast monitor, so that a row
    // missing from a result is due to the connection. The heights stay at their defaults until
    // pageHeights() fills them.
    Rules::ShowInputs in;
    in.connected = connected;
    in.wireless = wireless;
    in.supportFpsLimit = in.supportSoundDtsType = in.supportEarphoneDts = in.supportBitAndSound =
        in.supportHighFps = in.supportPrivateMode = true;
    in.pcRefreshRate = 144;
    in.hardwareEncoderAdapter = true;
    return in;
}

} // namespace

void TestSettingRules::visibilityByConnection_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("wireless");
    // quality, source, effect, high fps, fps limit, delayed closing, privacy, lab
    QTest::addColumn<QList<bool>>("shown");
    // Even with the flags set, a missing phone leaves just the delayed closing. USB and wireless
    // differ in four rows: quality and high frame rate appear for wireless, the frame-rate limit
    // and delayed closing for USB.
    QTest::newRow("no phone") << false << false << QList<bool>{false, false, false, false, false, true, false, false};
    QTest::newRow("USB") << true << false << QList<bool>{false, true, true, false, true, true, true, true};
    QTest::newRow("wireless") << true << true << QList<bool>{true, true, true, true, false, false, true, true};
}

void TestSettingRules::visibilityByConnection()
{
    QFETCH(bool, connected);
    QFETCH(bool, wireless);
    QFETCH(QList<bool>, shown);
    const Rules::ShowResult r = Rules::showRules(allSupported(connected, wireless));
    // Fields and expected values match by position alone, so this order has to stay that of the
    // column comment in the data function.
    const QList<bool> got{r.qualityBlock, r.soundSourceBlock, r.soundEffectBlock, r.highFpsBlock,
                          r.fpsControl,   r.autoConnectGroup, r.privacyGroup,     r.labButton};
    QCOMPARE(got, shown);
    QVERIFY(r.encoderRow);
}

void TestSettingRules::fpsLimitNeedsFastMonitor_data()
{
    QTest::addColumn<int>("refresh");
    QTest::addColumn<bool>("wireless");
    QTest::addColumn<bool>("fpsControl");
    QTest::addColumn<bool>("highFpsEnabled");
    // 60 Hz is the last rate refused and 61 the first accepted, which pins the comparison to
    // strictly above 60.
    QTest::newRow("USB 60 Hz") << 60 << false << false << false;
    QTest::newRow("USB 61 Hz") << 61 << false << true << true;
    QTest::newRow("USB 144 Hz") << 144 << false << true << true;
    QTest::newRow("wireless 144 Hz") << 144 << true << false << true;
    QTest::newRow("wireless 60 Hz: box shown but greyed") << 60 << true << false << false;
}

void TestSettingRules::fpsLimitNeedsFastMonitor()
{
    QFETCH(int, refresh);
    QFETCH(bool, wireless);
    QFETCH(bool, fpsControl);
    QFETCH(bool, highFpsEnabled);
    Rules::ShowInputs in = allSupported(true, wireless);
    in.pcRefreshRate = refresh;
    const Rules::ShowResult r = Rules::showRules(in);
    QCOMPARE(r.fpsControl, fpsControl);
    QCOMPARE(r.highFpsEnabled, highFpsEnabled);
    // The block follows the connection, not the rate: a wireless phone on a 60 Hz monitor still
    // gets the block, with its box disabled through highFpsEnabled.
    QCOMPARE(r.highFpsBlock, wireless);
}

void TestSettingRules::pageHeights_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("wireless");
    QTest::addColumn<int>("english");
    QTest::addColumn<bool>("allFlags");
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("record");
    // Heights: page 690, blocks of 90, rows of 30 (a form before its first
    // layout), the record page 580 with rows of 30.
    //   USB, all flags: 690 - 90 (quality) - 90 (high fps) - 30 (step) = 480
    QTest::newRow("USB") << true << false << 0 << true << 480 << 580 - 90 + 40;
    // English adds 20 to the first page with a phone and 25 without one, and 25 to the record page
    // in each case: here 480 becomes 500 and 530 becomes 555.
    QTest::newRow("USB, English") << true << false << 1 << true << 500 << 580 - 90 + 65;
    //   wireless: 690 - 30 (delayed closing) - 30 (fps limit) - 30 (step) = 600
    QTest::newRow("wireless") << true << true << 0 << true << 600 << 530;
    QTest::newRow("wireless, English") << true << true << 1 << true << 620 << 555;
    //   no flags, USB: everything optional goes, the floor of 480 holds
    QTest::newRow("USB, no flags") << true << false << 0 << false << 480 << 530;
    QTest::newRow("wireless, no flags") << true << true << 0 << false << 600 << 530;
    //   no phone: 690 - 90 - 30 - 30 - 120 - 30 - 90 - 90 = 210, no floor
    QTest::newRow("no phone") << false << false << 0 << true << 210 << 530;
    QTest::newRow("no phone, English") << false << false << 1 << true << 235 << 555;
}

void TestSettingRules::pageHeights()
{
    QFETCH(bool, connected);
    QFETCH(bool, wireless);
    QFETCH(int, english);
    QFETCH(bool, allFlags);
    QFETCH(int, normal);
    QFETCH(int, record);
    // Without flags the inputs start from their defaults, so the connection, the language and the
    // heights are filled in afterwards for both cases.
    Rules::ShowInputs in = allFlags ? allSupported(connected, wireless) : Rules::ShowInputs();
    in.connected = connected;
    in.wireless = wireless;
    in.isEnglish = english;
    Rules::Heights& h = in.heights;
    h.normalPage = 690;
    h.qualityBlock = h.audioSourceBlock = h.highFpsBlock = 90;
    h.audioEffectBlock = 120;
    h.autoConnectBlock = h.privacyBlock = h.stepRow = h.fpsLimitRow = 30;
    h.recordPage = 580;
    h.resolutionRow = h.fpsRow = h.fileTypeRow = h.renderRow = 30;
    const Rules::ShowResult r = Rules::showRules(in);
    QCOMPARE(r.normalPageHeight, normal);
    QCOMPARE(r.recordPageHeight, record);
    // Without the recording of the enhanced picture its row goes too.
    in.renderRowHidden = true;
    // One input changes between the two calls, so the difference of 30 is the height of the render
    // row and nothing else.
    QCOMPARE(Rules::showRules(in).recordPageHeight, record - 30);
}

void TestSettingRules::throttle()
{
    qint64 now = 0;
    // The clock is shared by the throttles and refers to the local variable now, so it has to be
    // taken back before this function returns. The empty function set further down does that and
    // puts the last throttle on real time.
    ChangeThrottle::setClock([&now] { return now; });
    ChangeThrottle t;
    QVERIFY(t.wouldAccept());
    QVERIFY(t.tryAccept()); // the first is accepted whatever the clock says
    // The window is 1500 ms from the last accepted change: 1499 is refused and 1500 accepted.
    // wouldAccept() asks without taking the turn, which is why the first tryAccept() after it
    // still succeeds.
    now = 1499;
    QVERIFY(!t.wouldAccept());
    QVERIFY(!t.tryAccept());
    QCOMPARE(t.lastAccepted(), qint64(0)); // a refusal moves nothing
    now = 1500;
    QVERIFY(t.tryAccept());
    QCOMPARE(t.lastAccepted(), qint64(1500));
    // 1000 less the last accepted 1500 is -500, below the 1500 required, so a clock set back
    // refuses rather than accepts.
    now = 1000; // the clock went back: too recent
    QVERIFY(!t.tryAccept());
    ChangeThrottle other;
    QVERIFY(other.tryAccept()); // each throttle keeps its own clock
    ChangeThrottle::setClock({});
    ChangeThrottle real;
    QVERIFY(real.tryAccept());
    // Both calls come within moments of real time, far less than 1500 ms apart, so the refusal
    // needs no wait.
    QVERIFY(!real.tryAccept());
}

QTEST_GUILESS_MAIN(TestSettingRules)
#include "tst_settingrules.moc"
