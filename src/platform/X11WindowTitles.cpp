/*
 * Lists the titles of the windows now viewable on the default X screen, over a short-lived xcb
 * connection of its own. visibleTitles() takes the window ids from the root window's client list,
 * or from its direct children when that gives none, then asks for each window's state and names in
 * one batch. titleFrom() picks and decodes the name. Replies and the connection are held by
 * unique_ptr, so every return path frees them.
 */
#include "X11WindowTitles.h"

#include <QVector>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct ConnectionCloser
{
    // xcb_connect returns an object even when connecting failed, and that one needs xcb_disconnect
    // too.
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// xcb allocates replies with malloc and leaves freeing to the caller. A null reply is fine, as
// unique_ptr then skips the deleter.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> own(Reply* reply)
{
    return std::unique_ptr<Reply, decltype(&std::free)>(reply, &std::free);
}

// With onlyIfExists the server answers XCB_ATOM_NONE for a name nobody has registered yet, instead
// of creating it.
xcb_atom_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists)
{
    auto reply = own(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray propertyBytes(xcb_get_property_reply_t* reply)
{
    // An absent property has format 0, so it ends here as empty, like one holding 16- or 32-bit
    // items.
    if (!reply || reply->format != 8)
        return QByteArray();
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                      xcb_get_property_value_length(reply));
}

// A title longer than this many 32-bit units is cut anyway.
constexpr uint32_t kTitleUnits = 1024;

} // namespace

// The UTF-8 name wins whenever it has bytes. Text after a first NUL is dropped before the length
// limit applies.
QString X11WindowTitles::titleFrom(const QByteArray& netWmName, const QByteArray& wmName, bool wmNameIsLatin1)
{
    QString title = !netWmName.isEmpty()
        ? QString::fromUtf8(netWmName)
        : (wmNameIsLatin1 ? QString::fromLatin1(wmName) : QString::fromUtf8(wmName));
    const int nul = title.indexOf(QChar(0));
    if (nul >= 0)
        title.truncate(nul);
    return title.left(kMaxTitleLength);
}

// No value means the X server or its screen could not be reached; an empty list means it was
// reached but no viewable window had a title.
std::optional<QStringList> X11WindowTitles::visibleTitles()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::nullopt;
    int screenNumber = 0;
    Connection c(xcb_connect(nullptr, &screenNumber));
    if (!c || xcb_connection_has_error(c.get()))
        return std::nullopt;

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    // xcb can only step through screens: for DISPLAY ":0.1" screenNumber is 1 and one step is
    // made. rem reaches 0 when the number is beyond the last screen.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return std::nullopt;
    const xcb_window_t root = screens.data->root;

    const xcb_atom_t clientList = atom(c.get(), "_NET_CLIENT_LIST", true);
    const xcb_atom_t netWmName = atom(c.get(), "_NET_WM_NAME", false);
    const xcb_atom_t utf8String = atom(c.get(), "UTF8_STRING", false);

    QVector<xcb_window_t> windows;
    if (clientList != XCB_ATOM_NONE) {
        auto reply = own(xcb_get_property_reply(
            c.get(), xcb_get_property(c.get(), 0, root, clientList, XCB_ATOM_WINDOW, 0, 65536), nullptr));
        if (reply && reply->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
            // The length is in bytes and an id takes four: 12 bytes are three windows.
            const int count = xcb_get_property_value_length(reply.get()) / 4;
            windows = QVector<xcb_window_t>(ids, ids + count);
        }
    }
    if (windows.isEmpty()) {
        auto tree = own(xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            // The children lie inside the reply, so they are copied before tree frees it.
            windows = QVector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }

    // Send every request first, then collect the replies: one round trip.
    struct Pending
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t netName;
        xcb_get_property_cookie_t name;
    };
    QVector<Pending> pending;
    pending.reserve(windows.size());
    for (xcb_window_t window : qAsConst(windows)) {
        pending.append({xcb_get_window_attributes(c.get(), window),
                        xcb_get_property(c.get(), 0, window, netWmName, utf8String, 0, kTitleUnits),
                        xcb_get_property(c.get(), 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                         kTitleUnits)});
    }
    QStringList titles;
    for (const Pending& p : qAsConst(pending)) {
        // All three replies are fetched before any window is skipped; one left uncollected would
        // stay queued in the connection.
        auto attributes = own(xcb_get_window_attributes_reply(c.get(), p.attributes, nullptr));
        auto netName = own(xcb_get_property_reply(c.get(), p.netName, nullptr));
        auto name = own(xcb_get_property_reply(c.get(), p.name, nullptr));
        // A window closed since the listing gives no attributes. Viewable means that it and all
        // its ancestors are mapped, so minimised windows usually drop out.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // The STRING type is Latin-1 by X convention; a name of another type is decoded as UTF-8.
        const bool latin1 = name && name->type == XCB_ATOM_STRING;
        const QString title = titleFrom(propertyBytes(netName.get()), propertyBytes(name.get()), latin1);
        if (!title.isEmpty())
            titles.append(title);
    }
    return titles;
}
