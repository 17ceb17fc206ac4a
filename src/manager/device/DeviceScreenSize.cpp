/*
 * Defines both atomics, constant-initialised so that any static initialiser can read them.
 */
#include "DeviceScreenSize.h"

std::atomic<int> gDeviceWidth{0};
std::atomic<int> gDeviceHeight{0};
