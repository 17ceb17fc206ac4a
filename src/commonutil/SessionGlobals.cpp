/*
 * Defines the process-wide session flag, which starts as true.
 */
#include "SessionGlobals.h"

std::atomic<bool> gIsWireless{true};
