#pragma once
// A graphic equaliser: one vertical slider per band with a label under it.
// Moving a slider sets the band's gain in SettingConfig::eqGains and flags
// the change, so the sound path rebuilds its equaliser; each label shows the
// band's centre and gain, "<centre>hz <gain>dB".
//
// A slider's value v stands for the gain (v - offset) / 10 dB; band i is
// centred at 2^i times the base frequency.
//
// Thread: GUI only. Ownership: owns its sliders and labels (children).
// Units: Hz, dB, tenths of a dB on the sliders.

#include <QList>
#include <QWidget>

class QLabel;
class QSlider;

class EQWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxBands = 10; // SettingConfig::eqGains holds ten

    // Sliders from 0 to 2 * offset, each starting at the band's stored gain.
    explicit EQWidget(QWidget* parent = nullptr, quint8 gainOffset = 120, uint bandCount = kMaxBands,
                      float baseFrequency = 31.25f);

    QSlider* bandSlider(int band) const { return m_bandSliders.value(band); }
    QLabel* bandLabel(int band) const { return m_bandLabels.value(band); }
    // "<centre>hz <gain>dB", both in the shortest general form.
    static QString bandText(float centre, float gain);

private slots:
    void eqValueChanged();

private:
    quint8 m_gainOffset;
    uint m_bandCount;
    float m_baseFrequency;
    QList<QSlider*> m_bandSliders;
    QList<QLabel*> m_bandLabels;
};
