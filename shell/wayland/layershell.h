// The bar as a panel of a Wayland compositor: a layer surface (wlr layer shell, through
// layer-shell-qt) on the top layer, anchored to the top-left corner of an output, its margins
// the window's position relative to that output. Built only where layer-shell-qt is found.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>

class QScreen;
class QWidget;
struct wl_registry;
struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;

namespace shell {

// Whether the Wayland compositor of $WAYLAND_DISPLAY offers the layer shell
// (zwlr_layer_shell_v1). Asked once, before the toolkit starts; false where the program is built
// without layer-shell-qt or no compositor answers.
bool OffersLayerShell();

// Keeps `window`'s layer surface where the window is: every move of the window (a drag, a
// correction onto a monitor) becomes the surface's margins on its output. Made before the
// window is first shown; the window owns it.
class TLayerPlacement : public QObject {
  public:
    explicit TLayerPlacement(QWidget* window);
    ~TLayerPlacement() override;

    // Moves the window with the pointer until the left button is released. The pointer's
    // positions cannot serve: a compositor reports them relative to the surface, some (sway)
    // relative to where it was when the button went down, others to where it is now. The
    // relative pointer's motion is the same on all. False without it.
    bool BeginMove();

    // Relative pointer motion, while a move is under way.
    void PointerMoved(double dx, double dy);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetMargins(QPoint topLeft);
    void EndMove();
    void OutputRemoved(QScreen* screen);
    void FollowOutput();

    QPointer<QWidget> window_;
    QPointer<QScreen> output_;  // the output the surface is on, chosen when it is made
    wl_registry* registry_ = nullptr;
    zwp_relative_pointer_manager_v1* relativePointers_ = nullptr;
    zwp_relative_pointer_v1* moving_ = nullptr;  // a move is under way
    QPoint moveOrigin_;                          // the window's place when it began
    QPointF moveCursor_;                         // where the pointer is by the motion since
    QPointF moveStart_;                          // where the pointer was when it began
};

}  // namespace shell
