// The session's frame hand-off, per frame, at the phone's picture sizes:
// the time the frame buffer's lock is held while the GUI takes the newest
// frame, by a reference of its own (what the session does) and by a deep
// copy (a new frame, its buffers and av_frame_copy), beside the cheapest
// possible copy (memcpy of the three planes) as the baseline; then the
// portrait filter that follows on the GUI thread, outside the lock.
// Frames come from a ring of reference-counted frames, as the decoder's do,
// so the copies are not served from a warm cache. Prints median and 99th
// percentile in microseconds. Usage: bench_framehandoff [frames per size]
#include "FfmpegPtr.h"
#include "SettingConfig.h"
#include "VideoBuffer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

AVFramePtr pictureFrame(int w, int h, int seed)
{
    AVFramePtr f(av_frame_alloc());
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(f.get(), 32) < 0)
        return nullptr;
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? h : h / 2;
        for (int y = 0; y < rows; ++y)
            std::memset(f->data[p] + y * f->linesize[p], (seed * 7 + y + p * 50) & 0xff, size_t(f->linesize[p]));
    }
    return f;
}

struct Figures {
    double median = 0;
    double p99 = 0;
};

Figures figures(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// Runs `take` under the buffer's lock for each frame offered by a fake
// decoder; `after` runs on the result outside the lock.
Figures measure(VideoBuffer& vb, const std::vector<AVFramePtr>& ring, int frames,
                const std::function<AVFramePtr(const AVFrame*)>& take,
                const std::function<void(AVFrame*)>& after = nullptr, Figures* afterFigures = nullptr)
{
    std::vector<double> locked, rest;
    locked.reserve(frames);
    rest.reserve(frames);
    QElapsedTimer t;
    for (int i = 0; i < frames; ++i) {
        AVFrame* target = vb.decodingFrame();
        av_frame_unref(target);
        av_frame_ref(target, ring[size_t(i) % ring.size()].get());
        bool skipped = false;
        vb.offerDecodedFrame(&skipped);
        t.start();
        vb.lock();
        AVFramePtr mine = take(vb.consumeRenderedFrame());
        vb.unlock();
        locked.push_back(t.nsecsElapsed() / 1000.0);
        if (after && mine) {
            t.start();
            after(mine.get());
            rest.push_back(t.nsecsElapsed() / 1000.0);
        }
    }
    if (afterFigures && !rest.empty())
        *afterFigures = figures(rest);
    return figures(locked);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    std::printf("frame hand-off, %d frames per size (microseconds, median / p99)\n", frames);
    for (const auto& size : {std::make_pair(720, 1600), std::make_pair(1080, 2400), std::make_pair(1440, 3200)}) {
        const int w = size.first;
        const int h = size.second;
        std::vector<AVFramePtr> ring;
        for (int i = 0; i < 8; ++i)
            ring.push_back(pictureFrame(w, h, i));
        VideoBuffer vb;
        vb.init(false);
        const double mb = (w * h * 1.5) / (1024.0 * 1024.0);

        const Figures shared = measure(vb, ring, frames, VideoBuffer::shareFrame);
        const Figures deep = measure(vb, ring, frames, VideoBuffer::deepCopy);
        std::vector<uint8_t> planes(size_t(w * h * 3 / 2));
        const Figures memcpyOnly = measure(vb, ring, frames, [&](const AVFrame* f) {
            uint8_t* out = planes.data();
            for (int p = 0; p < 3; ++p) {
                const int rows = p == 0 ? h : h / 2;
                const int bytes = p == 0 ? w : w / 2;
                for (int y = 0; y < rows; ++y, out += bytes)
                    std::memcpy(out, f->data[p] + y * f->linesize[p], size_t(bytes));
            }
            return AVFramePtr();
        });
        // The portrait filter, once the phone reported its screen size.
        SettingConfig::getInstance()->deviceSize.store(QSize(w, h));
        Figures filter;
        measure(vb, ring, frames, VideoBuffer::shareFrame, [&](AVFrame* f) { vb.rescaleFrame(f); }, &filter);
        SettingConfig::getInstance()->deviceSize.store(QSize());
        vb.deInit();

        std::printf("%dx%d (%.1f MiB a frame)\n", w, h, mb);
        std::printf("  under the lock, reference (the session)  %8.1f / %8.1f\n", shared.median, shared.p99);
        std::printf("  under the lock, deep copy                %8.1f / %8.1f\n", deep.median, deep.p99);
        std::printf("  baseline: memcpy of the three planes     %8.1f / %8.1f\n", memcpyOnly.median, memcpyOnly.p99);
        std::printf("  portrait filter after the lock           %8.1f / %8.1f\n", filter.median, filter.p99);
    }
    return 0;
}
