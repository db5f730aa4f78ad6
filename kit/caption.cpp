// Caption pictures: drawn once per key, cropped to the text's pixels, looked up in the memory
// before they are drawn.
#include "kit/caption.h"

#include <QApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace kit {
namespace {

TCaptionMemory memory;
QHash<QByteArray, QImage> drawn;  // this run's pictures, by key

// Whether a caption drawn through a picture gives exactly the pixels drawText gives: a glyph
// drawn without antialiasing either covers a pixel or does not, and a picture at a whole device
// pixel ratio lands on whole device pixels.
bool Picturable(const QPainter& p, qreal ratio) {
    return (p.font().styleStrategy() & QFont::NoAntialias) && p.pen().color().alpha() == 255 &&
           ratio >= 1 && ratio == std::floor(ratio) &&
           p.transform().type() <= QTransform::TxTranslate &&
           p.transform().dx() == std::floor(p.transform().dx()) &&
           p.transform().dy() == std::floor(p.transform().dy()) &&
           p.compositionMode() == QPainter::CompositionMode_SourceOver && p.opacity() == 1;
}

QByteArray Key(const QPainter& p, const QSize& size, int flags, const QString& text, qreal ratio) {
    const QFont& f = p.font();
    const QPaintDevice* device = p.device();
    return "caption\n" + text.toUtf8() + '\n' + f.families().join(QLatin1Char(',')).toUtf8() +
           '\n' + f.toString().toUtf8() + '\n' + QByteArray::number(f.styleStrategy()) + '\n' +
           QByteArray::number(p.pen().color().rgba64()) + '\n' + QByteArray::number(size.width()) +
           'x' + QByteArray::number(size.height()) + ' ' + QByteArray::number(flags) + ' ' +
           QByteArray::number(ratio) + ' ' + QByteArray::number(device->logicalDpiX()) + ' ' +
           QByteArray::number(device->logicalDpiY()) + ' ' +
           QByteArray::number(int(p.layoutDirection()));
}

// The text drawn on a transparent picture the size of `size`, cropped to the pixels it covers;
// the crop's place in the box is the picture's offset, in device pixels.
QImage Draw(const QPainter& p, const QSize& size, int flags, const QString& text, qreal ratio) {
    QImage whole(size * ratio, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    whole.setDevicePixelRatio(ratio);
    const QPaintDevice* device = p.device();
    whole.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
    whole.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    {
        QPainter q(&whole);
        q.setFont(p.font());
        q.setPen(p.pen());
        q.setLayoutDirection(p.layoutDirection());
        q.drawText(QRect(QPoint(0, 0), size), flags, text);
    }
    QRect covered;
    for (int y = 0; y < whole.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
        for (int x = 0; x < whole.width(); ++x)
            if (qAlpha(line[x]) != 0) covered |= QRect(x, y, 1, 1);
    }
    if (covered.isEmpty()) return {};
    QImage picture = whole.copy(covered);
    picture.setDevicePixelRatio(ratio);
    picture.setOffset(covered.topLeft());
    return picture;
}

}  // namespace

void SetCaptionMemory(TCaptionMemory m) { memory = std::move(m); }

void DrawCaption(QPainter& p, const QRect& r, int flags, const QString& text) {
    if (!p.device()) return p.drawText(r, flags, text);
    const qreal ratio = p.device()->devicePixelRatio();
    if (!Picturable(p, ratio)) return p.drawText(r, flags, text);
    const QByteArray key = Key(p, r.size(), flags, text, ratio);
    auto it = drawn.constFind(key);
    if (it == drawn.constEnd()) {
        std::optional<QImage> kept = memory.Find ? memory.Find(key) : std::nullopt;
        if (!kept || (!kept->isNull() && kept->devicePixelRatio() != ratio)) {
            kept = Draw(p, r.size(), flags, text, ratio);
            if (memory.Put) memory.Put(key, *kept);
        }
        it = drawn.insert(key, *kept);
    }
    if (it->isNull()) return;
    // Clipped to the box, as drawText clips.
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.drawImage(QPointF(r.topLeft()) + QPointF(it->offset()) / ratio, *it);
    p.restore();
}

void RedrawCaptions() {
    drawn.clear();
    for (QWidget* w : QApplication::allWidgets())
        w->update();
}

}  // namespace kit
