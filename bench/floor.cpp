// The toolkit's floor: a minimal frameless Qt Widgets window of the bar's size that draws one line
// of text in the bar's window font, as the bar's title strip does, and links GIO, as the bar does.
// With --probe it reports its first paint and ends; without, it stays up (for memory figures).
#include "firstpaint.h"
#include "kit/bevel.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstring>

namespace {

class TFloorWindow : public QWidget {
  public:
    TFloorWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(kit::WindowFont(12));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Hopscoot"));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TFloorWindow window;
    window.resize(101, 53);
    if (argc > 1 && std::strcmp(argv[1], "--probe") == 0)
        window.installEventFilter(new TFirstPaintProbe(&window));
    window.show();
    return QApplication::exec();
}
