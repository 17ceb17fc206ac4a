#pragma once
// The old recording-settings form: recording quality, size and file format
// as three lists, and the recordings folder. Each choice is stored at once;
// the confirm button says videSettingEnd(). The settings dialog's recording
// page has taken its place; no part of the program opens this one.
//
// Thread: GUI only. Ownership: whoever makes it; owns its form.

#include <QDialog>

namespace Ui {
class VideoSetting;
}

class VideoSetting : public QDialog
{
    Q_OBJECT
public:
    explicit VideoSetting(QWidget* parent = nullptr);
    ~VideoSetting() override;

signals:
    void videSettingEnd();

private slots:
    void on_biteRateCombo_activated(int index);
    void on_ratioCombo_activated(int index);
    void on_encodeMode_activated(int index);
    void on_filePath_textChanged(const QString& text);
    void on_savePath_clicked();
    void on_confirmButton_clicked();

private:
    Ui::VideoSetting* ui;
};
