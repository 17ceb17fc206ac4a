#pragma once
// Log categories of the foundation (settings, log, probes, helpers).
// "qvx.foundation" carries what is always written; "qvx.verbose.foundation" carries the
// lines written only while the debug switch is on. The log file holds the
// message text alone, so the category changes nothing in it.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFoundation)
Q_DECLARE_LOGGING_CATEGORY(lcFoundationVerbose)

namespace LogSwitch {
// The debug switch (set by the user's settings or the phone's state report)
// turns the verbose categories of every layer on or off; nothing else about
// logging depends on it.
void applyDebugSwitch(bool on);
} // namespace LogSwitch
