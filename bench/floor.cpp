// The toolkit's floor: a minimal frameless Qt Widgets window of the bar's size. With --probe it
// reports its first paint and ends; without, it stays up (for memory and idle figures). With
// --caption it draws one line of text in the bar's window font, as the bar's title strip does:
// what drawing any text at all costs (fontconfig, FreeType, HarfBuzz and the font file).
#include "firstpaint.h"
#include "kit/bevel.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstring>

namespace {

class TFloorWindow : public QWidget {
  public:
    explicit TFloorWindow(bool caption)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), caption_(caption) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!caption_) return;
        QPainter p(this);
        p.setFont(kit::WindowFont(12));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Hopscoot"));
    }

  private:
    bool caption_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    bool probe = false, caption = false;
    for (int i = 1; i < argc; ++i) {
        probe = probe || std::strcmp(argv[i], "--probe") == 0;
        caption = caption || std::strcmp(argv[i], "--caption") == 0;
    }
    TFloorWindow window(caption);
    window.resize(101, 53);
    if (probe) window.installEventFilter(new TFirstPaintProbe(&window));
    window.show();
    return QApplication::exec();
}
