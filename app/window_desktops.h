#pragma once

class QWindow;

namespace orvane {

// Shows the window on every virtual desktop, or only on the current one,
// where the window manager supports it (X11 window managers that follow
// the extended window manager hints). Elsewhere it does nothing; keeping a
// window above others is the window flag's job.
void setShownOnAllDesktops(QWindow* window, bool allDesktops);

// Marks the window a utility window for X11 window managers, which tiling
// ones (i3, sway through XWayland) float as they float every utility
// window, instead of tiling it to a column of the screen. Window managers
// read the type when the window is mapped: call it after the native window
// exists and before it is shown. Elsewhere it does nothing.
void setUtilityWindowType(QWindow* window);

// Whether windows go to a native Wayland compositor, which places them
// itself and decides which stays on top.
[[nodiscard]] bool onNativeWayland();

// Whether a program started with this environment should ask for X11
// (XWayland) instead of native Wayland: on a Wayland session (waylandDisplay
// set) that also offers an X server (x11Display set), unless the user chose
// a platform (qpaPlatform set, or a -platform argument).
[[nodiscard]] bool prefersXWayland(
    const char* waylandDisplay, const char* x11Display, const char* qpaPlatform, bool platformArgument);

} // namespace orvane
