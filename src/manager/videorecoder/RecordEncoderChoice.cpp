/*
 * Turns the encoder setting and the adapter list into an ordered list of hardware H.264 encoders
 * to try. VideoRecorder::open calls wantsHardware first, then hands the result of firstVendor to
 * hardwareChain and takes the first candidate that FFmpeg finds by name. All functions work on
 * their arguments alone, so the order of the calls is the caller's matter.
 */
#include "RecordEncoderChoice.h"

#include "Utils.h"

namespace {
constexpr quint16 kAmdVendorId = 0x1002;

bool isAmdAdapter(const PciGraphicsAdapters::Adapter& adapter)
{
    return adapter.vendorId == kAmdVendorId || adapter.description.contains(QLatin1String("AMD"), Qt::CaseInsensitive);
}
} // namespace

bool RecordEncoderChoice::wantsHardware(int encodeIndex, const QList<PciGraphicsAdapters::Adapter>& adapters)
{
    return encodeIndex == 1 && Utils::hasHardwareEncoderVendor(adapters);
}

RecordEncoderChoice::Vendor RecordEncoderChoice::firstVendor(const QList<PciGraphicsAdapters::Adapter>& adapters)
{
    // One pass per vendor makes the vendor's rank beat the list order: adapters listed as Intel,
    // NVIDIA still give Nvidia.
    for (const PciGraphicsAdapters::Adapter& a : adapters) {
        if (Utils::isNvidiaAdapter(a))
            return Vendor::Nvidia;
    }
    for (const PciGraphicsAdapters::Adapter& a : adapters) {
        if (Utils::isIntelAdapter(a))
            return Vendor::Intel;
    }
    for (const PciGraphicsAdapters::Adapter& a : adapters) {
        if (isAmdAdapter(a))
            return Vendor::Amd;
    }
    return Vendor::None;
}

QList<RecordEncoderChoice::Candidate> RecordEncoderChoice::hardwareChain(Vendor vendor)
{
    // Each log text names the next encoder in the chain, so order and texts must change together.
    // The last text is empty, which the caller skips.
    const Candidate nvidia{"h264_nvenc", false, false,
                           QStringLiteral("Init h264_nvenc avVideoCodec object is faild,will use h264_qsv \n")};
    const Candidate intel{"h264_qsv", true, false,
                          QStringLiteral("Init h264_qsv avVideoCodec object is faild,will use h264_amf \n")};
    const Candidate amd{"h264_amf", false, true, QString()};
    switch (vendor) {
    case Vendor::Nvidia:
        return {nvidia, intel, amd};
    case Vendor::Intel:
        return {intel, amd};
    case Vendor::Amd:
        return {amd};
    case Vendor::None:
        break;
    }
    return {};
}
