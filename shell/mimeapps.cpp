// mimeapps.list files, mimeinfo.cache files and desktop files, read afresh at each lookup: the
// user's choice made a moment ago in another program holds at the next click.
#include "shell/mimeapps.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

namespace shell {
namespace {

using TTypeMap = QHash<QString, QStringList>;  // MIME type -> desktop file IDs, in order

constexpr qint64 kMaxFile = 4 * 1024 * 1024;  // a mimeinfo.cache of every application is far less

// The groups of a mimeapps.list or mimeinfo.cache file that are asked for, by group name.
QHash<QByteArray, TTypeMap> ReadGroups(const QString& file, const QList<QByteArray>& wanted) {
    QHash<QByteArray, TTypeMap> groups;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFile) return groups;
    TTypeMap* current = nullptr;
    for (QByteArray line : f.readAll().split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QByteArray name = line.mid(1, line.size() - 2);
            current = wanted.contains(name) ? &groups[name] : nullptr;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!current || eq <= 0) continue;
        QStringList& ids = (*current)[QString::fromUtf8(line.left(eq).trimmed())];
        for (const QByteArray& id : line.mid(eq + 1).split(';'))
            if (const QString s = QString::fromUtf8(id.trimmed()); !s.isEmpty() && !ids.contains(s))
                ids << s;
    }
    return groups;
}

struct TList {
    TTypeMap defaults, added, removed;
};

// Each folder's applications by type: its mimeinfo.cache, or where update-desktop-database has
// not made one (often the user's own folder), its desktop files' MimeType keys.
TTypeMap FolderAssociations(const QString& folder) {
    const QString cache = folder + QStringLiteral("/mimeinfo.cache");
    if (QFile::exists(cache)) return ReadGroups(cache, {"MIME Cache"}).value("MIME Cache");
    TTypeMap types;
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const std::optional<TDesktopEntry> entry = TDesktopEntry::Read(file);
        if (!entry) continue;
        QString id = file.mid(folder.size() + 1);
        id.replace(QLatin1Char('/'), QLatin1Char('-'));
        for (const QString& type : entry->mimeTypes)
            types[type] << id;
    }
    return types;
}

}  // namespace

QStringList MimeAppsLists() {
    QStringList desktops;
    for (const QString& d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders += ApplicationFolders();
    QStringList lists;
    for (const QString& folder : std::as_const(folders)) {
        for (const QString& desktop : std::as_const(desktops))
            lists << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        lists << folder + QStringLiteral("/mimeapps.list");
    }
    lists.removeDuplicates();
    return lists;
}

std::optional<TApplication> DefaultApplication(const QStringList& types) {
    QList<TList> lists;
    for (const QString& file : MimeAppsLists()) {
        // Only the plain mimeapps.list files add or remove associations.
        const bool plain = file.endsWith(QLatin1String("/mimeapps.list"));
        auto groups =
            ReadGroups(file, plain ? QList<QByteArray>{"Default Applications", "Added Associations",
                                                       "Removed Associations"}
                                   : QList<QByteArray>{"Default Applications"});
        lists << TList{groups.value("Default Applications"), groups.value("Added Associations"),
                       groups.value("Removed Associations")};
    }
    QHash<QString, std::optional<TApplication>> loaded;
    auto load = [&loaded](const QString& id) -> const std::optional<TApplication>& {
        auto it = loaded.find(id);
        if (it != loaded.end()) return *it;
        std::optional<TApplication> app;
        const QString file = DesktopFileForId(id);
        if (std::optional<TDesktopEntry> entry = TDesktopEntry::Read(file);
            entry && entry->Launchable())
            app = TApplication{id, file, *entry};
        return *loaded.insert(id, app);
    };
    std::optional<QList<TTypeMap>> folders;  // read only when no default is set
    const QMimeDatabase mime;
    for (const QString& type : types) {
        // A type may be listed under any of its names ("image/pdf" is "application/pdf").
        QStringList names{type};
        names += mime.mimeTypeForName(type).aliases();
        auto ids = [&names](const TTypeMap& map) {
            QStringList all;
            for (const QString& name : std::as_const(names))
                all += map.value(name);
            return all;
        };
        for (const TList& list : std::as_const(lists))
            for (const QString& id : ids(list.defaults))
                if (const auto& app = load(id)) return app;
        QStringList associated;
        QSet<QString> removed;
        for (const TList& list : std::as_const(lists)) {
            for (const QString& id : ids(list.added))
                if (!removed.contains(id)) associated << id;
            for (const QString& id : ids(list.removed))
                removed.insert(id);
        }
        if (!folders) {
            folders.emplace();
            for (const QString& folder : ApplicationFolders())
                folders->append(FolderAssociations(folder));
        }
        for (const TTypeMap& folder : std::as_const(*folders))
            for (const QString& id : ids(folder))
                if (!removed.contains(id)) associated << id;
        for (const QString& id : std::as_const(associated))
            if (const auto& app = load(id)) return app;
    }
    return std::nullopt;
}

}  // namespace shell
