/*
 * Shows the stored band gains as sliders and writes them back when one moves. The constructor
 * fills sliders and labels from SettingConfig::eqGains; after that a single slot serves all
 * sliders and works out the bands again from their positions. The gains are shared with the sound
 * path, so the change flag is raised only once they are written.
 */
#include "EQWidget.h"

#include "SettingConfig.h"
#include "UiLog.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QtMath>

EQWidget::EQWidget(QWidget* parent, quint8 gainOffset, uint bandCount, float baseFrequency)
    : QWidget(parent)
    , m_gainOffset(gainOffset)
    , m_bandCount(qMin<uint>(bandCount, kMaxBands))
    , m_baseFrequency(baseFrequency)
{
    setObjectName(QStringLiteral("EQWidget"));
    auto* grid = new QGridLayout(this);
    SettingConfig* cfg = SettingConfig::getInstance();
    for (uint i = 0; i < m_bandCount; ++i) {
        auto* slider = new QSlider(Qt::Vertical, this);
        slider->setObjectName(QStringLiteral("band%1Slider").arg(i));
        slider->setRange(0, 2 * int(m_gainOffset));
        {
            const QSignalBlocker block(slider);
            // The gain in tenths of a dB, shifted by the offset: with offset 120, -3.5 dB becomes
            // -35 + 120 = 85. QSlider clamps a result outside its range.
            slider->setValue(qRound(cfg->eqGains[i].load() * 10.0f) + int(m_gainOffset));
        }
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("band%1Label").arg(i));
        label->setText(bandText(float(qPow(2.0, int(i))) * m_baseFrequency, cfg->eqGains[i].load()));
        grid->addWidget(slider, 0, int(i), Qt::AlignHCenter);
        grid->addWidget(label, 1, int(i), Qt::AlignHCenter);
        connect(slider, &QSlider::valueChanged, this, &EQWidget::eqValueChanged);
        m_bandSliders.append(slider);
        m_bandLabels.append(label);
    }
}

QString EQWidget::bandText(float centre, float gain)
{
    return QStringLiteral("%1hz %2dB").arg(QString::number(double(centre), 'g', 6),
                                          QString::number(double(gain), 'g', 6));
}

void EQWidget::eqValueChanged()
{
    qCDebug(lcUiVerbose) << "eqValueChanged ";
    SettingConfig* cfg = SettingConfig::getInstance();
    for (uint i = 0; i < m_bandCount; ++i) {
        // Undoes the constructor's mapping: 85 with offset 120 gives -3.5 dB. The slot does not
        // look at which slider moved, so it rewrites every band.
        const float gain = float(m_bandSliders.at(int(i))->value() - int(m_gainOffset)) / 10.0f;
        cfg->eqGains[i] = gain;
        m_bandLabels.at(int(i))->setText(bandText(float(qPow(2.0, int(i))) * m_baseFrequency, gain));
    }
    // The sound path reads the gains again at its next chunk.
    cfg->isAudioEffectChanged = true;
}
