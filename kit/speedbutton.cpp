// TSpeedButton painting and click logic.
#include "kit/speedbutton.h"

#include "kit/bevel.h"
#include "kit/image.h"

#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace kit {
namespace {
// This width sets the face for glyph centring and clipping, and the mark's ring lies just inside
// it.
constexpr int kFrame = 2;  // the 3-D frame's width on each side
}

namespace {

// A speed button for assistive technology: a push button whose press action clicks it.
class TSpeedButtonAccessible : public QAccessibleWidget {
  public:
    explicit TSpeedButtonAccessible(TSpeedButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    // The texts are read from the public fields on every query, so changes to them reach a screen
    // reader without any notification.
    QString text(QAccessible::Text t) const override {
        auto* button = static_cast<TSpeedButton*>(widget());
        if (t == QAccessible::Name) return button->AccessibleName;
        if (t == QAccessible::Description) return button->AccessibleDescription;
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Any other action name does nothing.
        if (name == pressAction()) static_cast<TSpeedButton*>(widget())->Click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Returning null for other objects leaves them to Qt's other factories and its default interfaces.
QAccessibleInterface* AccessibleFor(const QString&, QObject* object) {
    auto* button = dynamic_cast<TSpeedButton*>(object);
    return button ? new TSpeedButtonAccessible(button) : nullptr;
}

}  // namespace

TSpeedButton::TSpeedButton(QWidget* parent) : TControl(parent) {
    // A function-local static is initialised once, so the factory is installed once however many
    // buttons are made.
    static const bool registered = (QAccessible::installFactory(AccessibleFor), true);
    (void)registered;
    // The keyboard's mark is drawn through SetMarked rather than through Qt focus.
    setFocusPolicy(Qt::NoFocus);
}

void TSpeedButton::SetGlyph(const QImage& glyph) {
    // The converted image is what is stored, so Glyph() returns it and not the image passed in;
    // callers compare against that.
    glyph_ = WithBottomLeftTransparent(glyph);
    update();
}

QPoint TSpeedButton::GlyphOrigin() const {
    const QRect face = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
    // deviceIndependentSize divides by the device pixel ratio: a 32 × 32 image at ratio 2 is
    // placed as 16 × 16.
    const QSize glyph = glyph_.deviceIndependentSize().toSize();  // logical pixels
    // The +1 puts an odd spare pixel on the left or top. For a 30 × 30 button the face is 26 wide,
    // and a 16-wide glyph starts at 2 + (26 − 16 + 1) / 2 = 7.
    return {face.left() + (face.width() - glyph.width() + 1) / 2,
            face.top() + (face.height() - glyph.height() + 1) / 2};
}

bool TSpeedButton::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        const QString text = ShowHint ? HintText(Hint) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            // Returning true keeps the base handler from showing the widget's own tooltip.
            e->ignore();
        } else {
            // Passing rect() hides the tip once the pointer leaves the button; 2500 is the time
            // the tip stays shown, in ms.
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text, this, rect(), 2500);
        }
        return true;
    }
    return TControl::event(e);
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    const QRect outer = rect();
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    // Pressed swaps light and dark on both rings, so the two one-pixel rings read as sunk rather
    // than raised.
    if (down_) {
        DrawRing(p, outer, pal.color(QPalette::Shadow), pal.color(QPalette::Light));
        DrawRing(p, inner, pal.color(QPalette::Dark), pal.color(QPalette::Midlight));
    } else {
        DrawRing(p, outer, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
        DrawRing(p, inner, pal.color(QPalette::Midlight), pal.color(QPalette::Dark));
    }
    if (!glyph_.isNull()) {
        QPoint at = GlyphOrigin() + (down_ ? QPoint(1, 1) : QPoint(0, 0));
        // The clip keeps a glyph larger than the face off the frame.
        p.setClipRect(rect().adjusted(kFrame, kFrame, -kFrame, -kFrame));
        p.drawImage(at, glyph_);
    }
    if (marked_) {
        // The classic focus ring: every other pixel, one pixel inside the face.
        p.setClipping(false);
        // For a 30-wide button the ring spans 3..25, so the dots fall on x = 3, 5, …, 25.
        const QRect ring = rect().adjusted(kFrame + 1, kFrame + 1, -kFrame - 2, -kFrame - 2);
        for (int x = ring.left(); x <= ring.right(); x += 2) {
            p.fillRect(x, ring.top(), 1, 1, Qt::black);
            p.fillRect(x, ring.bottom(), 1, 1, Qt::black);
        }
        for (int y = ring.top(); y <= ring.bottom(); y += 2) {
            p.fillRect(ring.left(), y, 1, 1, Qt::black);
            p.fillRect(ring.right(), y, 1, 1, Qt::black);
        }
    }
}

void TSpeedButton::SetMarked(bool marked) {
    // FormCreate and MarkButton set the mark on every button, so unchanged buttons skip a repaint.
    if (marked_ == marked) return;
    marked_ = marked;
    update();
}

void TSpeedButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        // Only the left button sets held_, and held_ gates both the move tracking and the click.
        held_ = down_ = true;
        // repaint() paints at once, before the press's handlers run.
        repaint();
    }
    TControl::mousePressEvent(e);
}

void TSpeedButton::mouseMoveEvent(QMouseEvent* e) {
    if (held_) {
        // While the button is held, dragging off it draws it raised and coming back draws it
        // pressed.
        bool over = rect().contains(e->position().toPoint());
        if (over != down_) {
            down_ = over;
            repaint();
        }
    }
    TControl::mouseMoveEvent(e);
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* e) {
    bool click = false;
    if (e->button() == Qt::LeftButton && held_) {
        click = rect().contains(e->position().toPoint());
        held_ = down_ = false;
        // Painted raised once the click has been handled (or by the loop of a window it opens):
        // a launch starts before the bar spends time on pixels.
        update();
    }
    TControl::mouseReleaseEvent(e);
    // Fire comes last: held_ and down_ are already cleared and the base handler has returned
    // before the click's code runs.
    if (click) Fire(OnClick);
}

}  // namespace kit
