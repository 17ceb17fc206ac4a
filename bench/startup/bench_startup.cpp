// Measures how long programs take from their start to their window mapped on
// the X server: the program is spawned, and the clock stops at the first
// MapNotify (on the root window's children) of a window carrying the given
// title. The program is then ended with SIGTERM and the next run begins.
//
//   bench_startup RUNS TITLE PROGRAM [TITLE PROGRAM ...]
// Runs alternate between the programs so a machine that gets busier slows
// all of them alike. Prints per program the median and the spread, and each
// program's median over the first's.
//
// Needs $DISPLAY with no window manager (top-level windows stay children of
// the root window).

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

std::string property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop)
{
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string s;
    if (r && xcb_get_property_value_length(r) > 0)
        s.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    free(r);
    return s;
}

// Milliseconds from spawn to the titled window's map; negative on failure.
double measure(xcb_connection_t* c, xcb_atom_t netWmName, const std::string& title, const char* program)
{
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    // The programs' log lines would only slow the terminal down.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const char* errors = std::getenv("BENCH_STARTUP_STDERR");
    posix_spawn_file_actions_addopen(&quiet, 2, errors ? errors : "/dev/null", O_WRONLY | O_CREAT | O_APPEND, 0600);
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, program, &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    double ms = -1;
    const Clock::time_point deadline = start + std::chrono::seconds(30);
    while (Clock::now() < deadline && ms < 0) {
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            if (xcb_connection_has_error(c))
                break;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::fprintf(stderr, "%s ended by itself (status %d) before its window showed\n", program, status);
                return -1;
            }
            usleep(200);
            continue;
        }
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const Clock::time_point mapped = Clock::now();
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
            const std::string name = property(c, map->window, netWmName);
            const std::string wmName = property(c, map->window, XCB_ATOM_WM_NAME);
            if (name == title || wmName == title)
                ms = std::chrono::duration<double, std::milli>(mapped - start).count();
        }
        free(e);
    }
    int status = 0;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    // Let the server forget the window before the next run.
    xcb_flush(c);
    while (xcb_generic_event_t* e = xcb_poll_for_event(c))
        free(e);
    usleep(100 * 1000);
    while (xcb_generic_event_t* e = xcb_poll_for_event(c))
        free(e);
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: %s RUNS TITLE PROGRAM [TITLE PROGRAM ...]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    struct Program {
        std::string title;
        const char* path;
        std::vector<double> ms;
    };
    std::vector<Program> programs;
    for (int i = 2; i + 1 < argc; i += 2)
        programs.push_back({argv[i], argv[i + 1], {}});

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");

    // One run each first, not counted: the files the programs read come
    // into the page cache.
    for (Program& p : programs)
        measure(c, netWmName, p.title, p.path);
    for (int r = 0; r < runs; ++r)
        for (Program& p : programs) {
            const double ms = measure(c, netWmName, p.title, p.path);
            if (ms < 0) {
                std::fprintf(stderr, "%s: no window titled \"%s\"\n", p.path, p.title.c_str());
                return 1;
            }
            p.ms.push_back(ms);
        }

    std::printf("%-26s %10s %10s %10s %8s\n", "program", "median ms", "min ms", "max ms", "ratio");
    double base = 0;
    for (Program& p : programs) {
        std::sort(p.ms.begin(), p.ms.end());
        const double median = p.ms[p.ms.size() / 2];
        if (base == 0)
            base = median;
        const char* slash = std::strrchr(p.path, '/');
        std::printf("%-26s %10.1f %10.1f %10.1f %8.2f\n", slash ? slash + 1 : p.path, median, p.ms.front(),
                    p.ms.back(), median / base);
    }
    xcb_disconnect(c);
    return 0;
}
