/*
 * Hands decoded pictures to the display by swapping two frame pointers, and feeds a side queue for
 * recording. A picture goes from decodingFrame through offerDecodedFrame to consumeRenderedFrame,
 * whose caller copies it and may pass the copy to rescaleFrame. The flag m_consumed, shared under
 * the frame lock, links both ends: it decides what counts as skipped and, in waiting mode, when
 * the decoder may go on. The portrait filter graph is built while a picture is consumed, so
 * rescaleFrame returns its input untouched until then. init must succeed before frames are offered
 * or consumed.
 */
#include "VideoBuffer.h"
#include "MediaLog.h"

#include "FilterGraphLink.h"
#include "SettingConfig.h"

#include <QDebug>
#include <QSize>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
}

namespace {
QSize deviceSize()
{
    return SettingConfig::getInstance()->deviceSize.load();
}

// Recording without sound takes its pictures from this buffer's queue.
bool recordingPictureOnly()
{
    const SettingConfig* settings = SettingConfig::getInstance();
    return settings->isRecording.load() && !settings->isRecordAudio.load();
}

// Strictly narrower than high: 1080x2400 gives 0.45 and counts, a square gives 1.0 and does not.
// The height test keeps an empty frame from dividing by zero.
bool isPortrait(const AVFrame* frame)
{
    return frame->height > 0 && static_cast<float>(frame->width) / static_cast<float>(frame->height) < 1.0f;
}
} // namespace

bool VideoBuffer::hasPicture(const AVFrame* frame)
{
    return frame && frame->width > 0 && frame->height > 0 && frame->data[0];
}

AVFramePtr VideoBuffer::shareFrame(const AVFrame* source)
{
    if (!hasPicture(source))
        return nullptr;
    AVFramePtr shared = makeFrame();
    // A decoded frame is never written again once it is out of the decoder:
    // a new reference to its buffers is as good as a copy. A frame that
    // owns no buffers is copied.
    if (!shared || av_frame_ref(shared.get(), source) < 0)
        return nullptr;
    return shared;
}

AVFramePtr VideoBuffer::deepCopy(const AVFrame* source)
{
    // A frame without a picture (never filled, or emptied) has nothing to copy.
    if (!hasPicture(source))
        return nullptr;
    AVFramePtr copy = makeFrame();
    if (!copy)
        return nullptr;
    copy->width = source->width;
    copy->height = source->height;
    copy->format = source->format;
    // av_frame_get_buffer sizes the planes from the width, height and format set above, so those
    // come first. av_frame_copy moves only the picture data; timestamps, colour range and the like
    // need av_frame_copy_props.
    if (av_frame_get_buffer(copy.get(), 32) < 0 || av_frame_copy(copy.get(), source) < 0
        || av_frame_copy_props(copy.get(), source) < 0)
        return nullptr;
    return copy;
}

VideoBuffer::VideoBuffer() = default;

VideoBuffer::~VideoBuffer()
{
    // Normally deInit and clearRecordFrames have released everything already;
    // this only catches an owner that skipped them.
    deInit();
    clearRecordFrames();
}

bool VideoBuffer::init(bool waitForConsumption)
{
    m_waitForConsumption = waitForConsumption;
    m_decodingFrame = makeFrame();
    m_renderingFrame = makeFrame();
    // Both frames or none: after a failure decodingFrame returns null, which VideoDecoder::push
    // takes as a reason to refuse packets.
    if (!m_decodingFrame || !m_renderingFrame) {
        m_decodingFrame.reset();
        m_renderingFrame.reset();
        m_fpsCounter.stop();
        freeFilter();
        return false;
    }
    // Starting as consumed keeps the first offer from counting a skipped picture or, in waiting
    // mode, from blocking with nothing to wait for.
    m_consumed = true;
    m_interrupted = false;
    m_fpsCounter.start();
    return true;
}

// The record queue is left alone here, so copies already queued can still be taken until
// clearRecordFrames.
void VideoBuffer::deInit()
{
    m_decodingFrame.reset();
    m_renderingFrame.reset();
    m_fpsCounter.stop();
    freeFilter();
}

void VideoBuffer::lock()
{
    m_frameLock.lock();
}

void VideoBuffer::unlock()
{
    m_frameLock.unlock();
}

AVFrame* VideoBuffer::decodingFrame()
{
    return m_decodingFrame.get();
}

AVFrame* VideoBuffer::renderingFrame()
{
    return m_renderingFrame.get();
}

void VideoBuffer::offerDecodedFrame(bool* previousSkipped)
{
    QMutexLocker locker(&m_frameLock);
    if (!m_waitForConsumption) {
        if (m_fpsCounter.isStarted() && !m_consumed)
            m_fpsCounter.addSkippedFrames();
    } else {
        // wait releases the frame lock while it sleeps, which lets the GUI take the picture. The
        // loop tests again after each wake-up because a condition may wake without cause; after
        // interrupt it no longer blocks.
        while (!m_consumed && !m_interrupted)
            m_consumptionCondition.wait(&m_frameLock);
    }
    // Only the pointers change places. The decoder's next picture goes into the frame the GUI had
    // before, so a pointer from consumeRenderedFrame must not be used once the lock is released.
    std::swap(m_decodingFrame, m_renderingFrame);
    // Must be read before the flag is cleared. True means the notice for the earlier picture is
    // still pending, so VideoDecoder::push does not emit another.
    if (previousSkipped)
        *previousSkipped = !m_consumed;
    m_consumed = false;
}

const AVFrame* VideoBuffer::consumeRenderedFrame()
{
    m_consumed = true;
    if (m_fpsCounter.isStarted())
        m_fpsCounter.addRenderedFrames();
    if (m_waitForConsumption)
        m_consumptionCondition.wakeOne();

    const AVFrame* frame = m_renderingFrame.get();
    const bool sizeChanged = frame->width != m_lastFilterWidth && frame->height != m_lastFilterHeight;
    if ((!m_filterBuilt || sizeChanged) && isPortrait(frame)) {
        freeFilter();
        qCDebug(lcMedia, "Scale rending frame.");
        init_filter();
    }

    // This runs with the frame lock held, hence the frame lock is taken before the record lock.
    if (recordingPictureOnly())
        queueRecordFrame(frame);
    return frame;
}

void VideoBuffer::queueRecordFrame(const AVFrame* frame)
{
    // The pixels are copied before the record lock is taken, so the recorder's thread waits only
    // for the short queue work.
    AVFramePtr copy = deepCopy(frame);
    if (!copy)
        return;
    QMutexLocker locker(&m_recordLock);
    // When nothing takes the copies (the recorder reads the renderer's picture
    // instead) the queue would grow by megabytes per frame: keep the newest.
    while (int(m_recordFrames.size()) >= kMaxRecordFrames) {
        m_recordFrames.pop_front();
        ++m_droppedRecordFrames;
    }
    m_recordFrames.push_back(std::move(copy));
}

QByteArray VideoBuffer::portraitFilterDescription(int deviceWidth, int deviceHeight)
{
    if (deviceWidth <= 0 || deviceHeight <= 0)
        return QByteArray();
    const float aspect = static_cast<float>(deviceWidth) / static_cast<float>(deviceHeight);
    // The phone's proportions set the height: 1080x2400 gives an aspect of 0.45, and 480 / 0.45 =
    // 1066.67 is cut to 1066, so the text starts with "scale=480x1066".
    const int scaledHeight = static_cast<int>(static_cast<float>(kPortraitWidth) / aspect);
    return QByteArray("scale=") + QByteArray::number(kPortraitWidth) + "x" + QByteArray::number(scaledHeight)
         + ":flags=lanczos [main]; [main] lutyuv=y=gammaval(1.0) [yuvga];[yuvga] smartblur=1:0:0 [tmp];"
           "[tmp] hqdn3d=6";
}

// Builds buffer source, filter chain and buffer sink for the size and format of the current
// rendering frame, so that frame must already hold a picture. A failure after the graph is
// allocated goes through freeFilter and leaves the buffer without a filter.
bool VideoBuffer::init_filter()
{
    const QSize device = deviceSize();
    if (device.width() == -1 || device.height() == -1)
        return false;
    const AVFrame* frame = m_renderingFrame.get();
    const QByteArray sourceArgs = QString::asprintf("video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                                                    frame->width, frame->height, frame->format, 1, 1, 1, 1)
                                      .toUtf8();
    m_lastFilterWidth = frame->width;
    m_lastFilterHeight = frame->height;

    m_filterGraph.reset(avfilter_graph_alloc());
    if (!m_filterGraph) {
        qCDebug(lcMedia, "avfilter_graph_alloc failed!");
        return false;
    }
    int ret = avfilter_graph_create_filter(&m_filterSource, avfilter_get_by_name("buffer"), "in",
                                           sourceArgs.constData(), nullptr, m_filterGraph.get());
    if (ret < 0) {
        qCDebug(lcMedia).nospace().noquote() << "avfilter_graph_create_filter buffersSrc failed:" << ret;
        freeFilter();
        return false;
    }
    ret = avfilter_graph_create_filter(&m_filterSink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                       m_filterGraph.get());
    if (ret >= 0) {
        // The sink accepts only yuv420p, so FFmpeg must deliver that format whatever the chain
        // works in. AV_PIX_FMT_NONE ends the list.
        const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
        ret = av_opt_set_int_list(m_filterSink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
    }
    if (ret < 0) {
        qCDebug(lcMedia).nospace().noquote() << "avfilter_graph_create_filter bufferSink failed:" << ret;
        freeFilter();
        return false;
    }

    qCDebug(lcMedia).nospace().noquote() << "init_filter scaleHeight:" << device.height() << ",scaleWidth:" << device.width();
    const QByteArray description = portraitFilterDescription(device.width(), device.height());
    qCDebug(lcMedia).nospace().noquote() << "filterStr " << description;

    ret = FilterGraphLink::parseBetween(m_filterGraph.get(), m_filterSource, m_filterSink, description.constData());
    if (ret < 0) {
        qCDebug(lcMedia).nospace().noquote() << "avfilter_graph_parse_ptr  failed:" << ret;
        freeFilter();
        return false;
    }
    // Configuring checks the links and settles the formats between filters; frames can pass only
    // after it.
    ret = avfilter_graph_config(m_filterGraph.get(), nullptr);
    if (ret < 0) {
        qCDebug(lcMedia).nospace().noquote() << "avfilter_graph_config failed:" << ret;
        freeFilter();
        return false;
    }
    // The dump is a string allocated by FFmpeg that the caller must free, hence the owning
    // pointer.
    const AvMallocPtr<char> dump(avfilter_graph_dump(m_filterGraph.get(), nullptr));
    qCDebug(lcMedia).noquote() << dump.get();
    // Set last, so rescaleFrame does not push pictures into a half-built graph.
    m_filterBuilt = true;
    return true;
}

void VideoBuffer::freeFilter()
{
    // Freeing the graph frees the filters it holds.
    m_filterGraph.reset();
    // Both filters went with the graph, so these pointers would otherwise dangle.
    m_filterSink = nullptr;
    m_filterSource = nullptr;
    m_filterBuilt = false;
}

AVFrame* VideoBuffer::rescaleFrame(AVFrame* frame)
{
    if (!frame || !m_filterBuilt || !isPortrait(frame))
        return frame;
    if (!m_filteredFrame)
        m_filteredFrame = makeFrame();
    if (!m_filteredFrame)
        return frame;
    // Keep our reference, so a failed step leaves the picture intact.
    if (av_buffersrc_add_frame_flags(m_filterSource, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
        qCDebug(lcMedia, "av_buffersrc_add_frame() failed!\n");
        return frame;
    }
    if (av_buffersink_get_frame(m_filterSink, m_filteredFrame.get()) < 0) {
        qCDebug(lcMedia, "av_buffersink_get_frame() failed!\n");
        return frame;
    }
    // av_frame_move_ref overwrites its target without releasing it, so the old picture is dropped
    // first or its buffers would leak. The move leaves m_filteredFrame empty, ready for the next
    // call.
    av_frame_unref(frame);
    av_frame_move_ref(frame, m_filteredFrame.get());
    return frame;
}

void VideoBuffer::interrupt()
{
    if (!m_waitForConsumption)
        return;
    QMutexLocker locker(&m_frameLock);
    // Set under the frame lock, so the change cannot slip in between the decoder's test of the
    // flag and its wait, where the wake-up would be lost.
    m_interrupted = true;
    m_consumptionCondition.wakeOne();
}

FPSCounter* VideoBuffer::getFPSCounter()
{
    return &m_fpsCounter;
}

AVFrame* VideoBuffer::takeRecordFrame()
{
    QMutexLocker locker(&m_recordLock);
    if (m_recordFrames.empty())
        return nullptr;
    // release gives up ownership before the empty entry is popped; the caller must free the frame
    // with av_frame_free. An empty queue gives null at once, without waiting.
    AVFrame* frame = m_recordFrames.front().release();
    m_recordFrames.pop_front();
    return frame;
}

void VideoBuffer::clearRecordFrames()
{
    QMutexLocker locker(&m_recordLock);
    m_recordFrames.clear();
}

int VideoBuffer::droppedRecordFrames() const
{
    return m_droppedRecordFrames.load();
}
