// The layer shell: a registry probe with libwayland-client, the surface's margins kept from the
// window's position, and the move by relative pointer motion.
#include "shell/wayland/layershell.h"

#include <QEvent>
#include <QWidget>

#ifdef HOPSCOOT_LAYER_SHELL
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>
#include <LayerShellQt/Window>

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "wayland/relative-pointer-unstable-v1-client-protocol.h"
#endif

namespace shell {

#ifdef HOPSCOOT_LAYER_SHELL

namespace {

bool ProbeLayerShell() {
    // libwayland would fall back on "wayland-0": only the compositor the session names counts.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    bool found = false;
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0)
                *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &found);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && found;
}

LayerShellQt::Window* LayerOf(QWidget* window) {
    return LayerShellQt::Window::get(window->windowHandle());
}

QNativeInterface::QWaylandApplication* WaylandApplication() {
    return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>() : nullptr;
}

}  // namespace

bool OffersLayerShell() {
    static const bool offered = ProbeLayerShell();
    return offered;
}

TLayerPlacement::TLayerPlacement(QWidget* window) : QObject(window), window_(window) {
    // The output is chosen when the surface is made, at the first show: the one under the
    // stored place, which the bar has already brought onto a monitor where it was off them all.
    output_ = QGuiApplication::screenAt(window->pos());
    if (!output_) output_ = QGuiApplication::primaryScreen();
    window->setScreen(output_);
    window->winId();
    LayerShellQt::Window* layer = LayerOf(window);
    // An output that goes away takes its surfaces with it; the bar then moves to another.
    layer->setCloseOnDismissed(false);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TLayerPlacement::OutputRemoved);
    layer->setScope(QStringLiteral("hopscoot"));
    layer->setLayer(LayerShellQt::Window::LayerTop);
    layer->setAnchors(LayerShellQt::Window::Anchors(LayerShellQt::Window::AnchorTop |
                                                    LayerShellQt::Window::AnchorLeft));
    // Placed from the output's corner itself, whatever panels reserve there, and reserving none.
    layer->setExclusiveZone(-1);
    // Keys reach the bar once it is clicked, as a window's would; it takes none unasked.
    layer->setKeyboardInteractivity(LayerShellQt::Window::KeyboardInteractivityOnDemand);
    SetMargins(window->pos());
    window->installEventFilter(this);

    // The relative pointer manager, bound when the compositor announces it (the registry's
    // events arrive with Qt's own).
    if (QNativeInterface::QWaylandApplication* wayland = WaylandApplication()) {
        static const wl_registry_listener listener = {
            [](void* placement, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t) {
                if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) != 0)
                    return;
                auto* self = static_cast<TLayerPlacement*>(placement);
                if (self->relativePointers_) return;
                self->relativePointers_ =
                    static_cast<zwp_relative_pointer_manager_v1*>(wl_registry_bind(
                        registry, name, &zwp_relative_pointer_manager_v1_interface, 1));
            },
            [](void*, wl_registry*, uint32_t) {},
        };
        registry_ = wl_display_get_registry(wayland->display());
        wl_registry_add_listener(registry_, &listener, this);
    }
}

TLayerPlacement::~TLayerPlacement() {
    if (moving_) zwp_relative_pointer_v1_destroy(moving_);
    if (relativePointers_) zwp_relative_pointer_manager_v1_destroy(relativePointers_);
    if (registry_) wl_registry_destroy(registry_);
}

bool TLayerPlacement::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
            if (watched != window_) break;
            SetMargins(window_->pos());
            if (QScreen* under = QGuiApplication::screenAt(window_->geometry().center());
                !moving_ && under && under != output_)
                QTimer::singleShot(0, this, [this] { FollowOutput(); });
            break;
        case QEvent::MouseButtonRelease:
            if (moving_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) EndMove();
            break;
        default:
            break;
    }
    return false;
}

void TLayerPlacement::OutputRemoved(QScreen* screen) {
    if (screen != output_ || !window_) return;
    // The surface went with it. The bar comes onto another output (the window's screens rule
    // moves it there), and its surface is made anew on the output under its new place.
    output_ = nullptr;
    QTimer::singleShot(0, this, [this] { FollowOutput(); });
}

// A surface stays on its output: where the window was put on another one (not by a drag, which
// keeps to its output), or its output went away, the surface is made anew there.
void TLayerPlacement::FollowOutput() {
    if (!window_ || moving_) return;
    QScreen* under = QGuiApplication::screenAt(window_->geometry().center());
    if (!under) under = output_ ? output_.data() : QGuiApplication::primaryScreen();
    if (!under || under == output_) return;
    output_ = under;
    const bool shown = window_->isVisible();
    window_->hide();
    window_->setScreen(output_);
    SetMargins(window_->pos());
    if (shown) window_->show();
}

void TLayerPlacement::SetMargins(QPoint topLeft) {
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    if (!handle || !output_) return;
    const QPoint at = topLeft - output_->geometry().topLeft();
    const QMargins margins(at.x(), at.y(), 0, 0);
    LayerShellQt::Window* layer = LayerOf(window_);
    if (layer->margins() == margins) return;
    layer->setMargins(margins);
    // Margins are the surface's pending state until its next commit. Before the first show the
    // surface is made with them; after it, commit them now rather than at the next paint.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (handle->isExposed() && native) {
        if (auto* surface =
                static_cast<wl_surface*>(native->nativeResourceForWindow("surface", handle)))
            wl_surface_commit(surface);
    }
}

bool TLayerPlacement::BeginMove() {
    QNativeInterface::QWaylandApplication* wayland = WaylandApplication();
    if (moving_ || !window_ || !relativePointers_ || !wayland || !wayland->pointer()) return false;
    static const zwp_relative_pointer_v1_listener listener = {
        [](void* placement, zwp_relative_pointer_v1*, uint32_t, uint32_t, wl_fixed_t dx,
           wl_fixed_t dy, wl_fixed_t, wl_fixed_t) {
            static_cast<TLayerPlacement*>(placement)->PointerMoved(wl_fixed_to_double(dx),
                                                                   wl_fixed_to_double(dy));
        },
    };
    moving_ =
        zwp_relative_pointer_manager_v1_get_relative_pointer(relativePointers_, wayland->pointer());
    zwp_relative_pointer_v1_add_listener(moving_, &listener, this);
    moveOrigin_ = window_->pos();
    // At rest the window's position is the surface's, so this one is true.
    moveStart_ = moveCursor_ = QCursor::pos(window_->screen());
    // The release may come to any of the bar's controls.
    qApp->installEventFilter(this);
    return true;
}

void TLayerPlacement::PointerMoved(double dx, double dy) {
    if (!moving_ || !window_) return;
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        EndMove();
        return;
    }
    // The pointer stops at the output's edges while the motion goes on: so does the move.
    const QRect output = output_ ? output_->geometry() : QRect(moveCursor_.toPoint(), QSize(1, 1));
    moveCursor_.setX(
        std::clamp(moveCursor_.x() + dx, double(output.left()), double(output.right())));
    moveCursor_.setY(
        std::clamp(moveCursor_.y() + dy, double(output.top()), double(output.bottom())));
    const QPointF moved = moveCursor_ - moveStart_;
    window_->move(moveOrigin_ + QPoint(int(std::lround(moved.x())), int(std::lround(moved.y()))));
}

void TLayerPlacement::EndMove() {
    if (!moving_) return;
    zwp_relative_pointer_v1_destroy(moving_);
    moving_ = nullptr;
    qApp->removeEventFilter(this);
}

#else

bool OffersLayerShell() { return false; }

TLayerPlacement::TLayerPlacement(QWidget* window) : QObject(window), window_(window) {}

TLayerPlacement::~TLayerPlacement() = default;

bool TLayerPlacement::BeginMove() { return false; }

void TLayerPlacement::PointerMoved(double, double) {}

bool TLayerPlacement::eventFilter(QObject*, QEvent*) { return false; }

void TLayerPlacement::SetMargins(QPoint) {}

void TLayerPlacement::EndMove() {}

#endif

}  // namespace shell
