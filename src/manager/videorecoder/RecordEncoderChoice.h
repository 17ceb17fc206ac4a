#pragma once
// RecordEncoderChoice: which H.264 encoders a recording tries, from the
// user's encoder setting and the PC's graphics adapters. Hardware encoders
// are reached only through FFmpeg's encoders of these names; whether one
// exists depends on the FFmpeg build, whether it opens on the driver.
//
// Thread: any (no state). Ownership: none.

#include "PciGraphicsAdapters.h"

#include <QList>
#include <QString>

class RecordEncoderChoice
{
public:
    enum class Vendor { None, Nvidia, Intel, Amd };

    struct Candidate {
        const char* encoderName; // FFmpeg's encoder name
        bool useQsv = false;     // the encoder takes NV12 (Intel)
        bool useAmf = false;     // the encoder takes NV12 (AMD)
        QString missingLog;      // logged when FFmpeg has no encoder of that name
    };

    // True when hardware encoding is asked for ("EncodeIndex" 1) and an
    // adapter of a vendor with a known encoder is present; the same rule as
    // Utils::hasGpuVendor.
    static bool wantsHardware(int encodeIndex, const QList<PciGraphicsAdapters::Adapter>& adapters);
    // The first of NVIDIA, Intel and AMD (in this order) that any adapter is
    // of, by PCI vendor id or by name.
    static Vendor firstVendor(const QList<PciGraphicsAdapters::Adapter>& adapters);
    // The hardware encoders to try in turn from that vendor on; empty for
    // None. After the last the software encoder is taken.
    static QList<Candidate> hardwareChain(Vendor vendor);
};
