/*
 * Holds one process-wide set of session callbacks, empty until set() replaces it whole.
 */
#include "KeyMapDeviceLink.h"

namespace {
KeyMapDeviceLink& theLink()
{
    static KeyMapDeviceLink link;
    return link;
}
} // namespace

void KeyMapDeviceLink::set(KeyMapDeviceLink link)
{
    theLink() = std::move(link);
}

const KeyMapDeviceLink& KeyMapDeviceLink::get()
{
    return theLink();
}
