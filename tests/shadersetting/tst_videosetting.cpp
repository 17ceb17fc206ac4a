// The old recording-settings form: each list stores its choice, the folder
// line stores its folder (the default for an empty line), and confirming
// says so.
#include "SettingConfig.h"
#include "VideoSetting.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestVideoSetting : public QObject
{
    Q_OBJECT
private slots:
    void choicesStored();
};

void TestVideoSetting::choicesStored()
{
    VideoSetting form(nullptr);
    SettingConfig* c = SettingConfig::getInstance();
    auto pick = [&](const char* name, int index) {
        auto* combo = form.findChild<QComboBox*>(name);
        QVERIFY(combo);
        combo->setCurrentIndex(index);
        emit combo->activated(index); // as a user's choice in the list does
    };
    pick("biteRateCombo", 2);
    QCOMPARE(c->getBitRateIndex(), 2);
    pick("ratioCombo", 5);
    QCOMPARE(c->getMaxSizeIndex(), 5);
    pick("encodeMode", 1);
    QCOMPARE(c->getRecordFormatIndex(), 1);
    auto* line = form.findChild<QLineEdit*>("filePath");
    line->setText(" /tmp/films ");
    QCOMPARE(c->getRecordPath(), QString(" /tmp/films "));
    QCOMPARE(line->toolTip(), QString("/tmp/films"));
    line->setText(QString());
    QCOMPARE(c->getRecordPath(), SettingConfig::defaultRecordPath());
    QSignalSpy end(&form, &VideoSetting::videSettingEnd);
    form.findChild<QPushButton*>("confirmButton")->click();
    QCOMPARE(end.size(), 1);
}

QTEST_MAIN(TestVideoSetting)
#include "tst_videosetting.moc"
