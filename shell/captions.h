// TRememberedCaptions: the window captions drawn at one start, kept for the next, so that the
// bar's first paint needs no font: no font configuration read, no font file opened.
#pragma once

#include "shell/picturecache.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace shell {

class TRememberedCaptions {
  public:
    // `cacheFile`: where the captions of one start are kept for the next (empty: nowhere).
    explicit TRememberedCaptions(QString cacheFile = {});

    // The picture put under `key` at an earlier start, when that start found the fonts as they
    // were when it was drawn; std::nullopt otherwise. Cheap: the fonts are not looked at, so a
    // caller checks what it drew with Current when time allows.
    std::optional<QImage> Find(const QByteArray& key);
    void Put(const QByteArray& key, const QImage& picture);

    // Whether the pictures Find gave are still what drawing them would give: the fonts are as
    // they were when they were drawn. When false, every picture is forgotten and the caller draws
    // them again.
    bool Current();

    // Writes the pictures put or found in this run, if they changed, for the next start.
    void Save();

    // What the fonts a caption is drawn with depend on: the font configuration files, the font
    // folders and font caches, and the X resources for font drawing (Xft.*).
    static QByteArray FontsStamp();

  private:
    TPictureCache& Remembering();

    QString cacheFile_;
    std::unique_ptr<TPictureCache> remembered_;
    std::optional<QByteArray> fontsNow_;  // FontsStamp, once Current needed it
    bool unchecked_ = false;              // Find gave pictures Current did not check
};

}  // namespace shell
