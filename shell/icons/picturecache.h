// TPictureCache: pictures drawn at one start, kept on disk for the next: the small icons, so that
// the bar's first paint needs no icon-theme lookup, MIME database or image decoder.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

#include <optional>

namespace shell {

class TPictureCache {
  public:
    // `file`: where the cache lives. `stamp`: everything the pictures depend on besides each
    // target or key (theme, search paths, MIME database...): a file written under another stamp
    // is ignored.
    TPictureCache(QString file, QByteArray stamp);

    // The image put for `path` at `ratio` by this or an earlier run, while the target itself
    // (its type, size, times, inode) is unchanged; std::nullopt otherwise.
    // `also`: what else the image depends on, as a stamp (a picture file it was read from).
    std::optional<QImage> Find(const QString& path, qreal ratio, const QByteArray& also = {});
    void Put(const QString& path, qreal ratio, const QImage& image, const QByteArray& also = {});

    // The same for a picture of something that is not a file, by a key of the caller's that
    // holds everything the picture depends on.
    std::optional<QImage> Find(const QByteArray& key);
    void Put(const QByteArray& key, const QImage& image);

    // A second stamp, kept with the images: the state of what they were drawn from that is too
    // costly to check before they are used (the icon folders). Empty when none was
    // set.
    const QByteArray& Checked();
    void SetChecked(const QByteArray& checked);

    // Writes the entries found or put in this run, if any changed, to a new file that replaces
    // the old one. A cache that cannot be written is simply not kept.
    void Save();

    // A file as it is now, for keys and stamps: device, inode, mode, size and times of what the
    // path names (following links, or not when `link`), or "-" when there is nothing there.
    static QByteArray FileStamp(const QString& path, bool link = false);

  private:
    void Load();
    static QByteArray Key(const QString& path, qreal ratio, const QByteArray& also);

    QString file_;
    QByteArray stamp_;
    QByteArray checked_;
    bool loaded_ = false;
    bool changed_ = false;
    QHash<QByteArray, QImage> images_;
    QSet<QByteArray> used_;
};

}  // namespace shell
