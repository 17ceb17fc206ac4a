/*
 * Keeps one process-wide factory in a function-local static, built on first use, and makes choice
 * stores through it.
 */
#include "KeyMapChoiceStore.h"

namespace {
KeyMapChoiceStore::Factory& factory()
{
    static KeyMapChoiceStore::Factory f;
    return f;
}
} // namespace

KeyMapChoiceStore::~KeyMapChoiceStore() = default;

void KeyMapChoiceStore::setFactory(Factory f) { factory() = std::move(f); }

std::unique_ptr<KeyMapChoiceStore> KeyMapChoiceStore::create()
{
    return factory() ? factory()() : nullptr;
}
