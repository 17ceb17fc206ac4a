// The phone's sound connection through the audio socket and the decoder:
// each input is the whole byte stream of one connection, written by the
// phone end of a loopback link. Built twice: QVX_FUZZ_AAC set reads it as
// ADTS AAC (decoded and resampled), otherwise as quick-mode raw PCM (the
// equalizer on). Chunks are queued for the recorder and played into an
// output that takes everything.

#include "AudioSocket.h"
#include "FuzzAudio.h"
#include "FuzzSupport.h"
#include "SettingConfig.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/mem.h>
}

namespace {

Fuzz::LoopbackLink* g_link = nullptr;
std::shared_ptr<AudioOutputBackend> g_backend;

#ifdef QVX_FUZZ_AAC
constexpr bool kAacMode = true;
#else
constexpr bool kAacMode = false;
#endif

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initApplication();
    // FFmpeg sizes its "automatic" thread pools (filter graphs) by this
    // count: one keeps every input from starting and joining a pool per
    // processor. Thread counts the program sets itself stay as they are.
    av_cpu_force_count(1);
    g_link = new Fuzz::LoopbackLink;
    g_backend = std::make_shared<Fuzz::TakingBackend>();
    SettingConfig* config = SettingConfig::getInstance();
    config->isSupportAudioQuickMode = !kAacMode;
    config->isRecording = true;
    config->isRecordAudio = true;
    config->isAudioMute = false;
    // A preset, so the equalizer's filter graph runs on every quick-mode chunk.
    config->audioEffectPreset = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* audio = new AudioSocket(nullptr, g_backend);
    if (!g_link->connect(audio))
        std::abort();
    g_link->writeAll(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    g_link->settle(audio);
    if (audio->isQuitting()) {
        std::fprintf(stderr, "the audio socket quit on a stream the phone still sends\n");
        std::abort();
    }
    // What the recorder takes: whole stereo s16 sample frames, nothing empty.
    while (AudioSocket::PcmItem* item = audio->takeRecordAudio()) {
        if (item->size <= 0 || item->size % 4 != 0 || (!kAacMode && item->size != AudioSocket::kChunkSize)) {
            std::fprintf(stderr, "a record chunk of %d bytes\n", item->size);
            std::abort();
        }
        av_free(item->data);
        delete item;
    }
    g_link->resetPhone();
    delete audio;
    return 0;
}
