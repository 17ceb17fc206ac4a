#pragma once
// The settings window: five pages (normal, recording, input, lab, version)
// of the user's choices. Every change is stored in SettingConfig at once;
// changes the phone state does not allow are refused with a notice; sound
// source, picture quality, sound effect and switching wireless high frame
// rate on are each accepted at most once per 1500 ms; and each change that
// must reach the phone or the windows is announced afterwards as a
// SettingType on settingOptionChange(). The dialog sends nothing to the
// phone itself: its owners (the main window, the full-screen tool bar) turn
// the announcements into messages (SettingAnnouncement).
//
// Controls are reloaded from the store (refreshSettings, at construction and
// by the show rules) with their signals blocked: only a user's own change
// runs a handler, so a phone report that makes an owner reload the dialog
// never stores, announces or asks anything.
//
// On X11 the window is a frameless stay-on-top tool window: a tool-tip
// window (override-redirect) is given no keyboard focus by a window manager
// (the recording folder is typed into a line edit) and can be stacked above
// the modal notices and the folder chooser it opens.
//
// Thread: GUI only. Ownership: made without a parent by each owner, which
// keeps it and deletes it; it is hidden, not closed (closing deletes it).
// Owns its form, its two sliders and the update notice (a child that
// deletes itself when closed, so it is held through a guarded pointer).
// Units: pixels, ms.

#include "ChangeThrottle.h"
#include "SettingDialogRules.h"
#include "SettingType.h"

#include <QDialog>
#include <QMutex>
#include <QPoint>
#include <QPointer>

namespace Ui {
class SolvaneSettingDialog;
}
class NewVersion;
class QCheckBox;
class QRadioButton;
class VSliderBar;

// The version code of the update check: the application version's first
// three parts without dots ("1" until the first check).
extern QString gVersionCode;

class SolvaneSettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SolvaneSettingDialog(QWidget* parent = nullptr);
    ~SolvaneSettingDialog() override;

    void setDeviceConnected(bool connected);
    void setWireless(bool wireless);
    bool isDeviceConnected() const { return m_isDeviceConnected; }
    bool isWireless() const { return m_isWireless; }

    // Sets the controls again from the stored values (no handler runs).
    void refreshSettings();
    // Disables the recording page while a recording runs.
    void updateRecordState();
    // Places the dialog in the middle of its screen.
    void moveCenter();
    // Asks the version service; the update notice shows the answer.
    void checkNewVersion();

    // For tests and owners.
    VSliderBar* mouseSlider() const { return m_mouseSlider; }
    VSliderBar* keyboardSlider() const { return m_keyboardSlider; }
    NewVersion* newVersionNotice() const;
    SettingDialogRules::Heights designedHeights() const { return m_heights; }
    // The navigation styles (selected: the highlight also without hover).
    static QString navigationStyle(bool selected);

signals:
    void settingOptionChange(SettingType type);
    void mouseControllSlide_valueChanged(int value);
    void keyboardAlphaSlider_valueChanged(int value);
    void selfclosed();

private slots:
    void on_autoQua_clicked();
    void on_anchorQua_clicked();
    void on_heightQua_clicked();
    void on_lowerQua_clicked();
    void on_fluent_clicked();
    void on_bothOfAll_clicked();
    void on_systemSource_clicked();
    void on_micSource_clicked();
    void on_noneSource_clicked();
    void on_defaultEffect_clicked();
    void on_shootingEffect_clicked();
    void on_headset_clicked();
    void on_step1_clicked();
    void on_step2_clicked();
    void on_step3_clicked();
    void on_step4_clicked();
    void on_wirelessHighFPSCheckBox_stateChanged(int state);
    void on_fpsDisplay_stateChanged(int state);
    void on_fpsControl_stateChanged(int state);
    void on_anchorMode_stateChanged(int state);
    void on_autoConnect_stateChanged(int state);
    void on_singleWindow_stateChanged(int state);
    void on_privacyMode_stateChanged(int state);
    void on_autoRecord_clicked();
    void on_fluentRecord_clicked();
    void on_highRecord_clicked();
    void on_superRecord_clicked();
    void on_oginalResolution_clicked();
    void on_resolution1080P_clicked();
    void on_resolution1280_clicked();
    void on_resolution1080_clicked();
    void on_resolution720P_clicked();
    void on_videoFPSAuto_clicked();
    void on_video60FPS_clicked();
    void on_video90FPS_clicked();
    void on_video120FPS_clicked();
    void on_mp4VideoType_clicked();
    void on_mkvVideoType_clicked();
    void on_aviVideoType_clicked();
    void on_softwareEncode_clicked();
    void on_hardwareEncode_clicked();
    void on_renderPictureOn_clicked();
    void on_renderPictureOff_clicked();
    void on_rotationAuto_clicked();
    void on_rotationVertical_clicked();
    void on_rotationHorizontal_clicked();
    void on_filePathLine_textChanged(const QString& text);
    void on_filePathSave_clicked();
    void on_logoRecordOn_clicked();
    void on_logoRecordOff_clicked();
    void on_huntingMode_stateChanged(int state);
    void on_viewScale_stateChanged(int state);
    void on_updateButton_clicked();
    void on_normalSettingButton_clicked();
    void on_recordSettingButton_clicked();
    void on_operationSettingButton_clicked();
    void on_solvaneStudiLib_clicked();
    void on_updateVersionCheckButton_clicked();
    void on_closeButton_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Change { Accepted, Unchanged, Refused };

    void initUI();
    void takeDesignedHeights();
    Change changeSetting(SettingType type, int value);
    void loadAudioSource();
    void loadAudioEffect();
    void loadDisplayQuality();
    void loadRecordSettings();
    void resetAudioEffectButtons();
    void updateNavigationButtons(int index);
    void showNewVersion(bool hasNew);
    void showPage(int index);
    void onAudioEffectClicked(int effect);
    void onQualityClicked(SettingDialogRules::QualityRadio radio);
    void setRecordPageEnabled();
    void setBitRateRadios(int value);
    void setRecordFolderTip(const QString& folder);
    // A modal notice (type 1) or question (type 0); 1 when confirmed.
    int ask(int type, const QString& text);

    QCheckBox* effectBox(int effect) const;

    Ui::SolvaneSettingDialog* ui;
    QPoint m_dragOffset;
    VSliderBar* m_mouseSlider = nullptr;
    VSliderBar* m_keyboardSlider = nullptr;
    QPointer<NewVersion> m_newVersion;
    bool m_isWireless = false;
    SettingDialogRules::Heights m_heights;
    ChangeThrottle m_audioSourceThrottle;
    ChangeThrottle m_qualityThrottle;
    ChangeThrottle m_audioEffectThrottle;
    bool m_isDeviceConnected = false;
    int m_spacerHeightDisconnected = 0;
    int m_spacerHeightConnected = 0;
    QMutex m_recordMutex;
    // Switching wireless high frame rate on (switching off is never held back).
    ChangeThrottle m_highFpsThrottle;
};
