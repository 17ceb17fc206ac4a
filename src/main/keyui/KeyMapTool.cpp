/*
 * Builds the editor's tool panel and turns clicks into signals. Add, Reset, Delete, Map Backpack
 * and the four toggles are forwarded straight from signal to signal, while Save, Save as and close
 * first pass through KeyMapToolRules, which picks between a notice, a question and an
 * announcement. toEditMode must run after construction to fill the name field and record the text
 * that Save later treats as unchanged. Child positions come from the panel's width in resizeEvent,
 * which also sets the bottom inset that paintEvent leaves clear.
 */
#include "KeyMapTool.h"

#include "KeyCheckbox.h"
#include "KeyEditGeometry.h"
#include "KeyMapList.h"
#include "KeyMapLog.h"
#include "KeyMapToolRules.h"
#include "UserPrompt.h"
#include "Utils.h"
#include "VFrameLayout.h"
#include "VPushButton.h"

#include <QDebug>
#include <QIcon>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpressionValidator>

namespace {
// Writes a line for English and Chinese only; another language is passed over silently.
void logLanguage(int language)
{
    if (language == QLocale::English)
        qCDebug(lcKeyMap) << "tplog" << "current language : English";
    else if (language == QLocale::Chinese)
        qCDebug(lcKeyMap) << "tplog" << "current language : Chinese";
}
} // namespace

KeyMapTool::KeyMapTool(QWidget* parent, KeyMap* keyMap, QPoint anchor)
    : BaseKeyFrame(parent, keyMap, anchor, KFS_DEFAULT)
{
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setStyleSheet(QStringLiteral(
        "QLineEdit{background:transparent;color:#FFFFFF;border-color:#2A2A2A;border-style:solid;"
        "border-top-width:0px;border-right-width:0px;border-bottom-width:2px;border-left-width:0px;}"));
    m_nameEdit->setMaxLength(KeyMapToolRules::kMaxNameLength);
    m_nameEdit->setValidator(new QRegularExpressionValidator(KeyMapToolRules::nameExpression(), m_nameEdit));
    // textChanged fires for setText as well as for typing, so names set by toEditMode pass through
    // the filter too.
    connect(m_nameEdit, SIGNAL(textChanged(QString)), this, SLOT(slotNameFilter(QString)));

    // Without a map this is false, which leaves Reset, Save and Delete disabled.
    const bool editable = keyMap && keyMap->isEditable();
    // The geometry given here is provisional, since resizeEvent places each button by the panel's
    // width. Parenting to the panel makes Qt delete the buttons with it.
    auto makeButton = [this](const QString& text) {
        auto* b = new VPushButton(this);
        b->setText(text);
        b->setGeometry(0, 0, 60, 28);
        return b;
    };
    m_addButton = makeButton(QObject::tr("Add"));
    m_resetButton = makeButton(QObject::tr("Reset"));
    m_saveButton = makeButton(QObject::tr("Save"));
    m_saveAsButton = makeButton(QObject::tr("Save as"));
    m_deleteButton = makeButton(QObject::tr("Delete"));
    m_mapBackpackButton = makeButton(QObject::tr("Map Backpack"));
    const QString plain = QStringLiteral("background-image: url(:/image/window/keybroad_btn_bg.png);border:none;");
    m_addButton->setStyleSheet(plain);
    m_mapBackpackButton->setStyleSheet(plain);
    // A built-in preset is changed only under a new name (Save as).
    m_resetButton->setEnabled(editable);
    m_saveButton->setEnabled(editable);
    m_deleteButton->setEnabled(editable);
    // Evaluated once, at construction. A later change in the number of user maps reaches the
    // button only through setSaveAsDisabled, though onSaveAsClicked counts the files again before
    // it saves.
    m_saveAsButton->setEnabled(KeyMapList::userMapCount(userFiles()) < KeyMapList::kMaxUserMaps);
    connect(m_addButton, &QPushButton::clicked, this, &KeyMapTool::add);
    connect(m_mapBackpackButton, &QPushButton::clicked, this, &KeyMapTool::addMapBn);
    connect(m_resetButton, &QPushButton::clicked, this, &KeyMapTool::reset);
    connect(m_deleteButton, &QPushButton::clicked, this, &KeyMapTool::deleteKeyBoard);
    connect(m_saveButton, &QPushButton::clicked, this, &KeyMapTool::onSaveClicked);
    connect(m_saveAsButton, &QPushButton::clicked, this, &KeyMapTool::onSaveAsClicked);

    auto makeBox = [this](const QString& text) {
        auto* b = new KeyCheckbox(this);
        b->setGeometry(0, 0, 60, 28);
        b->setText(text);
        return b;
    };
    m_mouseLeftBox = makeBox(QObject::tr("Left mouse"));
    m_mouseRightBox = makeBox(QObject::tr("Right mouse"));
    m_mouseMoveBox = makeBox(QObject::tr("Mouse move"));
    m_steerWheelBox = makeBox(QObject::tr("WASD move"));
    // The states first, then the announcements: building the panel asks
    // the editor for nothing.
    syncToggles();
    connect(m_mouseLeftBox, &KeyCheckbox::KcbStateChange, this, &KeyMapTool::showOrHideMouseLeft);
    connect(m_mouseRightBox, &KeyCheckbox::KcbStateChange, this, &KeyMapTool::showOrHideMouseRight);
    connect(m_mouseMoveBox, &KeyCheckbox::KcbStateChange, this, &KeyMapTool::showOrHideMouseMove);
    connect(m_steerWheelBox, &KeyCheckbox::KcbStateChange, this, &KeyMapTool::showOrHideSteerWheel);

    m_closeButton = new QPushButton(this);
    m_closeButton->setFixedSize(36, 36);
    m_closeButton->setIcon(QIcon(QStringLiteral(":/image/window/close.png")));
    m_closeButton->setIconSize(QSize(36, 36));
    m_closeButton->setStyleSheet(QStringLiteral("background:transparent;border:none"));
    connect(m_closeButton, &QPushButton::clicked, this, &KeyMapTool::onCloseClicked);

    m_nameEdit->setGeometry(24, 9, 319, 35);
    resize(KeyEditGeometry::toolPanelSize(parent ? parent->width() : 0));
    // The panel is centred on the anchor's x, while its y is fixed at kPanelTop and anchor.y() is
    // not used. With x = 600 and a width of 800 the left edge lands at 200. The resize has to come
    // first because width() is read here.
    move(anchor.x() - width() / 2, KeyEditGeometry::kPanelTop);
}

KeyMapTool::~KeyMapTool() = default;

// Derives the four states from the model, and without a map all four are cleared. A mouse button
// counts as mapped when its node has a type other than KMT_INVALID; the node is dereferenced
// without a test, so the lookup must return one even for an unmapped button.
void KeyMapTool::syncToggles()
{
    KeyMap* map = m_keyMap;
    const bool left = map && map->getKeyMapNodeByKey(Qt::LeftButton)->type != KeyMap::KMT_INVALID;
    const bool right = map && map->getKeyMapNodeByKey(Qt::RightButton)->type != KeyMap::KMT_INVALID;
    m_mouseLeftBox->setCheckedQuietly(left);
    m_mouseRightBox->setCheckedQuietly(right);
    m_mouseMoveBox->setCheckedQuietly(map && map->hasMouseMoveMap());
    m_steerWheelBox->setCheckedQuietly(map && map->hasSteerWheel());
}

// These four use setChecked rather than the quiet setter of syncToggles, so choose between them by
// whether the editor should hear of the change.
void KeyMapTool::setMouseLeftChecked(bool checked) { m_mouseLeftBox->setChecked(checked); }
void KeyMapTool::setMouseRightChecked(bool checked) { m_mouseRightBox->setChecked(checked); }
void KeyMapTool::setMouseMoveChecked(bool checked) { m_mouseMoveBox->setChecked(checked); }
void KeyMapTool::setSteerWheelChecked(bool checked) { m_steerWheelBox->setChecked(checked); }
void KeyMapTool::setSaveAsDisabled(bool disabled) { m_saveAsButton->setDisabled(disabled); }

// Asks for the folder's listing again on each call, so the name and limit checks don't rest on a
// list kept since the panel was built. No map gives an empty list.
QStringList KeyMapTool::userFiles() const
{
    return m_keyMap ? KeyMapList::files(KeyMap::getUserKeyMapPath(m_keyMap->getPackageName())) : QStringList();
}

QStringList KeyMapTool::presetFiles() const
{
    return m_keyMap ? KeyMapList::files(KeyMap::getKeyMapPath(m_keyMap->getPackageName())) : QStringList();
}

// The answer is dropped, as there is nothing to choose. The save handlers touch no member once
// this returns, which matters because a prompt can run an event loop in which the panel goes away.
void KeyMapTool::notice(const QString& text)
{
    UserPrompt::ask(1, text);
}

void KeyMapTool::toEditMode()
{
    if (!m_keyMap)
        return;
    const int language = Utils::getInstance()->getUiLanguage();
    logLanguage(language);
    // Only the text on display is translated; the map keeps its stored name, and onSaveClicked
    // compares the field with both.
    const QString name = KeyMapToolRules::displayName(m_keyMap->getKeyMapName(), language == QLocale::English,
                                                      Utils::getInstance()->getPresetNameMap());
    // The field cuts and filters what it is given; what it then holds is
    // what "unchanged" means for Save.
    m_nameEdit->setText(name);
    // Read back from the field rather than copied from name. The textChanged slot runs inside
    // setText, so the text is already cut and filtered here: a stored "abcdefghijkl" is held as
    // "abcdefghij", and Save without an edit still counts as unchanged.
    m_shownName = m_nameEdit->text();
}

void KeyMapTool::slotNameFilter(QString text)
{
    // Setting the same text again raises no further change, so this runs at
    // most twice per change; the cursor goes to the end either way.
    m_nameEdit->setText(KeyMapToolRules::filterName(text));
}

// Save under the current name is announced with an empty string, and a rename with the new name.
// Every refusal returns without a signal, so the editor isn't told of it.
void KeyMapTool::onSaveClicked()
{
    if (!m_keyMap)
        return;
    const QString name = m_nameEdit->text();
    switch (KeyMapToolRules::saveDecision(name, m_shownName, m_keyMap->getKeyMapName(), userFiles(), presetFiles())) {
    case KeyMapToolRules::Save::Unchanged:
        emit save(QString());
        return;
    case KeyMapToolRules::Save::EmptyName:
        qCDebug(lcKeyMap) << "save as error, Please input a Name";
        notice(QObject::tr("Name cannot be empty, please enter"));
        return;
    case KeyMapToolRules::Save::Duplicate:
        notice(QObject::tr("A file with the same name already exists. Please change the name"));
        qCDebug(lcKeyMap) << "save as error, repeat name";
        return;
    case KeyMapToolRules::Save::TooMany:
        return;
    case KeyMapToolRules::Save::NewName:
        emit save(name);
        return;
    }
}

// Neither the shown nor the stored name is passed on, so there is no "unchanged" case: a name left
// as it was is refused as a duplicate if either folder lists it.
void KeyMapTool::onSaveAsClicked()
{
    if (!m_keyMap)
        return;
    const QString name = m_nameEdit->text();
    switch (KeyMapToolRules::saveAsDecision(name, userFiles(), presetFiles())) {
    case KeyMapToolRules::Save::EmptyName:
        notice(QObject::tr("Name cannot be empty, please enter"));
        qCDebug(lcKeyMap) << "save as error, Please input a Name";
        return;
    case KeyMapToolRules::Save::TooMany:
        notice(QObject::tr("Unable to save, maximum quantity reached"));
        qCDebug(lcKeyMap) << "save as error, max file count";
        return;
    case KeyMapToolRules::Save::Duplicate:
        notice(QObject::tr("A file with the same name already exists. Please change the name"));
        qCDebug(lcKeyMap) << "save as error, repeat name";
        return;
    case KeyMapToolRules::Save::Unchanged:
    case KeyMapToolRules::Save::NewName:
        // Emitted with the field's text, which saveAsDecision has found to be non-empty, within
        // the limit and absent from both listings.
        emit saveAs(name);
        return;
    }
}

void KeyMapTool::onCloseClicked()
{
    // If the parent is no VFrameLayout the cast gives null, the map counts as unmodified and the
    // panel closes without a question.
    auto* surface = qobject_cast<VFrameLayout*>(parentWidget());
    const bool modified = surface && surface->isModified();
    // A missing map counts as not editable, so with changes on the surface it leads to the preset
    // question.
    const bool editable = m_keyMap && m_keyMap->isEditable();
    // The question runs an event loop of its own, in which the editor may
    // be taken down: only a panel that still stands announces anything.
    QPointer<KeyMapTool> self(this);
    switch (KeyMapToolRules::closeDecision(modified, editable)) {
    case KeyMapToolRules::Close::Close:
        emit close();
        return;
    case KeyMapToolRules::Close::AskSave: {
        // Only answer 1 saves; any other result closes and leaves the changes unsaved.
        const int answer = UserPrompt::ask(0, QObject::tr("Do you want to save the changes"));
        // The pointer is tested first because isRetired() reads this object, which may have been
        // deleted while the question was open.
        if (!self || isRetired())
            return;
        if (answer == 1)
            emit save(QString());
        else
            emit close();
        return;
    }
    case KeyMapToolRules::Close::AskPreset: {
        const QString text = QObject::tr("If you want to save the modified key position\nNeed to rename and save as");
        const int answer = UserPrompt::ask(0, text, QObject::tr("Edit"), QObject::tr("Still close"));
        // Same guard as for the save question: nothing is emitted from a panel that was deleted or
        // retired meanwhile.
        if (!self || isRetired())
            return;
        // "Edit" keeps the editor open for Save as.
        if (answer != 1)
            emit close();
        return;
    }
    }
}

// Raising the panel on focus brings it above sibling items that overlap it.
void KeyMapTool::focusInEvent(QFocusEvent* event)
{
    BaseKeyFrame::focusInEvent(event);
    raise();
}

void KeyMapTool::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // Loaded at the first paint and shared by all panels; as a function-local static it isn't
    // created before the application object that QPixmap needs.
    static const QPixmap background(QStringLiteral(":/image/window/key_name_panel_bg.png"));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The strip below stays clear: the toggles sit on the surface's veil.
    painter.drawPixmap(QRect(0, 0, width(), height() - m_bottomInset), background, background.rect());
}

// Places each child from the width alone, so a change of height moves none of them. A control
// added to the panel needs its own line here, or it stays at its provisional geometry.
void KeyMapTool::resizeEvent(QResizeEvent* event)
{
    BaseKeyFrame::resizeEvent(event);
    using G = KeyEditGeometry;
    const int w = width();
    m_nameEdit->setGeometry(G::toolPanelChild(G::NameEdit, w));
    m_addButton->setGeometry(G::toolPanelChild(G::AddButton, w));
    m_resetButton->setGeometry(G::toolPanelChild(G::ResetButton, w));
    m_saveButton->setGeometry(G::toolPanelChild(G::SaveButton, w));
    m_saveAsButton->setGeometry(G::toolPanelChild(G::SaveAsButton, w));
    m_deleteButton->setGeometry(G::toolPanelChild(G::DeleteButton, w));
    m_mouseLeftBox->setGeometry(G::toolPanelChild(G::MouseLeftBox, w));
    m_mouseRightBox->setGeometry(G::toolPanelChild(G::MouseRightBox, w));
    m_mouseMoveBox->setGeometry(G::toolPanelChild(G::MouseMoveBox, w));
    m_steerWheelBox->setGeometry(G::toolPanelChild(G::SteerWheelBox, w));
    m_mapBackpackButton->setGeometry(G::toolPanelChild(G::MapBackpackButton, w));
    m_closeButton->setGeometry(G::toolPanelChild(G::CloseButton, w));
    // Kept for paintEvent, which ends the background this many pixels above the bottom edge; it
    // has to follow the same width as the children.
    m_bottomInset = G::toolPanelBottomInset(w);
}
