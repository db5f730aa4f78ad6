// The cache file: a header with the two stamps, then each entry's key, size, ratio, offset and raw
// premultiplied ARGB pixels. Anything unexpected in it (a torn or foreign file) makes the whole
// file ignored.
#include "shell/icons/picturecache.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace shell {
namespace {

const QByteArray kMagic("hopscoot picture cache 3");
// Load trusts a file only within these bounds: a larger entry count, a side over 2048 pixels or a
// file over 16 MiB makes it ignore the whole file instead of allocating from a torn header.
constexpr quint32 kMaxEntries = 4096;
constexpr qint32 kMaxSide = 2048;
constexpr qint64 kMaxFile = 16 * 1024 * 1024;

}  // namespace

// Fields are joined by ':', so a change of device, inode, mode, size, modification time or
// status-change time gives another stamp. A failed stat gives "-", which a real stamp, starting
// with a digit, never equals.
QByteArray TPictureCache::FileStamp(const QString& path, bool link) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if ((link ? ::lstat(name.constData(), &st) : ::stat(name.constData(), &st)) != 0) return "-";
    return QByteArray::number(static_cast<qulonglong>(st.st_dev)) + ':' +
           QByteArray::number(static_cast<qulonglong>(st.st_ino)) + ':' +
           QByteArray::number(st.st_mode) + ':' + QByteArray::number(st.st_size) + ':' +
           QByteArray::number(st.st_mtim.tv_sec) + '.' + QByteArray::number(st.st_mtim.tv_nsec) +
           ':' + QByteArray::number(st.st_ctim.tv_sec) + '.' +
           QByteArray::number(st.st_ctim.tv_nsec);
}

TPictureCache::TPictureCache(QString file, QByteArray stamp)
    : file_(std::move(file)), stamp_(std::move(stamp)) {}

// NUL bytes separate the parts. Both stamps sit inside the key, so a changed target simply misses.
// Its old entry is never marked used and is dropped at the next Save.
QByteArray TPictureCache::Key(const QString& path, qreal ratio, const QByteArray& also) {
    // The target as it is now: a link, what it points at, and their times.
    return path.toUtf8() + '\0' + QByteArray::number(ratio) + '\0' + FileStamp(path) + '\0' +
           FileStamp(path, true) + '\0' + also;
}

std::optional<QImage> TPictureCache::Find(const QString& path, qreal ratio,
                                          const QByteArray& also) {
    return Find(Key(path, ratio, also));
}

void TPictureCache::Put(const QString& path, qreal ratio, const QImage& image,
                        const QByteArray& also) {
    Put(Key(path, ratio, also), image);
}

std::optional<QImage> TPictureCache::Find(const QByteArray& key) {
    Load();
    auto it = images_.constFind(key);
    if (it == images_.constEnd()) return std::nullopt;
    // Marking the key used is what keeps the entry, because Save writes only keys found or put in
    // this run.
    used_.insert(key);
    return *it;
}

void TPictureCache::Put(const QByteArray& key, const QImage& image) {
    Load();
    // The key is marked used even when the image is unchanged. Pixels, device pixel ratio and
    // offset must all match for changed_ to stay unset and Save to skip writing.
    used_.insert(key);
    auto it = images_.find(key);
    if (it != images_.end() && *it == image && it->devicePixelRatio() == image.devicePixelRatio() &&
        it->offset() == image.offset())
        return;
    images_.insert(key, image);
    changed_ = true;
}

const QByteArray& TPictureCache::Checked() {
    Load();
    return checked_;
}

void TPictureCache::SetChecked(const QByteArray& checked) {
    Load();
    if (checked == checked_) return;
    checked_ = checked;
    changed_ = true;
}

void TPictureCache::Load() {
    // loaded_ is set before anything can fail, so a missing, oversized or rejected file is read at
    // most once per object, and the cache then starts empty.
    if (loaded_) return;
    loaded_ = true;
    QFile f(file_);
    if (f.size() > kMaxFile || !f.open(QIODevice::ReadOnly)) return;
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_6_0);
    QByteArray magic, stamp, checked;
    quint32 count = 0;
    in >> magic >> stamp >> checked >> count;
    // Another stamp means the pictures were drawn under another theme, search path or MIME state,
    // so every entry is discarded.
    if (in.status() != QDataStream::Ok || magic != kMagic || stamp != stamp_ || count > kMaxEntries)
        return;
    QHash<QByteArray, QImage> images;
    for (quint32 i = 0; i < count; ++i) {
        QByteArray key, pixels;
        qint32 width = 0, height = 0;
        double ratio = 1;
        QPoint offset;
        in >> key >> width >> height >> ratio >> offset >> pixels;
        if (in.status() != QDataStream::Ok) return;
        // This is what Save writes for a null image: width and height 0 and no pixels. It is kept
        // as a known miss, so a path without an icon is remembered too.
        if (width == 0 && height == 0 && pixels.isEmpty()) {  // a path with no icon
            images.insert(key, QImage());
            continue;
        }
        // Each row takes width × 4 bytes, so a 32 × 32 icon needs exactly 4096. A mismatch, or a
        // ratio outside (0, 16], returns before images_ is touched, leaving nothing from a partly
        // read file.
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
            pixels.size() != qsizetype(width) * height * 4 || !(ratio > 0 && ratio <= 16))
            return;
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), pixels.constData() + qsizetype(y) * width * 4,
                        size_t(width) * 4);
        image.setDevicePixelRatio(ratio);
        image.setOffset(offset);
        images.insert(key, image);
    }
    // Entries are installed only after every one has passed, all at once.
    images_ = std::move(images);
    checked_ = std::move(checked);
}

void TPictureCache::Save() {
    if (!changed_) return;
    changed_ = false;
    // The folder is made private (0700): the program's guard may live in it too, and it takes
    // only a folder no one else can write.
    const QString dir = QFileInfo(file_).absolutePath();
    // mkpath makes the parents. mkdir then creates the last folder with mode 0700; an existing
    // folder keeps its mode.
    QDir().mkpath(QFileInfo(dir).absolutePath());
    ::mkdir(QFile::encodeName(dir).constData(), 0700);
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file whole.
    QSaveFile f(file_);
    if (!f.open(QIODevice::WriteOnly)) return;
    QDataStream out(&f);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << stamp_ << checked_ << quint32(used_.size());
    for (const QByteArray& key : used_) {
        // Every used key is in images_, so a null image converts to a 0 × 0 image with no pixels
        // and is written as the no-icon marker.
        const QImage image =
            images_.value(key).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QByteArray pixels;
        for (int y = 0; y < image.height(); ++y)
            pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)),
                          qsizetype(image.width()) * 4);
        out << key << qint32(image.width()) << qint32(image.height())
            << double(image.isNull() ? 1 : image.devicePixelRatio()) << image.offset() << pixels;
    }
    f.commit();
}

}  // namespace shell
