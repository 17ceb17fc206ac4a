// Renderer benchmark. One raw H.264 stream is decoded with libavcodec as the
// program's decoder opens it (low delay, two slice threads), timing every
// frame; then some of the decoded frames are drawn by VideoRender in a
// window, timing the texture upload, the paint without and with 4x
// multisampling (draw plus the resolve Qt does for multisampled widgets, run
// to completion with glFinish) and a framebuffer grab (what recording costs
// per paint). The pictures drawn with and without multisampling are compared
// pixel by pixel. Times are the best of many frames: the machine is shared.
//   bench_render STREAM.h264 [iterations]

#include "FfmpegPtr.h"
#include "SettingConfig.h"
#include "VideoRender.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QThread>
#include <QVector>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

double ms(qint64 ns) { return ns / 1e6; }

double median(QVector<double> v)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The machine is shared: the best of many runs is the figure least
// disturbed by other work.
double best(const QVector<double>& v)
{
    return v.isEmpty() ? -1 : *std::min_element(v.begin(), v.end());
}

struct Decoded {
    QVector<double> decodeMs; // one per decoded frame
    std::vector<AVFramePtr> kept; // the first frames, for drawing
};

// Decodes the whole stream; keeps the first `keep` frames.
bool decodeStream(const QByteArray& data, int keep, Decoded* out)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContextPtr ctx(avcodec_alloc_context3(codec));
    AVCodecParserContextPtr parser(av_parser_init(AV_CODEC_ID_H264));
    if (!ctx || !parser)
        return false;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    ctx->thread_count = QThread::idealThreadCount() > 2 ? 2 : 1;
    ctx->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return false;
    AVPacketPtr packet = makePacket();
    AVFramePtr frame = makeFrame();
    QElapsedTimer timer;
    auto decodePacket = [&](AVPacket* p) {
        timer.start();
        if (avcodec_send_packet(ctx.get(), p) < 0)
            return;
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            out->decodeMs << ms(timer.nsecsElapsed());
            if (int(out->kept.size()) < keep)
                out->kept.emplace_back(av_frame_clone(frame.get()));
            av_frame_unref(frame.get());
            timer.start();
        }
    };
    const uint8_t* at = reinterpret_cast<const uint8_t*>(data.constData());
    int left = data.size();
    while (left > 0) {
        uint8_t* unit = nullptr;
        int size = 0;
        const int used = av_parser_parse2(parser.get(), ctx.get(), &unit, &size, at, left, AV_NOPTS_VALUE,
                                          AV_NOPTS_VALUE, 0);
        at += used;
        left -= used;
        if (size > 0) {
            packet->data = unit;
            packet->size = size;
            decodePacket(packet.get());
        }
    }
    uint8_t* unit = nullptr;
    int size = 0;
    av_parser_parse2(parser.get(), ctx.get(), &unit, &size, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (size > 0) {
        packet->data = unit;
        packet->size = size;
        decodePacket(packet.get());
    }
    decodePacket(nullptr);
    return !out->kept.empty();
}

// The renderer with a chosen sample count, and a paint that can be timed.
class BenchRender : public VideoRender
{
public:
    BenchRender(int samples, QWidget* parent) : VideoRender(parent), m_samples(samples)
    {
        QSurfaceFormat f = format();
        f.setSamples(samples);
        setFormat(f);
    }

    void upload(const AVFrame* frame)
    {
        setFrameSize(QSize(frame->width, frame->height));
        setFrameData(frame->data[0], frame->data[1], frame->data[2], quint32(frame->linesize[0]),
                     quint32(frame->linesize[1]), quint32(frame->linesize[2]));
        finish();
    }

    // The draw, plus the resolve into a plain framebuffer that Qt does after
    // every paint of a multisampled widget.
    void paintNow()
    {
        makeCurrent();
        paintGL();
        if (m_samples > 0) {
            const QSize fb = size() * devicePixelRatioF();
            if (!m_resolved || m_resolved->size() != fb)
                m_resolved = std::make_unique<QOpenGLFramebufferObject>(fb);
            QOpenGLExtraFunctions* f = context()->extraFunctions();
            f->glBindFramebuffer(GL_READ_FRAMEBUFFER, defaultFramebufferObject());
            f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolved->handle());
            f->glBlitFramebuffer(0, 0, fb.width(), fb.height(), 0, 0, fb.width(), fb.height(), GL_COLOR_BUFFER_BIT,
                                 GL_NEAREST);
        }
        context()->functions()->glFinish();
        doneCurrent();
    }

    void finish()
    {
        makeCurrent();
        context()->functions()->glFinish();
        doneCurrent();
    }

    int actualSamples() const { return context() ? context()->format().samples() : -1; }

private:
    int m_samples;
    std::unique_ptr<QOpenGLFramebufferObject> m_resolved;
};

struct Figures {
    double uploadMs = 0, paintMs = 0, grabMs = 0;
    QImage picture;
};

Figures measure(const std::vector<AVFramePtr>& frames, const QSize& widget, int samples, int iterations)
{
    QWidget window;
    window.resize(widget);
    BenchRender render(samples, &window);
    render.resize(widget);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "window not exposed\n");
    QVector<double> upload, paint, grab;
    QElapsedTimer t;
    for (int i = 0; i < iterations + 5; ++i) {
        const AVFrame* frame = frames[i % frames.size()].get();
        t.start();
        render.upload(frame);
        const double u = ms(t.nsecsElapsed());
        t.start();
        render.paintNow();
        const double p = ms(t.nsecsElapsed());
        t.start();
        const QImage g = render.grabFramebuffer();
        const double gr = ms(t.nsecsElapsed());
        QCoreApplication::processEvents();
        if (i < 5)
            continue; // warm-up
        upload << u;
        paint << p;
        grab << gr;
    }
    Figures f;
    f.uploadMs = best(upload);
    f.paintMs = best(paint);
    f.grabMs = best(grab);
    render.upload(frames[0].get());
    f.picture = render.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    return f;
}

// Pixels whose largest channel difference is above 1, and the largest one.
QPair<int, int> difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return {-1, -1};
    int count = 0, worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                    std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
            worst = std::max(worst, d);
            count += d > 1;
        }
    }
    return {count, worst};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName("SolvaneStudio");
    QApplication app(argc, argv);
    qInstallMessageHandler(quietHandler);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s STREAM.h264 [iterations]\n", argv[0]);
        return 2;
    }
    const int iterations = argc > 2 ? std::max(5, atoi(argv[2])) : 60;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    SettingConfig::getInstance()->setMipmap(0);

    Decoded decoded;
    if (!decodeStream(file.readAll(), 20, &decoded)) {
        std::fprintf(stderr, "cannot decode %s\n", argv[1]);
        return 1;
    }
    const AVFrame* first = decoded.kept.front().get();
    const QSize frame(first->width, first->height);
    const double decodeMs = median(decoded.decodeMs);
    const double decodeBestMs = best(decoded.decodeMs);

    // The video window on a 1920x1080 screen (920 high, the phone's aspect
    // ratio), and the frame at its own size.
    const QSize windowed(920 * frame.width() / frame.height(), 920);
    std::printf("frame %dx%d, %d frames decoded, decode median %.2f ms, best %.2f ms (libavcodec, %d slice threads)\n",
                frame.width(), frame.height(), int(decoded.decodeMs.size()), decodeMs, decodeBestMs,
                QThread::idealThreadCount() > 2 ? 2 : 1);
    std::printf("render figures: best of %d frames; paint = draw (+ resolve) finished with glFinish; grab = "
                "grabFramebuffer (draw + read back)\n",
                iterations);
    std::printf("%-10s %-10s %7s %10s %9s %8s %14s %18s\n", "frame", "widget", "samples", "upload ms", "paint ms",
                "grab ms", "upload+paint", "MSAA pixels diff");
    bool goal = true;
    for (const QSize& widget : {windowed, frame}) {
        const Figures plain = measure(decoded.kept, widget, 0, iterations);
        const Figures msaa = measure(decoded.kept, widget, 4, iterations);
        const QPair<int, int> diff = difference(plain.picture, msaa.picture);
        for (const Figures* f : {&plain, &msaa}) {
            const bool isMsaa = f == &msaa;
            std::printf("%-10s %-10s %7d %10.3f %9.3f %8.3f %14.3f %18s\n",
                        qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())),
                        qPrintable(QStringLiteral("%1x%2").arg(widget.width()).arg(widget.height())), isMsaa ? 4 : 0,
                        f->uploadMs, f->paintMs, f->grabMs, f->uploadMs + f->paintMs,
                        isMsaa ? qPrintable(QStringLiteral("%1 (max %2)").arg(diff.first).arg(diff.second)) : "");
        }
        goal = goal && plain.uploadMs + plain.paintMs < decodeMs / 2;
    }
    std::printf("goal upload+paint (no MSAA) < decode/2 = %.2f ms: %s\n", decodeMs / 2, goal ? "met" : "NOT met");
    return 0;
}
