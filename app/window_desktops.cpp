#include "app/window_desktops.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef ORVANE_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace orvane {

#ifdef ORVANE_HAVE_XCB
namespace {

    xcb_atom_t atom(xcb_connection_t* connection, const char* name)
    {
        const xcb_intern_atom_cookie_t cookie
            = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        if (!reply)
            return XCB_ATOM_NONE;
        const xcb_atom_t value = reply->atom;
        std::free(reply);
        return value;
    }

    // A request to the window manager about one of our windows, sent to the
    // root window as the hints ask.
    void sendToWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
        std::uint32_t first, std::uint32_t second)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (!screen)
            return;
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        event.data.data32[0] = first;
        event.data.data32[1] = second;
        event.data.data32[2] = 0;
        event.data.data32[3] = 1; // from a normal application
        xcb_send_event(connection, 0, screen->root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
    }

} // namespace
#endif

void setShownOnAllDesktops(QWindow* window, bool allDesktops)
{
#ifdef ORVANE_HAVE_XCB
    if (!window || !window->isVisible())
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(connection, "_NET_WM_STATE_STICKY");
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    if (state != XCB_ATOM_NONE && sticky != XCB_ATOM_NONE)
        sendToWindowManager(connection, id, state, allDesktops ? 1 : 0, sticky); // add : remove
    // All desktops is desktop 0xFFFFFFFF; otherwise the one now shown.
    if (desktop != XCB_ATOM_NONE) {
        std::uint32_t target = 0xFFFFFFFFu;
        if (!allDesktops) {
            target = 0;
            const xcb_atom_t current = atom(connection, "_NET_CURRENT_DESKTOP");
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
            if (current != XCB_ATOM_NONE && screen) {
                const auto cookie
                    = xcb_get_property(connection, 0, screen->root, current, XCB_ATOM_CARDINAL, 0, 1);
                if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
                    if (xcb_get_property_value_length(reply) >= 4)
                        std::memcpy(&target, xcb_get_property_value(reply), 4);
                    std::free(reply);
                }
            }
        }
        sendToWindowManager(connection, id, desktop, target, 0);
    }
    xcb_flush(connection);
#else
    (void)window;
    (void)allDesktops;
#endif
}

void setUtilityWindowType(QWindow* window)
{
#ifdef ORVANE_HAVE_XCB
    if (!window)
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_atom_t type = atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t utility = atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY");
    if (type == XCB_ATOM_NONE || utility == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), type, XCB_ATOM_ATOM,
        32, 1, &utility);
    xcb_flush(connection);
#else
    (void)window;
#endif
}

bool onNativeWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool prefersXWayland(
    const char* waylandDisplay, const char* x11Display, const char* qpaPlatform, bool platformArgument)
{
    const auto set = [](const char* value) { return value && *value; };
    return set(waylandDisplay) && set(x11Display) && !set(qpaPlatform) && !platformArgument;
}

} // namespace orvane
