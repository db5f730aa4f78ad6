// An application-wide filter on the hiding of modal windows.
#include "kit/modal.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kit {
namespace {

class TModalWatch : public QObject {
  public:
    explicit TModalWatch(QWidget* main) : QObject(main), main_(main) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->isModal() && w != main_) {
                // After the modal loop has returned and the window is gone.
                QTimer::singleShot(0, this, [this] { Activate(); });
            }
        }
        return false;
    }

  private:
    void Activate() {
        QWidget* next = QApplication::activeModalWidget();
        if (!next) next = main_;
        if (!next || !next->isVisible() || next->isMinimized()) return;
        next->raise();
        next->activateWindow();
    }

    QPointer<QWidget> main_;
};

}  // namespace

void ReturnFocusAfterModals(QWidget* main) { new TModalWatch(main); }

}  // namespace kit
