// TForm: the base of the program's borderless windows.
#pragma once

#include <QWidget>

namespace kit {

class TForm : public QWidget {
  public:
    using QWidget::QWidget;

    // The right button was released over this window or any control on it, at `global`.
    virtual void RightButtonReleased(QPoint global) { (void)global; }

  protected:
    // Hands the window to the window manager's move, as a drag on a caption bar would; where
    // there is none, the window follows the mouse until the left button is released. Returns true
    // for the window manager's move.
    virtual bool BeginWindowMove();

    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    bool followingMouse_ = false;  // the move without a window manager is under way
    QPoint grabOffset_;
};

}  // namespace kit
