// Bevel rings, the classic palette and TBevel.
#include "kit/bevel.h"

#include <QPainter>

namespace kit {

// Draws the one-pixel rings the program's bevels are made of, the window font, the classic palette
// and TBevel's painting. DrawRing does all the pixel work and holds the corner rule; DrawBevelRing
// and TBevel::paintEvent only choose which palette colours (Light, Dark) go on which edges.
void DrawRing(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    if (r.width() <= 0 || r.height() <= 0) return;
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    // For QRect(0, 0, 4, 3), l = 0, t = 0, rt = 3, b = 2: the top row covers x 0 to 2 in topLeft,
    // the right column x 3, y 0 to 2, and the bottom row y 2, x 0 to 3, in bottomRight, so the
    // corners (3, 0) and (0, 2) take bottomRight.
    p.fillRect(QRect(l, t, rt - l, 1), topLeft);  // top row, but its last pixel
    // Only rings three or more pixels high have a left column between the top and bottom rows; a
    // one-pixel-high ring is a single row that the bottom row repaints in bottomRight.
    if (b - t > 1) p.fillRect(QRect(l, t + 1, 1, b - t - 1), topLeft);  // left column
    p.fillRect(QRect(rt, t, 1, b - t + 1), bottomRight);                // right column
    p.fillRect(QRect(l, b, rt - l + 1, 1), bottomRight);                // bottom row
}

void DrawBevelRing(QPainter& p, const QRect& r, TBevelCut cut, const QPalette& palette) {
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    if (cut == TBevelCut::Raised) DrawRing(p, r, light, dark);
    // TBevelCut::None matches neither test and draws nothing.
    if (cut == TBevelCut::Lowered) DrawRing(p, r, dark, light);
}

QFont WindowFont(int pixels, bool bold, bool italic) {
    QFont f;
    f.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                   QStringLiteral("IPAPGothic")});
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QPalette ClassicPalette() {
    QPalette pal;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, kSilver);
        pal.setColor(group, QPalette::Button, kSilver);
        pal.setColor(group, QPalette::Light, Qt::white);
        pal.setColor(group, QPalette::Midlight, QColor(223, 223, 223));
        pal.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        pal.setColor(group, QPalette::Dark, kGray);
        pal.setColor(group, QPalette::Shadow, Qt::black);
        pal.setColor(group, QPalette::Base, Qt::white);
        pal.setColor(group, QPalette::AlternateBase, QColor(233, 233, 233));
        pal.setColor(group, QPalette::Text, Qt::black);
        pal.setColor(group, QPalette::WindowText, Qt::black);
        pal.setColor(group, QPalette::ButtonText, Qt::black);
        pal.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
        pal.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        pal.setColor(group, QPalette::ToolTipText, Qt::black);
    }
    // Set after the loop, so the disabled group's text colours replace the black the loop gave all
    // three groups.
    pal.setColor(QPalette::Disabled, QPalette::Text, kGray);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, kGray);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, kGray);
    return pal;
}

TBevel::TBevel(QWidget* parent) : TControl(parent) {
    // A bevel takes no mouse events, so InnermostAt in the control code passes over it to what
    // lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    if (Shape == TShapeKind::Box) {
        DrawBevelRing(p, r, Style, palette());
        return;
    }
    // An etched frame: a ring in one colour, then one pixel in and down a ring in the other.
    const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
    // A raised frame puts Dark on the outer ring and Light one pixel in and down; the second ring
    // is drawn last and covers the first where they cross.
    const QColor first = Style == TBevelCut::Raised ? dark : light;
    const QColor second = Style == TBevelCut::Raised ? light : dark;
    DrawRing(p, r.adjusted(0, 0, -1, -1), first, first);
    DrawRing(p, r.adjusted(1, 1, 0, 0), second, second);
}

}  // namespace kit
