#pragma once
// The side panel: a pop-up column of the three bottom-bar buttons (record
// folder, record, key mapping) that a tall main window has no room for; the
// main window opens it from its arrow button above "Settings". The record
// icon blinks while a recording runs. As a pop-up it hides itself when the
// user clicks outside it, and tells its owner with settingWindowHide().
//
// Thread: GUI only. Ownership: made without a parent by the main window,
// which keeps it, places it and deletes it; owns its form. Units: ms.

#include <QWidget>

namespace Ui {
class VerticalSettingPanel;
}

class VerticalSettingPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBlinkMs = 500;

    explicit VerticalSettingPanel(QWidget* parent = nullptr);
    ~VerticalSettingPanel() override;

    // The record icon follows SettingConfig's isRecording: blinking while a
    // recording runs (one timer however often this is called), still otherwise.
    void updateRecordState();
    int blinkTimerId() const { return m_blinkTimerId; }

signals:
    void recordPathClick();
    void recordingButtonClick();
    void keyboardButtonClick();
    void settingWindowHide();

private slots:
    void on_screenShot_clicked();
    void on_recodingVideo_clicked();
    void on_keyboardButton_clicked();

protected:
    void timerEvent(QTimerEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Ui::VerticalSettingPanel* ui;
    int m_blinkTimerId = 0;
    bool m_isBlinkOn = false;
};
