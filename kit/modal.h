// Focus after modal windows: when a modal window of the program closes, the window under it
// becomes active again (the next modal window still open, else the main window), as desktops
// with owned windows do. Without it the window manager may leave no window of the program
// active, and tooltips show only while one is.
#pragma once

class QWidget;

namespace kit {

// Watches every modal window of the application from now on; `main` is activated when the last
// one closes. Lives as long as `main`.
void ReturnFocusAfterModals(QWidget* main);

}  // namespace kit
