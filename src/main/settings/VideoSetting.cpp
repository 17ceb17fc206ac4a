/*
 * Writes each choice of a recording form to SettingConfig as soon as the user makes it, so
 * confirming has nothing left to save and only emits a signal. The list slots pass on the chosen
 * row's index, not its text, so the row order in the form must match what SettingConfig expects.
 */
#include "VideoSetting.h"
#include "ui_VideoSetting.h"

#include "SettingConfig.h"

#include <QFileDialog>

VideoSetting::VideoSetting(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::VideoSetting)
{
    // setupUi also connects the on_<object>_<signal> slots by name; renaming a control or a slot
    // drops its connection without a compile error.
    ui->setupUi(this);
}

VideoSetting::~VideoSetting()
{
    delete ui;
}

void VideoSetting::on_biteRateCombo_activated(int index)
{
    SettingConfig::getInstance()->setBitRateIndex(index);
}

void VideoSetting::on_ratioCombo_activated(int index)
{
    SettingConfig::getInstance()->setMaxSizeIndex(index);
}

void VideoSetting::on_encodeMode_activated(int index)
{
    SettingConfig::getInstance()->setRecordFormatIndex(index);
}

void VideoSetting::on_filePath_textChanged(const QString& text)
{
    // An empty line stands for the default folder.
    const QString folder = text.isEmpty() ? SettingConfig::defaultRecordPath() : text;
    SettingConfig::getInstance()->setRecordPath(folder);
    ui->filePath->setToolTip(text.trimmed());
}

void VideoSetting::on_savePath_clicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("select path"), ui->filePath->text(),
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // Setting the text fires on_filePath_textChanged, which does the storing.
    ui->filePath->setText(folder);
}

void VideoSetting::on_confirmButton_clicked()
{
    emit videSettingEnd();
}
