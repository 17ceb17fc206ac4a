/*
 * Holds the process-wide factory that turns a Controller into its converter; create tests it
 * before the call because calling an empty std::function throws std::bad_function_call.
 */
#include "KeyMapConverter.h"

namespace {
KeyMapConverter::Factory& factory()
{
    static KeyMapConverter::Factory f;
    return f;
}
} // namespace

KeyMapConverter::KeyMapConverter(Controller* controller) : DeviceInputConvertNormal(controller) {}

KeyMapConverter::~KeyMapConverter() = default;

void KeyMapConverter::setFactory(Factory f) { factory() = std::move(f); }

bool KeyMapConverter::hasFactory() { return bool(factory()); }

KeyMapConverter* KeyMapConverter::create(Controller* controller)
{
    return factory() ? factory()(controller) : nullptr;
}
