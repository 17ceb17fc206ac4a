// The settings dialog on its own, as a user meets it on a real X server with
// a window manager: its options clicked and its folder typed through the X
// server, its notices answered on screen, each change read back from the
// settings file and from the announcements it makes, and its rows checked
// for a PC without a phone, a USB phone and a wireless one. The phone's
// state, the PC's monitor, adapter, processor and screen, and the clock of
// the change throttles are set through their seams.
#include "ChangeThrottle.h"
#include "LocalHttpServer.h"
#include "NewVersion.h"
#include "NoticeAnswerer.h"
#include "QAESEncryption.h"
#include "RealInput.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "SettingType.h"
#include "SolvaneSettingDialog.h"
#include "Utils.h"
#include "VideoLogoPath.h"
#include "VSliderBar.h"
#include "WindowDeviceInfo.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

SettingConfig* cfg() { return SettingConfig::getInstance(); }

// What the settings file holds for a key of userdata.ini.
QVariant stored(const QString& key)
{
    // Pending changes have to reach the file first, since the value is read back through a
    // settings object of its own. A missing key gives an invalid QVariant, which toInt() turns
    // into 0 and toBool() into false; a test that must tell "not stored" from "stored as off" asks
    // isValid().
    cfg()->sync();
    QSettings ini(SettingConfig::getConfigDir() + "/userdata.ini", QSettings::IniFormat);
    return ini.value("common/" + key);
}

void removeStored(const QString& key)
{
    // The sync comes first so that a change still held in memory is not written over the removal
    // later. The invalid QVariant stands for no value, which is what the row "never stored" of the
    // frame-rate test starts from.
    cfg()->sync();
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + "/userdata.ini", "common/" + key, QVariant());
}

PciGraphicsAdapters::Adapter adapter(quint16 vendor, const QString& description)
{
    PciGraphicsAdapters::Adapter a;
    a.vendorId = vendor;
    a.description = description;
    return a;
}

QList<SettingType> types(const QSignalSpy& spy)
{
    // Unpacks the first argument of each emission, in order, so a test can compare the whole
    // sequence of announcements and not just their number.
    QList<SettingType> out;
    for (const QList<QVariant>& args : spy)
        out << args.first().value<SettingType>();
    return out;
}

const QString kSwitchFrequently = "Switch frequently, please try again later.";

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formHasEveryNamedControl();
    void toolWindowTakesFocusAndKeepsNoticesOnTop();
    void throttledChanges();
    void qualityTable_data();
    void qualityTable();
    void soundEffects();
    void frameRateIndexAtConstruction_data();
    void frameRateIndexAtConstruction();
    void plainSwitches();
    void wirelessHighFps();
    void recordSettingsLoad();
    void recordOptions();
    void windowMode_data();
    void windowMode();
    void huntingMode_data();
    void huntingMode();
    void ultraWideAngle_data();
    void ultraWideAngle();
    void reloadRunsNoHandler();
    void visibilityByConnection_data();
    void visibilityByConnection();
    void fpsLimitAndHighFpsByMonitor();
    void encoderRowFollowsAdapter();
    void pageHeights();
    void englishTexts();
    void watermark_data();
    void watermark();
    void recordFolderTyped();
    void folderChooserOverDialog();
    void slidersDragged();
    void closeAndEscape();
    void recordPageWhileRecording();
    void navigation();
    void centredAndRounded();
    void versionNotice();

private:
    // Opens a dialog as an owner does: connection state, centred, shown,
    // reloaded, and waits until it is on screen.
    SolvaneSettingDialog* open(bool connected, bool wireless);
    template<typename T> T* child(const char* name)
    {
        // A missing child ends the whole test program through qFatal, so callers may use the
        // result without a null check. A dialog has to be open, and T has to be the class of the
        // child or one of its bases.
        T* w = m_dialog->findChild<T*>(name);
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
    // Clicks an option where a user would: on its indicator, after scrolling
    // it into view.
    void clickOption(const char* name);
    void clickButton(const char* name);
    void setAllFlags(bool on);

    // The spy watches the dialog and is declared after it, so it is destroyed first. cleanup()
    // resets the two in the same order.
    std::unique_ptr<SolvaneSettingDialog> m_dialog;
    std::unique_ptr<QSignalSpy> m_spy;
    // The time the change throttles see, in milliseconds. It moves when a test adds to it, so the
    // distance between two clicks is exact however long the real input takes.
    qint64 m_now = 1000000;
    int m_refreshRate = 144;
    QList<PciGraphicsAdapters::Adapter> m_adapters;
    QPair<int, int> m_cpu{8, 16};
    QSize m_screen{1920, 1080};
    QTemporaryDir m_tmp;
};

void TestSettingsDialog::initTestCase()
{
    // A failure here keeps the test functions from running at all, which is wanted because nearly
    // all of them click and type through the X server.
    QVERIFY(RealInput::available());
    QFile css(":/qss/psblack.css");
    QVERIFY(css.open(QIODevice::ReadOnly));
    // Applied to the application before a dialog is made, so that sizes, page heights and colours
    // are those of the styled dialog.
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
    // The clock and the probes read the members at the time of the call, so a test changes the PC
    // by assigning a member, without installing a probe again.
    ChangeThrottle::setClock([this] { return m_now; });
    WindowDeviceInfo::setRefreshRateProbe([this] { return m_refreshRate; });
    Utils::setGraphicsAdapterProbe([this] { return m_adapters; });
    Utils::setCpuCountProbe([this] { return m_cpu; });
    Utils::setScreenSizeProbe([this] { return m_screen; });
    // The spy records signal arguments as QVariant and needs the type registered before it is
    // made; types() then takes the values out again.
    qRegisterMetaType<SettingType>();
}

void TestSettingsDialog::init()
{
    // Far more than the 1500 ms of a throttle, so a change accepted in the test before cannot hold
    // back the first click of this one.
    m_now += 100000;
    m_refreshRate = 144;
    // The default PC has an adapter with a hardware encoder, a fast monitor and a landscape
    // screen. Tests of the encoder row, the frame-rate rows or the portrait refusal replace one of
    // these before they open the dialog.
    m_adapters = {adapter(0x8086, "Intel(R) UHD Graphics 620")};
    m_cpu = {8, 16};
    Utils::setCpuCountProbe([this] { return m_cpu; });
    m_screen = QSize(1920, 1080);
    SettingConfig* c = cfg();
    // Support flags start off, so a test that needs the phone's optional rows has to set them
    // before open(), or call refreshSettings() after it.
    setAllFlags(false);
    c->isEnglish = 0;
    c->isKeyguard = false;
    // An empty package counts as no known app, and the hunting mode and the wide view then refuse
    // as on a lock screen. Tests that want another answer name a package first.
    c->currentPackage = QString();
    c->isGameFlag = false;
    c->isSmallMirror = false;
    c->isScreenExpanding = false;
    c->isHuntingMode = false;
    c->isFpsControl = false;
    c->isPrivacyMode = true;
    c->isRecording = false;
    c->isRestartPending = false;
    c->isAudioEffectChanged = false;
    c->audioEffectPreset = 0;
    // The settings object and its file outlive the single test, so the keys that tests store are
    // removed here. A test that stores a further key has to add it to this list, or its value
    // leaks into the tests after it.
    for (const char* key : {"audio_source", "display_qua", "audio_effect", "FrameRateIndex", "high_fps",
                            "single_window", "anchorModeNotice", "auto_connect", "BitRateIndex", "MaxSizeIndex",
                            "RecordFormatIndex", "EncodeIndex", "FPSIndex", "ROTATIONIndex", "VideoContent",
                            "record_logo", "RecordPath", "mouse_controll", "keyboard_alpha"})
        removeStored(key);
}

void TestSettingsDialog::cleanup()
{
    // Runs after each test function, and some tests also call it in the middle to close one dialog
    // before opening another. init() does not run in that case, so flags and stored values carry
    // over to the second dialog.
    m_spy.reset();
    m_dialog.reset();
    RealInput::settle(50);
}

void TestSettingsDialog::setAllFlags(bool on)
{
    // These flags live in memory and a dialog that is open already does not follow them by itself:
    // soundEffects() clears one and calls refreshSettings() before it looks at the box.
    SettingConfig* c = cfg();
    c->isSupportBitAndSound = on;
    c->isSupportSoundDtsType = on;
    c->isSupportEarphoneDts = on;
    c->isSupportPrivateMode = on;
    c->isSupportChangeResolution = on;
    c->isSupportDtsExternalEffect = on;
    c->isSupportHighFps = on;
    c->isSupportFpsLimitFeature = on;
}

SolvaneSettingDialog* TestSettingsDialog::open(bool connected, bool wireless)
{
    // Opening again replaces the dialog of the call before, so pointers to its children end with
    // it. pageHeights() relies on this and keeps plain heights instead of widgets.
    m_dialog = std::make_unique<SolvaneSettingDialog>(nullptr);
    // The spy is attached before the dialog is shown and reloaded, so an announcement made by
    // loading the stored values would be counted and break the tests that expect an exact number.
    m_spy = std::make_unique<QSignalSpy>(m_dialog.get(), &SolvaneSettingDialog::settingOptionChange);
    // Connection and kind of connection are set before the first show, because the rows on the
    // pages and the space in the navigation depend on them.
    m_dialog->setDeviceConnected(connected);
    m_dialog->setWireless(wireless);
    m_dialog->moveCenter();
    m_dialog->show();
    m_dialog->refreshSettings();
    if (!QTest::qWaitForWindowExposed(m_dialog.get()))
        qWarning("the dialog was not exposed");
    // Gives the window manager time to place and activate the window; a click sent too early could
    // land on the wrong spot.
    RealInput::settle(200);
    return m_dialog.get();
}

void TestSettingsDialog::clickOption(const char* name)
{
    // QAbstractButton is the common base of check boxes and radio buttons, so one helper serves
    // both.
    auto* w = child<QAbstractButton>(name);
    // Walks up to the nearest scroll area and scrolls it, since a real click goes to a place on
    // the screen and would miss an option outside the visible part. An option without a scroll
    // area around it is clicked where it is.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(w, 10, 10);
            break;
        }
    }
    RealInput::settle(50);
    // The indicator sits at the left edge of the option.
    RealInput::click(w, QPoint(9, w->height() / 2));
}

void TestSettingsDialog::clickButton(const char* name)
{
    // Clicks without scrolling, so it is meant for controls outside the scrolled parts or already
    // in view, and the page of the control has to be the current one.
    RealInput::click(child<QWidget>(name));
}

// ---------------------------------------------------------------------------

void TestSettingsDialog::formHasEveryNamedControl()
{
    open(false, false);
    struct Named {
        const char* name;
        const char* cls;
    };
    // Name and class of the controls the dialog's code, its style sheet or its tests can look up.
    // inherits() accepts derived classes too, so a label would satisfy a row that asks for QFrame.
    const QList<Named> names{
        {"frame_2", "QFrame"}, {"closeButton", "QPushButton"}, {"settingLayout", "QWidget"},
        {"horizontalLayout_5", "QHBoxLayout"}, {"settingButtonLayout", "QWidget"},
        {"verticalLayout_6", "QVBoxLayout"}, {"normalSettingButton", "QToolButton"},
        {"recordSettingButton", "QToolButton"}, {"operationSettingButton", "QToolButton"},
        {"solvaneStudiLib", "QToolButton"}, {"updateVersionCheckButton", "QToolButton"},
        {"verticalWidget", "QWidget"}, {"verticalLayout_18", "QVBoxLayout"}, {"stackedWidget", "QStackedWidget"},
        {"normalSetting", "QWidget"}, {"normalSettingScroller", "QScrollArea"},
        {"normalSettingScrollerContents", "QWidget"}, {"normalSettingWidget", "QWidget"},
        {"normalSettingLayout", "QVBoxLayout"}, {"videoQuaLabel", "QLabel"}, {"videoQuaLine", "QFrame"},
        {"videoQuaWidget", "QWidget"}, {"horizontalLayout_4", "QHBoxLayout"}, {"autoQua", "QRadioButton"},
        {"anchorQua", "QRadioButton"}, {"heightQua", "QRadioButton"}, {"lowerQua", "QRadioButton"},
        {"fluent", "QRadioButton"}, {"audioSourceLabel", "QLabel"}, {"audioSourceLine", "QFrame"},
        {"audioSourcetWidget", "QWidget"}, {"horizontalLayout_3", "QHBoxLayout"}, {"bothOfAll", "QRadioButton"},
        {"systemSource", "QRadioButton"}, {"micSource", "QRadioButton"}, {"noneSource", "QRadioButton"},
        {"audioEffectLabel", "QLabel"}, {"audioEffectLine", "QFrame"}, {"audioEffectWidget", "QWidget"},
        {"horizontalLayout_7", "QHBoxLayout"}, {"defaultEffect", "QCheckBox"}, {"shootingEffect", "QCheckBox"},
        {"headset", "QCheckBox"}, {"audioEffectWidgetForStep", "QWidget"}, {"audio_pc_effect_group", "QHBoxLayout"},
        {"step1", "QCheckBox"}, {"step2", "QCheckBox"}, {"step4", "QCheckBox"}, {"step3", "QCheckBox"},
        {"wirelessHighFPSLable", "QLabel"}, {"wirelessHighFPSLine", "QFrame"},
        {"wirelessHighFPSCheckBox", "QCheckBox"}, {"wirelessHighFPSNotice", "QLabel"}, {"mirrorCastLabel", "QLabel"},
        {"mirrorCastLine", "QFrame"}, {"fpsDisplay", "QCheckBox"}, {"fpsControl", "QCheckBox"},
        {"anchorMode", "QCheckBox"}, {"autoConnectGroup", "QWidget"}, {"verticalLayout_8", "QVBoxLayout"},
        {"autoConnect", "QCheckBox"}, {"autoConnectLabel", "QLabel"}, {"singleWindowGroup", "QWidget"},
        {"singleWindow_Group", "QVBoxLayout"}, {"singleWindow", "QCheckBox"}, {"singleWindowLabel", "QLabel"},
        {"privacyModelGroup", "QWidget"}, {"verticalLayout_12", "QVBoxLayout"}, {"privacyMode", "QCheckBox"},
        {"privacyModeLabel", "QLabel"}, {"recordSetting", "QWidget"}, {"recordSettingScroller", "QScrollArea"},
        {"recordSettingScrollerContents", "QWidget"}, {"videoRecordSettingLayout", "QWidget"},
        {"videoRecordSetting", "QVBoxLayout"}, {"videoRecordSettingLabel", "QLabel"},
        {"recordSettingLine", "QFrame"}, {"videoBitrateContent", "QWidget"}, {"horizontalLayout_8", "QHBoxLayout"},
        {"autoWidget", "QWidget"}, {"autoWidgetLayout", "QVBoxLayout"}, {"autoRecord", "QRadioButton"},
        {"autoNotice", "QLabel"}, {"fluentWidget", "QWidget"}, {"fluentWidgetLayout", "QVBoxLayout"},
        {"fluentRecord", "QRadioButton"}, {"fluentNotice", "QLabel"}, {"highWidget", "QWidget"},
        {"highWidgetLayout", "QVBoxLayout"}, {"highRecord", "QRadioButton"}, {"highNotice", "QLabel"},
        {"superWidget", "QWidget"}, {"superWidgetLayout", "QVBoxLayout"}, {"superRecord", "QRadioButton"},
        {"superNotice", "QLabel"}, {"displayResolutionContent", "QWidget"}, {"displayResolution", "QHBoxLayout"},
        {"oginalResolution", "QRadioButton"}, {"resolution1080P", "QRadioButton"},
        {"resolution1280", "QRadioButton"}, {"resolution1080", "QRadioButton"}, {"resolution720P", "QRadioButton"},
        {"fpsContent", "QWidget"}, {"fpsContentLayout", "QHBoxLayout"}, {"videoFPSAuto", "QRadioButton"},
        {"video60FPS", "QRadioButton"}, {"video90FPS", "QRadioButton"}, {"video120FPS", "QRadioButton"},
        {"fileTyeContent", "QWidget"}, {"fileType", "QHBoxLayout"}, {"mp4VideoType", "QRadioButton"},
        {"mkvVideoType", "QRadioButton"}, {"aviVideoType", "QRadioButton"}, {"encodeLabel", "QLabel"},
        {"encodeLine", "QFrame"}, {"encodeModeContent", "QWidget"}, {"encodeMode", "QHBoxLayout"},
        {"softwareEncode", "QRadioButton"}, {"hardwareEncode", "QRadioButton"}, {"recordPicture", "QLabel"},
        {"recordPictureLine", "QFrame"}, {"videoContent", "QWidget"}, {"videoContentLayout", "QHBoxLayout"},
        {"renderPictureOn", "QRadioButton"}, {"renderPictureOff", "QRadioButton"}, {"recordRotationLabel", "QLabel"},
        {"rotationLine", "QFrame"}, {"rotationContent", "QWidget"}, {"rotationContentLayout", "QHBoxLayout"},
        {"rotationAuto", "QRadioButton"}, {"rotationHorizontal", "QRadioButton"},
        {"rotationVertical", "QRadioButton"}, {"saveLable", "QLabel"}, {"saveLine", "QFrame"},
        {"filePathSetting", "QWidget"}, {"horizontalLayout_11", "QHBoxLayout"}, {"filePathLine", "QLineEdit"},
        {"filePathSave", "QPushButton"}, {"logoLabel", "QLabel"}, {"line_4", "QFrame"},
        {"recordLogoWidget", "QWidget"}, {"recordLogo", "QHBoxLayout"}, {"logoRecordOn", "QRadioButton"},
        {"logoRecordOff", "QRadioButton"}, {"recordingNotice", "QLabel"}, {"operationSetting", "QWidget"},
        {"optionVerLayout", "QWidget"}, {"operationLayout", "QVBoxLayout"}, {"controllSet", "QLabel"},
        {"optionLine", "QFrame"}, {"optionSettingHLayout", "QWidget"}, {"horizontalLayout", "QHBoxLayout"},
        {"optionSettingLabelLayout", "QWidget"}, {"verticalLayout_2", "QVBoxLayout"},
        {"mouseControllTitle", "QLabel"}, {"keyboardAlphaTitle", "QLabel"}, {"optionSlideLayout", "QWidget"},
        {"verticalLayout_4", "QVBoxLayout"}, {"solvaneStudio", "QWidget"}, {"solvanelabLayoutWidget", "QWidget"},
        {"solvanelabLayout", "QVBoxLayout"}, {"libraryTitle", "QLabel"}, {"libraryLine", "QFrame"},
        {"huntingModelGroup", "QWidget"}, {"verticalLayout_13", "QVBoxLayout"}, {"huntingMode", "QCheckBox"},
        {"huntModeLabel", "QLabel"}, {"angleWideGroup", "QWidget"}, {"verticalLayout_14", "QVBoxLayout"},
        {"viewScale", "QCheckBox"}, {"viewScaleNotice", "QLabel"}, {"updateVersionCheck", "QWidget"},
        {"label_3", "QLabel"}, {"versionCodeLayout", "QWidget"}, {"verticalLayout_9", "QVBoxLayout"},
        {"currentVesion", "QLabel"}, {"versionLine", "QFrame"}, {"versionCode", "QLabel"},
        {"updateButton", "QPushButton"}, {"label_2", "QLabel"},
    };
    // Guards the table itself: a row lost while editing would otherwise weaken the test without a
    // failure.
    QCOMPARE(names.size(), 180);
    for (const Named& n : names) {
        QObject* o = m_dialog->findChild<QObject*>(n.name);
        QVERIFY2(o, n.name);
        QVERIFY2(o->inherits(n.cls), n.name);
    }
    // The two spacers are layout items of their columns, as the form made
    // them (the first show resizes the navigation spacer).
    SolvaneSettingDialog fresh(nullptr);
    // Returns the first spacer among the items of the named layout, or null if the layout is
    // missing or has none. Spacers are no QObjects, so findChild() cannot reach them and the items
    // have to be walked.
    auto spacerOf = [&fresh](const char* layout) -> QSpacerItem* {
        QLayout* l = fresh.findChild<QLayout*>(layout);
        for (int i = 0; l && i < l->count(); ++i) {
            if (QSpacerItem* s = l->itemAt(i)->spacerItem())
                return s;
        }
        return nullptr;
    };
    QSpacerItem* navigation = spacerOf("verticalLayout_6");
    QVERIFY(navigation);
    QCOMPARE(navigation->sizeHint(), QSize(20, 285));
    // Fixed matters as much as the size: with another policy the layout could stretch or shrink
    // the gap, and the hint would no longer say where the buttons stand.
    QCOMPARE(navigation->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QSpacerItem* top = spacerOf("verticalLayout_18");
    QVERIFY(top);
    QCOMPARE(top->sizeHint(), QSize(20, 20));
    QCOMPARE(m_dialog->objectName(), QString("SolvaneSettingDialog"));
    QCOMPARE(m_dialog->size(), QSize(592, 583));
    QCOMPARE(child<QWidget>("closeButton")->geometry(), QRect(550, 13, 24, 24));
    QVERIFY(child<QPushButton>("closeButton")->text().isEmpty());
    // The five pages have the indices 0 to 4, which navigation() pairs with their buttons.
    QCOMPARE(child<QStackedWidget>("stackedWidget")->count(), 5);
    // The sliders the dialog adds to the input page's slider column.
    auto* column = child<QLayout>("verticalLayout_4");
    // The order in the column has to match the two titles beside it, mouse first and keyboard
    // second; otherwise a slider would stand next to the wrong label.
    QCOMPARE(column->count(), 2);
    QCOMPARE(column->itemAt(0)->widget(), static_cast<QWidget*>(m_dialog->mouseSlider()));
    QCOMPARE(column->itemAt(1)->widget(), static_cast<QWidget*>(m_dialog->keyboardSlider()));
}

void TestSettingsDialog::toolWindowTakesFocusAndKeepsNoticesOnTop()
{
    QWidget other;
    other.setWindowTitle("another window");
    // The window asks for x from 40 to 439 and y from 40 to 339, so the click at (200, 150)
    // further down is meant for it and takes the focus away from the dialog.
    other.setGeometry(40, 40, 400, 300);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    open(true, false);
    const Qt::WindowFlags f = m_dialog->windowFlags();
    // The window type is a number in the masked bits, not a single flag, so it is compared as a
    // whole. A plain test of the Tool bits could also succeed for other types that share them.
    QCOMPARE(f & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(f & Qt::FramelessWindowHint);
    QVERIFY(f & Qt::WindowStaysOnTopHint);
    QVERIFY(m_dialog->testAttribute(Qt::WA_TranslucentBackground));

    // The user works in another window, then clicks into the folder line
    // and types: the keys reach the line.
    RealInput::click(QPoint(200, 150));
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    clickButton("recordSettingButton");
    auto* line = child<QLineEdit>("filePathLine");
    RealInput::click(line);
    RealInput::keyClick(Qt::Key_End);
    // The End key puts the cursor behind the default folder first, so the two letters are appended
    // and the checks on the end of the text and of the stored path hold.
    RealInput::typeText("x1");
    QTRY_VERIFY(line->text().endsWith("x1"));
    QVERIFY(stored("RecordPath").toString().endsWith("x1"));

    // A notice the dialog opens stays above it, even when an owner raises
    // the dialog (as the main window does on every focus change).
    setAllFlags(true);
    // The flags changed while the dialog was open, so it has to reload before the page behind the
    // lab button is used.
    m_dialog->refreshSettings();
    clickButton("solvaneStudiLib");
    NoticeAnswerer answerer;
    // Set up before the click, so that the raise can run from the event loop while the notice is
    // being shown.
    QTimer::singleShot(60, m_dialog.get(), [this] {
        m_dialog->raise();
        m_dialog->activateWindow();
    });
    clickOption("huntingMode");
    QTRY_COMPARE(answerer.seen.size(), 1);
    // init() left no package known, and switching the hunting mode on is then refused with the
    // lock-screen notice. That is the easiest way to get a notice here.
    QCOMPARE(answerer.seen.first().message, QString("The lock screen state does not support opening"));
    QVERIFY(answerer.seen.first().onTop);
}

void TestSettingsDialog::throttledChanges()
{
    setAllFlags(true);
    // Starts from system sound, so the click on the microphone is a real change. The times after
    // that click: at 1000 ms system sound is refused and a quality change accepted, at 1600 ms the
    // sound source is accepted again, and at 1700 ms, 700 ms after the accepted one, a quality
    // change is refused.
    cfg()->setAudioSource(2);
    open(true, true);
    NoticeAnswerer answerer;
    // Sound source to microphone: stored and announced.
    clickOption("micSource");
    QCOMPARE(stored("audio_source").toInt(), 3);
    QCOMPARE(types(*m_spy), QList<SettingType>{ST_AUDIO_SOURCE});
    // The same radio again: nothing at all.
    clickOption("micSource");
    // Still one announcement. Had the second click counted as an accepted change, the window of
    // the throttle would also have started anew.
    QCOMPARE(m_spy->size(), 1);
    // One second later, system sound: refused, the radios show the stored value.
    m_now += 1000;
    clickOption("systemSource");
    // Waits instead of comparing at once, because the notice comes up and is answered through the
    // event loop. The same holds for the radio that goes back after it.
    QTRY_COMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().message, kSwitchFrequently);
    QVERIFY(!answerer.seen.first().cancelVisible);
    QVERIFY(answerer.seen.first().onTop);
    QTRY_VERIFY(child<QRadioButton>("micSource")->isChecked());
    QCOMPARE(stored("audio_source").toInt(), 3);
    QCOMPARE(m_spy->size(), 1);
    // The quality keeps a clock of its own: accepted at the same moment.
    clickOption("lowerQua");
    // Accepted in the same millisecond in which the sound source was refused, which one throttle
    // shared by both could not do.
    QCOMPARE(stored("display_qua").toInt(), 1);
    QCOMPARE(types(*m_spy), (QList<SettingType>{ST_AUDIO_SOURCE, ST_DISPLAY_QUALITY}));
    // 1600 ms after the accepted change the sound source moves again.
    m_now += 600;
    clickOption("systemSource");
    QCOMPARE(stored("audio_source").toInt(), 2);
    QCOMPARE(m_spy->size(), 3);
    // Quality again 100 ms after its last change: refused.
    m_now += 100;
    clickOption("fluent");
    QTRY_COMPARE(answerer.seen.size(), 2);
    QTRY_VERIFY(child<QRadioButton>("lowerQua")->isChecked());
    QCOMPARE(stored("display_qua").toInt(), 1);
    // The refused quality click adds nothing: the three are sound source, quality and sound
    // source.
    QCOMPARE(m_spy->size(), 3);
}

void TestSettingsDialog::qualityTable_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<int>("value");
    // The values are those of the rules' table, here reached by a click. lowerQua and fluent stand
    // once each, since their values do not depend on the flag.
    QTest::newRow("autoQua, resolution can change") << true << "autoQua" << 4;
    QTest::newRow("anchorQua, resolution can change") << true << "anchorQua" << 0;
    QTest::newRow("heightQua, resolution can change") << true << "heightQua" << 3;
    QTest::newRow("autoQua, fixed") << false << "autoQua" << 3;
    QTest::newRow("anchorQua, fixed") << false << "anchorQua" << 4;
    QTest::newRow("heightQua, fixed") << false << "heightQua" << 0;
    QTest::newRow("lowerQua") << true << "lowerQua" << 1;
    QTest::newRow("fluent") << false << "fluent" << 2;
}

void TestSettingsDialog::qualityTable()
{
    QFETCH(bool, flag);
    QFETCH(QString, radio);
    QFETCH(int, value);
    setAllFlags(true);
    cfg()->isSupportChangeResolution = flag;
    // A stored value no radio of this table stands for, so every click changes it.
    cfg()->setDisplayQuality(flag ? 2 : 1);
    // The stored value has to differ from the one the click stores, or the click would change
    // nothing: lowerQua stores 1 and starts from 2, fluent stores 2 and starts from 1.
    if (radio == "fluent" || radio == "lowerQua")
        cfg()->setDisplayQuality(radio == "fluent" ? 1 : 2);
    open(true, true);
    // The byte array made by toLatin1() lives until the end of the full expression, so the pointer
    // stays valid during the call; kept in a variable it would dangle.
    clickOption(radio.toLatin1().constData());
    QCOMPARE(stored("display_qua").toInt(), value);
    QCOMPARE(types(*m_spy), QList<SettingType>{ST_DISPLAY_QUALITY});
    // A reload from the store checks the same radio.
    for (const char* r : {"autoQua", "anchorQua", "heightQua", "lowerQua", "fluent"})
        child<QRadioButton>(r)->setAutoExclusive(false), child<QRadioButton>(r)->setChecked(false),
            child<QRadioButton>(r)->setAutoExclusive(true);
    // The radios were all cleared just before, with their exclusive grouping switched off because
    // such a group does not let its checked button be cleared. A radio checked after this call was
    // therefore set from the store.
    m_dialog->refreshSettings();
    QVERIFY(child<QRadioButton>(radio.toLatin1().constData())->isChecked());
    const QStringList texts = flag ? QStringList{"Extreme", "Ultra", "High"} : QStringList{"Auto", "Extreme", "High"};
    QCOMPARE(child<QRadioButton>("autoQua")->text(), texts.at(0));
    QCOMPARE(child<QRadioButton>("anchorQua")->text(), texts.at(1));
    QCOMPARE(child<QRadioButton>("heightQua")->text(), texts.at(2));
}

void TestSettingsDialog::soundEffects()
{
    setAllFlags(true);
    cfg()->setAudioEffect(0);
    open(true, false);
    NoticeAnswerer answerer;
    QCOMPARE(child<QCheckBox>("defaultEffect")->text(), QString("Loud sound"));
    QVERIFY(child<QCheckBox>("defaultEffect")->isChecked());
    // Cleared after opening, so that the flag found set further down comes from the click and not
    // from loading the dialog.
    cfg()->isAudioEffectChanged = false;
    // A footstep effect (its row is hidden, so it is pressed by the program).
    child<QCheckBox>("step2")->click();
    // step2 stores effect 4, and effect 4 belongs to preset 2. The change flag tells the equaliser
    // that there is a new preset to take.
    QCOMPARE(stored("audio_effect").toInt(), 4);
    QCOMPARE(cfg()->audioEffectPreset.load(), 2);
    QVERIFY(cfg()->isAudioEffectChanged);
    QVERIFY(child<QCheckBox>("step2")->isChecked());
    QVERIFY(!child<QCheckBox>("defaultEffect")->isChecked());
    // A second change within 1500 ms is refused; the equaliser keeps the
    // stored effect's preset.
    cfg()->isAudioEffectChanged = false;
    // 700 ms after the accepted change is inside the 1500 ms window. The 1500 ms added later bring
    // the distance to 2200 ms, and the headset effect is accepted.
    m_now += 700;
    clickOption("shootingEffect");
    QTRY_COMPARE(answerer.messages(), QStringList{kSwitchFrequently});
    // The boxes are check boxes, which do not exclude each other by themselves, so the dialog has
    // to uncheck the refused one and check the stored one again.
    QTRY_VERIFY(child<QCheckBox>("step2")->isChecked());
    QVERIFY(!child<QCheckBox>("shootingEffect")->isChecked());
    QCOMPARE(stored("audio_effect").toInt(), 4);
    QCOMPARE(cfg()->audioEffectPreset.load(), 2);
    // Later the headset effect is taken: one box checked, preset 0.
    m_now += 1500;
    clickOption("headset");
    QCOMPARE(stored("audio_effect").toInt(), 2);
    QCOMPARE(cfg()->audioEffectPreset.load(), 0);
    int checked = 0;
    // A bool counts as 0 or 1, so the sum is the number of checked boxes. It has to be one over
    // both rows of effects, the hidden footstep boxes included.
    for (const char* b : {"defaultEffect", "shootingEffect", "headset", "step1", "step2", "step3", "step4"})
        checked += child<QCheckBox>(b)->isChecked();
    QCOMPARE(checked, 1);
    // Clicking the checked box keeps it checked and changes nothing.
    clickOption("headset");
    QVERIFY(child<QCheckBox>("headset")->isChecked());
    // Two announcements for the two accepted changes; the refused one and the click on the checked
    // box added none.
    QCOMPARE(types(*m_spy), (QList<SettingType>{ST_AUDIO_EFFECT, ST_AUDIO_EFFECT}));
    // Without the earphone effect the headset box is not offered.
    cfg()->isSupportEarphoneDts = false;
    m_dialog->refreshSettings();
    QVERIFY(!child<QCheckBox>("headset")->isVisible());
}

void TestSettingsDialog::frameRateIndexAtConstruction_data()
{
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("checked");
    // An invalid value means that the test stores nothing and the key stays removed. The default
    // of 5 is neither of the two values the box uses, and like the 7 below it becomes 2, the value
    // for a shown badge.
    QTest::newRow("never stored (default 5)") << QVariant() << 2 << true;
    QTest::newRow("0 stays off") << QVariant(0) << 0 << false;
    QTest::newRow("2 stays on") << QVariant(2) << 2 << true;
    QTest::newRow("7 becomes on") << QVariant(7) << 2 << true;
}

void TestSettingsDialog::frameRateIndexAtConstruction()
{
    QFETCH(QVariant, before);
    QFETCH(int, after);
    QFETCH(bool, checked);
    if (before.isValid())
        cfg()->setFrameRateIndex(before.toInt());
    // A local dialog that is neither shown nor reloaded, so the stored index can only have been
    // changed by the constructor.
    SolvaneSettingDialog dialog(nullptr);
    // A spy needs an existing dialog, so this one counts announcements made after the constructor
    // returned.
    QSignalSpy spy(&dialog, &SolvaneSettingDialog::settingOptionChange);
    QCOMPARE(stored("FrameRateIndex").toInt(), after);
    QCOMPARE(dialog.findChild<QCheckBox*>("fpsDisplay")->isChecked(), checked);
    QCOMPARE(spy.size(), 0);
}

void TestSettingsDialog::plainSwitches()
{
    setAllFlags(true);
    // Starts with the badge shown, so the first click switches it off and stores 0, and the second
    // stores 2.
    cfg()->setFrameRateIndex(2);
    open(true, false);
    clickOption("fpsDisplay");
    QCOMPARE(stored("FrameRateIndex").toInt(), 0);
    // The clock has not moved since the first click and the change is still accepted, so this
    // switch is not held back by a throttle.
    clickOption("fpsDisplay");
    QCOMPARE(stored("FrameRateIndex").toInt(), 2);
    clickOption("fpsControl");
    QVERIFY(cfg()->isFpsControl);
    clickOption("anchorMode");
    QCOMPARE(stored("anchorModeNotice").toBool(), true);
    clickOption("autoConnect");
    QCOMPARE(stored("auto_connect").toBool(), true);
    clickOption("privacyMode");
    // init() left the privacy mode on, so one click switches it off, while the other boxes of this
    // test except the badge go from off to on.
    QVERIFY(!cfg()->isPrivacyMode);
    // One announcement for each click, in the order of the clicks. The six switches announce at
    // once and ask nothing.
    QCOMPARE(types(*m_spy), (QList<SettingType>{ST_FPS_DISPLAY, ST_FPS_DISPLAY, ST_FPS_LIMIT, ST_ANCHOR_MODE,
                                                ST_AUTO_CONNECT, ST_PRIVACY_MODE}));
}

void TestSettingsDialog::wirelessHighFps()
{
    setAllFlags(true);
    // Over USB the box moves but nothing is stored or announced (its row is
    // shown only for wireless phones, so it is toggled by the program).
    open(true, false);
    child<QCheckBox>("wirelessHighFPSCheckBox")->click();
    QVERIFY(child<QCheckBox>("wirelessHighFPSCheckBox")->isChecked());
    // isValid() shows that the key was not written at all; reading it as a bool would give false
    // for a stored "off" as well.
    QVERIFY(!stored("high_fps").isValid());
    QCOMPARE(m_spy->size(), 0);
    cleanup();

    // The dialog is opened a second time within one test, where init() does not run, so the clock
    // is moved on by hand.
    m_now += 100000;
    open(true, true);
    NoticeAnswerer answerer;
    clickOption("wirelessHighFPSCheckBox");
    QCOMPARE(stored("high_fps").toBool(), true);
    QCOMPARE(types(*m_spy), QList<SettingType>{ST_WIRELESS_HIGH_FPS});
    // Counted from the accepted switch-on: off at 400 ms is accepted, on at 800 ms is refused, and
    // so is on at 900 ms. The accepted switch-off does not start the window anew, or the last
    // switch-on at 2400 ms would prove less.
    m_now += 400;
    clickOption("wirelessHighFPSCheckBox"); // off: never held back
    QCOMPARE(stored("high_fps").toBool(), false);
    QCOMPARE(m_spy->size(), 2);
    m_now += 400;
    clickOption("wirelessHighFPSCheckBox"); // on again within 1500 ms
    QTRY_COMPARE(answerer.messages(), QStringList{kSwitchFrequently});
    // A confirmed notice puts the box back to the stored value, unlike Escape further down, which
    // leaves the box where the user put it.
    QTRY_VERIFY(!child<QCheckBox>("wirelessHighFPSCheckBox")->isChecked());
    QCOMPARE(stored("high_fps").toBool(), false);
    QCOMPARE(m_spy->size(), 2);
    // Escape on the notice leaves the box as the user set it, stores nothing.
    answerer.push(NoticeAnswerer::Answer::Escape);
    m_now += 100;
    clickOption("wirelessHighFPSCheckBox");
    QTRY_COMPARE(answerer.seen.size(), 2);
    // Waits until the notice is gone, because a modal window would take the clicks that follow.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(child<QCheckBox>("wirelessHighFPSCheckBox")->isChecked());
    QCOMPARE(stored("high_fps").toBool(), false);
    // Switching on 1500 ms after the last accepted switch-on is accepted.
    clickOption("wirelessHighFPSCheckBox"); // off
    m_now += 1500;
    clickOption("wirelessHighFPSCheckBox");
    QCOMPARE(stored("high_fps").toBool(), true);
    // Three, not four: the click that switched the box off found false already stored and was not
    // announced.
    QCOMPARE(m_spy->size(), 3);
}

void TestSettingsDialog::recordSettingsLoad()
{
    // Numbers the options do not know are stored before the dialog opens, so that loading has to
    // repair them. The size 0 is the exception, shown as 720P but kept.
    cfg()->setBitRateIndex(7);
    cfg()->setMaxSizeIndex(0);
    cfg()->setRecordFormatIndex(9);
    cfg()->setFpsIndex(8);
    cfg()->setRotationIndex(5);
    cfg()->setVideoContent(true);
    cfg()->setRecordLogo(false);
    // The first dialog meets a PC with 4 and 8 in the processor counts, the second one with 8 and
    // 16; the 720P notices and the hidden picture row belong to the first.
    m_cpu = {4, 8}; // a low-end PC
    Utils::setCpuCountProbe([this] { return m_cpu; });
    open(false, false);
    QVERIFY(child<QRadioButton>("highRecord")->isChecked());
    QVERIFY(!child<QRadioButton>("fluentRecord")->isChecked());
    QCOMPARE(stored("BitRateIndex").toInt(), 2);
    QVERIFY(child<QRadioButton>("resolution720P")->isChecked());
    // Shown as 720P and still stored as 0, while the bit rate above was rewritten from 7 to 2.
    QCOMPARE(stored("MaxSizeIndex").toInt(), 0);
    QVERIFY(child<QRadioButton>("mp4VideoType")->isChecked());
    QCOMPARE(stored("RecordFormatIndex").toInt(), 0);
    QVERIFY(child<QRadioButton>("video60FPS")->isChecked());
    QCOMPARE(stored("FPSIndex").toInt(), 1);
    QVERIFY(child<QRadioButton>("rotationAuto")->isChecked());
    QCOMPARE(stored("ROTATIONIndex").toInt(), 0);
    QVERIFY(child<QRadioButton>("logoRecordOff")->isChecked());
    QVERIFY(child<QRadioButton>("aviVideoType")->isHidden());
    // A low-end PC records neither the enhanced picture nor above 720P.
    QVERIFY(child<QWidget>("videoContent")->isHidden());
    // The record page is not the current one here, so isVisible() would be false in both cases.
    // isHidden() tells whether the row itself was hidden.
    QVERIFY(child<QWidget>("recordPicture")->isHidden());
    QCOMPARE(child<QLabel>("highNotice")->text(), QString("   720P 12M"));
    QCOMPARE(child<QLabel>("superNotice")->text(), QString("   720P 16M"));
    QCOMPARE(child<QLabel>("fluentNotice")->text(), QString("   720P 10M"));
    cleanup();
    m_cpu = {8, 16};
    Utils::setCpuCountProbe([this] { return m_cpu; });
    open(false, false);
    QVERIFY(!child<QWidget>("videoContent")->isHidden());
    // The picture option was stored as on from the start; the low-end PC hid its row, and the
    // faster one shows it checked.
    QVERIFY(child<QRadioButton>("renderPictureOn")->isChecked());
    QCOMPARE(child<QLabel>("highNotice")->text(), QString("   1080P 16M"));
    QCOMPARE(child<QLabel>("superNotice")->text(), QString("   1080P 20M"));
}

void TestSettingsDialog::recordOptions()
{
    // Bit rate 2 is the high option, so the first click on the super option is a change and has
    // another radio to uncheck.
    cfg()->setBitRateIndex(2);
    cfg()->setVideoContent(false);
    open(false, false);
    clickButton("recordSettingButton");
    clickOption("superRecord");
    QCOMPARE(stored("BitRateIndex").toInt(), 4);
    // The four quality radios sit in cells of their own: the dialog keeps
    // exactly one of them checked.
    QVERIFY(child<QRadioButton>("superRecord")->isChecked());
    // Radio buttons exclude each other within one parent widget, and these have different parents,
    // so Qt does not uncheck the old one by itself.
    QVERIFY(!child<QRadioButton>("highRecord")->isChecked());
    clickOption("fluentRecord");
    QCOMPARE(stored("BitRateIndex").toInt(), 0);
    QVERIFY(!child<QRadioButton>("superRecord")->isChecked());
    clickOption("fluentRecord"); // again: still checked
    QVERIFY(child<QRadioButton>("fluentRecord")->isChecked());
    child<QRadioButton>("autoRecord")->click(); // hidden option
    QCOMPARE(stored("BitRateIndex").toInt(), 5);
    // The automatic option stores 5 but is not offered on the page, so the high radio is the one
    // shown for it, as in the rules' table of bit rates.
    QVERIFY(child<QRadioButton>("highRecord")->isChecked());
    QVERIFY(!child<QRadioButton>("fluentRecord")->isChecked());
    // The encoder row depends on the graphics adapter; where it is hidden there is nothing a user
    // could click.
    if (child<QWidget>("encodeModeContent")->isVisible()) {
        clickOption("hardwareEncode");
        QCOMPARE(stored("EncodeIndex").toInt(), 1);
        clickOption("softwareEncode");
        QCOMPARE(stored("EncodeIndex").toInt(), 0);
    }
    clickOption("renderPictureOn");
    QCOMPARE(stored("VideoContent").toBool(), true);
    clickOption("rotationHorizontal");
    QCOMPARE(stored("ROTATIONIndex").toInt(), 2);
    clickOption("rotationVertical");
    QCOMPARE(stored("ROTATIONIndex").toInt(), 1);
    // The rows of these are hidden: pressed by the program.
    const QList<QPair<const char*, int>> sizes{{"oginalResolution", 5}, {"resolution1080P", 4},
                                               {"resolution1280", 3},   {"resolution1080", 2},
                                               {"resolution720P", 1}};
    for (const auto& s : sizes) {
        // click() works on a button in a hidden row as long as the button is enabled, so the
        // handlers can be tested although the mouse cannot reach them.
        child<QRadioButton>(s.first)->click();
        QCOMPARE(stored("MaxSizeIndex").toInt(), s.second);
    }
    const QList<QPair<const char*, int>> fps{{"videoFPSAuto", 0}, {"video60FPS", 1}, {"video90FPS", 2},
                                             {"video120FPS", 3}};
    for (const auto& s : fps) {
        child<QRadioButton>(s.first)->click();
        QCOMPARE(stored("FPSIndex").toInt(), s.second);
    }
    child<QRadioButton>("mkvVideoType")->click();
    QCOMPARE(stored("RecordFormatIndex").toInt(), 1);
    // Changes to the recording options are stored but not announced, so an owner that wants them
    // has to read the store.
    QCOMPARE(m_spy->size(), 0); // recording options are read when a recording starts
}

void TestSettingsDialog::windowMode_data()
{
    QTest::addColumn<bool>("connected");
    // Holds an Answer as an int, so that -1 can stand for "no notice"; windowMode() casts it back
    // before handing it to the answerer.
    QTest::addColumn<int>("answer"); // -1: no notice expected
    QTest::newRow("no phone: stored at once") << false << -1;
    QTest::newRow("phone, confirmed") << true << int(NoticeAnswerer::Answer::Confirm);
    QTest::newRow("phone, cancelled") << true << int(NoticeAnswerer::Answer::Cancel);
}

void TestSettingsDialog::windowMode()
{
    QFETCH(bool, connected);
    QFETCH(int, answer);
    cfg()->setSingleWindow(false);
    open(connected, false);
    // Has to exist before the click, and the answer has to be queued by then, because the notice
    // may come up while the click is still being handled.
    NoticeAnswerer answerer;
    if (answer >= 0)
        answerer.push(NoticeAnswerer::Answer(answer));
    clickOption("singleWindow");
    if (answer < 0) {
        QCOMPARE(stored("single_window").toBool(), true);
        QCOMPARE(types(*m_spy), QList<SettingType>{ST_SINGLE_WINDOW});
        // Without a phone the mode is stored and announced without a question, and no restart is
        // marked as pending.
        QVERIFY(!cfg()->isRestartPending);
        QVERIFY(answerer.seen.isEmpty());
        return;
    }
    QTRY_COMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().message, QString("The window mode changes and the application will restart."));
    QVERIFY(answerer.seen.first().cancelVisible);
    if (answer == int(NoticeAnswerer::Answer::Confirm)) {
        // The mark is set once the question is confirmed, so the test waits for it before it reads
        // the store.
        QTRY_VERIFY(cfg()->isRestartPending);
        QCOMPARE(stored("single_window").toBool(), true);
        // Announced after the question's own events are over.
        QTRY_COMPARE(types(*m_spy), QList<SettingType>{ST_SINGLE_WINDOW});
        QVERIFY(child<QCheckBox>("singleWindow")->isChecked());
    } else {
        QTRY_VERIFY(!child<QCheckBox>("singleWindow")->isChecked());
        // The confirmed case is announced with a delay, so the test gives a wrong announcement the
        // time to arrive before it checks that there is none.
        QTest::qWait(100);
        QCOMPARE(m_spy->size(), 0);
        QVERIFY(!cfg()->isRestartPending);
        QCOMPARE(stored("single_window").toBool(), false);
        // Putting the box back is a change of the box as well; it must not ask the question a
        // second time.
        QCOMPARE(answerer.seen.size(), 1);
    }
}

void TestSettingsDialog::huntingMode_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<bool>("keyguard");
    QTest::addColumn<bool>("game");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("announced");
    QTest::newRow("in a game") << "com.example.game" << false << true << QStringList() << true << true << 1;
    // Two announcements belong to one click: the switch-on is announced although it is refused,
    // and clearing the box after the confirmed notice is announced again.
    QTest::newRow("not in a game, confirmed")
        << "com.example.notes" << false << false << QStringList{"Please use it in the game"} << false << false << 2;
    QTest::newRow("lock screen") << "com.example.game" << true << true
                                 << QStringList{"The lock screen state does not support opening"} << false << false
                                 << 0;
    // The package is empty and the phone is not locked, yet the notice is that of the lock screen:
    // without a known package the dialog cannot tell what is running.
    QTest::newRow("no app known") << "" << false << false
                                  << QStringList{"The lock screen state does not support opening"} << false << false
                                  << 0;
}

void TestSettingsDialog::huntingMode()
{
    QFETCH(QString, package);
    QFETCH(bool, keyguard);
    QFETCH(bool, game);
    QFETCH(QStringList, notices);
    QFETCH(bool, flag);
    QFETCH(bool, checked);
    QFETCH(int, announced);
    setAllFlags(true);
    // The phone's state is set before open(), as it would be when a report arrived before the user
    // opened the dialog.
    cfg()->currentPackage = package;
    cfg()->isKeyguard = keyguard;
    cfg()->isGameFlag = game;
    open(true, false);
    clickButton("solvaneStudiLib");
    NoticeAnswerer answerer;
    clickOption("huntingMode");
    // With an empty list of expected notices this passes at once, so it does not show that no
    // notice follows; the wait further down gives late events time before the announcements are
    // counted.
    QTRY_COMPARE(answerer.messages(), notices);
    QTRY_COMPARE(child<QCheckBox>("huntingMode")->isChecked(), checked);
    QCOMPARE(cfg()->isHuntingMode.load(), flag);
    QTest::qWait(50);
    QCOMPARE(m_spy->size(), announced);
    for (SettingType t : types(*m_spy))
        QCOMPARE(t, ST_HUNTING_MODE);
}

void TestSettingsDialog::ultraWideAngle_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("package");
    QTest::addColumn<bool>("keyguard");
    QTest::addColumn<bool>("smallMirror");
    QTest::addColumn<bool>("game");
    QTest::addColumn<QString>("notice"); // empty: accepted
    const QSize wide(1920, 1080);
    QTest::newRow("PUBG Mobile") << wide << "com.tencent.ig" << false << false << true << "";
    // The package, the lock state and the game would allow the wide view; the width of the PC's
    // screen, smaller than its height, is the one reason to refuse.
    QTest::newRow("portrait PC screen") << QSize(1080, 1920) << "com.tencent.ig" << false << false << true
                                        << "This feature is temporarily not supported in portrait mode";
    QTest::newRow("lock screen") << wide << "com.tencent.ig" << true << false << true
                                 << "The lock screen state does not support opening";
    QTest::newRow("small window") << wide << "com.tencent.ig" << false << true << true
                                  << "Small window projection does not support ultra wide angle";
    QTest::newRow("another game") << wide << "com.example.racing" << false << false << true
                                  << "The game is not supported at the moment";
    // The game flag separates this row from the one above: both packages lack the wide view, and
    // the flag decides between "not supported" and "use it in the game".
    QTest::newRow("no game") << wide << "com.example.notes" << false << false << false << "Please use it in the game";
}

void TestSettingsDialog::ultraWideAngle()
{
    QFETCH(QSize, screen);
    QFETCH(QString, package);
    QFETCH(bool, keyguard);
    QFETCH(bool, smallMirror);
    QFETCH(bool, game);
    QFETCH(QString, notice);
    // The screen probe reads this member when it is asked, so a portrait PC needs no screen of
    // that shape.
    m_screen = screen;
    setAllFlags(true);
    cfg()->currentPackage = package;
    cfg()->isKeyguard = keyguard;
    cfg()->isSmallMirror = smallMirror;
    cfg()->isGameFlag = game;
    open(true, false);
    clickButton("solvaneStudiLib");
    NoticeAnswerer answerer;
    clickOption("viewScale");
    if (notice.isEmpty()) {
        QVERIFY(cfg()->isScreenExpanding);
        QCOMPARE(types(*m_spy), QList<SettingType>{ST_ULTRA_WIDE_ANGLE});
        // The same box switches the view off again without a notice, and that is the second
        // announcement.
        clickOption("viewScale");
        QVERIFY(!cfg()->isScreenExpanding);
        QCOMPARE(m_spy->size(), 2);
        QVERIFY(answerer.seen.isEmpty());
        return;
    }
    QTRY_COMPARE(answerer.messages(), QStringList{notice});
    QTRY_VERIFY(!child<QCheckBox>("viewScale")->isChecked());
    QVERIFY(!cfg()->isScreenExpanding);
    // A refused wide view is not announced at all, unlike a hunting mode refused outside a game,
    // and clearing the box stays silent as well.
    QCOMPARE(m_spy->size(), 0);
}

void TestSettingsDialog::reloadRunsNoHandler()
{
    // The phone reports what would make each handler ask, store or
    // announce; an owner reloads the open dialog from its report handler.
    setAllFlags(true);
    open(true, true);
    NoticeAnswerer answerer;
    // The settings are changed behind the dialog's back so that most boxes differ from what is
    // shown. If the reload let the handlers run, the wide view alone would be refused for this
    // game and bring up a notice.
    cfg()->currentPackage = QString("com.example.racing");
    cfg()->isGameFlag = true;
    cfg()->isScreenExpanding = true;  // a game without the wide view
    cfg()->isHuntingMode = true;
    cfg()->isFpsControl = true;
    cfg()->isPrivacyMode = false;
    cfg()->setHighFps(true);
    cfg()->setSingleWindow(true);
    cfg()->setAnchorModeNotice(true);
    cfg()->setAudioEffect(5);
    cfg()->setAudioSource(0);
    const qint64 before = m_now;
    m_dialog->refreshSettings();
    // Leaves time for a notice or an announcement that a handler might have put off to the event
    // loop.
    QTest::qWait(200);
    QVERIFY(answerer.seen.isEmpty());
    QCOMPARE(m_spy->size(), 0);
    // A handler answering the reload would have refused the view and cleared this flag, so the
    // flag has to survive along with the checked box.
    QVERIFY(cfg()->isScreenExpanding);
    QVERIFY(child<QCheckBox>("viewScale")->isChecked());
    QVERIFY(child<QCheckBox>("huntingMode")->isChecked());
    QVERIFY(child<QCheckBox>("fpsControl")->isChecked());
    QVERIFY(!child<QCheckBox>("privacyMode")->isChecked());
    QVERIFY(child<QCheckBox>("wirelessHighFPSCheckBox")->isChecked());
    QVERIFY(child<QCheckBox>("singleWindow")->isChecked());
    // Effect 5 belongs to the box named step3, although effect 4 belongs to step2.
    QVERIFY(child<QCheckBox>("step3")->isChecked());
    QVERIFY(child<QRadioButton>("noneSource")->isChecked());
    QVERIFY(!cfg()->isRestartPending);
    // The reload took no turn of the throttles: the user's next switch-on
    // of high frame rate is not held back.
    QCOMPARE(m_now, before);
    clickOption("wirelessHighFPSCheckBox"); // off
    clickOption("wirelessHighFPSCheckBox"); // on, 0 ms later but the first accepted one
    QVERIFY(answerer.seen.isEmpty());
    // Off and on again, both accepted without the clock moving. A switch-on counted during the
    // reload would have refused the second click.
    QCOMPARE(types(*m_spy), (QList<SettingType>{ST_WIRELESS_HIGH_FPS, ST_WIRELESS_HIGH_FPS}));
}

void TestSettingsDialog::visibilityByConnection_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("wireless");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    // Shown in the three cases. encodeModeContent belongs here because init() sets an adapter with
    // a hardware encoder.
    const QStringList always{"fpsDisplay", "anchorMode", "singleWindow", "normalSettingButton", "recordSettingButton",
                             "operationSettingButton", "updateVersionCheckButton", "encodeModeContent"};
    const QStringList quality{"videoQuaLabel", "videoQuaLine", "videoQuaWidget"};
    const QStringList source{"audioSourceLabel", "audioSourceLine", "audioSourcetWidget"};
    const QStringList effect{"audioEffectLabel", "audioEffectLine", "audioEffectWidget"};
    const QStringList highFps{"wirelessHighFPSLable", "wirelessHighFPSLine", "wirelessHighFPSCheckBox",
                              "wirelessHighFPSNotice"};
    // Hidden in the three cases although the support flags are set, so no connection brings these
    // rows up. This is why other tests press such options through click().
    const QStringList neverShown{"audioEffectWidgetForStep", "singleWindowLabel", "autoWidget",
                                 "displayResolutionContent", "fpsContent", "fileTyeContent", "updateButton"};
    QTest::newRow("no phone") << false << false << always + QStringList{"autoConnectGroup"}
                              << quality + source + effect + highFps + neverShown
                                     + QStringList{"fpsControl", "privacyModelGroup", "solvaneStudiLib"};
    // The frame-rate limit and the delayed closing appear for USB and go for wireless, while
    // quality and high frame rate do the opposite.
    QTest::newRow("USB") << true << false
                         << always + source + effect
                                + QStringList{"fpsControl", "autoConnectGroup", "privacyModelGroup", "solvaneStudiLib"}
                         << quality + highFps + neverShown;
    QTest::newRow("wireless") << true << true
                              << always + quality + source + effect + highFps
                                     + QStringList{"privacyModelGroup", "solvaneStudiLib"}
                              << neverShown + QStringList{"fpsControl", "autoConnectGroup"};
}

void TestSettingsDialog::visibilityByConnection()
{
    QFETCH(bool, connected);
    QFETCH(bool, wireless);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    // With the flags set, a hidden row is due to the connection alone.
    setAllFlags(true);
    open(connected, wireless);
    // Rows count as shown when they are not hidden on their page (the
    // pages other than the current one are not visible at all).
    for (const QString& n : shown)
        QVERIFY2(!child<QWidget>(n.toLatin1().constData())->isHidden(), qPrintable(n));
    for (const QString& n : hidden)
        QVERIFY2(child<QWidget>(n.toLatin1().constData())->isHidden(), qPrintable(n));
    // What a user sees on the first page.
    QCOMPARE(child<QWidget>("videoQuaWidget")->isVisible(), connected && wireless);
    // isVisible() is right for these: the first page is the current one after opening, and the lab
    // button stands beside the pages.
    QCOMPARE(child<QWidget>("audioSourcetWidget")->isVisible(), connected);
    QCOMPARE(child<QWidget>("solvaneStudiLib")->isVisible(), connected);
}

void TestSettingsDialog::fpsLimitAndHighFpsByMonitor()
{
    // Just the two flags these rows depend on are set, so the difference between the dialogs comes
    // from the monitor rate.
    cfg()->isSupportFpsLimitFeature = true;
    cfg()->isSupportHighFps = true;
    // 60 Hz is the highest rate at which the limit is not offered, so this is the edge case and
    // 144 Hz a clear one.
    m_refreshRate = 60;
    open(true, false);
    QVERIFY(child<QWidget>("fpsControl")->isHidden());
    cleanup();
    m_refreshRate = 144;
    open(true, false);
    QVERIFY(child<QWidget>("fpsControl")->isVisible());
    cleanup();
    // Wireless at 60 Hz: the high-frame-rate box is shown, greyed, with its note.
    m_refreshRate = 60;
    open(true, true);
    QVERIFY(child<QWidget>("fpsControl")->isHidden());
    QVERIFY(child<QWidget>("wirelessHighFPSCheckBox")->isVisible());
    QVERIFY(!child<QWidget>("wirelessHighFPSCheckBox")->isEnabled());
    // The note is greyed with its box but stays visible, so the user can still read it beside the
    // box that does not respond.
    QVERIFY(child<QWidget>("wirelessHighFPSNotice")->isVisible());
    QVERIFY(!child<QWidget>("wirelessHighFPSNotice")->isEnabled());
    // A greyed box takes no click.
    RealInput::click(child<QWidget>("wirelessHighFPSCheckBox"), QPoint(9, 10));
    QVERIFY(!child<QCheckBox>("wirelessHighFPSCheckBox")->isChecked());
    QCOMPARE(m_spy->size(), 0);
}

void TestSettingsDialog::encoderRowFollowsAdapter()
{
    // Xvfb's software renderer: no adapter of a hardware encoder.
    m_adapters = {adapter(0, "llvmpipe (LLVM 15.0.6, 256 bits)")};
    // A hardware choice is left over in the store while the adapter offers no hardware encoder.
    // Opening has to set it to 0, or a recording would start with an encoder the page no longer
    // lets the user change.
    cfg()->setEncodeIndex(1);
    open(false, false);
    QVERIFY(child<QWidget>("encodeModeContent")->isHidden());
    // Label and line of the encoder stay although the row of options is hidden, so the row cannot
    // be checked through them.
    QVERIFY(!child<QWidget>("encodeLabel")->isHidden());
    QVERIFY(!child<QWidget>("encodeLine")->isHidden());
    QCOMPARE(stored("EncodeIndex").toInt(), 0);
    // A stored hardware choice does not survive the next show either.
    cfg()->setEncodeIndex(1);
    // Hidden and shown without refreshSettings(), so the correction has to be part of showing the
    // dialog.
    m_dialog->hide();
    m_dialog->show();
    QCOMPARE(stored("EncodeIndex").toInt(), 0);
    cleanup();
    m_adapters = {adapter(0x10de, "NVIDIA Corporation TU117 [GeForce GTX 1650]")};
    cfg()->setEncodeIndex(1);
    open(false, false);
    QVERIFY(!child<QWidget>("encodeModeContent")->isHidden());
    // With an adapter that has a hardware encoder the stored choice is left alone.
    QCOMPARE(stored("EncodeIndex").toInt(), 1);
    QVERIFY(child<QRadioButton>("hardwareEncode")->isChecked());
}

void TestSettingsDialog::pageHeights()
{
    // The designed heights are those of the form before its first layout;
    // the page heights keep their floors and the language's extra room.
    setAllFlags(true);
    // The exact height depends on fonts and layout, so it is compared with the floor of 480 and
    // kept as the base for the English case below.
    const int usb = open(true, false)->findChild<QWidget*>("normalSettingWidget")->height();
    const int usbContents = child<QWidget>("normalSettingScrollerContents")->height();
    QVERIFY2(usb >= 480, qPrintable(QString::number(usb)));
    // The content of the scroll area has to grow with the page, or the end of the page could not
    // be scrolled to.
    QCOMPARE(usbContents, usb);
    const int wireless = open(true, true)->findChild<QWidget*>("normalSettingWidget")->height();
    // The floor for a wireless phone is 600 instead of 480.
    QVERIFY2(wireless >= 600, qPrintable(QString::number(wireless)));
    // Without a phone there is no floor to compare with, so this height serves only as the base
    // for the English one.
    const int none = open(false, false)->findChild<QWidget*>("normalSettingWidget")->height();
    const int record = child<QWidget>("videoRecordSettingLayout")->height();
    QCOMPARE(child<QWidget>("recordSettingScrollerContents")->height(), record);
    // No translator is installed here, so the texts stay as they are and the extra height comes
    // from the flag alone.
    cfg()->isEnglish = 1;
    QCOMPARE(open(true, false)->findChild<QWidget*>("normalSettingWidget")->height(), usb + 20);
    QCOMPARE(open(true, true)->findChild<QWidget*>("normalSettingWidget")->height(), wireless + 20);
    // The extra room is 25 without a phone and 20 with one, the same numbers the rules' test
    // computes from fixed heights.
    QCOMPARE(open(false, false)->findChild<QWidget*>("normalSettingWidget")->height(), none + 25);
    QCOMPARE(child<QWidget>("videoRecordSettingLayout")->height(), record + 25);
    // The navigation spacer is set at the first show: shorter with a phone.
    const SettingDialogRules::Heights h = m_dialog->designedHeights();
    QCOMPARE(h.normalPage, 690);
    QCOMPARE(h.recordPage, 580);
}

void TestSettingsDialog::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(":/i18n/QVX_en.qm"));
    // Installed before the dialog is made, so its texts are translated from the start. The
    // translator has to stay alive while it is installed and is taken out before the test goes on
    // in the other language.
    qApp->installTranslator(&english);
    cfg()->isEnglish = 1;
    open(false, false);
    // The three leading spaces belong to the text of the navigation buttons and have to survive
    // the translation.
    QCOMPARE(child<QToolButton>("updateVersionCheckButton")->text(), QString("   Version"));
    QCOMPARE(child<QToolButton>("normalSettingButton")->text(), QString("   Normal"));
    QCOMPARE(child<QLabel>("mouseControllTitle")->text(), QString("Mouse\nSensitivity"));
    QCOMPARE(child<QCheckBox>("defaultEffect")->text(), QString("Default"));
    QCOMPARE(m_dialog->windowTitle(), QString("Settings"));
    QVERIFY(child<QWidget>("updateButton")->isHidden());
    // The longer English texts must not change the size of the window.
    QCOMPARE(m_dialog->size(), QSize(592, 583));
    // The input page makes room for the two-line labels, and both sliders
    // stay whole on their page.
    const int englishHeight = child<QWidget>("optionVerLayout")->height();
    QVERIFY(englishHeight >= 150);
    qApp->removeTranslator(&english);
    cfg()->isEnglish = 0;
    // The dialog stays open and adapts to the language on a reload; the input page then becomes
    // lower again but keeps at least 110.
    m_dialog->refreshSettings();
    QVERIFY(child<QWidget>("optionVerLayout")->height() >= 110);
    QVERIFY(child<QWidget>("optionVerLayout")->height() < englishHeight);
    clickButton("operationSettingButton");
    for (VSliderBar* slider : {m_dialog->mouseSlider(), m_dialog->keyboardSlider()}) {
        // The slider is placed inside nested layouts, so its corner is mapped to the page before
        // it is compared with the column, whose geometry is given in the page's coordinates.
        const QRect onPage(slider->mapTo(child<QWidget>("operationSetting"), QPoint(0, 0)), slider->size());
        // Whole from top to bottom (the page is 390 wide by its form, so
        // the track's right end may run a few pixels past it).
        const QRect column = child<QWidget>("optionVerLayout")->geometry();
        QVERIFY2(onPage.top() >= column.top() && onPage.bottom() <= column.bottom(),
                 qPrintable(QString("slider at y %1, column height %2").arg(onPage.y()).arg(column.height())));
        QCOMPARE(slider->size(), QSize(300, 30));
    }
}

void TestSettingsDialog::watermark_data()
{
    QTest::addColumn<int>("english");
    QTest::addColumn<QString>("picture");
    // The language decides which picture is copied, so each row compares the copy with the picture
    // for its language.
    QTest::newRow("Chinese interface") << 0 << ":/image/window/video_logo.png";
    QTest::newRow("English interface") << 1 << ":/image/window/video_logo_internal.png";
}

void TestSettingsDialog::watermark()
{
    QFETCH(int, english);
    QFETCH(QString, picture);
    // Run before gVideoLogoPath is used. The picture is a file of its own that init() does not
    // remove, so a copy left from an earlier row is deleted here; it would be kept and hide a
    // wrong choice.
    initVideoLogoPath();
    QFile::remove(gVideoLogoPath);
    cfg()->isEnglish = english;
    cfg()->setRecordLogo(false);
    open(false, false);
    clickButton("recordSettingButton");
    clickOption("logoRecordOn");
    QCOMPARE(stored("record_logo").toBool(), true);
    QFile resource(picture);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QFile copy(gVideoLogoPath);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // Compares the bytes, since an empty or wrong file at the path would pass a check that it
    // exists.
    QCOMPARE(copy.readAll(), resource.readAll());
    copy.close();
    // The copy of a compiled-in picture is the owner's to change.
    const QFile::Permissions p = QFile::permissions(gVideoLogoPath);
    // A file copied out of the Qt resources takes over their read-only permissions, so the dialog
    // has to add the right to write.
    QVERIFY(p & QFile::ReadOwner);
    QVERIFY(p & QFile::WriteOwner);
    // A file already there is kept.
    QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write("mine");
    copy.close();
    // The option is on already. The click must not copy the picture over the user's own file,
    // which is why four known bytes were written to it.
    clickOption("logoRecordOn");
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("mine"));
    copy.close();
    // Off removes it, read-only or not.
    QVERIFY(QFile::setPermissions(gVideoLogoPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // On Windows a read-only file cannot be deleted until its permissions are changed, so
    // switching off has to cope with such a file instead of leaving it behind.
    clickOption("logoRecordOff");
    QCOMPARE(stored("record_logo").toBool(), false);
    QVERIFY(!QFile::exists(gVideoLogoPath));
    // Off again with no file: nothing to do.
    clickOption("logoRecordOff");
    QVERIFY(!QFile::exists(gVideoLogoPath));
}

void TestSettingsDialog::recordFolderTyped()
{
    const QString folder = m_tmp.path() + "/films";
    cfg()->setRecordPath(QString()); // an empty stored folder is replaced by the default
    open(false, false);
    // The default is a QVX folder below the system's folder for films, asked for in the same way
    // on each machine instead of being written out.
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/QVX";
    // Opening the dialog replaced the empty path in the store as well, not just in the line.
    QCOMPARE(stored("RecordPath").toString(), movies);
    auto* line = child<QLineEdit>("filePathLine");
    QCOMPARE(line->text(), movies);
    QCOMPARE(line->textMargins().left(), 15);
    QCOMPARE(line->textMargins().right(), 5);
    clickButton("recordSettingButton");
    RealInput::click(line);
    // Selects the whole default path, so the typed folder replaces it instead of being appended.
    RealInput::keyClick(Qt::Key_A, Qt::ControlModifier);
    RealInput::typeText(folder);
    // The keys go through the X server and arrive with a delay, so the test waits for the complete
    // text before it reads the store.
    QTRY_COMPARE(line->text(), folder);
    // Stored while typing, without Enter or a change of focus, and without the folder having been
    // created by this test.
    QCOMPARE(stored("RecordPath").toString(), folder);
    QCOMPARE(line->toolTip(), folder);
    // Emptied: the default folder is stored, the line stays empty.
    RealInput::keyClick(Qt::Key_A, Qt::ControlModifier);
    RealInput::keyClick(Qt::Key_Backspace);
    QTRY_VERIFY(line->text().isEmpty());
    // The store must not hold an empty path, so it goes back to the default, while the line stays
    // empty to let the user type on.
    QCOMPARE(stored("RecordPath").toString(), movies);
}

void TestSettingsDialog::folderChooserOverDialog()
{
    const QString folder = m_tmp.path() + "/chosen";
    QVERIFY(QDir().mkpath(folder));
    cfg()->setRecordPath(folder);
    open(false, false);
    clickButton("recordSettingButton");
    // The chooser is Qt's own dialog under Xvfb; it must come up above the
    // settings window and take the keyboard.
    bool onTop = false;
    QString shownStart;
    // The chooser runs its own event loop, and the click that opens it may not return before it
    // closes. The checks therefore run from this timer, which keeps firing inside that loop.
    QTimer watch;
    watch.setInterval(50);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The chooser can be the active modal widget before it is on screen. Returning here lets
        // the next tick try again 50 ms later.
        if (!chooser || !chooser->windowHandle() || !chooser->windowHandle()->isExposed())
            return;
        // Stopped first, because settling lets time pass and another tick would run these checks a
        // second time inside the first.
        watch.stop();
        RealInput::settle(300);
        // Asks which window lies at the middle of the chooser, so a chooser that opened behind the
        // dialog, which stays on top, is noticed.
        onTop = RealInput::topLevelAt(chooser->mapToGlobal(chooser->rect().center())) == chooser;
        shownStart = chooser->directory().absolutePath();
        RealInput::keyClick(Qt::Key_Escape); // cancelled
        RealInput::settle(300);
        // Escape works only if the chooser has the keyboard. If it is still open, it is closed
        // from the program, so that its event loop ends and the test does not hang.
        if (chooser->isVisible())
            chooser->reject();
    });
    watch.start();
    clickButton("filePathSave");
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(onTop);
    // The chooser has to start in the stored folder, which was created above because a missing one
    // could not be opened.
    QCOMPARE(shownStart, folder);
    QCOMPARE(child<QLineEdit>("filePathLine")->text(), folder);
    QCOMPARE(stored("RecordPath").toString(), folder);
}

void TestSettingsDialog::slidersDragged()
{
    // Values apart from each other, so that two sliders wired to the wrong settings would be
    // noticed at once.
    cfg()->setMouseControl(50.0f);
    cfg()->setKeyboardAlpha(80.0f);
    open(true, false);
    QCOMPARE(m_dialog->mouseSlider()->getProgress(), 50);
    QCOMPARE(m_dialog->keyboardSlider()->getProgress(), 80);
    QSignalSpy mouse(m_dialog.get(), &SolvaneSettingDialog::mouseControllSlide_valueChanged);
    QSignalSpy keys(m_dialog.get(), &SolvaneSettingDialog::keyboardAlphaSlider_valueChanged);
    clickButton("operationSettingButton");
    VSliderBar* slider = m_dialog->mouseSlider();
    // The middle of the handle in screen coordinates: a press beside the handle would not be a
    // drag of it.
    const QPoint handle = slider->mapToGlobal(QPoint(slider->handleX() + slider->handleWidth() / 2, slider->height() / 2));
    // 66 pixels to the left in 6 steps, 11 pixels each. The resulting number depends on the length
    // of the track, so the test asks for less than 50 and not for an exact value.
    RealInput::drag(handle, handle + QPoint(-66, 0), 6);
    QVERIFY(mouse.size() >= 2); // every step while dragging
    const int last = mouse.last().first().toInt();
    // The last signal has to carry the value the slider stops at, or an owner that follows the
    // signals would end up beside the stored value.
    QCOMPARE(last, slider->getProgress());
    QVERIFY2(last < 50, qPrintable(QString::number(last)));
    QCOMPARE(stored("mouse_controll").toFloat(), float(last)); // on release
    // Dragging the mouse slider must not move or announce the keyboard slider.
    QCOMPARE(keys.size(), 0);
    VSliderBar* alpha = m_dialog->keyboardSlider();
    const QPoint knob = alpha->mapToGlobal(QPoint(alpha->handleX() + alpha->handleWidth() / 2, alpha->height() / 2));
    RealInput::drag(knob, knob + QPoint(30, 0), 3);
    QVERIFY(!keys.isEmpty());
    QCOMPARE(stored("keyboard_alpha").toFloat(), float(alpha->getProgress()));
}

void TestSettingsDialog::closeAndEscape()
{
    open(false, false);
    // Becomes null when the dialog is deleted, so the test can tell a closed dialog from a deleted
    // one without touching freed memory.
    QPointer<SolvaneSettingDialog> guard(m_dialog.get());
    // Escape neither closes nor deletes the dialog.
    RealInput::click(child<QWidget>("label_2"));
    // A QDialog rejects itself on Escape by default. Here the owner keeps the dialog for later, so
    // the key must have no effect.
    RealInput::keyClick(Qt::Key_Escape);
    RealInput::settle(100);
    QVERIFY(guard);
    QVERIFY(m_dialog->isVisible());
    QSignalSpy closed(m_dialog.get(), &SolvaneSettingDialog::selfclosed);
    bool visibleAtSignal = false;
    // Notes the state at the moment of the signal: selfclosed comes while the dialog is still
    // visible, and it is hidden after that.
    connect(m_dialog.get(), &SolvaneSettingDialog::selfclosed, this,
            [&] { visibleAtSignal = m_dialog->isVisible(); });
    // Changed in the store while the dialog shows the old value. The box found checked after
    // closing shows that the close button also reloads.
    cfg()->setSingleWindow(true);
    clickButton("closeButton");
    QCOMPARE(closed.size(), 1);
    QVERIFY(visibleAtSignal);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(guard);
    // Hidden, then reloaded from the store.
    QVERIFY(child<QCheckBox>("singleWindow")->isChecked());
}

void TestSettingsDialog::recordPageWhileRecording()
{
    open(true, false);
    cfg()->isRecording = true;
    // Two calls bring the page in line with the recording state: this one locks it, and the reload
    // below unlocks it. Both have to read isRecording.
    m_dialog->updateRecordState();
    QVERIFY(!child<QWidget>("recordSetting")->isEnabled());
    cfg()->isRecording = false;
    m_dialog->refreshSettings();
    QVERIFY(child<QWidget>("recordSetting")->isEnabled());
}

void TestSettingsDialog::navigation()
{
    setAllFlags(true);
    open(true, false);
    auto* stack = child<QStackedWidget>("stackedWidget");
    // The first page is open already, so its button comes last; in this order each click really
    // changes the page.
    const QList<QPair<const char*, int>> buttons{{"recordSettingButton", 1},
                                                 {"operationSettingButton", 2},
                                                 {"solvaneStudiLib", 3},
                                                 {"updateVersionCheckButton", 4},
                                                 {"normalSettingButton", 0}};
    const char* all[] = {"normalSettingButton", "recordSettingButton", "operationSettingButton", "solvaneStudiLib",
                         "updateVersionCheckButton"};
    for (const auto& b : buttons) {
        clickButton(b.first);
        QCOMPARE(stack->currentIndex(), b.second);
        // The four other buttons are checked as well, so a button that kept its highlight from the
        // click before is found.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(child<QToolButton>(all[i])->styleSheet(), SolvaneSettingDialog::navigationStyle(i == b.second));
    }
    // A dialog left on the lab page keeps it when the phone goes away.
    clickButton("solvaneStudiLib");
    // The phone goes away while the dialog is hidden, and the next show and reload take the state
    // over.
    m_dialog->hide();
    m_dialog->setDeviceConnected(false);
    m_dialog->show();
    m_dialog->refreshSettings();
    QVERIFY(child<QWidget>("solvaneStudiLib")->isHidden());
    // The button is hidden but the page stays. Pages are chosen by index, so hiding a button does
    // not move the others.
    QCOMPARE(stack->currentIndex(), 3);
}

void TestSettingsDialog::centredAndRounded()
{
    open(false, false);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Half a pixel is lost when a window of even width is centred in an area of odd width, or the
    // reverse, so a difference of one is accepted.
    QVERIFY(qAbs(m_dialog->geometry().center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(m_dialog->geometry().center().y() - area.center().y()) <= 1);
    // The window is cut to a rectangle with rounded corners of 5 px.
    QTRY_VERIFY(!m_dialog->mask().isEmpty());
    const QRegion mask = m_dialog->mask();
    QVERIFY(!mask.contains(QPoint(0, 0)));
    // The window is 592 by 583, so this is its last pixel, opposite the corner tested above.
    QVERIFY(!mask.contains(QPoint(591, 582)));
    // With a radius of 5 this point lies inside the curve, and the middle of the upper edge below
    // is not cut. Together they rule out a mask that removes too much.
    QVERIFY(mask.contains(QPoint(5, 5)));
    QVERIFY(mask.contains(QPoint(296, 0)));
    // On screen: a corner pixel shows the desktop, the panel is dark.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QPoint topLeft = m_dialog->geometry().topLeft();
    const QColor inside = shot.pixelColor(topLeft + QPoint(300, 300));
    // Below 60 in each colour means dark, whatever the exact shade. A light value would mean that
    // the desktop shows through the panel or that the style sheet was not applied.
    QVERIFY2(inside.red() < 60 && inside.green() < 60 && inside.blue() < 60, qPrintable(inside.name()));
}

namespace {

void setToolSetting(const QString& name, const QString& value)
{
    // config.ini is a file apart from the userdata.ini that stored() reads. The settings object is
    // synchronised before the change, and the new value is written out at the end so that other
    // readers find it.
    cfg()->sync();
    QSettings ini(SettingConfig::getConfigDir() + "/config.ini", QSettings::IniFormat);
    ini.setValue("common/" + name, value);
    ini.sync();
}

// An answer the way the version service writes it: hex(AES-CBC(8 bytes + body)).
QByteArray serviceAnswer(const QByteArray& body, const QString& key, const QString& iv)
{
    // AES-128 takes a key of 16 bytes and CBC a start vector of 16 bytes, so both strings passed
    // in need that length. The filler in front of the body is 8 bytes long: one, the four letters
    // and three more.
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
    return aes.encode("\x01junk\x02\x03\x04" + body, key.toUtf8(), iv.toUtf8()).toHex();
}

} // namespace

void TestSettingsDialog::versionNotice()
{
    // Set before the dialog is made. The page shows the first three numbers, 1.5.5, and the check
    // compares them without the dots as 155.
    QCoreApplication::setApplicationVersion("1.5.5.0");
    open(false, false);
    // The version page shows the program's version; the check is not offered.
    QCOMPARE(child<QLabel>("versionCode")->text(), QString("1.5.5"));
    QVERIFY(child<QWidget>("updateButton")->isHidden());

    // No service is configured: the check could not be made, and the notice
    // says so rather than calling this version the latest.
    m_dialog->checkNewVersion();
    QCOMPARE(gVersionCode, QString("155"));
    QTRY_VERIFY(m_dialog->newVersionNotice() && m_dialog->newVersionNotice()->isVisible());
    // The notice deletes itself when it is closed, so a plain pointer would dangle; this one
    // becomes null and can be waited for.
    QPointer<NewVersion> first = m_dialog->newVersionNotice();
    QCOMPARE(first->parentWidget(), static_cast<QWidget*>(m_dialog.get()));
    auto* title = first->findChild<QLabel*>("noticeTitle");
    QCOMPARE(title->text(), QString("The version check failed, please try again later."));
    // A failed check leaves nothing to decide, so the notice has one button. The second one
    // appears when there is a download to accept or decline.
    QVERIFY(!first->findChild<QWidget*>("cancelButton")->isVisible());
    // Escape closes the notice, which deletes itself; the dialog lets go of it.
    QVERIFY(QTest::qWaitForWindowExposed(first.data()));
    RealInput::settle(200);
    // The click on the title gives the notice the keyboard, so that Escape goes to it and not to
    // the dialog behind.
    RealInput::click(title);
    RealInput::keyClick(Qt::Key_Escape);
    QTRY_VERIFY(!first);
    // The dialog has to forget the deleted notice as well, or the next check would use freed
    // memory.
    QVERIFY(!m_dialog->newVersionNotice());

    // A service that knows a newer version: a new notice offers the download.
    const QString key = "a1b2c3d4e5f60718", token = "Tok3nId0123abcde";
    LocalHttpServer server;
    QVERIFY(server.start());
    // 999 is above the 155 of this program, so the answer means a newer version; the 100 sent
    // later is below it and means that this one is the latest.
    server.answer = serviceAnswer(R"({"code":0,"message":"success","data":{"tool_version_code":999}})", key, token);
    setToolSetting("ServerAesKey", key);
    setToolSetting("AuthTokenId", token);
    setToolSetting("UniqueKey", "123456");
    // The address of the local server, so the check talks to the test itself and needs no network.
    setToolSetting("VersionCheckUrl", server.url("/version"));
    m_dialog->checkNewVersion();
    // The answer comes over a real connection and is decrypted before the notice changes, so the
    // wait is longer than the default.
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->newVersionNotice() && m_dialog->newVersionNotice()->isVisible(), 10000);
    // One check makes one request; a repeated or doubled one would show here.
    QCOMPARE(server.requests.size(), 1);
    NewVersion* second = m_dialog->newVersionNotice();
    QVERIFY(second->hasNewVersion());
    QCOMPARE(second->findChild<QLabel*>("noticeTitle")->text(), QString("There is a new version"));
    QVERIFY(second->findChild<QWidget*>("cancelButton")->isVisible());
    // The same notice answers the next check; the dialog's end takes it along.
    server.answer = serviceAnswer(R"({"code":0,"message":"success","data":{"tool_version_code":100}})", key, token);
    m_dialog->checkNewVersion();
    // Waits for the text's cause to change: the notice is visible already from the check before,
    // so its visibility would say nothing about the new answer.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->newVersionNotice()->hasNewVersion(), 10000);
    QCOMPARE(m_dialog->newVersionNotice(), second);
    QCOMPARE(second->findChild<QLabel*>("noticeTitle")->text(), QString("It is currently the latest version"));
    QPointer<NewVersion> guard(second);
    // Deletes the dialog, and the notice goes with it because it is its child. The guard becomes
    // null, which shows that no window is left behind.
    m_dialog.reset();
    QVERIFY(!guard);
    // config.ini is not cleaned by init(), so the address of the server, which ends with this
    // function, is taken out again here.
    setToolSetting("VersionCheckUrl", QString());
}

// Makes a full QApplication, which widgets, the style sheet and the real input need, unlike the
// other two tests of this directory.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
