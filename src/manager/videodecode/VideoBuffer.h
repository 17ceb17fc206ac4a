#pragma once
// Exchange point for decoded pictures: the decoder writes into one frame, the
// GUI takes the other; the two are swapped under the frame lock, so decoding
// never waits for the screen and the screen always gets the newest picture.
// Frames overwritten before the GUI took them count as skipped. Also holds the
// portrait filter (shrinks portrait pictures to 480 pixels wide) and a bounded
// queue of frame copies for the recorder.
//
// Threads: decodingFrame/offerDecodedFrame on the decoder's thread;
// consumeRenderedFrame (frame lock held by the caller) and rescaleFrame on the
// GUI thread; takeRecordFrame on the recorder's thread. Lock order: frame lock
// before record lock, never the other way.
// Ownership: owns both frames, the filter graph and the queued record frames;
// a frame returned by takeRecordFrame belongs to the caller.

#include "FPSCounter.h"
#include "FfmpegPtr.h"

#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <deque>


class VideoBuffer
{
public:
    // Copies waiting for the recorder; beyond this the oldest is dropped
    // (16 frames of 1080x2400 are about 62 MB).
    static constexpr int kMaxRecordFrames = 16;
    // Width the portrait filter scales to, in pixels.
    static constexpr int kPortraitWidth = 480;

    VideoBuffer();
    virtual ~VideoBuffer();

    bool init(bool waitForConsumption);
    void deInit();

    void lock();
    void unlock();

    AVFrame* decodingFrame();
    // Caller holds the frame lock.
    AVFrame* renderingFrame();

    // Decoder thread, after a frame was decoded into decodingFrame().
    // *previousSkipped: the GUI had not taken the previous frame.
    void offerDecodedFrame(bool* previousSkipped);
    // GUI thread, frame lock held by the caller; the caller copies the frame
    // before it unlocks.
    const AVFrame* consumeRenderedFrame();
    // GUI thread, on the caller's own copy: portrait frames come back scaled
    // and smoothed; anything else (or a failed filter step) comes back as it was.
    AVFrame* rescaleFrame(AVFrame* frame);

    void interrupt();
    FPSCounter* getFPSCounter();

    AVFrame* takeRecordFrame();
    void clearRecordFrames();
    // Record copies dropped because the queue was full.
    int droppedRecordFrames() const;

    // Text of the portrait filter for a phone screen of deviceWidth x
    // deviceHeight (short side first); empty when the size is not known.
    static QByteArray portraitFilterDescription(int deviceWidth, int deviceHeight);
    // A new frame of the same size and format with its own 32-byte aligned
    // buffers, picture and properties copied; null for a frame that holds no
    // picture (null, a side of 0 or less, no data) or when a step fails.
    static AVFramePtr deepCopy(const AVFrame* source);
    // A new frame holding its own reference to the source's picture (no
    // bytes copied when the source's buffers are reference counted, as the
    // decoder's are); null as for deepCopy.
    static AVFramePtr shareFrame(const AVFrame* source);
    static bool hasPicture(const AVFrame* frame);
    bool isFilterBuilt() const { return m_filterBuilt; }

private:
    bool init_filter();
    void freeFilter();
    void queueRecordFrame(const AVFrame* frame);

    AVFramePtr m_decodingFrame;
    AVFramePtr m_renderingFrame;
    QMutex m_frameLock;
    bool m_consumed = true;
    FPSCounter m_fpsCounter;
    bool m_waitForConsumption = false;
    QWaitCondition m_consumptionCondition;
    bool m_interrupted = false;

    AVFilterContext* m_filterSink = nullptr;
    AVFilterContext* m_filterSource = nullptr;
    AVFilterGraphPtr m_filterGraph; // owns the two filters above
    bool m_filterBuilt = false;
    int m_lastFilterWidth = 0;
    int m_lastFilterHeight = 0;
    AVFramePtr m_filteredFrame;

    std::deque<AVFramePtr> m_recordFrames;
    QMutex m_recordLock;
    std::atomic<int> m_droppedRecordFrames{0};
};
