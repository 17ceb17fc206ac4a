#include "FoundationLog.h"

Q_LOGGING_CATEGORY(lcFoundation, "qvx.foundation")
// Debug lines off until the debug switch turns them on.
Q_LOGGING_CATEGORY(lcFoundationVerbose, "qvx.verbose.foundation", QtInfoMsg)

void LogSwitch::applyDebugSwitch(bool on)
{
    // Every level: some verbose lines are warnings (the bridge's error
    // output, say), and they too are written only while the switch is on.
    QLoggingCategory::setFilterRules(on ? QStringLiteral("qvx.verbose.*=true") : QStringLiteral("qvx.verbose.*=false"));
}
