#pragma once
// The image-enhancement window: one row per setting of the renderer
// (saturation, exposure, brightness, contrast, hue, sharpness, and a hidden
// gamma row), each a slider in hundredths beside a spin box with the value,
// and two switches, the picture-quality mode ("display_change") and the
// renderer's text enhancement. Every change is stored at once; the renderer
// reads the settings when it draws, so the dialog says imageSettingChanged()
// and its owner repaints the picture of the sessions.
//
// No control of the program opens it; the main window makes one at start-up.
//
// Thread: GUI only. Ownership: made by the main window without a parent and
// deleted by it; owns its form. Units: the settings' own (saturation and the
// others as stored, hue in degrees); sliders in hundredths of them.

#include <QDialog>

namespace Ui {
class ShaderSettingDialog;
}
class QDoubleSpinBox;
class QSlider;

class ShaderSettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ShaderSettingDialog(QWidget* parent = nullptr);
    ~ShaderSettingDialog() override;

signals:
    // A setting the renderer reads was stored.
    void imageSettingChanged();

private slots:
    void on_staurationSlider_valueChanged(int value);
    void on_exposureSlider_valueChanged(int value);
    void on_brightnessSlider_valueChanged(int value);
    void on_contrastSlider_valueChanged(int value);
    void on_hueAdjustSlider_valueChanged(int value);
    void on_sharpnessSlider_valueChanged(int value);
    void on_fontSizeSlider_valueChanged(int value);
    void on_staturationSpinBox_valueChanged(double value);
    void on_exposureSpinBox_valueChanged(double value);
    void on_brightnessSpinBox_valueChanged(double value);
    void on_contrastSpinBox_valueChanged(double value);
    void on_hueAdjustSpinBox_valueChanged(double value);
    void on_sharpnessSpinBox_valueChanged(double value);
    void on_fontSizeSpinBox_valueChanged(double value);
    void on_displayReset_clicked();
    void on_fontEnhan_clicked();

private:
    void initUI();
    void updateSwitchTexts();
    // The row's partner is set without its signal, so one change stores once.
    static void showOnSpinBox(QDoubleSpinBox* box, int sliderPosition);
    static void showOnSlider(QSlider* slider, double value);

    Ui::ShaderSettingDialog* ui;
};
