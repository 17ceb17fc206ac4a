#include "KeyMapOverlay.h"

namespace {
KeyMapOverlay::Factory& factory()
{
    static KeyMapOverlay::Factory f;
    return f;
}
} // namespace

KeyMapOverlay::KeyMapOverlay(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

KeyMapOverlay::~KeyMapOverlay() = default;

void KeyMapOverlay::setFactory(Factory f) { factory() = std::move(f); }

KeyMapOverlay* KeyMapOverlay::create(QWidget* parent)
{
    return factory() ? factory()(parent) : nullptr;
}
