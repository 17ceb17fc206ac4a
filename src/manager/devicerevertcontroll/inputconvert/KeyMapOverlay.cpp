/*
 * Supplies the overlay's default behaviour and its process-wide factory. The geometry and drag
 * calls have empty bodies and edit mode reads false, so a subclass overrides just those it needs.
 */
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

void KeyMapOverlay::setGeometryRect(const QRect&, const QRect&) {}
void KeyMapOverlay::dragPress(QMouseEvent*) {}
void KeyMapOverlay::dragMove(QMouseEvent*) {}
void KeyMapOverlay::dragRelease(QMouseEvent*) {}
bool KeyMapOverlay::isEditMode() const { return false; }

void KeyMapOverlay::setFactory(Factory f) { factory() = std::move(f); }

KeyMapOverlay* KeyMapOverlay::create(QWidget* parent)
{
    return factory() ? factory()(parent) : nullptr;
}
