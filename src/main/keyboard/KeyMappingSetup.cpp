#include "KeyMappingSetup.h"

#include "DeviceInputConvertGame.h"
#include "GamekeyContainerWidget.h"
#include "KeyMapChoiceStore.h"
#include "KeyMapConverter.h"
#include "KeyMapOverlay.h"
#include "KeybroadManage.h"

#include <memory>

void installKeyMapping()
{
    KeyMapConverter::setFactory([](Controller* controller) { return new DeviceInputConvertGame(controller); });
    KeyMapOverlay::setFactory([](QWidget* parent) { return new GamekeyContainerWidget(parent); });
    KeyMapChoiceStore::setFactory([]() { return std::make_unique<KeybroadManage>(); });
}
