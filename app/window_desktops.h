#pragma once

class QWindow;

namespace orvane {

// Shows the window on every virtual desktop, or only on the current one,
// where the window manager supports it (X11 window managers that follow
// the extended window manager hints). Elsewhere it does nothing; keeping a
// window above others is the window flag's job.
void setShownOnAllDesktops(QWindow* window, bool allDesktops);

} // namespace orvane
