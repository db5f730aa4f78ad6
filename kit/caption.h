// Captions drawn through pictures. A line of text in a font drawn without antialiasing (every
// window font) is drawn into a transparent picture, which is drawn in its place: the pixels are
// those the text gives drawn directly. The pictures can be kept between runs, so that a window
// whose first paint shows only captions drawn before needs no font at all.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace kit {

// Where the pictures are kept between runs: Find gives the picture put under a key by an earlier
// run, Put keeps one drawn in this run. A key holds everything its picture depends on within the
// program; what it depends on outside (the fonts installed) is for the keeper to check.
struct TCaptionMemory {
    std::function<std::optional<QImage>(const QByteArray& key)> Find;
    std::function<void(const QByteArray& key, const QImage& picture)> Put;
};

// Sets where pictures are kept; an empty memory keeps none.
void SetCaptionMemory(TCaptionMemory memory);

// Draws `text` as QPainter::drawText(r, flags, text) does, with the painter's font and pen.
void DrawCaption(QPainter& p, const QRect& r, int flags, const QString& text);

// Forgets every picture drawn so far, kept ones included, and repaints every window: the fonts
// they were drawn with have changed.
void RedrawCaptions();

}  // namespace kit
