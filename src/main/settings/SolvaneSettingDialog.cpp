/*
 * Loads the stored settings into the form, writes each user change back to SettingConfig and
 * announces it with settingOptionChange. Choices, refusals, visible rows and page heights come
 * from SettingDialogRules, so the code here mostly gathers inputs and applies answers. Loading is
 * kept from counting as a user change in two ways: check boxes with stateChanged handlers are set
 * with their signals blocked, and the other options use clicked, which setChecked does not emit. A
 * value is stored before it is announced, because receivers read it back from SettingConfig. The
 * designed heights are measured once in the constructor, and showEvent lays out the pages from
 * them.
 */
#include "SolvaneSettingDialog.h"
#include "ui_SolvaneSettingDialog.h"

#include "NewVersion.h"
#include "SettingConfig.h"
#include "UiLog.h"
#include "UserPrompt.h"
#include "Utils.h"
#include "VersionCheck.h"
#include "VSliderBar.h"
#include "VideoLogoPath.h"
#include "VideoWindow.h"
#include "WindowDeviceInfo.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>

// Version digits without dots, as handed to the version check; "1" stays in place when the
// application version has fewer than three parts.
QString gVersionCode = QStringLiteral("1");

namespace {

using Rules = SettingDialogRules;

// Sets a check box from the store without running its handler.
void loadCheck(QCheckBox* box, bool checked)
{
    // The blocker lasts to the end of the function and restores the box's earlier blocking state.
    // Without it stateChanged would run the handler, which could store, announce or even ask the
    // user about a value that was only being displayed.
    const QSignalBlocker block(box);
    box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Radios of one parent are exclusive, and Qt refuses to uncheck the checked
// one of such a group; the bit-rate radios sit alone in their cells, so
// their exclusiveness is lifted for the moment of the change.
void setRadio(QRadioButton* radio, bool checked)
{
    // Only the unchecking of a checked, auto-exclusive radio needs the detour; every other change
    // goes through the plain setChecked below.
    if (!checked && radio->autoExclusive() && radio->isChecked()) {
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
        return;
    }
    radio->setChecked(checked);
}

// The application version's first three parts, or an empty list.
QStringList versionParts()
{
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    return parts.size() >= 3 ? parts.mid(0, 3) : QStringList();
}

} // namespace

// The flags passed to a new window must be in place before it is first shown, and so must the
// height measurements, since showEvent resizes pages from them. Closing the dialog deletes it, so
// an owner that wants to keep it has to hide it instead.
SolvaneSettingDialog::SolvaneSettingDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::SolvaneSettingDialog)
{
    // Creates the child widgets and connects the on_<object>_<signal> slots by object name.
    // Renaming a widget in the form or a slot here therefore breaks the connection without a
    // compile error.
    ui->setupUi(this);
    setObjectName(QStringLiteral("SolvaneSettingDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    initUI();
    // Follows only the screen that is first in the list at construction. A change of its logical
    // DPI hides the dialog, and the next show runs the layout of showEvent again.
    if (!QGuiApplication::screens().isEmpty()) {
        connect(QGuiApplication::screens().first(), &QScreen::logicalDotsPerInchChanged, this,
                [this] { hide(); });
    }
    takeDesignedHeights();
}

SolvaneSettingDialog::~SolvaneSettingDialog()
{
    // Frees only the struct of pointers; the widgets themselves are children of the dialog and are
    // deleted by QWidget.
    delete ui;
}

QString SolvaneSettingDialog::navigationStyle(bool selected)
{
    // The %1 place sits inside the first rule block and takes either the selected background or
    // nothing, so a selected button permanently shows the picture the others show on hover or
    // press.
    const QString plain = QStringLiteral(
        "QToolButton{padding-left:20px;color:rgb(255, 255, 255);border:1px solid transparent;border-radius:0px;%1}\n"
        "QToolButton:hover,QToolButton:pressed{background-image:url(:/image/window/button_select_bg.png);}");
    return plain.arg(selected ? QStringLiteral("background-image:url(:/image/window/button_select_bg.png);")
                              : QString());
}

void SolvaneSettingDialog::initUI()
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Changing window flags hides a widget that is already shown, so this belongs here, before the
    // first show. The translucent background below also depends on the frameless flag on some
    // platforms.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    ui->closeButton->setIcon(QIcon(QStringLiteral(":/image/window/close.png")));
    ui->closeButton->setIconSize(QSize(24, 24));
    ui->closeButton->setText(QString());

    // These two set radios without a signal blocker; that is enough because the radio handlers
    // listen to clicked and not to toggled.
    loadDisplayQuality();
    loadAudioSource();

    SettingConfig* cfg = SettingConfig::getInstance();
    m_mouseSlider = new VSliderBar(ui->optionSlideLayout);
    m_mouseSlider->setObjectName(QStringLiteral("mouseSlider"));
    // The progress is set before the signals are connected, so showing the stored value neither
    // announces nor stores it.
    m_mouseSlider->setProgress(int(cfg->getMouseControl()));
    connect(m_mouseSlider, &VSliderBar::progressChanged, this,
            [this] { emit mouseControllSlide_valueChanged(m_mouseSlider->getProgress()); });
    // Progress changes are passed on as they happen, but the store is written only when the change
    // is finished, which spares a write for each step of a drag.
    connect(m_mouseSlider, &VSliderBar::progressChangeFinished, this,
            [this] { SettingConfig::getInstance()->setMouseControl(float(m_mouseSlider->getProgress())); });
    // The slider draws its track at its picture's size and moves the knob
    // over that width: the layout must not squeeze it.
    m_mouseSlider->setFixedSize(m_mouseSlider->size());
    ui->verticalLayout_4->addWidget(m_mouseSlider);
    m_keyboardSlider = new VSliderBar(ui->optionSlideLayout);
    m_keyboardSlider->setObjectName(QStringLiteral("keyboardSlider"));
    m_keyboardSlider->setProgress(int(cfg->getKeyboardAlpha()));
    connect(m_keyboardSlider, &VSliderBar::progressChanged, this,
            [this] { emit keyboardAlphaSlider_valueChanged(m_keyboardSlider->getProgress()); });
    connect(m_keyboardSlider, &VSliderBar::progressChangeFinished, this,
            [this] { SettingConfig::getInstance()->setKeyboardAlpha(float(m_keyboardSlider->getProgress())); });
    m_keyboardSlider->setFixedSize(m_keyboardSlider->size());
    ui->verticalLayout_4->addWidget(m_keyboardSlider);

    const QStringList version = versionParts();
    // With fewer than three version parts the label keeps the text from the form.
    if (!version.isEmpty())
        ui->versionCode->setText(version.join(QLatin1Char('.')));

    // The badge switch knows only 0 (off) and 2 (on): any other stored value
    // (the default is 5) shows the badge and is stored as 2.
    const int frameRateIndex = cfg->getFrameRateIndex();
    // A stored 5 checks the box and is replaced by 2, the number of Qt::Checked, which is also
    // what the box's handler stores. The blocked load cannot write it, so the repair is done by
    // hand.
    loadCheck(ui->fpsDisplay, frameRateIndex != 0);
    if (frameRateIndex != 0 && frameRateIndex != 2)
        cfg->setFrameRateIndex(2);
    loadCheck(ui->viewScale, cfg->isScreenExpanding);
    loadCheck(ui->fpsControl, cfg->isFpsControl);
    loadCheck(ui->huntingMode, cfg->isHuntingMode);
    loadCheck(ui->anchorMode, cfg->getAnchorModeNotice());
    loadCheck(ui->autoConnect, cfg->getAutoConnect());
    loadCheck(ui->singleWindow, cfg->getSingleWindow());
    ui->singleWindowLabel->hide();
    loadCheck(ui->privacyMode, cfg->isPrivacyMode);

    QString folder = cfg->getRecordPath();
    // An empty path is replaced in the store as well as in the line, so later readers of
    // getRecordPath find the folder that the user sees.
    if (folder.isEmpty()) {
        folder = SettingConfig::defaultRecordPath();
        cfg->setRecordPath(folder);
    }
    QMargins margins = ui->filePathLine->textMargins();
    margins.setLeft(margins.left() + 15);
    margins.setRight(margins.right() + 5);
    ui->filePathLine->setTextMargins(margins);
    {
        // Blocked because textChanged would write the same path back to the store. That handler
        // also sets the tool tip, so the tip has to be set separately afterwards.
        const QSignalBlocker block(ui->filePathLine);
        ui->filePathLine->setText(folder);
    }
    setRecordFolderTip(folder);

    loadCheck(ui->wirelessHighFPSCheckBox, cfg->getHighFps());
}

void SolvaneSettingDialog::takeDesignedHeights()
{
    // Before the first layout, as the form built them: rows without a size
    // of their own still have a new widget's height.
    Rules::Heights& h = m_heights;
    // Each block is kept as one sum, so that the rules can work out a page height from whole
    // blocks. Measuring later would give wrong figures, because showEvent resizes the pages to the
    // results of these same numbers.
    h.normalPage = ui->normalSettingWidget->height();
    h.qualityBlock = ui->videoQuaWidget->height() + ui->videoQuaLine->height() + ui->videoQuaLabel->height();
    h.audioSourceBlock =
        ui->audioSourcetWidget->height() + ui->audioSourceLine->height() + ui->audioSourceLabel->height();
    // The label's height counts twice and the separating line is not read. A widget of 60 and a
    // label of 20 pixels make a block of 100.
    h.audioEffectBlock = ui->audioEffectWidget->height() + 2 * ui->audioEffectLabel->height();
    h.autoConnectBlock = ui->autoConnectGroup->height();
    h.privacyBlock = ui->privacyModelGroup->height();
    h.stepRow = ui->audioEffectWidgetForStep->height();
    h.highFpsBlock = ui->wirelessHighFPSNotice->height() + ui->wirelessHighFPSCheckBox->height()
        + 2 * ui->wirelessHighFPSLable->height();
    h.fpsLimitRow = ui->fpsControl->height();
    h.recordPage = ui->videoRecordSettingLayout->height();
    h.resolutionRow = ui->displayResolutionContent->height();
    h.fpsRow = ui->fpsContent->height();
    h.fileTypeRow = ui->fileTyeContent->height();
    h.renderRow = ui->videoContent->height();
}

void SolvaneSettingDialog::setDeviceConnected(bool connected)
{
    // Only remembers the state. The rows follow at the next showEvent or refreshSettings, so a
    // caller that changes this on a visible dialog has to refresh it.
    m_isDeviceConnected = connected;
}

void SolvaneSettingDialog::setWireless(bool wireless)
{
    // Besides the layout this decides whether the high frame rate box stores anything, so it must
    // be current before the user can click there.
    m_isWireless = wireless;
}

int SolvaneSettingDialog::ask(int type, const QString& text)
{
    // Callers treat the answer 1 as confirmed. They pass type 1 for notices that refuse something
    // and type 0 for the restart question.
    return UserPrompt::ask(type, text);
}

// ---- stored value -> controls ---------------------------------------------

void SolvaneSettingDialog::loadDisplayQuality()
{
    const bool flag = SettingConfig::getInstance()->isSupportChangeResolution;
    // The order must match QualityRadio, whose values 0 to 4 index this array. QualityNone is -1
    // and has to be sorted out before the access; the group then stays as it was.
    QRadioButton* radios[] = {ui->autoQua, ui->anchorQua, ui->heightQua, ui->lowerQua, ui->fluent};
    const Rules::QualityRadio r = Rules::qualityRadio(SettingConfig::getInstance()->getDisplayQuality(), flag);
    if (r != Rules::QualityNone)
        radios[r]->setChecked(true);
}

void SolvaneSettingDialog::loadAudioSource()
{
    // Indexed by SourceRadio, so the order is that of the enum and not of the stored values, which
    // audioSourceRadio translates.
    QRadioButton* radios[] = {ui->bothOfAll, ui->systemSource, ui->micSource, ui->noneSource};
    const Rules::SourceRadio r = Rules::audioSourceRadio(SettingConfig::getInstance()->getAudioSource());
    if (r != Rules::SourceNone)
        radios[r]->setChecked(true);
}

QCheckBox* SolvaneSettingDialog::effectBox(int effect) const
{
    // The position is the stored effect: 0 to 2 are the first three boxes, 3 to 6 are step1 to
    // step4. Any other number returns null, which callers with an unchecked number must test.
    QCheckBox* boxes[Rules::kEffectCount] = {ui->defaultEffect, ui->shootingEffect, ui->headset, ui->step1,
                                             ui->step2,         ui->step3,          ui->step4};
    return effect >= 0 && effect < Rules::kEffectCount ? boxes[effect] : nullptr;
}

void SolvaneSettingDialog::resetAudioEffectButtons()
{
    // Check boxes are not exclusive by themselves, so the group is cleared by hand before one box
    // is checked. The headset box is offered only if the phone supports the earphone effect.
    ui->headset->setVisible(SettingConfig::getInstance()->isSupportEarphoneDts);
    for (int i = 0; i < Rules::kEffectCount; ++i)
        effectBox(i)->setChecked(false);
}

void SolvaneSettingDialog::loadAudioEffect()
{
    // The boxes are cleared before the stored value is looked at. A stored 7 has no box, so the
    // function ends with none checked and the equaliser preset untouched.
    resetAudioEffectButtons();
    SettingConfig* cfg = SettingConfig::getInstance();
    const int effect = cfg->getAudioEffect();
    QCheckBox* box = effectBox(effect);
    if (!box)
        return;
    box->setChecked(true);
    // The sound path rebuilds its equaliser for the stored effect.
    cfg->audioEffectPreset = Rules::effectPreset(effect);
    // Set after the preset, so that code reacting to this flag does not find it raised while the
    // previous preset is still in place.
    cfg->isAudioEffectChanged = true;
}

void SolvaneSettingDialog::setBitRateRadios(int value)
{
    // The value is the stored bit-rate index and not a position. Since the radios do not exclude
    // each other, all three are set each time; a value other than 0, 2 or 4 would leave them all
    // unchecked.
    setRadio(ui->fluentRecord, value == 0);
    setRadio(ui->highRecord, value == 2);
    setRadio(ui->superRecord, value == 4);
}

void SolvaneSettingDialog::loadRecordSettings()
{
    // Reloads the whole recording page whether or not a phone is connected. The rules return the
    // option to show, and where the repair flag is honoured the same value is written back, so
    // that store and page agree.
    SettingConfig* cfg = SettingConfig::getInstance();
    Utils* utils = Utils::getInstance();

    const Rules::Choice bitRate = Rules::bitRateChoice(cfg->getBitRateIndex());
    setBitRateRadios(bitRate.value);
    if (bitRate.repair)
        cfg->setBitRateIndex(bitRate.value);

    // Anything but 1, 2, 3 and 5 shows 1080P, whose own stored value is 4.
    switch (Rules::maxSizeChoice(cfg->getMaxSizeIndex()).value) {
    case 1:
        ui->resolution720P->setChecked(true);
        break;
    case 2:
        ui->resolution1080->setChecked(true);
        break;
    case 3:
        ui->resolution1280->setChecked(true);
        break;
    case 5:
        ui->oginalResolution->setChecked(true);
        break;
    default:
        ui->resolution1080P->setChecked(true);
        break;
    }

    const Rules::Choice format = Rules::recordFormatChoice(cfg->getRecordFormatIndex());
    QRadioButton* formats[] = {ui->mp4VideoType, ui->mkvVideoType, ui->aviVideoType};
    // The choice is used directly as an index, so the rule must return 0 to 2 whatever was stored.
    // The AVI radio stays in the array, although it is hidden below, so that a stored 2 has an
    // entry.
    formats[format.value]->setChecked(true);
    if (format.repair)
        cfg->setRecordFormatIndex(format.value);
    ui->aviVideoType->hide();

    const Rules::Choice encode = Rules::encodeChoice(cfg->getEncodeIndex());
    (encode.value == 1 ? ui->hardwareEncode : ui->softwareEncode)->setChecked(true);
    if (encode.repair)
        cfg->setEncodeIndex(encode.value);

    const Rules::Choice fps = Rules::recordFpsChoice(cfg->getFpsIndex());
    QRadioButton* fpsRadios[] = {ui->videoFPSAuto, ui->video60FPS, ui->video90FPS, ui->video120FPS};
    // Here the index runs from 0 to 3. The stored number is a position in this list and not a
    // rate: 2 means 90 frames per second.
    fpsRadios[fps.value]->setChecked(true);
    if (fps.repair)
        cfg->setFpsIndex(fps.value);

    const Rules::Choice rotation = Rules::rotationChoice(cfg->getRotationIndex());
    QRadioButton* rotations[] = {ui->rotationAuto, ui->rotationVertical, ui->rotationHorizontal};
    rotations[rotation.value]->setChecked(true);
    if (rotation.repair)
        cfg->setRotationIndex(rotation.value);

    (cfg->getVideoContent() ? ui->renderPictureOn : ui->renderPictureOff)->setChecked(true);
    const bool lowEnd = utils->isLowComputer();
    if (lowEnd) {
        // showEvent reads the hidden state of videoContent to work out the page height, so these
        // rows must be hidden before the dialog is shown. Nothing here shows them again.
        ui->recordPicture->hide();
        ui->recordPictureLine->hide();
        ui->videoContent->hide();
    }

    (cfg->getRecordLogo() ? ui->logoRecordOn : ui->logoRecordOff)->setChecked(true);

    ui->highNotice->setText(Rules::highRecordNotice(lowEnd));
    ui->superNotice->setText(Rules::superRecordNotice(lowEnd));
}

void SolvaneSettingDialog::setRecordPageEnabled()
{
    // The recording page is not changed while a recording runs.
    if (!m_recordMutex.tryLock(20))
        return;
    // Reached only with the mutex held. If it could not be had within 20 ms, the page keeps its
    // present state until the next call.
    ui->recordSetting->setEnabled(!SettingConfig::getInstance()->isRecording);
    m_recordMutex.unlock();
}

void SolvaneSettingDialog::updateRecordState()
{
    // Lets the owner update the recording page alone, also with no phone connected, where
    // refreshSettings skips this step.
    setRecordPageEnabled();
}

void SolvaneSettingDialog::refreshSettings()
{
    // Brings the controls back to the stored state without announcing anything. What depends on
    // the phone is reloaded only while one is connected; the recording page, the single window
    // box, the high frame rate box and the navigation are reloaded in either case.
    SettingConfig* cfg = SettingConfig::getInstance();
    if (m_isDeviceConnected) {
        loadCheck(ui->viewScale, cfg->isScreenExpanding);
        loadCheck(ui->fpsControl, cfg->isFpsControl);
        loadCheck(ui->anchorMode, cfg->getAnchorModeNotice());
        // The connection is passed as true because this branch runs only when connected. Page
        // heights are not recomputed here; that happens at the next showEvent.
        const bool quality = Rules::qualityBlockVisible(true, m_isWireless, cfg->isSupportBitAndSound);
        ui->videoQuaLabel->setVisible(quality);
        ui->videoQuaLine->setVisible(quality);
        ui->videoQuaWidget->setVisible(quality);
        loadCheck(ui->privacyMode, cfg->isPrivacyMode);
        loadCheck(ui->huntingMode, cfg->isHuntingMode);
        loadDisplayQuality();
        loadAudioSource();
        loadAudioEffect();
        setRecordPageEnabled();
    }
    loadRecordSettings();
    loadCheck(ui->singleWindow, cfg->getSingleWindow());
    loadCheck(ui->wirelessHighFPSCheckBox, cfg->getHighFps());
    updateNavigationButtons(ui->stackedWidget->currentIndex());

    // The input page's two-line English labels need more room. The column
    // never gets less than its rows need, or the second slider's knob is cut
    // off at the bottom.
    const int english = cfg->isEnglish;
    // Any other language value leaves spacing, margins and height as they are.
    if (english == 0 || english == 1) {
        ui->horizontalLayout->setSpacing(english == 0 ? 15 : 10);
        ui->optionSlideLayout->setContentsMargins(0, english == 0 ? 0 : 15, 0, 0);
        const int needed = ui->operationLayout->minimumSize().height();
        // In English, rows that need 130 pixels get 150 and rows that need 170 get 170; with the
        // value 0 the lower limit is 110.
        ui->optionVerLayout->resize(ui->optionVerLayout->width(), qMax(english == 0 ? 110 : 150, needed));
    }
}

void SolvaneSettingDialog::updateNavigationButtons(int index)
{
    // The order is that of the pages in the stacked widget, so a button's position is its page
    // number. An index outside 0 to 4, such as the -1 of an empty stack, highlights the first
    // button.
    QToolButton* buttons[] = {ui->normalSettingButton, ui->recordSettingButton, ui->operationSettingButton,
                              ui->solvaneStudiLib, ui->updateVersionCheckButton};
    if (index < 0 || index > 4)
        index = 0;
    for (int i = 0; i < 5; ++i)
        buttons[i]->setStyleSheet(navigationStyle(i == index));
}

void SolvaneSettingDialog::showPage(int index)
{
    // Only the highlight falls back to the first page for a bad index; the index goes to the stack
    // unchanged, so callers pass 0 to 4.
    updateNavigationButtons(index);
    ui->stackedWidget->setCurrentIndex(index);
}

// ---- the throttled settings --------------------------------------------------

SolvaneSettingDialog::Change SolvaneSettingDialog::changeSetting(SettingType type, int value)
{
    // One path for sound source, picture quality and sound effect, each with a throttle of its
    // own, so that changing one does not hold up another. The result tells the caller whether the
    // value was stored, was already there, or was refused and the controls reloaded.
    SettingConfig* cfg = SettingConfig::getInstance();
    ChangeThrottle* throttle = nullptr;
    int stored = 0;
    switch (type) {
    case ST_AUDIO_SOURCE:
        throttle = &m_audioSourceThrottle;
        stored = cfg->getAudioSource();
        break;
    case ST_DISPLAY_QUALITY:
        throttle = &m_qualityThrottle;
        stored = cfg->getDisplayQuality();
        break;
    case ST_AUDIO_EFFECT:
        throttle = &m_audioEffectThrottle;
        stored = cfg->getAudioEffect();
        break;
    default:
        // Types without a throttle are only announced. The value is not stored in this case, so a
        // caller has to do that beforehand.
        emit settingOptionChange(type);
        return Change::Accepted;
    }
    // Tested before the throttle, so clicking the option that is already active neither counts as
    // a change nor brings up the notice.
    if (stored == value)
        return Change::Unchanged;
    if (!throttle->tryAccept()) {
        // The click has already moved the radio or box, so after the notice the group must be
        // reloaded. The reload uses setChecked, which emits no clicked and therefore does not lead
        // back here.
        ask(1, QObject::tr("Switch frequently, please try again later."));
        // The group shows the stored value again.
        if (type == ST_AUDIO_SOURCE)
            loadAudioSource();
        else if (type == ST_DISPLAY_QUALITY)
            loadDisplayQuality();
        else
            loadAudioEffect();
        return Change::Refused;
    }
    if (type == ST_AUDIO_SOURCE)
        cfg->setAudioSource(value);
    else if (type == ST_DISPLAY_QUALITY)
        cfg->setDisplayQuality(value);
    else
        cfg->setAudioEffect(value);
    // Comes after the store, because the announcement carries only the type and its receivers read
    // the new value from SettingConfig.
    emit settingOptionChange(type);
    return Change::Accepted;
}

void SolvaneSettingDialog::onQualityClicked(Rules::QualityRadio radio)
{
    // The same radio can stand for different stored values, depending on whether the phone can
    // change its casting resolution, so the flag is read at the time of the click.
    changeSetting(ST_DISPLAY_QUALITY, Rules::qualityValue(radio, SettingConfig::getInstance()->isSupportChangeResolution));
}

// These slots run for user clicks and not for setChecked, which is why the load functions can move
// the radios freely.
void SolvaneSettingDialog::on_autoQua_clicked() { onQualityClicked(Rules::AutoQua); }
void SolvaneSettingDialog::on_anchorQua_clicked() { onQualityClicked(Rules::AnchorQua); }
void SolvaneSettingDialog::on_heightQua_clicked() { onQualityClicked(Rules::HeightQua); }
void SolvaneSettingDialog::on_lowerQua_clicked() { onQualityClicked(Rules::LowerQua); }
void SolvaneSettingDialog::on_fluent_clicked() { onQualityClicked(Rules::Fluent); }

// The radios are translated by audioSourceValue, the counterpart of audioSourceRadio used for
// loading; the two must stay in step.
void SolvaneSettingDialog::on_bothOfAll_clicked() { changeSetting(ST_AUDIO_SOURCE, Rules::audioSourceValue(Rules::BothOfAll)); }
void SolvaneSettingDialog::on_systemSource_clicked() { changeSetting(ST_AUDIO_SOURCE, Rules::audioSourceValue(Rules::SystemSource)); }
void SolvaneSettingDialog::on_micSource_clicked() { changeSetting(ST_AUDIO_SOURCE, Rules::audioSourceValue(Rules::MicSource)); }
void SolvaneSettingDialog::on_noneSource_clicked() { changeSetting(ST_AUDIO_SOURCE, Rules::audioSourceValue(Rules::NoneSource)); }

void SolvaneSettingDialog::onAudioEffectClicked(int effect)
{
    // A click on the box already checked would uncheck it. Clearing all and checking the clicked
    // one gives the boxes the behaviour of radios, with one always on. The effect must be 0 to 6,
    // as the box pointer is used untested.
    resetAudioEffectButtons();
    effectBox(effect)->setChecked(true);
    if (changeSetting(ST_AUDIO_EFFECT, effect) == Change::Refused)
        return; // the reload has set the equaliser for the stored effect
    SettingConfig* cfg = SettingConfig::getInstance();
    // Also done when the value was unchanged, so clicking the active effect again asks for a new
    // equaliser without storing or announcing anything.
    cfg->audioEffectPreset = Rules::effectPreset(effect);
    cfg->isAudioEffectChanged = true;
}

// The numbers are the stored effect values and must match the order of the array in effectBox.
void SolvaneSettingDialog::on_defaultEffect_clicked() { onAudioEffectClicked(0); }
void SolvaneSettingDialog::on_shootingEffect_clicked() { onAudioEffectClicked(1); }
void SolvaneSettingDialog::on_headset_clicked() { onAudioEffectClicked(2); }
void SolvaneSettingDialog::on_step1_clicked() { onAudioEffectClicked(3); }
void SolvaneSettingDialog::on_step2_clicked() { onAudioEffectClicked(4); }
void SolvaneSettingDialog::on_step3_clicked() { onAudioEffectClicked(5); }
void SolvaneSettingDialog::on_step4_clicked() { onAudioEffectClicked(6); }

void SolvaneSettingDialog::on_wirelessHighFPSCheckBox_stateChanged(int state)
{
    // Only switching on is throttled; switching off goes through at once.
    if (state == Qt::Checked && !m_highFpsThrottle.tryAccept()) {
        // Unchecking runs this handler again with Unchecked, which passes the throttle. If the
        // store already holds off, the comparison below then finds no difference and nothing is
        // stored or announced.
        if (ask(1, QObject::tr("Switch frequently, please try again later.")) == 1)
            ui->wirelessHighFPSCheckBox->setCheckState(Qt::Unchecked);
        return;
    }
    SettingConfig* cfg = SettingConfig::getInstance();
    // Over USB the phone casts at its own rate: the box moves, nothing is stored.
    if (m_isWireless && (state == Qt::Checked) != cfg->getHighFps()) {
        cfg->setHighFps(state != Qt::Unchecked);
        emit settingOptionChange(ST_WIRELESS_HIGH_FPS);
    }
}

// ---- plain switches ------------------------------------------------------------

void SolvaneSettingDialog::on_fpsDisplay_stateChanged(int state)
{
    // A two-state box reports 0 for unchecked and 2 for checked, exactly the two values the badge
    // setting knows, so the state is stored without conversion. Making the box three-state would
    // let a 1 into the store.
    SettingConfig::getInstance()->setFrameRateIndex(state);
    emit settingOptionChange(ST_FPS_DISPLAY);
}

void SolvaneSettingDialog::on_fpsControl_stateChanged(int state)
{
    // A run-time flag rather than a stored setting. It is written before the announcement because
    // receivers read it back.
    SettingConfig::getInstance()->isFpsControl = state != Qt::Unchecked;
    emit settingOptionChange(ST_FPS_LIMIT);
}

void SolvaneSettingDialog::on_anchorMode_stateChanged(int state)
{
    SettingConfig::getInstance()->setAnchorModeNotice(state == Qt::Checked);
    emit settingOptionChange(ST_ANCHOR_MODE);
}

void SolvaneSettingDialog::on_autoConnect_stateChanged(int state)
{
    SettingConfig::getInstance()->setAutoConnect(state == Qt::Checked);
    emit settingOptionChange(ST_AUTO_CONNECT);
}

void SolvaneSettingDialog::on_privacyMode_stateChanged(int state)
{
    SettingConfig::getInstance()->isPrivacyMode = state == Qt::Checked;
    emit settingOptionChange(ST_PRIVACY_MODE);
}

void SolvaneSettingDialog::on_singleWindow_stateChanged(int state)
{
    // Without a phone the change is stored and announced at once. With one it means a restart, so
    // the user is asked first and a refusal puts the box back.
    SettingConfig* cfg = SettingConfig::getInstance();
    const bool wanted = state == Qt::Checked;
    if (!m_isDeviceConnected) {
        qCDebug(lcUi) << (wanted ? "setSingleWindow true" : "setSingleWindow false");
        cfg->setSingleWindow(wanted);
        emit settingOptionChange(ST_SINGLE_WINDOW);
        return;
    }
    // Nothing to ask when the box has merely come back to the stored value.
    if (wanted == cfg->getSingleWindow())
        return;
    if (ask(0, QObject::tr("The window mode changes and the application will restart.")) == 1) {
        // Raised before the value is stored and well before the delayed announcement, so the
        // pending restart is already known when the new mode becomes visible to others.
        cfg->isRestartPending = true;
        qCDebug(lcUi) << (wanted ? "setSingleWindow true" : "setSingleWindow false");
        cfg->setSingleWindow(wanted);
        // The answer's own events are over before the owner restarts.
        QTimer::singleShot(10, this, [this] { emit settingOptionChange(ST_SINGLE_WINDOW); });
        return;
    }
    // Declined: the box returns to the stored value with its signals blocked, so the question is
    // not asked a second time.
    loadCheck(ui->singleWindow, cfg->getSingleWindow());
}

// ---- the lab page ------------------------------------------------------------

void SolvaneSettingDialog::on_huntingMode_stateChanged(int state)
{
    // The rule decides everything from one reading of the phone's state, and the steps are then
    // applied in a fixed order: set the flag, ask about a refusal, clear the flag and the box if
    // confirmed, announce last.
    SettingConfig* cfg = SettingConfig::getInstance();
    const bool on = state != Qt::Unchecked;
    const Rules::HuntingDecision d =
        Rules::huntingMode(on, cfg->isKeyguard, !cfg->currentPackage.load().isEmpty(), cfg->isGame());
    if (d.setFlag)
        cfg->isHuntingMode = on;
    if (d.refusal != Rules::Refusal::None && ask(1, Rules::refusalText(d.refusal)) == 1) {
        // Cleared before the box is unchecked, because the nested run of this handler may announce
        // and its receivers should already find the flag off.
        if (d.clearOnConfirm)
            cfg->isHuntingMode = false;
        // Unchecking runs this handler again: outside a game it announces
        // the (cleared) state once more.
        ui->huntingMode->setCheckState(Qt::Unchecked);
    }
    // Placed after the question and the nested run, so receivers of this announcement read the
    // final flag and not the one set for a moment above.
    if (d.announce)
        emit settingOptionChange(ST_HUNTING_MODE);
}

void SolvaneSettingDialog::on_viewScale_stateChanged(int state)
{
    SettingConfig* cfg = SettingConfig::getInstance();
    Utils* utils = Utils::getInstance();
    const bool on = state != Qt::Unchecked;
    // The rule also gets the dialog's visibility and the current flag, so it can tell a user's
    // switch from a box that moved for other reasons.
    const Rules::ViewScaleDecision d = Rules::viewScale(
        on, utils->getScreenSize(), cfg->isKeyguard, !cfg->currentPackage.load().isEmpty(), cfg->isSmallMirror,
        utils->isPubgGame(), isVisible(), cfg->isScreenExpanding, cfg->isGame());
    if (d.refusal != Rules::Refusal::None) {
        // A refusal leaves the run-time flag alone and announces nothing. Unchecking the box runs
        // this handler again with on false, and that run decides by itself whether anything has to
        // be applied.
        if (ask(1, Rules::refusalText(d.refusal)) == 1)
            ui->viewScale->setCheckState(Qt::Unchecked);
        return;
    }
    if (d.apply) {
        cfg->isScreenExpanding = on;
        emit settingOptionChange(ST_ULTRA_WIDE_ANGLE);
    }
}

// ---- the recording page --------------------------------------------------------

void SolvaneSettingDialog::on_autoRecord_clicked()
{
    // Stores 5, which none of the three radios stands for; highRecord, whose own value is 2, is
    // shown for it.
    SettingConfig::getInstance()->setBitRateIndex(5);
    setBitRateRadios(2);
}

void SolvaneSettingDialog::on_fluentRecord_clicked()
{
    // A click does not uncheck the neighbours, since each radio is alone in its cell, so every
    // handler of this group sets all three.
    SettingConfig::getInstance()->setBitRateIndex(0);
    setBitRateRadios(0);
}

void SolvaneSettingDialog::on_highRecord_clicked()
{
    SettingConfig::getInstance()->setBitRateIndex(2);
    setBitRateRadios(2);
}

void SolvaneSettingDialog::on_superRecord_clicked()
{
    SettingConfig::getInstance()->setBitRateIndex(4);
    setBitRateRadios(4);
}

// The numbers are the stored indexes that loadRecordSettings turns back into radios, so both
// places must change together. These handlers only store: SettingType has no entry for the
// recording options and nothing is announced.
void SolvaneSettingDialog::on_oginalResolution_clicked() { SettingConfig::getInstance()->setMaxSizeIndex(5); }
void SolvaneSettingDialog::on_resolution1080P_clicked() { SettingConfig::getInstance()->setMaxSizeIndex(4); }
void SolvaneSettingDialog::on_resolution1280_clicked() { SettingConfig::getInstance()->setMaxSizeIndex(3); }
void SolvaneSettingDialog::on_resolution1080_clicked() { SettingConfig::getInstance()->setMaxSizeIndex(2); }
void SolvaneSettingDialog::on_resolution720P_clicked() { SettingConfig::getInstance()->setMaxSizeIndex(1); }
void SolvaneSettingDialog::on_videoFPSAuto_clicked() { SettingConfig::getInstance()->setFpsIndex(0); }
void SolvaneSettingDialog::on_video60FPS_clicked() { SettingConfig::getInstance()->setFpsIndex(1); }
void SolvaneSettingDialog::on_video90FPS_clicked() { SettingConfig::getInstance()->setFpsIndex(2); }
void SolvaneSettingDialog::on_video120FPS_clicked() { SettingConfig::getInstance()->setFpsIndex(3); }
void SolvaneSettingDialog::on_mp4VideoType_clicked() { SettingConfig::getInstance()->setRecordFormatIndex(0); }
void SolvaneSettingDialog::on_mkvVideoType_clicked() { SettingConfig::getInstance()->setRecordFormatIndex(1); }
void SolvaneSettingDialog::on_aviVideoType_clicked() { SettingConfig::getInstance()->setRecordFormatIndex(2); }
void SolvaneSettingDialog::on_softwareEncode_clicked() { SettingConfig::getInstance()->setEncodeIndex(0); }
void SolvaneSettingDialog::on_hardwareEncode_clicked() { SettingConfig::getInstance()->setEncodeIndex(1); }
void SolvaneSettingDialog::on_renderPictureOn_clicked() { SettingConfig::getInstance()->setVideoContent(true); }
void SolvaneSettingDialog::on_renderPictureOff_clicked() { SettingConfig::getInstance()->setVideoContent(false); }
void SolvaneSettingDialog::on_rotationAuto_clicked() { SettingConfig::getInstance()->setRotationIndex(0); }
void SolvaneSettingDialog::on_rotationVertical_clicked() { SettingConfig::getInstance()->setRotationIndex(1); }
void SolvaneSettingDialog::on_rotationHorizontal_clicked() { SettingConfig::getInstance()->setRotationIndex(2); }

void SolvaneSettingDialog::setRecordFolderTip(const QString& folder)
{
    // Only the tip is trimmed; the path is stored as typed.
    ui->filePathLine->setToolTip(folder.trimmed());
}

void SolvaneSettingDialog::on_filePathLine_textChanged(const QString& text)
{
    // An emptied line stands for the default folder; the line stays empty.
    const QString folder = text.isEmpty() ? SettingConfig::defaultRecordPath() : text;
    // Runs for typed text as well as for setText, so each keystroke stores the path as it stands,
    // even half typed.
    SettingConfig::getInstance()->setRecordPath(folder);
    setRecordFolderTip(folder);
}

void SolvaneSettingDialog::on_filePathSave_clicked()
{
    // A cancelled choice returns an empty string, and the stored folder is shown instead. If the
    // line had been emptied before, that is the default folder, because the handler above stored
    // it.
    QString folder = QFileDialog::getExistingDirectory(this, QObject::tr("select path"), ui->filePathLine->text(),
                                                       QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        folder = SettingConfig::getInstance()->getRecordPath();
    // Storing and the tool tip are left to on_filePathLine_textChanged, which this call triggers
    // when the text differs.
    ui->filePathLine->setText(folder);
}

void SolvaneSettingDialog::on_logoRecordOn_clicked()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    // The setting is stored first and does not depend on whether the picture can be installed. Any
    // language value but 0 selects the English variant.
    cfg->setRecordLogo(true);
    // A file already there is kept; a failed copy is retried by the
    // recorder when a recording starts.
    installVideoLogo(cfg->isEnglish != 0);
}

void SolvaneSettingDialog::on_logoRecordOff_clicked()
{
    // The setting is off even if the file cannot be removed; only a successful removal is logged.
    SettingConfig::getInstance()->setRecordLogo(false);
    if (removeVideoLogo())
        qCDebug(lcUi) << "Remove wartermark success.";
}

// ---- version page, navigation, frame ---------------------------------------

void SolvaneSettingDialog::on_updateButton_clicked()
{
    checkNewVersion();
}

NewVersion* SolvaneSettingDialog::newVersionNotice() const
{
    // Null until a check has been answered, and again after the notice has deleted itself, so
    // callers must test it and should not keep the pointer.
    return m_newVersion.data();
}

void SolvaneSettingDialog::checkNewVersion()
{
    // The parts are joined without a separator: version 2.3.1 becomes "231", which the log line
    // reads as a number. With fewer than three parts the previous code is used.
    const QStringList version = versionParts();
    if (!version.isEmpty())
        gVersionCode = version.join(QString());
    qCDebug(lcUi) << "checkNewVersion version:" << gVersionCode.toInt();
    VersionCheck::start(gVersionCode, this, [this](VersionCheck::Result result) {
        // Must come first, because it creates the notice if there is none and sets its ordinary
        // text; the failure message then replaces that text.
        showNewVersion(result == VersionCheck::Result::NewerVersion);
        // A check that could not be made is not an answer: the user is not
        // told the version is up to date.
        if (result == VersionCheck::Result::CouldNotCheck && m_newVersion)
            m_newVersion->setNoticeText(QObject::tr("The version check failed, please try again later."));
    });
}

void SolvaneSettingDialog::showNewVersion(bool hasNew)
{
    // The notice deletes itself when closed (Escape closes it too): made
    // again when it is gone.
    if (!m_newVersion)
        m_newVersion = new NewVersion(this);
    // The content is set before the notice is shown. An existing notice is reused, so raising and
    // activating it brings it to the front if it was covered.
    m_newVersion->setNewVersion(hasNew);
    m_newVersion->show();
    m_newVersion->raise();
    m_newVersion->activateWindow();
}

// The numbers are the pages of the stacked widget and must match the button order in
// updateNavigationButtons.
void SolvaneSettingDialog::on_normalSettingButton_clicked() { showPage(0); }
void SolvaneSettingDialog::on_recordSettingButton_clicked() { showPage(1); }
void SolvaneSettingDialog::on_operationSettingButton_clicked() { showPage(2); }
void SolvaneSettingDialog::on_solvaneStudiLib_clicked() { showPage(3); }
void SolvaneSettingDialog::on_updateVersionCheckButton_clicked() { showPage(4); }

void SolvaneSettingDialog::on_closeButton_clicked()
{
    // Hides instead of closing, as close would delete the dialog. The signal goes out while the
    // dialog is still visible. The reload at the end discards box positions that were never
    // stored, such as the high frame rate box moved over USB.
    emit selfclosed();
    hide();
    refreshSettings();
}

void SolvaneSettingDialog::moveCenter()
{
    // There is no window handle until the native window exists, so before the first show the
    // primary screen is used. Without any usable area the dialog stays where it is.
    QScreen* screen = windowHandle() ? windowHandle()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (area.isEmpty()) {
        qCWarning(lcUi) << "getScreenRect is empty";
        return;
    }
    // The centre of the dialog's own rectangle is subtracted from that of the free area. A dialog
    // of 800 by 600 on a free area of 1920 by 1040 at the origin goes to 959 - 399 = 560 and 519 -
    // 299 = 220.
    move(area.center() - QRect(QPoint(0, 0), size()).center());
}

// ---- events --------------------------------------------------------------------

void SolvaneSettingDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The frameless window has no title bar, so it is dragged by its surface. Pressing at 500,
        // 300 with the window at 400, 200 keeps the offset 100, 100; moving the mouse to 530, 310
        // then puts the window at 430, 210.
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

// Nothing to undo after a drag: moves without the left button are ignored, and the next press sets
// a new offset.
void SolvaneSettingDialog::mouseReleaseEvent(QMouseEvent*) {}

void SolvaneSettingDialog::mouseMoveEvent(QMouseEvent* event)
{
    // A move event reports no single button, so the set of held buttons is tested here, unlike in
    // the press handler.
    if (event->buttons() & Qt::LeftButton) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void SolvaneSettingDialog::keyPressEvent(QKeyEvent* event)
{
    // Keys belong to the video window when the dialog is shown over it;
    // otherwise a plain widget's handling, so Escape does not close (and
    // delete) the dialog.
    if (auto* video = qobject_cast<VideoWindow*>(parentWidget())) {
        // Delivered directly, so the video window has handled the key when this returns, and the
        // dialog does nothing further with it.
        QCoreApplication::sendEvent(video, event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SolvaneSettingDialog::paintEvent(QPaintEvent*)
{
    // Made from the current size at each paint, so the rounded outline follows a resize. Pixels of
    // color1 belong to the window; those left at color0 in the corners are cut off and take no
    // mouse clicks.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(mask.rect(), 5.0, 5.0, Qt::AbsoluteSize);
    // The painter has to finish before the bitmap it draws on is used as the mask.
    painter.end();
    setMask(mask);
}

void SolvaneSettingDialog::showEvent(QShowEvent* event)
{
    // Collects the state of connection, phone and PC, lets showRules decide, and applies the
    // answer to rows and page heights. This is repeated at every show, so changes made while the
    // dialog was hidden take effect here.
    SettingConfig* cfg = SettingConfig::getInstance();
    const int refreshRate = WindowDeviceInfo().getRefreshRate();
    qCDebug(lcUiVerbose) << "SolvaneSettingDialog showEvent isSupportFpsLimitFeature : "
                         << cfg->isSupportFpsLimitFeature.load() << "m_isWireless : " << m_isWireless
                         << "info.getRefreshRate : " << refreshRate;

    Rules::ShowInputs in;
    in.connected = m_isDeviceConnected;
    in.wireless = m_isWireless;
    in.supportFpsLimit = cfg->isSupportFpsLimitFeature;
    in.supportSoundDtsType = cfg->isSupportSoundDtsType;
    in.supportEarphoneDts = cfg->isSupportEarphoneDts;
    in.supportBitAndSound = cfg->isSupportBitAndSound;
    in.supportHighFps = cfg->isSupportHighFps;
    in.supportPrivateMode = cfg->isSupportPrivateMode;
    in.pcRefreshRate = refreshRate;
    in.hardwareEncoderAdapter = Utils::getInstance()->hasHardwareEncoderAdapter();
    in.isEnglish = cfg->isEnglish;
    // isHidden reports that the row itself was hidden. isVisible would also be false whenever
    // another page of the stack is in front, and the height would then come out wrong.
    in.renderRowHidden = ui->videoContent->isHidden();
    in.heights = m_heights;
    const Rules::ShowResult r = Rules::showRules(in);

    ui->fpsControl->setVisible(r.fpsControl);
    // Both zero means not measured yet. The spacer is measured once, as later shows would read the
    // height set below and drift further each time. A height of 60 gives 45 with a phone and 100
    // without.
    if (m_spacerHeightConnected == 0 && m_spacerHeightDisconnected == 0) {
        const int h = ui->verticalSpacer->geometry().height();
        qCDebug(lcUiVerbose) << "ui->verticalSpacer->geometry().height():" << h;
        m_spacerHeightConnected = h - 15;
        m_spacerHeightDisconnected = h + 40;
    }
    ui->audioEffectWidgetForStep->hide();

    const int spacer = m_isDeviceConnected ? m_spacerHeightConnected : m_spacerHeightDisconnected;
    if (spacer != 0) {
        ui->verticalSpacer->changeSize(ui->verticalSpacer->geometry().width(), spacer, QSizePolicy::Minimum,
                                       QSizePolicy::Minimum);
        // A spacer's new size is taken up only when the layout holding it is invalidated.
        ui->verticalLayout_6->invalidate();
    }
    ui->solvaneStudiLib->setVisible(r.labButton);
    // The widgets have different classes, so each is cast to QWidget* to give the list a single
    // element type.
    for (QWidget* w : {static_cast<QWidget*>(ui->audioEffectLine), static_cast<QWidget*>(ui->audioEffectLabel),
                       static_cast<QWidget*>(ui->audioEffectWidget)})
        w->setVisible(r.soundEffectBlock);
    for (QWidget* w : {static_cast<QWidget*>(ui->audioSourceLabel), static_cast<QWidget*>(ui->audioSourceLine),
                       static_cast<QWidget*>(ui->audioSourcetWidget)})
        w->setVisible(r.soundSourceBlock);
    for (QWidget* w : {static_cast<QWidget*>(ui->videoQuaLabel), static_cast<QWidget*>(ui->videoQuaLine),
                       static_cast<QWidget*>(ui->videoQuaWidget)})
        w->setVisible(r.qualityBlock);
    for (QWidget* w : {static_cast<QWidget*>(ui->wirelessHighFPSLable), static_cast<QWidget*>(ui->wirelessHighFPSLine),
                       static_cast<QWidget*>(ui->wirelessHighFPSCheckBox),
                       static_cast<QWidget*>(ui->wirelessHighFPSNotice)})
        w->setVisible(r.highFpsBlock);
    // Visibility and use are separate answers: the block can be shown while its box is greyed out.
    ui->wirelessHighFPSCheckBox->setEnabled(r.highFpsEnabled);
    ui->wirelessHighFPSNotice->setEnabled(r.highFpsEnabled);
    ui->privacyModelGroup->setVisible(r.privacyGroup);
    ui->autoConnectGroup->setVisible(r.autoConnectGroup);
    // refreshSettings does not reload this box, so it is brought up to date here, with its handler
    // blocked.
    loadCheck(ui->autoConnect, cfg->getAutoConnect());
    // The page and the scroll area's contents get the same height. If only the page grew, its
    // lower rows could not be scrolled to.
    ui->normalSettingWidget->resize(ui->normalSettingWidget->width(), r.normalPageHeight);
    ui->normalSettingScrollerContents->resize(ui->normalSettingScrollerContents->width(), r.normalPageHeight);

    const QStringList quality = Rules::qualityTexts(cfg->isSupportChangeResolution);
    ui->autoQua->setText(quality.at(0));
    ui->anchorQua->setText(quality.at(1));
    ui->heightQua->setText(quality.at(2));
    ui->defaultEffect->setText(cfg->isSupportDtsExternalEffect ? QObject::tr("Loud sound") : QObject::tr("Default"));
    ui->encodeModeContent->setVisible(r.encoderRow);
    // With the row hidden the user could not leave a hardware encoder stored earlier, so software
    // encoding is stored in its place.
    if (!r.encoderRow)
        cfg->setEncodeIndex(0);
    // These rows are hidden at every show, whatever the rules say; their designed heights were
    // handed over so that the recording page's height can allow for them.
    ui->autoWidget->hide();
    ui->displayResolutionContent->hide();
    ui->fpsContent->hide();
    ui->fileTyeContent->hide();
    ui->recordSettingScrollerContents->resize(ui->recordSettingScrollerContents->width(), r.recordPageHeight);
    ui->videoRecordSettingLayout->resize(ui->videoRecordSettingLayout->width(), r.recordPageHeight);
    ui->updateButton->hide();
    ui->updateVersionCheckButton->setText(QObject::tr("Version Info"));
    QDialog::showEvent(event);
}

// Hiding does no work of its own; the reload after the close button is made in
// on_closeButton_clicked.
void SolvaneSettingDialog::hideEvent(QHideEvent*) {}
