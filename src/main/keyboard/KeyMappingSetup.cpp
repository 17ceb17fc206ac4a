/*
 * Registers the concrete converter, overlay and choice store as factories, then hands over a link
 * whose calls forward to Device. This is where the key-mapping classes and the full Device type
 * meet, so the other side needs neither.
 */
#include "KeyMappingSetup.h"

#include "Device.h"
#include "DeviceInputConvertGame.h"
#include "GamekeyContainerWidget.h"
#include "KeyMapChoiceStore.h"
#include "KeyMapConverter.h"
#include "KeyMapDeviceLink.h"
#include "KeyMapOverlay.h"
#include "KeybroadManage.h"

#include <memory>

void installKeyMapping()
{
    KeyMapConverter::setFactory([](Controller* controller) { return new DeviceInputConvertGame(controller); });
    KeyMapOverlay::setFactory([](QWidget* parent) { return new GamekeyContainerWidget(parent); });
    KeyMapChoiceStore::setFactory([]() { return std::make_unique<KeybroadManage>(); });
    // A key map reaches the session it plays for through these.
    KeyMapDeviceLink link;
    // The conversion to QObject compiles only where Device is fully defined, as it is here.
    link.object = [](Device* device) -> QObject* { return device; };
    link.sendBuryPointText = [](Device* device, const QString& json) { device->sendBuryPointText(json); };
    link.choiceStore = [](Device* device) { return device->getKeybroadManage(); };
    link.resetKeyMap = [](Device* device) { device->resetKeyMap(); };
    KeyMapDeviceLink::set(link);
}
