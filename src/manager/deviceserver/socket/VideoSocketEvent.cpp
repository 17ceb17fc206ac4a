/*
 * Fixes the type at construction, which is how VideoSocket::event() recognizes a read request.
 */
#include "VideoSocketEvent.h"

VideoSocketEvent::VideoSocketEvent() : QQVXEvent(kType) {}

VideoSocketEvent::~VideoSocketEvent() = default;
