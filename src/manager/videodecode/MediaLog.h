#pragma once
// Log categories of the media road (sockets, decoding, rendering, recording).
// "qvx.media" carries what is always written; "qvx.verbose.media" carries the
// lines written only while the debug switch is on. The log file holds the
// message text alone, so the category changes nothing in it.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMedia)
Q_DECLARE_LOGGING_CATEGORY(lcMediaVerbose)
