/*
 * Wires a textual filter chain between two filters already in a graph, using FFmpeg's lists of
 * open ends.
 */
#include "FilterGraphLink.h"

#include "FfmpegPtr.h"

#include <cstdint>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/mem.h>
}

int FilterGraphLink::parseBetween(AVFilterGraph* graph, AVFilterContext* source, AVFilterContext* sink,
                                  const char* description)
{
    AVFilterInOutPtr outputs(avfilter_inout_alloc());
    AVFilterInOutPtr inputs(avfilter_inout_alloc());
    if (!outputs || !inputs)
        return AVERROR(ENOMEM);
    // The lists are named from the outside: the source's output pad feeds the chain's "in", and
    // the sink's input pad receives its "out". The names are duplicated because freeing a list
    // also frees its names.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    outputs->pad_idx = 0;
    outputs->next = nullptr;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    inputs->pad_idx = 0;
    inputs->next = nullptr;

    // The parser takes both lists and hands back what it did not link.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    const int ret = avfilter_graph_parse_ptr(graph, description, &in, &out, nullptr);
    inputs.reset(in);
    outputs.reset(out);
    return ret;
}
