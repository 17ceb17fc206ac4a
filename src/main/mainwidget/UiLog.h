#pragma once
// Log categories of the user interface.
// "qvx.ui" carries what is always written; "qvx.verbose.ui" carries the
// lines written only while the debug switch is on. The log file holds the
// message text alone, so the category changes nothing in it.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcUiVerbose)
