// Which display the program can run on, found before the toolkit starts: Qt aborts when the
// display it picks cannot be opened, and the program must always end cleanly.
#pragma once

#include <QByteArray>
#include <QString>

namespace shell {

struct DisplayChoice {
    // The platform to start the toolkit with ("xcb", "wayland", or what the user set in
    // QT_QPA_PLATFORM); empty when no display can be opened.
    QByteArray platform;
    // When `platform` is empty: one line naming the display that could not be opened.
    QString problem;
    // Wayland with the compositor's layer shell: the bar is a panel the program places itself.
    bool layerShell = false;
};

// Wayland where the compositor offers the layer shell (and the program is built with it): there
// the bar places itself natively. Otherwise X first (through XWayland in a Wayland session: only
// there can the bar be put at its stored position), then Wayland. A QT_QPA_PLATFORM of "xcb" or
// "wayland" is checked the same way; any other value (offscreen, vnc, ...) is taken as it is.
DisplayChoice ChooseDisplay();

}  // namespace shell
