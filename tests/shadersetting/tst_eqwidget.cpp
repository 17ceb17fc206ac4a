// The equaliser widget: a band slider moved by the user sets that band's
// gain, its label and the change flag the sound path reads, and the gains
// it sets build a working equaliser filter.
#include "AudioFilterUtil.h"
#include "EQWidget.h"
#include "RealInput.h"
#include "SettingConfig.h"

#include <QLabel>
#include <QSlider>
#include <QtTest>

// The slots share one SettingConfig singleton, and that is the only link between widget and filter
// here: a test moves a slider, then reads the settings or builds a filter without handing it
// anything. init() runs before every slot, so no gain or change flag carries over.
class TestEqWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void gainOfBand();
    void labels_data();
    void labels();
    void startsFromGains();
    void userMovesBand();
    void drivesTheFilter();
};

void TestEqWidget::init()
{
    SettingConfig* c = SettingConfig::getInstance();
    // Bound by reference so that the stored gains are zeroed, not copies of them.
    for (auto& g : c->eqGains)
        g = 0.0f;
    c->isAudioEffectChanged = false;
    c->audioEffectPreset = 0;
}

void TestEqWidget::gainOfBand()
{
    EQWidget eq(nullptr);
    eq.bandSlider(0)->setValue(130);
    SettingConfig* c = SettingConfig::getInstance();
    // Position 120 is 0 dB and each step is a tenth: (130 - 120) / 10 = 1 dB, and 95 below gives
    // -2.5 dB.
    QCOMPARE(c->eqGains[0].load(), 1.0f);
    QCOMPARE(eq.bandLabel(0)->text(), QString("31.25hz 1dB"));
    QVERIFY(c->isAudioEffectChanged);
    // The other bands stay flat.
    for (int i = 1; i < 10; ++i)
        QCOMPARE(c->eqGains[i].load(), 0.0f);
    eq.bandSlider(9)->setValue(95);
    QCOMPARE(c->eqGains[9].load(), -2.5f);
    QCOMPARE(eq.bandLabel(9)->text(), QString("16000hz -2.5dB"));
    QCOMPARE(eq.bandSlider(0)->maximum(), 240);
}

void TestEqWidget::labels_data()
{
    QTest::addColumn<float>("centre");
    QTest::addColumn<float>("gain");
    QTest::addColumn<QString>("text");
    QTest::newRow("base") << 31.25f << 0.0f << "31.25hz 0dB";
    QTest::newRow("tenths") << 62.5f << 1.3f << "62.5hz 1.3dB";
    QTest::newRow("negative") << 1000.0f << -12.0f << "1000hz -12dB";
}

void TestEqWidget::labels()
{
    QFETCH(float, centre);
    QFETCH(float, gain);
    QFETCH(QString, text);
    QCOMPARE(EQWidget::bandText(centre, gain), text);
}

void TestEqWidget::startsFromGains()
{
    SettingConfig::getInstance()->eqGains[3] = 4.5f;
    // The gain is stored before construction because the widget takes its positions from the store
    // then: 120 + 4.5 * 10 = 165. Centres double per band, so band 3 is 31.25 * 8 = 250 Hz. With
    // four bands, index 4 has no slider and yields null.
    EQWidget eq(nullptr, 120, 4, 31.25f);
    QCOMPARE(eq.bandSlider(3)->value(), 165);
    QCOMPARE(eq.bandLabel(3)->text(), QString("250hz 4.5dB"));
    QVERIFY(!eq.bandSlider(4));
    QVERIFY(!SettingConfig::getInstance()->isAudioEffectChanged); // nothing moved yet
}

void TestEqWidget::userMovesBand()
{
    QVERIFY(RealInput::available());
    EQWidget eq(nullptr);
    eq.resize(600, 260);
    eq.show();
    QVERIFY(QTest::qWaitForWindowExposed(&eq));
    RealInput::settle(200);
    QSlider* band = eq.bandSlider(2);
    // Focus the slider on its handle, then ten steps up: +1 dB.
    const int start = band->value();
    RealInput::click(band, QPoint(band->width() / 2, band->height() / 2));
    // The click that gives focus may also move the handle, so the ten steps are counted from the
    // position after it.
    const int clicked = band->value();
    for (int i = 0; i < 10; ++i)
        RealInput::keyClick(Qt::Key_Up);
    QCOMPARE(band->value(), clicked + 10);
    QCOMPARE(SettingConfig::getInstance()->eqGains[2].load(), float(clicked + 10 - 120) / 10.0f);
    QCOMPARE(eq.bandLabel(2)->text(), EQWidget::bandText(125.0f, float(clicked + 10 - 120) / 10.0f));
    Q_UNUSED(start)
}

void TestEqWidget::drivesTheFilter()
{
    EQWidget eq(nullptr);
    // Band 4 is centred on 31.25 * 16 = 500 Hz, the frequency of the sine below.
    eq.bandSlider(4)->setValue(150); // +3 dB at 500 Hz
    SettingConfig* c = SettingConfig::getInstance();
    QVERIFY(c->isAudioEffectChanged);
    AudioFilterUtil filter;
    const QString description = filter.convertToFilterDesStr();
    QVERIFY2(description.contains("500"), qPrintable(description));
    filter.init();
    QVERIFY(filter.hasGraph());
    // A chunk of sound goes through it.
    QByteArray pcm(4 * 960, '\0');
    // 960 frames at 48 kHz are 20 ms, ten whole cycles of the tone. Each frame is four bytes, the
    // same 16-bit sample twice. A peak of 8000 raised by 3 dB is about 11300, well inside the
    // 16-bit range.
    for (int i = 0; i < 960; ++i) {
        const qint16 s = qint16(8000.0 * std::sin(2.0 * M_PI * 500.0 * i / 48000.0));
        memcpy(pcm.data() + 4 * i, &s, 2);
        memcpy(pcm.data() + 4 * i + 2, &s, 2);
    }
    // The copy shares its buffer until the non-const data() call below detaches pcm, so it keeps
    // the unfiltered samples.
    const QByteArray before = pcm;
    filter.processPcmData(pcm.data(), pcm.size());
    QVERIFY(pcm != before);
}

QTEST_MAIN(TestEqWidget)
#include "tst_eqwidget.moc"
