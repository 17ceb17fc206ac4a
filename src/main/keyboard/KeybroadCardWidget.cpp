/*
 * Shows one key map as a check box and a settings button and reports clicks on either with the
 * stored name. setName() keeps that name and gives the check box only its display form, so signals
 * and getName() do not depend on the interface language.
 */
#include "KeybroadCardWidget.h"

#include "KeyMapLog.h"
#include "KeyMapToolRules.h"
#include "Utils.h"
#include "ui_KeybroadCardWidget.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QLocale>

KeybroadCardWidget::KeybroadCardWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::KeybroadCardWidget)
{
    ui->setupUi(this);
    connect(ui->checkbox, &QCheckBox::stateChanged, this, [this](int state) {
        // stateChanged also fires when setCheckState() alters the box from code. The focus test
        // holds those changes back, so the popup can untick other rows without being told of it as
        // if the user had.
        if (ui->checkbox->hasFocus())
            emit seleted(m_name, state);
    });
    connect(ui->toolButton, &QToolButton::clicked, this, [this] { emit settingClicked(m_name); });
}

KeybroadCardWidget::~KeybroadCardWidget()
{
    delete ui;
}

void KeybroadCardWidget::setName(const QString& name)
{
    m_name = name;
    const int language = Utils::getInstance()->getUiLanguage();
    if (language == QLocale::English)
        qCDebug(lcKeyMap) << "tplog" << "current language : English";
    else if (language == QLocale::Chinese)
        qCDebug(lcKeyMap) << "tplog" << "current language : Chinese";
    ui->checkbox->setText(KeyMapToolRules::displayName(name, language == QLocale::English,
                                                       Utils::getInstance()->getPresetNameMap()));
}

QString KeybroadCardWidget::getName() const
{
    qCDebug(lcKeyMapVerbose) << "returned QString  = " << m_name;
    return m_name;
}

QString KeybroadCardWidget::shownText() const
{
    return ui->checkbox->text();
}

void KeybroadCardWidget::setIndex(int index)
{
    m_index = index;
}

void KeybroadCardWidget::setCheckState(int state)
{
    ui->checkbox->setCheckState(static_cast<Qt::CheckState>(state));
}

int KeybroadCardWidget::checkState() const
{
    return ui->checkbox->checkState();
}

void KeybroadCardWidget::setSettingEnabled(bool enabled)
{
    ui->toolButton->setEnabled(enabled);
    // A widget holds one graphics effect: setting a new one deletes the one before, so repeated
    // calls do not pile effects up.
    auto* effect = new QGraphicsOpacityEffect(ui->toolButton);
    effect->setOpacity(enabled ? 1.0 : 0.3);
    ui->toolButton->setGraphicsEffect(effect);
}

bool KeybroadCardWidget::isSettingEnabled() const
{
    return ui->toolButton->isEnabled();
}
