#pragma once
// Whether this machine can afford mipmapped video textures: the time of an
// upload with mipmap generation decides it, until the first upload that is
// fast enough. One slow upload (more than 50 ms) turns mipmapping off; the
// first fast one ends the measuring for the rest of the process.
//
// Thread: GUI (the renderer's uploads). Ownership: process() is the one
// process-wide instance; tests make their own with an injected clock.
// Units: milliseconds of the clock.

#include <QtGlobal>

#include <functional>

class MipmapTiming
{
public:
    using Clock = std::function<qint64()>;
    // Longest mipmapped upload that keeps mipmapping on.
    static constexpr qint64 kSlowUploadMs = 50;

    enum class Verdict {
        NotMeasured, // measuring was already done; nothing to decide
        KeepMipmaps, // fast enough: measuring ends for the process
        SwitchOff,   // too slow: store "mipmap" 0 and rebuild the textures
    };

    // Without a clock, a monotonic millisecond clock.
    explicit MipmapTiming(Clock clock = Clock());

    static MipmapTiming& process();

    // Replaces the clock and starts measuring again (tests only).
    void reset(Clock clock);

    bool measuringDone() const { return m_done; }
    // Notes the time before one mipmapped upload.
    void uploadStarted();
    // After the upload and its mipmap generation.
    Verdict uploadFinished();

    // The rule itself, on a measured time.
    static Verdict judge(qint64 elapsedMs);

private:
    Clock m_clock;
    qint64 m_start = 0;
    bool m_done = false;
};
