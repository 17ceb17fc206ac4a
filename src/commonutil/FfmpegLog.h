#pragma once
// FfmpegLog: hands one FFmpeg log message to the program's log. FFmpeg keeps
// a single process-wide callback; each part that installs one (video
// decoding, audio decoding, recording) forwards through here with its own
// prefix, so the text and the level mapping are the same everywhere.
//
// Thread: any (FFmpeg calls its callback on whatever thread logs).
// Ownership: none. Units: FFmpeg log levels (AV_LOG_*).

#include <cstdarg>

class FfmpegLog
{
public:
    // Formats the message into at most 1023 characters, drops its trailing
    // line breaks and logs it behind `prefix`: panic, fatal and error as
    // critical, warning as warning, info as info. Every other level
    // (verbose, debug, trace and any value between the named ones) is
    // dropped before formatting.
    static void forward(const char* prefix, int level, const char* fmt, va_list args);
};
