// What each announcement of the settings dialog does, for the main window
// and for the full-screen tool bar, as a table of type and stored values
// against the steps in order: the texts for the phone with their keys and
// values, the window changes, the restart, and the report after it.
#include "SettingAnnouncement.h"
#include "SettingConfig.h"
#include "WindowDeviceInfo.h"

#include <QtTest>

#include <functional>

namespace {

using Owner = SettingAnnouncement::Owner;
using Action = SettingAnnouncement::Action;

// Puts one step into a short text, a word for the action and then its payload, so a whole sequence
// compares as a string list and a failed comparison prints something readable. A SettingValue step
// holding 0 for frame_bit_control becomes "value frame_bit_control=0".
QString describe(const SettingAnnouncement::Step& s)
{
    // The pairs come out in the iteration order of s.values, so the expected text of a step with
    // two values has to name them in that order, as in pc_rate=144,support_high_fps=1.
    QStringList pairs;
    for (auto it = s.values.cbegin(); it != s.values.cend(); ++it)
        pairs << it.key() + "=" + it.value();
    // Without a default label, compilers that check enum switches can warn here when Action gains
    // a value. Such an action would drop out of the switch to the null string below, which no
    // expected row contains, so its row would fail.
    switch (s.action) {
    case Action::SettingValue:
        return "value " + pairs.join(",");
    case Action::SettingValues:
        return "values " + pairs.join(",");
    case Action::ViewScaleText:
        return "viewscale " + s.text;
    case Action::UsageText:
        return QString("usage %1=%2").arg(s.text).arg(s.number);
    case Action::ShowFpsBadge:
        return s.on ? "badge on" : "badge off";
    case Action::UpdateShowSize:
        return "sizes";
    case Action::ReloadKeyMap:
        return "keymap";
    case Action::RepaintRender:
        return "repaint";
    case Action::Restart:
        return "restart";
    case Action::ReleaseVideoForm:
        return "release";
    case Action::PcInfoReport:
        return "report";
    }
    return QString();
}

QStringList describe(const QList<SettingAnnouncement::Step>& steps)
{
    QStringList out;
    for (const auto& s : steps)
        out << describe(s);
    return out;
}

using Setup = std::function<void(SettingConfig*)>;

} // namespace

// QTest columns travel as QVariant, so the types used with addColumn and QFETCH are declared as
// metatypes. The macro specialises a Qt template and therefore stands outside the unnamed
// namespace that holds the aliases.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Owner)

class TestSettingAnnouncement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void steps_data();
    void steps();
    void valuesReadWhenHandled();
    void noDeviceDoesNothing();
};

void TestSettingAnnouncement::initTestCase()
{
    // Pins the monitor rate, so the pc_rate of the high-frame-rate row is 144 on whatever machine
    // runs the test.
    WindowDeviceInfo::setRefreshRateProbe([] { return 144; });
}

void TestSettingAnnouncement::steps_data()
{
    // The type goes in as an int and steps() casts it back to SettingType. The setup column holds
    // a function instead of a value, because the rows touch different fields of the store.
    QTest::addColumn<int>("type");
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("expected");
    const Owner mw = Owner::MainWindow, tb = Owner::ToolBar;
    // The rows in this loop hold for both owners. The owner's words go into the row name, so the
    // two runs of a row can be told apart in the report.
    for (Owner o : {mw, tb}) {
        const char* who = o == mw ? "main window" : "tool bar";
        QTest::addRow("%s: sound source 3", who)
            << int(ST_AUDIO_SOURCE) << o << true << Setup([](SettingConfig* c) { c->setAudioSource(3); })
            << QStringList{"value set_sound_control=3", "report"};
        QTest::addRow("%s: quality 0", who)
            << int(ST_DISPLAY_QUALITY) << o << true << Setup([](SettingConfig* c) { c->setDisplayQuality(0); })
            << QStringList{"value frame_bit_control=0", "report"};
        QTest::addRow("%s: frame-rate limit on", who)
            << int(ST_FPS_LIMIT) << o << true << Setup([](SettingConfig* c) { c->isFpsControl = true; })
            << QStringList{"value frame_rate_control=1", "report"};
        // Index 2 means a shown badge and 0 a hidden one. The badge is a change in the window, so
        // no value step for the phone comes before the report.
        QTest::addRow("%s: badge on", who)
            << int(ST_FPS_DISPLAY) << o << true << Setup([](SettingConfig* c) { c->setFrameRateIndex(2); })
            << QStringList{"badge on", "report"};
        QTest::addRow("%s: badge off", who)
            << int(ST_FPS_DISPLAY) << o << true << Setup([](SettingConfig* c) { c->setFrameRateIndex(0); })
            << QStringList{"badge off", "report"};
        QTest::addRow("%s: hunting mode on", who)
            << int(ST_HUNTING_MODE) << o << true << Setup([](SettingConfig* c) { c->isHuntingMode = true; })
            << QStringList{"usage pc_hunt_mode=1", "repaint", "report"};
        QTest::addRow("%s: hunting mode off", who)
            << int(ST_HUNTING_MODE) << o << true << Setup([](SettingConfig* c) { c->isHuntingMode = false; })
            << QStringList{"usage pc_hunt_mode=0", "repaint", "report"};
        // Effects 3 to 6 send two steps, the status first and then type 0: the status is 1 for 3
        // and 4, and 0 for 5 and 6. Effects 0, 1 and 2 send their own number as the type and no
        // status.
        for (int effect : {3, 4})
            QTest::addRow("%s: effect %d", who, effect)
                << int(ST_AUDIO_EFFECT) << o << true << Setup([effect](SettingConfig* c) { c->setAudioEffect(effect); })
                << QStringList{"value set_sound_dts_status=1", "value set_sound_dts_type=0", "report"};
        for (int effect : {5, 6})
            QTest::addRow("%s: effect %d", who, effect)
                << int(ST_AUDIO_EFFECT) << o << true << Setup([effect](SettingConfig* c) { c->setAudioEffect(effect); })
                << QStringList{"value set_sound_dts_status=0", "value set_sound_dts_type=0", "report"};
        for (int effect : {0, 1, 2})
            QTest::addRow("%s: effect %d", who, effect)
                << int(ST_AUDIO_EFFECT) << o << true << Setup([effect](SettingConfig* c) { c->setAudioEffect(effect); })
                << QStringList{QString("value set_sound_dts_type=%1").arg(effect), "report"};
        QTest::addRow("%s: privacy off", who)
            << int(ST_PRIVACY_MODE) << o << true << Setup([](SettingConfig* c) { c->isPrivacyMode = false; })
            << QStringList{"value private_mode_switch=0", "report"};
        // This type and the next have no text for the phone and no window change, so the report is
        // the whole sequence and the setup does nothing.
        QTest::addRow("%s: live-broadcast default", who)
            << int(ST_ANCHOR_MODE) << o << true << Setup([](SettingConfig*) {}) << QStringList{"report"};
        QTest::addRow("%s: delayed closing", who)
            << int(ST_AUTO_CONNECT) << o << true << Setup([](SettingConfig*) {}) << QStringList{"report"};
    }
    // Where the two owners differ.
    QTest::newRow("main window: ultra-wide on") << int(ST_ULTRA_WIDE_ANGLE) << mw << true
                                                << Setup([](SettingConfig* c) { c->isScreenExpanding = true; })
                                                << QStringList{"viewscale 1", "sizes", "keymap", "report"};
    // Together with the row above this pins the keymap step: it is there for the main window
    // switching the wide view on and absent for the tool bar switching it off.
    QTest::newRow("tool bar: ultra-wide off") << int(ST_ULTRA_WIDE_ANGLE) << tb << true
                                              << Setup([](SettingConfig* c) { c->isScreenExpanding = false; })
                                              << QStringList{"viewscale 0", "sizes", "report"};
    // The main window sends the monitor rate and the flag together in one step; the tool bar rows
    // below expect the flag alone.
    QTest::newRow("main window: high fps on")
        << int(ST_WIRELESS_HIGH_FPS) << mw << true << Setup([](SettingConfig* c) { c->setHighFps(true); })
        << QStringList{"values pc_rate=144,support_high_fps=1", "report"};
    QTest::newRow("tool bar: high fps on") << int(ST_WIRELESS_HIGH_FPS) << tb << true
                                           << Setup([](SettingConfig* c) { c->setHighFps(true); })
                                           << QStringList{"value support_high_fps=1", "report"};
    QTest::newRow("tool bar: high fps off") << int(ST_WIRELESS_HIGH_FPS) << tb << true
                                            << Setup([](SettingConfig* c) { c->setHighFps(false); })
                                            << QStringList{"value support_high_fps=0", "report"};
    // A new window mode: a restart, and no report before it.
    QTest::newRow("main window: window mode, phone") << int(ST_SINGLE_WINDOW) << mw << true
                                                     << Setup([](SettingConfig*) {}) << QStringList{"restart"};
    // Without a phone the video form is released in place of the restart. This is the one row with
    // connected false, so it alone covers that branch.
    QTest::newRow("main window: window mode, no phone") << int(ST_SINGLE_WINDOW) << mw << false
                                                        << Setup([](SettingConfig*) {}) << QStringList{"release"};
    QTest::newRow("tool bar: window mode") << int(ST_SINGLE_WINDOW) << tb << true << Setup([](SettingConfig*) {})
                                           << QStringList{"restart"};
}

// The setup writes to the SettingConfig singleton before the steps are asked for, because they are
// built from what it holds. Nothing resets it between rows, so a row has to set whatever its
// expectation depends on.
void TestSettingAnnouncement::steps()
{
    QFETCH(int, type);
    QFETCH(Owner, owner);
    QFETCH(bool, connected);
    QFETCH(Setup, setup);
    QFETCH(QStringList, expected);
    setup(SettingConfig::getInstance());
    QCOMPARE(describe(SettingAnnouncement::steps(SettingType(type), {owner, connected})), expected);
}

void TestSettingAnnouncement::valuesReadWhenHandled()
{
    // The announcement carries only the type: what goes out is what the
    // store holds when the owner handles it.
    SettingConfig* c = SettingConfig::getInstance();
    c->setAudioSource(1);
    // The returned steps hold the value read at the call: early still says 1 although the store
    // has moved to 0 by the time it is described.
    const auto early = SettingAnnouncement::steps(ST_AUDIO_SOURCE, {Owner::MainWindow, true});
    c->setAudioSource(0);
    const auto late = SettingAnnouncement::steps(ST_AUDIO_SOURCE, {Owner::MainWindow, true});
    QCOMPARE(describe(early).first(), QString("value set_sound_control=1"));
    QCOMPARE(describe(late).first(), QString("value set_sound_control=0"));
    QCOMPARE(SettingAnnouncement::flagText(true), QString("1"));
    QCOMPARE(SettingAnnouncement::flagText(false), QString("0"));
}

// With a device both announcements would have a step for a hook, usage for the hunting mode and
// the badge for the frame rate, as the table shows. With a null device neither counter may move.
void TestSettingAnnouncement::noDeviceDoesNothing()
{
    int usage = 0, badge = 0;
    SettingAnnouncement::OwnerHooks hooks{[&](const QString&, int) { ++usage; }, [&](bool) { ++badge; }};
    SettingConfig::getInstance()->isHuntingMode = true;
    SettingAnnouncement::announce(ST_HUNTING_MODE, {Owner::ToolBar, true}, nullptr, hooks);
    SettingAnnouncement::announce(ST_FPS_DISPLAY, {Owner::MainWindow, true}, nullptr, hooks);
    QCOMPARE(usage, 0);
    QCOMPARE(badge, 0);
}

// A core application is enough, because the steps are plain data and no widget is made, so the
// test runs without a display.
QTEST_GUILESS_MAIN(TestSettingAnnouncement)
#include "tst_settingannouncement.moc"
