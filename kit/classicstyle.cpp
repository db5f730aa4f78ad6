// TClassicStyle: tooltip timing and the pictured menu item painter.
#include "kit/classicstyle.h"

#include "kit/bevel.h"
#include "kit/image.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace kit {
namespace {
// Draws menu items that carry an icon: sizeFromContents fixes their height and drawControl paints
// them, a 16-pixel picture cell, a ring around it when selected and the caption to its right,
// handing every other element to the Windows style. MenuPicture builds the icons these items show,
// and InstallLook puts the style and palette in place.
constexpr int kCell = 16;
constexpr int kTextGap = 4;  // between the cell's frame and the caption
}  // namespace

TClassicStyle::TClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

int TClassicStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* ret) const {
    if (hint == SH_ToolTip_WakeUpDelay) return 500;
    return QProxyStyle::styleHint(hint, option, widget, ret);
}

QSize TClassicStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& size, const QWidget* widget) const {
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Separators and items without an icon keep the Windows style's size, the same cases
        // drawControl hands on.
        if (item && item->menuItemType != QStyleOptionMenuItem::Separator && !item->icon.isNull()) {
            s.setHeight(kPicturedItemHeight);
        }
    }
    return s;
}

void TClassicStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                                const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || item->icon.isNull() ||
        item->menuItemType == QStyleOptionMenuItem::Separator) {
        QProxyStyle::drawControl(element, option, p, widget);
        return;
    }
    const QRect r = item->rect;
    const QPalette& pal = item->palette;
    const bool selected = (item->state & State_Selected) && (item->state & State_Enabled);
    // An 18 × 18 frame at the item's top-left with the 16 × 16 picture cell one pixel inside it; a
    // 19-pixel item leaves one row below the frame.
    const QRect frame(r.left(), r.top(), kCell + 2, kCell + 2);
    const QRect cell = frame.adjusted(1, 1, -1, -1);

    p->fillRect(r, pal.color(QPalette::Button));
    if (selected) {
        // Only the part right of the frame is highlighted: frame.right() + 1 is r.left() + 18, so
        // the picture keeps the button colour under its raised ring.
        p->fillRect(QRect(QPoint(frame.right() + 1, r.top()), r.bottomRight()),
                    pal.color(QPalette::Highlight));
        DrawRing(*p, frame, pal.color(QPalette::Light), pal.color(QPalette::Dark));
    }
    p->drawPixmap(cell.topLeft(), item->icon.pixmap(kCell, kCell));

    // The caption starts 18 + 4 = 22 pixels from the item's left edge.
    QRect text = r.adjusted(frame.width() + kTextGap, 0, 0, 0);
    p->setFont(item->font);
    p->setPen(!(item->state & State_Enabled) ? pal.color(QPalette::Disabled, QPalette::Text)
              : selected                     ? pal.color(QPalette::HighlightedText)
                                             : pal.color(QPalette::ButtonText));
    // Text after a tab, the shortcut column, is not drawn.
    const QString caption = item->text.section(QLatin1Char('\t'), 0, 0);
    p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, caption);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOptionMenuItem arrow = *item;
        // A 9 × 9 arrow 12 pixels in from the right edge; in a 19-pixel item (19 − 9) / 2 puts its
        // top 5 pixels down, and it takes the caption's pen colour.
        arrow.rect = QRect(r.right() - 12, r.top() + (r.height() - 9) / 2, 9, 9);
        arrow.palette.setColor(QPalette::ButtonText, p->pen().color());
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, p, widget);
    }
}

QIcon MenuPicture(const QImage& picture) {
    QImage cell(kCell, kCell, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    if (!picture.isNull()) {
        QImage pic = WithBottomLeftTransparent(picture);
        // Pictures 16 pixels or more in either direction are stretched to exactly 16 × 16; smaller
        // ones keep their size and are centred, so a 10 × 6 picture lands at (3, 5).
        if (pic.width() >= kCell || pic.height() >= kCell) {
            pic = pic.scaled(kCell, kCell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        QPainter p(&cell);
        p.drawImage((kCell - pic.width()) / 2, (kCell - pic.height()) / 2, pic);
    }
    return QIcon(QPixmap::fromImage(cell));
}

void InstallLook() {
    QApplication::setStyle(new TClassicStyle);
    QApplication::setPalette(ClassicPalette());
}

}  // namespace kit
