// The frame adapter in front of the renderer: limited-range 8-bit 4:2:0
// frames pass through untouched, every other decoder format comes back as
// limited-range yuv420p equal to swscale's own conversion and to the range
// arithmetic (16..235 luma, 16..240 chroma).

#include "FfmpegPtr.h"
#include "RenderFrameConvert.h"

#include <QtTest>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace {

// A frame of `format` whose first plane ramps across its width, so every
// column differs; planes are written sample by sample as 8 or 16 bits.
AVFramePtr testFrame(AVPixelFormat format, int width, int height, AVColorRange range)
{
    AVFramePtr frame = makeFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->color_range = range;
    // Format and size must be set before this call, because libavutil lays out the planes from
    // them. Alignment 0 lets it choose the row width, so linesize may exceed the picture width and
    // rows below are addressed through linesize.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    const bool wide = desc->comp[0].depth > 8;
    const int maxValue = (1 << desc->comp[0].depth) - 1;
    for (int c = 0; c < desc->nb_components; ++c) {
        const AVComponentDescriptor& comp = desc->comp[c];
        // AV_CEIL_RSHIFT rounds up, so 481 luma columns get 241 chroma columns. For yuv422p the
        // vertical shift is 0 and chroma keeps the full height.
        const int w = c == 0 ? width : AV_CEIL_RSHIFT(width, desc->log2_chroma_w);
        const int h = c == 0 ? height : AV_CEIL_RSHIFT(height, desc->log2_chroma_h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // With 256 columns and 8 bits the luma value equals x, which rangeArithmetic
                // relies on; std::max keeps a one-column frame from dividing by zero. Chroma
                // depends on column, row and component: the first sample is 1850 % 256 = 58 for
                // component 1 and 3700 % 256 = 116 for component 2, so swapped chroma planes show
                // up.
                const int value = c == 0 ? (x * maxValue) / std::max(1, w - 1) : ((x + 3 * y + c * 50) * 37) % (maxValue + 1);
                uint8_t* row = frame->data[comp.plane] + y * frame->linesize[comp.plane];
                // Step and offset are in bytes here, so one loop fills planar and interleaved
                // layouts alike: in NV12 both chroma components sit in plane 1 with a step of 2
                // and offsets 0 and 1.
                uint8_t* at = row + x * comp.step + comp.offset;
                if (wide)
                    *reinterpret_cast<uint16_t*>(at) = uint16_t(value << comp.shift);
                else
                    *at = uint8_t(value);
            }
    }
    return frame;
}

// swscale's own conversion of the same frame into limited-range yuv420p.
AVFramePtr swscaleReference(const AVFrame* src, bool fullRange)
{
    AVFramePtr dst = makeFrame();
    dst->format = AV_PIX_FMT_YUV420P;
    dst->width = src->width;
    dst->height = src->height;
    av_frame_get_buffer(dst.get(), 0);
    SwsContextPtr sws(sws_alloc_context());
    // The context reads its options when it is initialised, so all of them have to be set before
    // sws_init_context.
    av_opt_set_int(sws.get(), "srcw", src->width, 0);
    av_opt_set_int(sws.get(), "srch", src->height, 0);
    av_opt_set_int(sws.get(), "src_format", src->format, 0);
    av_opt_set_int(sws.get(), "dstw", src->width, 0);
    av_opt_set_int(sws.get(), "dsth", src->height, 0);
    av_opt_set_int(sws.get(), "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(sws.get(), "sws_flags", SWS_BICUBIC, 0);
    // The caller decides the source range; the frame's own tag is not read here. From full range
    // to the limited range set below, luma 255 becomes 235.
    av_opt_set_int(sws.get(), "src_range", fullRange ? 1 : 0, 0);
    av_opt_set_int(sws.get(), "dst_range", 0, 0);
    if (sws_init_context(sws.get(), nullptr, nullptr) < 0)
        return nullptr;
    sws_scale(sws.get(), src->data, src->linesize, 0, src->height, dst->data, dst->linesize);
    return dst;
}

// Returns the largest sample difference in one plane, 0 when they are equal. Both frames must be
// 8-bit planar 4:2:0, and b at least as large as a. Each row is found through its own frame's
// linesize, so padding is never compared.
int planeDifference(const AVFrame* a, const AVFrame* b, int plane)
{
    const int w = plane == 0 ? a->width : (a->width + 1) / 2;
    const int h = plane == 0 ? a->height : (a->height + 1) / 2;
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worst = std::max(worst, std::abs(int(a->data[plane][y * a->linesize[plane] + x]) -
                                             int(b->data[plane][y * b->linesize[plane] + x])));
    return worst;
}

} // namespace

// QtTest feeds a slot the rows of the slot that has the same name plus _data. Each test creates
// its own converter, so no state passes from one to the next.
class TestRenderFrameConvert : public QObject
{
    Q_OBJECT
private slots:
    void passesDrawableFramesThrough();
    void converts_data();
    void converts();
    void rangeArithmetic_data();
    void rangeArithmetic();
    void followsSizeAndFormatChanges();
    void refusesWhatItCannotConvert();
};

void TestRenderFrameConvert::passesDrawableFramesThrough()
{
    RenderFrameConvert convert;
    for (AVColorRange range : {AVCOL_RANGE_UNSPECIFIED, AVCOL_RANGE_MPEG}) {
        AVFramePtr frame = testFrame(AV_PIX_FMT_YUV420P, 481, 853, range);
        QVERIFY(RenderFrameConvert::isDrawable(frame.get()));
        // Comparing pointers shows that the caller's own frame comes back and no copy is made.
        QCOMPARE(convert.prepare(frame.get()), frame.get());
    }
    // Rows narrower than the picture, or upside-down ones, are not drawable
    // as they are.
    AVFramePtr frame = testFrame(AV_PIX_FMT_YUV420P, 64, 64, AVCOL_RANGE_MPEG);
    // A row of 64 pixels needs 32 chroma bytes, so 31 is one short.
    frame->linesize[1] = 31;
    QVERIFY(!RenderFrameConvert::isDrawable(frame.get()));
    frame = testFrame(AV_PIX_FMT_YUV420P, 64, 64, AVCOL_RANGE_MPEG);
    // data[0] moves to row 63 and the stride turns negative, which describes the same memory from
    // the bottom up. The frame's buffer reference still owns that memory, so freeing is not
    // affected.
    frame->data[0] += frame->linesize[0] * 63;
    frame->linesize[0] = -frame->linesize[0];
    QVERIFY(!RenderFrameConvert::isDrawable(frame.get()));
    QVERIFY(!RenderFrameConvert::isDrawable(nullptr));
}

void TestRenderFrameConvert::converts_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("range");
    QTest::addColumn<QSize>("size");
    QTest::newRow("yuvj420p") << int(AV_PIX_FMT_YUVJ420P) << int(AVCOL_RANGE_JPEG) << QSize(720, 1600);
    QTest::newRow("yuv420p tagged full range") << int(AV_PIX_FMT_YUV420P) << int(AVCOL_RANGE_JPEG) << QSize(480, 853);
    QTest::newRow("yuv420p10le") << int(AV_PIX_FMT_YUV420P10LE) << int(AVCOL_RANGE_MPEG) << QSize(720, 1600);
    QTest::newRow("yuv420p10le full range") << int(AV_PIX_FMT_YUV420P10LE) << int(AVCOL_RANGE_JPEG) << QSize(480, 853);
    QTest::newRow("yuvj420p odd size") << int(AV_PIX_FMT_YUVJ420P) << int(AVCOL_RANGE_JPEG) << QSize(481, 853);
    QTest::newRow("yuv420p10le odd size") << int(AV_PIX_FMT_YUV420P10LE) << int(AVCOL_RANGE_MPEG) << QSize(481, 853);
    QTest::newRow("nv12") << int(AV_PIX_FMT_NV12) << int(AVCOL_RANGE_MPEG) << QSize(720, 1600);
    QTest::newRow("yuv422p") << int(AV_PIX_FMT_YUV422P) << int(AVCOL_RANGE_MPEG) << QSize(480, 854);
}

void TestRenderFrameConvert::converts()
{
    QFETCH(int, format);
    QFETCH(int, range);
    QFETCH(QSize, size);
    AVFramePtr frame = testFrame(AVPixelFormat(format), size.width(), size.height(), AVColorRange(range));
    QVERIFY(frame);
    // A row whose frame could be drawn as it is would come back unconverted and prove nothing
    // about the conversion.
    QVERIFY(!RenderFrameConvert::isDrawable(frame.get()));
    RenderFrameConvert convert;
    const AVFrame* out = convert.prepare(frame.get());
    QVERIFY(out);
    QVERIFY(out != frame.get());
    QCOMPARE(out->format, int(AV_PIX_FMT_YUV420P));
    QCOMPARE(QSize(out->width, out->height), size);
    QVERIFY(RenderFrameConvert::isDrawable(out));

    // The yuvj420p format means full range by itself, whatever the range tag says.
    const bool full = format == AV_PIX_FMT_YUVJ420P || range == AVCOL_RANGE_JPEG;
    AVFramePtr reference = swscaleReference(frame.get(), full);
    QVERIFY(reference);
    for (int plane = 0; plane < 3; ++plane)
        QCOMPARE(planeDifference(out, reference.get(), plane), 0);
}

void TestRenderFrameConvert::rangeArithmetic_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("darkest");
    QTest::addColumn<int>("brightest");
    // The luma ramp runs over the whole range of the source format.
    QTest::newRow("full-range 8 bit") << int(AV_PIX_FMT_YUVJ420P) << int(AVCOL_RANGE_JPEG) << 16 << 235;
    // Full-range 0 maps to 16 and 255 maps to 16 + 219 = 235.
    QTest::newRow("tagged full-range 8 bit") << int(AV_PIX_FMT_YUV420P) << int(AVCOL_RANGE_JPEG) << 16 << 235;
    // A limited-range 10-bit ramp 0..1023 keeps its codes, divided by 4.
    QTest::newRow("limited 10 bit") << int(AV_PIX_FMT_YUV420P10LE) << int(AVCOL_RANGE_MPEG) << 0 << 255;
    QTest::newRow("full-range 10 bit") << int(AV_PIX_FMT_YUV420P10LE) << int(AVCOL_RANGE_JPEG) << 16 << 235;
}

void TestRenderFrameConvert::rangeArithmetic()
{
    QFETCH(int, format);
    QFETCH(int, range);
    QFETCH(int, darkest);
    QFETCH(int, brightest);
    // At 256 columns, columns 0 and 255 hold the ends of the ramp. Column 128 of a full-range
    // 8-bit frame becomes 16 + 128 * 219 / 255, about 126, against a midpoint of 125 from the
    // integer division below.
    AVFramePtr frame = testFrame(AVPixelFormat(format), 256, 64, AVColorRange(range));
    RenderFrameConvert convert;
    const AVFrame* out = convert.prepare(frame.get());
    QVERIFY(out);
    const uint8_t* row = out->data[0] + 32 * out->linesize[0];
    QVERIFY2(std::abs(row[0] - darkest) <= 1, qPrintable(QString::number(row[0])));
    QVERIFY2(std::abs(row[255] - brightest) <= 1, qPrintable(QString::number(row[255])));
    // Mid grey stays mid grey.
    QVERIFY(std::abs(row[128] - (darkest + brightest) / 2) <= 2);
}

void TestRenderFrameConvert::followsSizeAndFormatChanges()
{
    RenderFrameConvert convert;
    AVFramePtr a = testFrame(AV_PIX_FMT_YUVJ420P, 320, 640, AVCOL_RANGE_JPEG);
    AVFramePtr b = testFrame(AV_PIX_FMT_YUVJ420P, 640, 320, AVCOL_RANGE_JPEG);
    AVFramePtr c = testFrame(AV_PIX_FMT_YUV420P10LE, 640, 320, AVCOL_RANGE_MPEG);
    AVFramePtr d = testFrame(AV_PIX_FMT_YUV420P, 640, 320, AVCOL_RANGE_MPEG);
    // The order matters: a to b swaps the sides at the same format, b to c changes format and
    // range at the same size, and d passes through between two conversions. A converter that kept
    // a stale context or output frame would fail at one of these steps.
    for (AVFrame* f : {a.get(), b.get(), c.get(), a.get(), d.get(), b.get()}) {
        const AVFrame* out = convert.prepare(f);
        QVERIFY(out);
        QCOMPARE(QSize(out->width, out->height), QSize(f->width, f->height));
        if (f == d.get()) {
            QCOMPARE(out, f);
            continue;
        }
        AVFramePtr reference = swscaleReference(f, RenderFrameConvert::isFullRange(f));
        for (int plane = 0; plane < 3; ++plane)
            QCOMPARE(planeDifference(out, reference.get(), plane), 0);
    }
}

void TestRenderFrameConvert::refusesWhatItCannotConvert()
{
    RenderFrameConvert convert;
    QVERIFY(!convert.prepare(nullptr));
    AVFramePtr empty = makeFrame();
    QVERIFY(!convert.prepare(empty.get()));
    // A hardware surface holds no picture in memory.
    AVFramePtr hw = makeFrame();
    hw->format = AV_PIX_FMT_VAAPI;
    hw->width = 64;
    hw->height = 64;
    uint8_t dummy = 0;
    // Both pointers are set so that the refusal cannot come from a missing plane. The frame has no
    // buffer reference, so the local variable is never freed through it.
    hw->data[0] = hw->data[3] = &dummy;
    // ignoreMessage also fails the test when the warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot draw frames in"));
    QVERIFY(!convert.prepare(hw.get()));
    // The next good frame is converted again.
    AVFramePtr good = testFrame(AV_PIX_FMT_YUVJ420P, 64, 64, AVCOL_RANGE_JPEG);
    // A refusal must leave the converter usable.
    QVERIFY(convert.prepare(good.get()));
}

QTEST_MAIN(TestRenderFrameConvert)
#include "tst_renderframeconvert.moc"
