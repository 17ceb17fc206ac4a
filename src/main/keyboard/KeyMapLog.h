#pragma once
// Log categories of the game key mapping.
// "qvx.keymap" carries what is always written; "qvx.verbose.keymap" carries the
// lines written only while the debug switch is on. The log file holds the
// message text alone, so the category changes nothing in it.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcKeyMap)
Q_DECLARE_LOGGING_CATEGORY(lcKeyMapVerbose)
