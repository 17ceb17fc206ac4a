/*
 * Lists the key maps of the game in front and turns ticks and settings clicks into map loads,
 * resets and stored choices. showAboveToobar() has beforeShow() rebuild the rows, then places the
 * window by its new size and shows it. The rows' signals come back to two slots, which ask the
 * session for its current package again. Without a session from setDevice() nothing is listed or
 * loaded.
 */
#include "KeyPopupWindow.h"

#include "Device.h"
#include "KeyMap.h"
#include "KeyMapFile.h"
#include "KeyMapList.h"
#include "KeyMapLog.h"
#include "KeybroadCardWidget.h"
#include "KeybroadManage.h"
#include "Utils.h"
#include "VideoWindow.h"
#include "ui_KeyPopupWindow.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

KeyPopupWindow::KeyPopupWindow(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::KeyPopupWindow)
{
    ui->setupUi(this);
    // On X11 the window manager is asked for no drop shadow by the hint.
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

KeyPopupWindow::~KeyPopupWindow()
{
    qCDebug(lcKeyMap) << "~KeyPopupWindow";
    delete ui;
}

void KeyPopupWindow::setDevice(Device* device)
{
    // Drops the old session's connections first, so its package changes no longer hide this popup
    // and setting the same session twice does not connect twice.
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    m_device = device;
    // Null when the store is of another kind; then no row starts ticked and choices are not
    // stored, but maps still load.
    m_keybroadManage = device ? dynamic_cast<KeybroadManage*>(device->getKeybroadManage()) : nullptr;
    if (device)
        connect(device, &Device::notifyDevicePackageChange, this, &KeyPopupWindow::on_device_packageChange);
}

QString KeyPopupWindow::currentPackage() const
{
    return m_device ? m_device->getPackageInfo().packageName : QString();
}

QList<KeybroadCardWidget*> KeyPopupWindow::rows() const
{
    // Read from the layout, so the rows come in list order, and old rows that left the layout but
    // still await deletion are not among them.
    QList<KeybroadCardWidget*> list;
    for (int i = 0; i < ui->layout->count(); ++i) {
        if (auto* row = qobject_cast<KeybroadCardWidget*>(ui->layout->itemAt(i)->widget()))
            list << row;
    }
    return list;
}

// Besides building the rows, this may create the user folder and, for a game without maps, open
// the editor; false therefore means only that no popup is to be shown.
bool KeyPopupWindow::beforeShow()
{
    if (!m_device) {
        qCDebug(lcKeyMap) << "showKeybroadList packageName=" << "disconnect";
        return false;
    }
    const QString package = currentPackage();
    qCDebug(lcKeyMap) << "showKeybroadList packageName=" << package;
    if (package.isEmpty())
        return false;
    // The name comes from the phone: it names folders only when it is a
    // package name (the folder helpers give nothing otherwise).
    const QString presetFolder = KeyMap::getKeyMapPath(package);
    const QString userFolder = KeyMap::getUserKeyMapPath(package);
    if (!KeyMapFile::isValidPackageName(package) || userFolder.isEmpty()) {
        qCWarning(lcKeyMap) << "showKeybroadList: not a package name, no key maps:" << package;
        return false;
    }
    QStringList presetFiles;
    if (QDir(presetFolder).exists())
        presetFiles = KeyMapList::files(presetFolder);
    // If the folder cannot be made, its listing is empty and the preset maps are still offered.
    if (!QDir(userFolder).exists()) {
        qCDebug(lcKeyMap) << "showKeybroadList exists : " << userFolder;
        if (QDir().mkpath(userFolder))
            qCDebug(lcKeyMap) << "showKeybroadList create dir suc.";
    }
    const QStringList names = KeyMapList::merged(presetFiles, KeyMapList::files(userFolder));
    if (names.isEmpty()) {
        // A game without maps: a new default one, straight into the editor.
        m_device->loadKeyMap(package, QObject::tr("Keyboard1"), true, m_device, false, false);
        return false;
    }

    // deleteLater() frees the old rows only once the event loop runs again, so they leave the
    // layout and are hidden now; otherwise they would still count in rows() beside the new ones.
    for (KeybroadCardWidget* row : rows()) {
        ui->layout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    const QString chosen = m_keybroadManage ? m_keybroadManage->getSelectedName(package) : QString();
    qCDebug(lcKeyMap) << "showKeybroadList defaultSelectedName=" << chosen;
    for (int i = 0; i < names.size(); ++i) {
        auto* row = new KeybroadCardWidget(ui->keyboardContent);
        row->setName(names.at(i));
        row->setIndex(i);
        row->setFixedSize(kRowWidth, kRowHeight);
        row->setStyleSheet(QStringLiteral("background-color:transparent;"));
        // Without a stored choice the name is empty and matches no file, so no row is ticked. The
        // same holds for a choice whose file is gone.
        const bool isChosen = names.at(i) == chosen;
        row->setCheckState(isChosen ? Qt::Checked : Qt::Unchecked);
        row->setSettingEnabled(isChosen);
        connect(row, &KeybroadCardWidget::seleted, this, &KeyPopupWindow::on_keybroadlist_itemClicked);
        connect(row, &KeybroadCardWidget::settingClicked, this, &KeyPopupWindow::on_keybroadlist_settingClicked);
        ui->layout->addWidget(row);
    }
    // Three maps give 210 by 150 pixels. The window takes its size here because showAboveToobar()
    // passes size() to popupPosition() before the popup is shown.
    const QSize size(kRowWidth, kRowPitch * names.size());
    ui->keyboardContent->setFixedSize(size);
    setFixedSize(size);
    qCDebug(lcKeyMap) << "showKeybroadList beforeShow contentRect=" << ui->keyboardContent->rect() << "windowSize="
                      << width() << height();
    return true;
}

QPoint KeyPopupWindow::popupPosition(const QPoint& anchor, const QSize& popup, int toolbarWidth, bool sidePanelShown,
                                     int screenHeight)
{
    // With the anchor at (1000, 800), a 210 by 150 popup and a tool bar 300 wide, x = 1000 - 210 -
    // 57 + 300 = 1033 and y = 800 - 150 - 5 = 645. An open side panel on a screen 1080 high moves
    // this to (983, 640); on a lower screen x would be 1018.
    int x = anchor.x() - popup.width() - 57 + toolbarWidth;
    int y = anchor.y() - popup.height() - 5;
    if (sidePanelShown) {
        x -= screenHeight < 1080 ? 15 : 50;
        y -= 5;
    }
    return QPoint(x, y);
}

void KeyPopupWindow::showAboveToobar(QWidget* toolbar)
{
    if (!toolbar || !beforeShow())
        return;
    // The full-screen tool bar is a window of its own: its position is
    // global already.
    const QPoint anchor = toolbar->isWindow() ? toolbar->pos() : toolbar->mapToGlobal(QPoint(0, 0));
    qCDebug(lcKeyMap) << "showKeybroadList newSize=" << width() << height();
    const QPoint at = popupPosition(anchor, size(), toolbar->width(), m_isVerticalPanelShown,
                                    Utils::getInstance()->getScreenSize().height());
    move(at);
    qCDebug(lcKeyMap) << "showKeybroadList move=" << at.x() << at.y();
    show();
}

// Reports 1 after a map was ticked and 0 after a return to plain input, as one number nested in a
// "gameCollectData" object.
void KeyPopupWindow::sendUsage(int value)
{
    if (!m_device)
        return;
    QJsonObject inner;
    inner.insert(QStringLiteral("pc_keyboard_mapping"), value);
    QJsonObject outer;
    outer.insert(QStringLiteral("gameCollectData"), inner);
    m_device->sendBuryPointText(QString::fromUtf8(QJsonDocument(outer).toJson()));
}

void KeyPopupWindow::on_keybroadlist_itemClicked(QString name, int checkState)
{
    // The rows carry stored names: nothing to translate back.
    const QString package = currentPackage();
    if (!m_device || package.isEmpty())
        return;
    // Loading or resetting a map may delete this popup or end the session. The guard is a local,
    // so it can be tested after the call without touching a member; it has to be tested before
    // m_device.
    QPointer<KeyPopupWindow> self(this);
    if (checkState == Qt::Checked) {
        for (KeybroadCardWidget* row : rows()) {
            const bool isThis = row->getName() == name;
            row->setSettingEnabled(isThis);
            // Unticking another row does not come back here as an untick: its check box lacks the
            // focus, so the row emits nothing. Otherwise the branch below would reset the key map.
            if (!isThis && row->checkState() == Qt::Checked)
                row->setCheckState(Qt::Unchecked);
        }
        m_device->loadKeyMap(package, name, false, m_device, true, false);
        if (!self || !m_device)
            return;
        if (m_keybroadManage)
            m_keybroadManage->setSelectedName(package, name);
        sendUsage(1);
    } else {
        // No map is chosen now, so no row may open the editor until one is ticked again.
        for (KeybroadCardWidget* row : rows())
            row->setSettingEnabled(false);
        m_device->resetKeyMap();
        if (!self || !m_device)
            return;
        if (m_keybroadManage)
            m_keybroadManage->removeSelected(package);
        sendUsage(0);
    }
}

void KeyPopupWindow::on_keybroadlist_settingClicked(QString name)
{
    qCDebug(lcKeyMap) << "on_keybroadlist_settingClicked" << name;
    QPointer<KeyPopupWindow> self(this);
    const QString package = currentPackage();
    if (m_device && !package.isEmpty()) {
        // The third argument is true on both paths that open the editor and false for a plain
        // tick. The stored choice stays as it is.
        m_device->loadKeyMap(package, name, true, m_device, false, false);
        if (!self)
            return;
        // The session may have ended during the load even if the popup is still there, so its
        // pointer is tested again.
        VideoWindow* window = m_device ? m_device->getVideoForm() : nullptr;
        if (window && window->isFullScreen())
            window->showToolBar(false, true);
    }
    qCDebug(lcKeyMap) << "on_keybroadlist_settingClicked after load";
    if (!self)
        return;
    hide();
    qCDebug(lcKeyMap) << "on_keybroadlist_settingClicked after after hide";
}

void KeyPopupWindow::on_device_packageChange()
{
    // The rows belong to the game that was in front before; the list is rebuilt at the next
    // showAboveToobar().
    hide();
}

bool KeyPopupWindow::event(QEvent* event)
{
    // The drop shadow other systems draw under popups is refused by the
    // window hint on X11; nothing is left to do per event.
    return QWidget::event(event);
}

void KeyPopupWindow::hideEvent(QHideEvent* event)
{
    qCDebug(lcKeyMap) << "keybroad hideEvent";
    // Restarted on every hide, whatever caused it, since takesClickAsClose() measures from here.
    m_hiddenClock.start();
    QWidget::hideEvent(event);
    emit keyPopupHide();
}

bool KeyPopupWindow::takesClickAsClose() const
{
    // A click arrives well within this of the press that closed the popup.
    constexpr qint64 kSameClickMs = 400;
    // The clock is invalid until the first hide, so the very first click opens the popup. A click
    // 150 ms after a hide counts as closing it; from 400 ms on it opens it again.
    return isVisible() || (m_hiddenClock.isValid() && m_hiddenClock.elapsed() < kSameClickMs);
}
