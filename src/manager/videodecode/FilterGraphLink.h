#pragma once
// FilterGraphLink: parses a filter description into a graph between a source
// filter and a sink filter that are already in it ("in" feeds the chain's
// first input, the last output goes to "out"), so every filter graph is wired
// the same way.
//
// Thread: any; it only touches the graph it is given.
// Ownership: the graph, source and sink stay the caller's; on failure the
// caller frees the graph as before.

struct AVFilterGraph;
struct AVFilterContext;

class FilterGraphLink
{
public:
    // Returns FFmpeg's result of parsing description: 0 or more on success, a
    // negative error (AVERROR(ENOMEM) also when the two ends cannot be made).
    static int parseBetween(AVFilterGraph* graph, AVFilterContext* source, AVFilterContext* sink,
                            const char* description);
};
