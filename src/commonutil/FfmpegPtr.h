#pragma once
// Owners for FFmpeg objects: every object the program makes is held by one of
// these from the moment it exists, so no error branch frees anything by hand
// and nothing leaks when a step fails half-way.
//
// Thread: whatever thread owns the object. Each deleter accepts null.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace ffmpeg {

struct FrameDeleter { void operator()(AVFrame* p) const { av_frame_free(&p); } };
struct PacketDeleter { void operator()(AVPacket* p) const { av_packet_free(&p); } };
struct CodecContextDeleter { void operator()(AVCodecContext* p) const { avcodec_free_context(&p); } };
struct ParserDeleter { void operator()(AVCodecParserContext* p) const { av_parser_close(p); } };
struct FilterGraphDeleter { void operator()(AVFilterGraph* p) const { avfilter_graph_free(&p); } };
struct FilterInOutDeleter { void operator()(AVFilterInOut* p) const { avfilter_inout_free(&p); } };
struct SwrDeleter { void operator()(SwrContext* p) const { swr_free(&p); } };
struct SwsDeleter { void operator()(SwsContext* p) const { sws_freeContext(p); } };
// An input context (opened with avformat_open_input).
struct InputFormatDeleter { void operator()(AVFormatContext* p) const { avformat_close_input(&p); } };
// An output context: closes its file when the muxer opened one, then frees it.
struct OutputFormatDeleter {
    void operator()(AVFormatContext* p) const
    {
        if (!p)
            return;
        if (p->oformat && !(p->oformat->flags & AVFMT_NOFILE) && p->pb)
            avio_closep(&p->pb);
        avformat_free_context(p);
    }
};
// A buffer from av_malloc.
struct AvFreeDeleter { void operator()(void* p) const { av_free(p); } };

} // namespace ffmpeg

using AVFramePtr = std::unique_ptr<AVFrame, ffmpeg::FrameDeleter>;
using AVPacketPtr = std::unique_ptr<AVPacket, ffmpeg::PacketDeleter>;
using AVCodecContextPtr = std::unique_ptr<AVCodecContext, ffmpeg::CodecContextDeleter>;
using AVCodecParserContextPtr = std::unique_ptr<AVCodecParserContext, ffmpeg::ParserDeleter>;
using AVFilterGraphPtr = std::unique_ptr<AVFilterGraph, ffmpeg::FilterGraphDeleter>;
using AVFilterInOutPtr = std::unique_ptr<AVFilterInOut, ffmpeg::FilterInOutDeleter>;
using SwrContextPtr = std::unique_ptr<SwrContext, ffmpeg::SwrDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, ffmpeg::SwsDeleter>;
using AVInputFormatContextPtr = std::unique_ptr<AVFormatContext, ffmpeg::InputFormatDeleter>;
using AVOutputFormatContextPtr = std::unique_ptr<AVFormatContext, ffmpeg::OutputFormatDeleter>;
template <typename T>
using AvMallocPtr = std::unique_ptr<T, ffmpeg::AvFreeDeleter>;

// Convenience makers; null when FFmpeg is out of memory.
inline AVFramePtr makeFrame() { return AVFramePtr(av_frame_alloc()); }
inline AVPacketPtr makePacket() { return AVPacketPtr(av_packet_alloc()); }
