// The phone's JSON reports straight into their readers, without the framing
// of the control connection: each input is read as a state report (the
// receiver's reading of a type-7 message) and as a capability report (the
// text the state report carries under "checkInfoWithPCForRidOdez").

#include "FeatureCheck.h"
#include "FuzzSupport.h"
#include "MsgReceiver.h"
#include "SettingConfig.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// At most one text per check and per callback kind.
struct Calls
{
    int result = 0;
    int missing = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SettingConfig* config = SettingConfig::getInstance();
    config->isDebug = false;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    {
        MsgReceiver receiver;
        QString report = text;
        receiver.analysisMessage(report);
    }
    // Values the phone's report may set only within their ranges.
    if (config->getDisplayQuality() < 0 || config->getDisplayQuality() > 4 || config->getAudioSource() < 0
        || config->getAudioSource() > 3 || config->getAudioEffect() < 0 || config->getAudioEffect() > 6
        || config->phoneRefreshRate.load() <= 0) {
        std::fprintf(stderr, "a stored value out of its range: quality %d source %d effect %d rate %d\n",
                     config->getDisplayQuality(), config->getAudioSource(), config->getAudioEffect(),
                     config->phoneRefreshRate.load());
        std::abort();
    }

    Calls calls;
    FeatureCheck check;
    QString report = text;
    check.analysisMessage(report, [&](const QString&) { ++calls.result; }, [&](const QString&) { ++calls.missing; });
    if (calls.result + calls.missing > 1) {
        std::fprintf(stderr, "the capability check answered %d times\n", calls.result + calls.missing);
        std::abort();
    }
    // The settings store writes on its own schedule; let it.
    QCoreApplication::processEvents();
    return 0;
}
