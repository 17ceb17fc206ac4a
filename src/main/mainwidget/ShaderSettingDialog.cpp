/*
 * Keeps a slider and a spin box showing the same stored setting, whichever of the two the user
 * moves. A slider change is turned into a value by SliderScale, stored in SettingConfig, shown in
 * the partner box and then announced; a spin box change is stored as it stands and takes the
 * slider along. The partner is set with its signals blocked, so the change does not come back as a
 * second store. The two switch buttons store their new state first and then take their texts from
 * the store.
 */
#include "ShaderSettingDialog.h"
#include "ui_ShaderSettingDialog.h"

#include "SettingConfig.h"
#include "SliderScale.h"

#include <QSignalBlocker>

namespace {

// Fills a row from the store without running its slots: both widgets stay blocked until the
// function returns, so filling the dialog stores and announces nothing. 0.29 puts the slider at 29
// and the box at 0.29. Qt clamps a value outside a widget's range, which then changes the display
// but not the store.
void setRow(QSlider* slider, QDoubleSpinBox* box, float value)
{
    const QSignalBlocker blockSlider(slider);
    const QSignalBlocker blockBox(box);
    slider->setSingleStep(1);
    slider->setValue(SliderScale::toSlider(double(value)));
    box->setSingleStep(0.01);
    box->setValue(double(value));
}

} // namespace

ShaderSettingDialog::ShaderSettingDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::ShaderSettingDialog)
{
    // setupUi makes the widgets and connects the on_widget_signal slots by name, so initUI has to
    // come after it. Renaming a widget or a slot on one side breaks that link without a compile
    // error.
    ui->setupUi(this);
    initUI();
}

ShaderSettingDialog::~ShaderSettingDialog()
{
    delete ui;
}

void ShaderSettingDialog::initUI()
{
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    SettingConfig* cfg = SettingConfig::getInstance();
    setRow(ui->staurationSlider, ui->staturationSpinBox, cfg->getSaturation());
    setRow(ui->exposureSlider, ui->exposureSpinBox, cfg->getExposure());
    setRow(ui->brightnessSlider, ui->brightnessSpinBox, cfg->getBrightness());
    setRow(ui->contrastSlider, ui->contrastSpinBox, cfg->getContrast());
    setRow(ui->hueAdjustSlider, ui->hueAdjustSpinBox, cfg->getHueAdjust());
    setRow(ui->sharpnessSlider, ui->sharpnessSpinBox, cfg->getSharpness());
    // The row whose widgets are named for a font size shows and stores the gamma setting.
    setRow(ui->fontSizeSlider, ui->fontSizeSpinBox, cfg->getGammaSize());
    updateSwitchTexts();
    ui->fontWidget->hide();
}

// A button's text offers what its next click does: display change 1 reads "enhancement", and text
// enhancement that is on reads "restoration".
void ShaderSettingDialog::updateSwitchTexts()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    ui->displayReset->setText(cfg->getDisplayChange() == 1 ? QObject::tr("Image quality enhancement")
                                                           : QObject::tr("Image quality restoration"));
    ui->fontEnhan->setText(cfg->isFontEnhance() ? QObject::tr("Text restoration") : QObject::tr("Text enhancement"));
}

void ShaderSettingDialog::showOnSpinBox(QDoubleSpinBox* box, int sliderPosition)
{
    const QSignalBlocker block(box);
    box->setValue(double(SliderScale::toValue(sliderPosition)));
}

// A value between two steps goes to the nearest one, while the store keeps what the box gave,
// because the slider's own slot does not run.
void ShaderSettingDialog::showOnSlider(QSlider* slider, double value)
{
    const QSignalBlocker block(slider);
    slider->setValue(SliderScale::toSlider(value));
}

// The store comes before the signal: the owner repaints while the signal is being emitted and
// would otherwise draw with the old value. The other slider and spin box slots keep the same
// order.
void ShaderSettingDialog::on_staurationSlider_valueChanged(int value)
{
    SettingConfig::getInstance()->setSaturation(SliderScale::toValue(value));
    showOnSpinBox(ui->staturationSpinBox, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_exposureSlider_valueChanged(int value)
{
    SettingConfig::getInstance()->setExposure(SliderScale::toValue(value));
    showOnSpinBox(ui->exposureSpinBox, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_brightnessSlider_valueChanged(int value)
{
    SettingConfig::getInstance()->setBrightness(SliderScale::toValue(value));
    showOnSpinBox(ui->brightnessSpinBox, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_contrastSlider_valueChanged(int value)
{
    SettingConfig::getInstance()->setContrast(SliderScale::toValue(value));
    showOnSpinBox(ui->contrastSpinBox, value);
    emit imageSettingChanged();
}

// Hue passes through the same hundredths as the other rows, so 100 slider steps are one degree.
void ShaderSettingDialog::on_hueAdjustSlider_valueChanged(int value)
{
    SettingConfig::getInstance()->setHueAdjust(SliderScale::toValue(value));
    showOnSpinBox(ui->hueAdjustSpinBox, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_sharpnessSlider_valueChanged(int value)
{
    SettingConfig::getInstance()->setSharpness(SliderScale::toValue(value));
    showOnSpinBox(ui->sharpnessSpinBox, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_fontSizeSlider_valueChanged(int value)
{
    SettingConfig::getInstance()->setGammaSize(SliderScale::toValue(value));
    showOnSpinBox(ui->fontSizeSpinBox, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_staturationSpinBox_valueChanged(double value)
{
    SettingConfig::getInstance()->setSaturation(float(value));
    showOnSlider(ui->staurationSlider, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_exposureSpinBox_valueChanged(double value)
{
    SettingConfig::getInstance()->setExposure(float(value));
    showOnSlider(ui->exposureSlider, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_brightnessSpinBox_valueChanged(double value)
{
    SettingConfig::getInstance()->setBrightness(float(value));
    showOnSlider(ui->brightnessSlider, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_contrastSpinBox_valueChanged(double value)
{
    SettingConfig::getInstance()->setContrast(float(value));
    showOnSlider(ui->contrastSlider, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_hueAdjustSpinBox_valueChanged(double value)
{
    SettingConfig::getInstance()->setHueAdjust(float(value));
    showOnSlider(ui->hueAdjustSlider, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_sharpnessSpinBox_valueChanged(double value)
{
    SettingConfig::getInstance()->setSharpness(float(value));
    showOnSlider(ui->sharpnessSlider, value);
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_fontSizeSpinBox_valueChanged(double value)
{
    SettingConfig::getInstance()->setGammaSize(float(value));
    showOnSlider(ui->fontSizeSlider, value);
    emit imageSettingChanged();
}

// A stored value other than 1 counts as off, so the click turns it into 1.
void ShaderSettingDialog::on_displayReset_clicked()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->setDisplayChange(cfg->getDisplayChange() == 1 ? 0 : 1);
    updateSwitchTexts();
    emit imageSettingChanged();
}

void ShaderSettingDialog::on_fontEnhan_clicked()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->setFontEnhance(!cfg->isFontEnhance());
    updateSwitchTexts();
    emit imageSettingChanged();
}
