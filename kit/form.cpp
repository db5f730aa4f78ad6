// TForm: window-level mouse routing and the window move.
#include "kit/form.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWindow>

namespace kit {

// Moves a borderless window by the window manager's move where it succeeds, otherwise by grabbing
// the mouse so mouseMoveEvent drags the window until mouseReleaseEvent sees the left button come
// up; right-button releases go to RightButtonReleased.
bool TForm::BeginWindowMove() {
    if (QWindow* w = windowHandle(); w && w->startSystemMove()) return true;
    // The pointer's distance from the window's top-left, so the window follows without jumping
    // under the pointer.
    grabOffset_ = QCursor::pos() - pos();
    followingMouse_ = true;
    grabMouse();
    return false;
}

void TForm::mouseMoveEvent(QMouseEvent* e) {
    if (followingMouse_) {
        move(e->globalPosition().toPoint() - grabOffset_);
        return;
    }
    QWidget::mouseMoveEvent(e);
}

void TForm::mouseReleaseEvent(QMouseEvent* e) {
    if (followingMouse_ && e->button() == Qt::LeftButton) {
        followingMouse_ = false;
        releaseMouse();
        return;
    }
    if (e->button() == Qt::RightButton) RightButtonReleased(e->globalPosition().toPoint());
    QWidget::mouseReleaseEvent(e);
}

}  // namespace kit
