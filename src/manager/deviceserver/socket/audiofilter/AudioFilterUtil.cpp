/*
 * Equalizes 16-bit stereo chunks in place through an FFmpeg filter graph. init() turns the
 * settings, or a given description, into a graph that runs from a buffer source through the
 * described filters to a buffer sink. processPcmData() then copies each chunk into a frame, pushes
 * it into the source and copies what the sink yields back over the chunk. One frame object serves
 * both directions, so it has to be emptied between uses. With an empty description or a failed
 * setup no graph exists and chunks pass unchanged.
 */
#include "AudioFilterUtil.h"
#include "MediaLog.h"

#include "FfmpegPtr.h"
#include "FilterGraphLink.h"
#include "SettingConfig.h"

#include <QDebug>

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace {
const char* const kPreset1 =
    "equalizer=f=4000:width_type=q:width=1.43:g=10,"
    "equalizer=f=8000:width_type=q:width=1.43:g=10,"
    "aformat=sample_fmts=s16:channel_layouts=stereo";
const char* const kPreset2 =
    "equalizer=f=4000:width_type=q:width=1.43:g=15,"
    "equalizer=f=8000:width_type=q:width=1.43:g=15,"
    "aformat=sample_fmts=s16:channel_layouts=stereo";
const char* const kBand = "equalizer=f=%1:width_type=q:width=1.43:g=%2,";
// Converts the filters' output back to interleaved 16-bit stereo, the layout that the copy back
// into the caller's chunk relies on.
const char* const kTail = "aformat=sample_fmts=s16:channel_layouts=stereo";
constexpr int kBytesPerFrame = 4; // s16 x 2 channels
} // namespace

AudioFilterUtil::AudioFilterUtil() = default;

AudioFilterUtil::~AudioFilterUtil()
{
    release();
}

void AudioFilterUtil::init()
{
    // The settings are read only here, so changed gains or presets take effect at the next init().
    init(convertToFilterDesStr());
}

void AudioFilterUtil::init(const QString& description)
{
    release();
    // A new graph starts its own timeline, so timestamps begin again at zero.
    m_nextPts = 0;
    m_frame = makeFrame();
    if (!m_frame)
        qCDebug(lcMedia) << "AudioFilterUtil::init av_frame_alloc failed ";
    m_description = description;
    // No filters are wanted: the graph stays null and processPcmData() leaves the sound alone.
    if (m_description.isEmpty())
        return;
    AVFilterGraph* graph = nullptr;
    const int built = init_filter_graph(&graph, &m_source, &m_sink);
    // On failure graph is still null, which is what processPcmData() tests. The source and sink
    // pointers are only borrowed from the graph.
    m_graph.reset(graph);
    if (built < 0)
        qCDebug(lcMedia) << "AudioFilterUtil::init init_filter_graph failed ";
}

QString AudioFilterUtil::convertToFilterDesStr() const
{
    SettingConfig* config = SettingConfig::getInstance();
    float gains[kBandCount];
    for (int i = 0; i < kBandCount; ++i)
        gains[i] = config->eqGains[i];
    const QString text = describe(config->audioEffectPreset, gains);
    qCDebug(lcMedia) << "convertToFilterDesStr allDesStr " << text;
    return text;
}

QString AudioFilterUtil::describe(int preset, const float* gains)
{
    // Presets 1 and 2 ignore the individual gains; other values build the text from them.
    if (preset == 1)
        return QString::fromLatin1(kPreset1);
    if (preset == 2)
        return QString::fromLatin1(kPreset2);
    QString text;
    double centre = 31.25;
    // Each band's centre is twice the one before: 31.25, 62.5, 125 Hz and so on. The doubling sits
    // in the loop header so that a skipped band still advances it.
    for (int i = 0; i < kBandCount; ++i, centre *= 2) {
        // A flat band needs no filter. With only the third gain set, to 6, the text is one
        // equalizer at f=125 with g=6, followed by the tail.
        if (gains[i] == 0.0f)
            continue;
        text += QString::fromLatin1(kBand)
                    .arg(QString::number(centre, 'g', 6),
                         QString::number(double(gains[i]), 'g', 6));
    }
    // Every band ends in a comma, so the tail completes the chain. When all gains are zero the
    // text stays empty and no graph is built.
    if (!text.isEmpty())
        text += QString::fromLatin1(kTail);
    return text;
}

// Builds the graph in a local owner and writes the three outputs only after every step has
// succeeded. An early return therefore frees the graph together with its filters and leaves the
// caller's pointers as they were.
int AudioFilterUtil::init_filter_graph(AVFilterGraph** graphOut, AVFilterContext** sourceOut,
                                       AVFilterContext** sinkOut)
{
    const AVFilter* abuffer = avfilter_get_by_name("abuffer");
    if (!abuffer) {
        fprintf(stderr, "Could not find the abuffer filter.\n");
        return AVERROR_FILTER_NOT_FOUND;
    }
    AVFilterGraphPtr graph(avfilter_graph_alloc());
    if (!graph) {
        fprintf(stderr, "Unable to create filter graph.\n");
        return AVERROR(ENOMEM);
    }
    AVFilterContext* source = avfilter_graph_alloc_filter(graph.get(), abuffer, "src");
    if (!source) {
        fprintf(stderr, "Could not allocate the abuffer instance.\n");
        return AVERROR(ENOMEM);
    }
    // The filter is allocated but not yet initialized; its input format has to be set before
    // avfilter_init_str(), which uses these options.
    av_opt_set(source, "channel_layout", "stereo", AV_OPT_SEARCH_CHILDREN);
    av_opt_set(source, "sample_fmt", av_get_sample_fmt_name(AV_SAMPLE_FMT_S16), AV_OPT_SEARCH_CHILDREN);
    // One time unit is one sample frame, so the timestamps in processPcmData() can simply count
    // samples.
    av_opt_set_q(source, "time_base", AVRational{1, kSampleRate}, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_int(source, "sample_rate", kSampleRate, AV_OPT_SEARCH_CHILDREN);
    int err = avfilter_init_str(source, nullptr);
    if (err < 0) {
        fprintf(stderr, "Could not initialize the abuffer filter.\n");
        return err;
    }
    const AVFilter* abuffersink = avfilter_get_by_name("abuffersink");
    if (!abuffersink) {
        fprintf(stderr, "Could not find the abuffersink filter.\n");
        return AVERROR_FILTER_NOT_FOUND;
    }
    AVFilterContext* sink = avfilter_graph_alloc_filter(graph.get(), abuffersink, "sink");
    if (!sink) {
        fprintf(stderr, "Could not allocate the abuffersink instance.\n");
        return AVERROR(ENOMEM);
    }
    err = avfilter_init_str(sink, nullptr);
    if (err < 0) {
        fprintf(stderr, "Could not initialize the abuffersink instance.\n");
        return err;
    }

    qCDebug(lcMedia) << " avfilter_graph_parse_ptr filter_equalizer_str " << m_description;
    const QByteArray text = m_description.toUtf8();
    err = FilterGraphLink::parseBetween(graph.get(), source, sink, text.constData());
    if (err < 0) {
        printf("Filter: failed to call avfilter_graph_parse_ptr\n");
        fflush(stdout);
        return -1;
    }
    // Checks the links and settles the formats between the filters, so it must follow the parsing
    // and precede the first frame.
    err = avfilter_graph_config(graph.get(), nullptr);
    if (err < 0) {
        av_log(nullptr, AV_LOG_ERROR, "Error configuring the filter graph\n");
        return err;
    }
    *graphOut = graph.release();
    *sourceOut = source;
    *sinkOut = sink;
    return 0;
}

void AudioFilterUtil::processPcmData(char* data, int len)
{
    if (m_description.isEmpty() || !m_graph || !m_frame || !data || len < kBytesPerFrame)
        return;
    // A 4096-byte chunk gives 1024 sample frames. One to three bytes left over at the end are not
    // filtered.
    const int samples = len / kBytesPerFrame;
    // Unreferencing the frame resets its fields, so the format is filled in again for each chunk,
    // before av_frame_get_buffer() uses it to size the buffer.
    m_frame->sample_rate = kSampleRate;
    m_frame->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_uninit(&m_frame->ch_layout);
    av_channel_layout_default(&m_frame->ch_layout, 2);
    m_frame->nb_samples = samples;
    m_frame->pts = m_nextPts;
    // Chunks of 1024 sample frames are stamped 0, 1024, 2048, which keeps the graph's timeline
    // continuous.
    m_nextPts += samples;
    if (av_frame_get_buffer(m_frame.get(), 0) < 0) {
        qCDebug(lcMedia) << "AudioFilterUtil::processPcmData get_input failed ";
        av_frame_unref(m_frame.get());
        return;
    }
    memcpy(m_frame->data[0], data, size_t(samples) * kBytesPerFrame);
    // On success the source takes over the frame's data and resets the frame, leaving it free to
    // receive output below. On failure the data is still ours and must be unreferenced.
    if (av_buffersrc_add_frame(m_source, m_frame.get()) < 0) {
        av_frame_unref(m_frame.get());
        qCDebug(lcMedia) << "AudioFilterUtil::processPcmData get_input failed ";
        return;
    }
    // Ends when the sink has no more output or reports an error. If it yields nothing for this
    // chunk, the caller's samples stay unfiltered.
    while (av_buffersink_get_frame(m_sink, m_frame.get()) >= 0) {
        // The sink frame may hold fewer samples than the chunk; never read past it.
        const int bytes = std::min(len, m_frame->nb_samples * kBytesPerFrame);
        if (m_frame->data[0] && bytes > 0)
            memcpy(data, m_frame->data[0], size_t(bytes));
        // Drops the sink's buffer before the frame is used again; otherwise its reference would
        // leak.
        av_frame_unref(m_frame.get());
    }
}

// Can be called repeatedly: init() uses it to clear an earlier setup and the destructor to finish.
// The borrowed filter pointers are cleared because they die with the graph.
void AudioFilterUtil::release()
{
    // The graph owns the two filters.
    m_graph.reset();
    m_source = nullptr;
    m_sink = nullptr;
    m_frame.reset();
}
