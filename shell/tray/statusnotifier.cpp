// The StatusNotifierItem and com.canonical.dbusmenu objects, served by QtDBus virtual objects:
// every call is answered here, properties included.
#include "shell/tray/statusnotifier.h"

#include "shell/sessionbus.h"

#include <unistd.h>
#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QCursor>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QtEndian>

#include <optional>

namespace shell {
namespace {

// Used both as the watcher's bus name and as its interface name: RegisterWithWatcher,
// HostRegisteredCall and both service watchers pass it in each role.
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
// The item object is registered at this path, and the dbusmenu object at kMenuPath; a host finds
// the menu through the item's Menu property, which points there.
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kMenuPath = QStringLiteral("/MenuBar");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");

// A method these objects answer: its interface, name and the signature of its arguments.
struct TMethod {
    // Held by reference, so each table entry binds to one of the constants above instead of
    // copying it; those constants are defined earlier in this file and are therefore built first.
    const QString& interface;
    const char* member;
    // The exact D-Bus signature the call's arguments must have. An empty string means the method
    // takes no arguments, and Admitted compares it with call.signature() character for character.
    const char* signature;
};

// The standard methods both objects answer.
const TMethod kStandardMethods[] = {
    {kIntrospectable, "Introspect", ""},
    {kProperties, "Get", "ss"},
    {kProperties, "GetAll", "s"},
    {kProperties, "Set", "ssv"},
};
// Methods only the item object answers. Admitted searches this table before kStandardMethods.
const TMethod kItemMethods[] = {
    {kItemInterface, "ContextMenu", "ii"},
    {kItemInterface, "Activate", "ii"},
    {kItemInterface, "SecondaryActivate", "ii"},
    {kItemInterface, "Scroll", "is"},
};
// Methods only the menu object answers. The signatures follow the dbusmenu argument lists that
// introspect() declares, for example "iias" for GetLayout's parent id, depth and property names.
const TMethod kMenuMethods[] = {
    {kMenuInterface, "GetLayout", "iias"},      {kMenuInterface, "GetGroupProperties", "aias"},
    {kMenuInterface, "GetProperty", "is"},      {kMenuInterface, "Event", "isvu"},
    {kMenuInterface, "EventGroup", "a(isvu)"},  {kMenuInterface, "AboutToShow", "i"},
    {kMenuInterface, "AboutToShowGroup", "ai"},
};

// Most ids one GetGroupProperties or AboutToShowGroup call may name; the menu has far fewer.
constexpr qsizetype kMaxIds = 4096;

// An icon image: width, height and ARGB32 pixels in network byte order, (iiay).
struct TIconPixmap {
    int width = 0;
    int height = 0;
    // Holds width * height * 4 bytes, one big-endian ARGB word per pixel; IconPixmaps fills it.
    QByteArray pixels;
};

// (sa(iiay)ss): icon name, icon images, title, text.
struct TToolTip {
    // Properties sends an empty icon name and no images, so only title carries the tooltip text.
    QString icon;
    QList<TIconPixmap> images;
    QString title;
    QString text;
};

// A menu item and, to the depth asked, its children: (ia{sv}av).
struct TMenuLayout {
    // Id 0 is the root menu. Any other id is one that TDBusMenuObject::IdOf handed out for a
    // QAction.
    int id = 0;
    QVariantMap properties;
    // On the wire each child goes out wrapped in a variant, as the av in the signature requires.
    QList<TMenuLayout> children;
};

// An item's properties, (ia{sv}), and an item's removed property names, (ias).
struct TMenuItem {
    int id = 0;
    QVariantMap properties;
};
struct TMenuItemKeys {
    int id = 0;
    QStringList names;
};

// One event of EventGroup: (isvu).
struct TMenuEvent {
    // Event and EventGroup act only on id and name; data and timestamp are read but not used.
    int id = 0;
    QString name;
    QDBusVariant data;
    uint timestamp = 0;
};

}  // namespace
}  // namespace shell

// These declarations sit at global scope, outside the namespaces, so that QVariant::fromValue and
// qdbus_cast can carry these structs. The D-Bus registration itself happens in RegisterTypes.
Q_DECLARE_METATYPE(shell::TIconPixmap)
Q_DECLARE_METATYPE(shell::TToolTip)
Q_DECLARE_METATYPE(shell::TMenuLayout)
Q_DECLARE_METATYPE(shell::TMenuItem)
Q_DECLARE_METATYPE(shell::TMenuItemKeys)
Q_DECLARE_METATYPE(shell::TMenuEvent)

namespace shell {
namespace {

// The fields are streamed in the order of the (iiay) signature. Each >> below mirrors its <<, so a
// value read back matches the value written.
QDBusArgument& operator<<(QDBusArgument& a, const TIconPixmap& p) {
    a.beginStructure();
    a << p.width << p.height << p.pixels;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, TIconPixmap& p) {
    a.beginStructure();
    a >> p.width >> p.height >> p.pixels;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const TToolTip& t) {
    a.beginStructure();
    a << t.icon << t.images << t.title << t.text;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, TToolTip& t) {
    a.beginStructure();
    a >> t.icon >> t.images >> t.title >> t.text;
    a.endStructure();
    return a;
}
// beginArray is given QDBusVariant's type id, so even a leaf with no children is sent with the av
// signature. Each child is wrapped in a QDBusVariant and marshalled by this same operator, so the
// whole subtree is encoded recursively.
QDBusArgument& operator<<(QDBusArgument& a, const TMenuLayout& l) {
    a.beginStructure();
    a << l.id << l.properties;
    a.beginArray(qMetaTypeId<QDBusVariant>());
    for (const TMenuLayout& child : l.children)
        a << QDBusVariant(QVariant::fromValue(child));
    a.endArray();
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, TMenuLayout& l) {
    // Only ever sent; read for the type system's sake.
    a.beginStructure();
    a >> l.id >> l.properties;
    // The child variants are read and discarded. This keeps the argument's read position correct
    // while leaving l.children empty.
    a.beginArray();
    while (!a.atEnd()) {
        QDBusVariant child;
        a >> child;
    }
    a.endArray();
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const TMenuItem& i) {
    a.beginStructure();
    a << i.id << i.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, TMenuItem& i) {
    a.beginStructure();
    a >> i.id >> i.properties;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const TMenuItemKeys& i) {
    a.beginStructure();
    a << i.id << i.names;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, TMenuItemKeys& i) {
    a.beginStructure();
    a >> i.id >> i.names;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const TMenuEvent& e) {
    a.beginStructure();
    a << e.id << e.name << e.data << e.timestamp;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, TMenuEvent& e) {
    a.beginStructure();
    a >> e.id >> e.name >> e.data >> e.timestamp;
    a.endStructure();
    return a;
}

// The lambda runs once, on the first call, because C++ initializes a function-local static only
// once, even when calls race. Every TStatusNotifier constructor calls this, and only the first
// call registers. The list types are registered on their own because properties and replies carry
// whole lists, not single structs.
void RegisterTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<TIconPixmap>();
        qDBusRegisterMetaType<QList<TIconPixmap>>();
        qDBusRegisterMetaType<TToolTip>();
        qDBusRegisterMetaType<TMenuLayout>();
        qDBusRegisterMetaType<TMenuItem>();
        qDBusRegisterMetaType<QList<TMenuItem>>();
        qDBusRegisterMetaType<TMenuItemKeys>();
        qDBusRegisterMetaType<QList<TMenuItemKeys>>();
        qDBusRegisterMetaType<TMenuEvent>();
        qDBusRegisterMetaType<QList<TMenuEvent>>();
        return true;
    }();
    (void)done;
}

// An icon as StatusNotifier hosts take it: each size the icon has, ARGB32 in network byte order.
QList<TIconPixmap> IconPixmaps(const QIcon& icon) {
    QList<QSize> sizes = icon.availableSizes();
    // availableSizes is empty when the icon reports no fixed sizes. In that case four common tray
    // sizes are rendered instead.
    if (sizes.isEmpty()) sizes = {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(48, 48)};
    QList<TIconPixmap> images;
    for (const QSize& size : sizes) {
        // pixmap may return a smaller image than the size asked for, so the actual image width and
        // height are used. A null image is skipped, which means a null icon yields an empty list.
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        TIconPixmap p{image.width(), image.height(), {}};
        // The cast to qsizetype keeps the product from overflowing int. For example, a 22x22 image
        // needs 22 * 22 * 4 = 1936 bytes.
        p.pixels.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
        // In ARGB32 each pixel is a native quint32 of the form 0xAARRGGBB. qToBigEndian stores it
        // with bytes in the order A, R, G, B, whatever the host's byte order.
        auto* out = reinterpret_cast<quint32*>(p.pixels.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        images << p;
    }
    return images;
}

// "&File" as dbusmenu writes it, "_File": an underscore marks the access key, "__" is one.
QString Label(const QString& text) {
    // Traced cases: "&Open" becomes "_Open", "a&&b" becomes "a&b", and "my_file" becomes
    // "my__file". A lone "&" at the very end fails the i + 1 test and is copied as it stands.
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_') {
            label += QStringLiteral("__");
        } else if (text[i] == u'&' && i + 1 < text.size()) {
            label += text[i + 1] == u'&' ? QStringLiteral("&") : QStringLiteral("_");
            if (text[i + 1] == u'&') ++i;
        } else {
            label += text[i];
        }
    }
    return label;
}

// Every answer helper returns true, and handleMessage passes that on to tell QtDBus the message
// has been handled and answered.
bool Reply(const QDBusMessage& call, const QDBusConnection& bus, const QVariantList& values) {
    bus.send(call.createReply(values));
    return true;
}

// Introspect: the object's own interface and the standard ones it answers.
bool AnswerIntrospect(const QDBusMessage& call, const QDBusConnection& bus, const QString& own) {
    // own is the object's introspect() text. The Properties and Introspectable interfaces are
    // appended after it, so each object states its own interface only once.
    return Reply(
        call, bus,
        {QStringLiteral(
             "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
             "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>") +
         own +
         QStringLiteral(
             "<interface name=\"org.freedesktop.DBus.Properties\">"
             "<method name=\"Get\"><arg type=\"s\" direction=\"in\"/>"
             "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
             "<method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/>"
             "<arg type=\"a{sv}\" direction=\"out\"/></method>"
             "<method name=\"Set\"><arg type=\"s\" direction=\"in\"/>"
             "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"in\"/></method>"
             "</interface><interface name=\"org.freedesktop.DBus.Introspectable\">"
             "<method name=\"Introspect\"><arg type=\"s\" direction=\"out\"/></method>"
             "</interface></node>")});
}

// Returns true because an answer went out; Admitted negates the result and so reports false.
bool Refuse(const QDBusMessage& call, const QDBusConnection& bus) {
    bus.send(call.createErrorReply(QDBusError::UnknownMethod,
                                   QStringLiteral("No such method: ") + call.member()));
    return true;
}

bool InvalidArgs(const QDBusMessage& call, const QDBusConnection& bus, const QString& why) {
    bus.send(call.createErrorReply(QDBusError::InvalidArgs, why));
    return true;
}

// Whether `call` is one of `own` or the standard methods, under its own interface (or none) and
// with exactly its arguments. Anything else is answered here with an error, and false returned:
// nothing of it is read or converted.
template <std::size_t N>
bool Admitted(const QDBusMessage& call, const QDBusConnection& bus, const TMethod (&own)[N]) {
    // D-Bus allows a call with no interface. Such a call is matched by member name alone, taking
    // the first hit in own and then in kStandardMethods.
    const QString& interface = call.interface();
    auto find = [&](const auto& methods) -> const TMethod* {
        for (const TMethod& m : methods)
            if (call.member() == QLatin1String(m.member) &&
                (interface.isEmpty() || interface == m.interface))
                return &m;
        return nullptr;
    };
    const TMethod* method = find(own);
    if (!method) method = find(kStandardMethods);
    if (!method) return !Refuse(call, bus);
    // The signature must match exactly. For example, Activate sent as "iu" is answered with
    // "Activate takes (ii), not (iu)". Because of this check, the handlers' args.size() tests and
    // toInt and toString conversions only ever see the expected types.
    if (call.signature() != QLatin1String(method->signature))
        return !InvalidArgs(
            call, bus,
            QStringLiteral("%1 takes (%2), not (%3)")
                .arg(call.member(), QLatin1String(method->signature), call.signature()));
    return true;
}

// `ids`, each once, in their order; std::nullopt when there are more than kMaxIds.
std::optional<QList<int>> DistinctIds(const QList<int>& ids) {
    // The count is checked before duplicates are removed, so 5000 copies of one id are refused.
    // Within the limit, [3, 3, 5] becomes [3, 5].
    if (ids.size() > kMaxIds) return std::nullopt;
    QList<int> distinct;
    QSet<int> seen;
    for (int id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct << id;
        }
    return distinct;
}

// Properties.Get and GetAll over a table of this interface's values.
bool AnswerProperties(const QDBusMessage& call, const QDBusConnection& bus,
                      const QString& interface, const QVariantMap& values) {
    // GetAll for a different interface returns an empty map rather than an error. Get with an
    // unknown interface or name falls through to UnknownProperty, and Set is always refused, since
    // every property here is read-only.
    const QVariantList args = call.arguments();
    if (call.member() == u"GetAll" && args.size() == 1) {
        return Reply(call, bus, {args[0].toString() == interface ? values : QVariantMap()});
    }
    if (call.member() == u"Get" && args.size() == 2 && args[0].toString() == interface &&
        values.contains(args[1].toString())) {
        // The value is wrapped in a QDBusVariant, so the reply's signature is v, as Get declares.
        return Reply(call, bus, {QVariant::fromValue(QDBusVariant(values[args[1].toString()]))});
    }
    if (call.member() == u"Set") {
        bus.send(call.createErrorReply(QDBusError::PropertyReadOnly, QStringLiteral("Read-only")));
        return true;
    }
    bus.send(
        call.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("No such property")));
    return true;
}

}  // namespace

// --- the item ------------------------------------------------------------------------------------

class TStatusNotifierItemObject : public QDBusVirtualObject {
  public:
    // The object is parented to the notifier, so it is destroyed with it; owner_ is the same
    // pointer and does not own it.
    explicit TStatusNotifierItemObject(TStatusNotifier* owner)
        : QDBusVirtualObject(owner), owner_(owner) {}

    // The path argument is ignored, since this object is registered at kItemPath only.
    // AnswerIntrospect adds the standard interfaces to this text.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierItem\">"
            "<property name=\"Category\" type=\"s\" access=\"read\"/>"
            "<property name=\"Id\" type=\"s\" access=\"read\"/>"
            "<property name=\"Title\" type=\"s\" access=\"read\"/>"
            "<property name=\"Status\" type=\"s\" access=\"read\"/>"
            "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
            "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
            "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
            "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
            "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
            "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
            "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
            "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/>"
            "<signal name=\"NewAttentionIcon\"/><signal name=\"NewOverlayIcon\"/>"
            "<signal name=\"NewToolTip\"/>"
            "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        // Admitted has already sent an error for anything it refuses. Returning true keeps QtDBus
        // from answering that call a second time.
        if (!Admitted(call, bus, kItemMethods)) return true;
        if (call.member() == u"Introspect") return AnswerIntrospect(call, bus, introspect({}));
        // The member-name tests catch Get, GetAll and Set sent with no interface, which Admitted
        // lets through.
        if (call.interface() == kProperties || call.member() == u"Get" ||
            call.member() == u"GetAll" || call.member() == u"Set")
            return AnswerProperties(call, bus, kItemInterface, Properties());
        const QVariantList args = call.arguments();
        const QString& m = call.member();
        if ((m == u"Activate" || m == u"ContextMenu") && args.size() == 2) {
            const QPoint at(args[0].toInt(), args[1].toInt());
            // Activate is mapped to a left press and ContextMenu to a right press.
            // SecondaryActivate and Scroll do not reach OnPress.
            const Qt::MouseButton button = m == u"Activate" ? Qt::LeftButton : Qt::RightButton;
            // The QPointer covers the owner being destroyed before the timer fires. The timer's
            // context, owner_, also drops the call in that case.
            QPointer<TStatusNotifier> owner(owner_);
            // After the reply: the press may open a menu with a loop of its own.
            QTimer::singleShot(0, owner_, [owner, button, at] {
                if (owner && owner->OnPress)
                    owner->OnPress(button, at.isNull() ? QCursor::pos() : at);
            });
            return Reply(call, bus, {});
        }
        // These are acknowledged with an empty reply and have no further effect.
        if ((m == u"SecondaryActivate" || m == u"Scroll") && args.size() == 2)
            return Reply(call, bus, {});
        return Refuse(call, bus);
    }

  private:
    // Rebuilt on every Get and GetAll, so IconPixmap renders icon_ again each time. Id, Title and
    // the tooltip title all come from tip_.
    QVariantMap Properties() const {
        // A typed empty list, so the three pixmap properties still carry the a(iiay) type rather
        // than an untyped empty value.
        const QList<TIconPixmap> none;
        return {
            {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
            {QStringLiteral("Id"), owner_->tip_},
            {QStringLiteral("Title"), owner_->tip_},
            {QStringLiteral("Status"), QStringLiteral("Active")},
            {QStringLiteral("WindowId"), 0},
            {QStringLiteral("IconThemePath"), QString()},
            {QStringLiteral("IconName"), QString()},
            {QStringLiteral("IconPixmap"), QVariant::fromValue(IconPixmaps(owner_->icon_))},
            {QStringLiteral("OverlayIconName"), QString()},
            {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(none)},
            {QStringLiteral("AttentionIconName"), QString()},
            {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(none)},
            {QStringLiteral("AttentionMovieName"), QString()},
            {QStringLiteral("ToolTip"),
             QVariant::fromValue(TToolTip{QString(), none, owner_->tip_, QString()})},
            {QStringLiteral("ItemIsMenu"), false},
            {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(kMenuPath))},
        };
    }

    TStatusNotifier* owner_;
};

// --- the menu ------------------------------------------------------------------------------------

class TDBusMenuObject : public QDBusVirtualObject {
  public:
    // root_ is a QPointer, so it becomes null if the menu is deleted. Watch covers the root now;
    // submenus are watched as Layout reaches them.
    TDBusMenuObject(QMenu* menu, QObject* parent) : QDBusVirtualObject(parent), root_(menu) {
        Watch(menu);
    }

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"com.canonical.dbusmenu\">"
            "<property name=\"Version\" type=\"u\" access=\"read\"/>"
            "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
            "<property name=\"Status\" type=\"s\" access=\"read\"/>"
            "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
            "<method name=\"GetLayout\"><arg type=\"i\" name=\"parentId\" direction=\"in\"/>"
            "<arg type=\"i\" name=\"recursionDepth\" direction=\"in\"/>"
            "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
            "<arg type=\"u\" name=\"revision\" direction=\"out\"/>"
            "<arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/></method>"
            "<method name=\"GetGroupProperties\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
            "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
            "<arg type=\"a(ia{sv})\" name=\"properties\" direction=\"out\"/></method>"
            "<method name=\"GetProperty\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
            "<arg type=\"s\" name=\"name\" direction=\"in\"/>"
            "<arg type=\"v\" name=\"value\" direction=\"out\"/></method>"
            "<method name=\"Event\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
            "<arg type=\"s\" name=\"eventId\" direction=\"in\"/>"
            "<arg type=\"v\" name=\"data\" direction=\"in\"/>"
            "<arg type=\"u\" name=\"timestamp\" direction=\"in\"/></method>"
            "<method name=\"EventGroup\"><arg type=\"a(isvu)\" name=\"events\" direction=\"in\"/>"
            "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>"
            "<method name=\"AboutToShow\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
            "<arg type=\"b\" name=\"needUpdate\" direction=\"out\"/></method>"
            "<method name=\"AboutToShowGroup\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
            "<arg type=\"ai\" name=\"updatesNeeded\" direction=\"out\"/>"
            "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>"
            "<signal name=\"ItemsPropertiesUpdated\">"
            "<arg type=\"a(ia{sv})\" name=\"updatedProps\" direction=\"out\"/>"
            "<arg type=\"a(ias)\" name=\"removedProps\" direction=\"out\"/></signal>"
            "<signal name=\"LayoutUpdated\"><arg type=\"u\" name=\"revision\" direction=\"out\"/>"
            "<arg type=\"i\" name=\"parent\" direction=\"out\"/></signal>"
            "<signal name=\"ItemActivationRequested\">"
            "<arg type=\"i\" name=\"id\" direction=\"out\"/>"
            "<arg type=\"u\" name=\"timestamp\" direction=\"out\"/></signal>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        if (!Admitted(call, bus, kMenuMethods)) return true;
        if (call.member() == u"Introspect") return AnswerIntrospect(call, bus, introspect({}));
        if (call.interface() == kProperties || call.member() == u"Get" ||
            call.member() == u"GetAll" || call.member() == u"Set") {
            // These values are fixed and never change. Get and GetAll read them through the same
            // AnswerProperties path the item object uses.
            return AnswerProperties(call, bus, kMenuInterface,
                                    {{QStringLiteral("Version"), 3u},
                                     {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
                                     {QStringLiteral("Status"), QStringLiteral("normal")},
                                     {QStringLiteral("IconThemePath"), QStringList()}});
        }
        const QVariantList args = call.arguments();
        const QString& m = call.member();
        if (m == u"GetLayout" && args.size() == 3) {
            const int parent = args[0].toInt();
            // Id 0 is always the root. Any other id must have come from an earlier layout and
            // still point to a live action; actions_.value gives a null QPointer otherwise.
            if (parent != 0 && !actions_.value(parent)) return NoSuchItem(call, bus);
            // A depth of -1 means the whole tree, because Layout keeps negative depths at -1. An
            // empty name list means every property.
            const TMenuLayout layout = Layout(parent, args[1].toInt(), args[2].toStringList());
            // The revision is sent with the layout, so a host can match it against the revision in
            // LayoutUpdated.
            return Reply(call, bus, {revision_, QVariant::fromValue(layout)});
        }
        if (m == u"GetGroupProperties" && args.size() == 2) {
            // Each id is answered once: the reply is never larger than the menu.
            const std::optional<QList<int>> ids = DistinctIds(qdbus_cast<QList<int>>(args[0]));
            if (!ids) return InvalidArgs(call, bus, QStringLiteral("Too many ids"));
            const QStringList names = args[1].toStringList();
            QList<TMenuItem> items;
            for (int id : *ids)
                if (id == 0 || actions_.value(id)) items << TMenuItem{id, Properties(id, names)};
            return Reply(call, bus, {QVariant::fromValue(items)});
        }
        if (m == u"GetProperty" && args.size() == 2) {
            // Properties filters down to the single name asked for. An empty map therefore means
            // either an unknown item or a known item without that property: asking a plain item
            // for "icon-data" also gets "No such item".
            const QVariantMap p = Properties(args[0].toInt(), {args[1].toString()});
            if (p.isEmpty()) return NoSuchItem(call, bus);
            return Reply(call, bus, {QVariant::fromValue(QDBusVariant(p.first()))});
        }
        if (m == u"Event" && args.size() == 4) {
            // Event fails only for an unknown nonzero id. Unknown event names still succeed.
            if (!Event(args[0].toInt(), args[1].toString())) return NoSuchItem(call, bus);
            return Reply(call, bus, {});
        }
        if (m == u"EventGroup" && args.size() == 1) {
            QList<int> errors;
            // The events are handled in order. The reply lists the ids of those that named no live
            // item.
            for (const TMenuEvent& e : qdbus_cast<QList<TMenuEvent>>(args[0]))
                if (!Event(e.id, e.name)) errors << e.id;
            return Reply(call, bus, {QVariant::fromValue(errors)});
        }
        // Always says no update is needed. Changes reach the host through LayoutUpdated instead.
        if (m == u"AboutToShow" && args.size() == 1) return Reply(call, bus, {false});
        if (m == u"AboutToShowGroup" && args.size() == 1) {
            // Only the number of ids is checked. Both reply lists are empty, so no id counts as
            // needing an update or as an error.
            if (!DistinctIds(qdbus_cast<QList<int>>(args[0])))
                return InvalidArgs(call, bus, QStringLiteral("Too many ids"));
            return Reply(call, bus,
                         {QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())});
        }
        return Refuse(call, bus);
    }

  protected:
    // Installed on the root and on every submenu Layout has visited. The event is passed on to the
    // base filter, so the menu still receives it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ActionAdded:
            case QEvent::ActionRemoved:
            case QEvent::ActionChanged:
                LayoutChanged();
                break;
            default:
                break;
        }
        return QDBusVirtualObject::eventFilter(watched, event);
    }

  private:
    bool NoSuchItem(const QDBusMessage& call, const QDBusConnection& bus) {
        bus.send(call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such item")));
        return true;
    }

    void Watch(QMenu* menu) {
        // watched_ keeps the filter from being installed twice on one menu.
        if (!menu || watched_.contains(menu)) return;
        watched_.insert(menu);
        menu->installEventFilter(this);
        // The entry is removed when the menu dies, so another menu later created at the same
        // address is watched as well.
        connect(menu, &QObject::destroyed, this, [this, menu] { watched_.remove(menu); });
    }

    // The menu changed (items added, removed, renamed, enabled...): the host reads it again.
    // Changes in one pass of the event loop go out as one signal.
    void LayoutChanged() {
        // Cleared on every change, even when a signal is already pending, so Picture renders icons
        // afresh after any change.
        pictures_.clear();
        if (pending_) return;
        pending_ = true;
        // Coalesces changes. For example, three ActionChanged events in one pass of the event loop
        // produce one LayoutUpdated, and the revision goes from 1 to 2 only once.
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            ++revision_;
            if (const std::optional<QDBusConnection> bus = SessionBus()) {
                QDBusMessage signal = QDBusMessage::createSignal(kMenuPath, kMenuInterface,
                                                                 QStringLiteral("LayoutUpdated"));
                // Parent 0 tells the host to read the whole tree again, starting from the root.
                signal << revision_ << 0;
                bus->send(signal);
            }
        });
    }

    // Ids are handed out on first sight during Layout, starting at 1 because 0 is the root, and
    // they are never reused. For example, if actions 1 to 3 exist and action 2 is destroyed, the
    // next new action still gets 4.
    int IdOf(QAction* action) {
        auto it = ids_.find(action);
        if (it != ids_.end()) return *it;
        const int id = next_++;
        ids_.insert(action, id);
        actions_.insert(id, action);
        // Both maps forget the action when it dies, so its id is afterward treated as unknown
        // everywhere.
        connect(action, &QObject::destroyed, this, [this, action, id] {
            ids_.remove(action);
            actions_.remove(id);
        });
        return id;
    }

    QMenu* MenuOf(int id) {
        // Returns root_, which is null once the root menu is deleted. For other ids, plain items
        // and unknown ids give null.
        if (id == 0) return root_;
        QAction* a = actions_.value(id);
        return a ? a->menu() : nullptr;
    }

    // Id 0 gets only children-display; an unknown id gets an empty map, which callers treat as "No
    // such item". Enabled and visible are sent only when false, so an absent key leaves the host's
    // default in place.
    QVariantMap Properties(int id, const QStringList& names) {
        QVariantMap p;
        if (id == 0) {
            p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        } else if (QAction* a = actions_.value(id)) {
            if (a->isSeparator()) {
                p.insert(QStringLiteral("type"), QStringLiteral("separator"));
            } else {
                p.insert(QStringLiteral("label"), Label(a->text()));
                if (a->menu())
                    p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
                if (!a->icon().isNull()) p.insert(QStringLiteral("icon-data"), Picture(id, a));
                if (a->isCheckable()) {
                    p.insert(QStringLiteral("toggle-type"),
                             a->actionGroup() && a->actionGroup()->isExclusive()
                                 ? QStringLiteral("radio")
                                 : QStringLiteral("checkmark"));
                    p.insert(QStringLiteral("toggle-state"), a->isChecked() ? 1 : 0);
                }
            }
            if (!a->isEnabled()) p.insert(QStringLiteral("enabled"), false);
            if (!a->isVisible()) p.insert(QStringLiteral("visible"), false);
        } else {
            return {};
        }
        // Filtering example: names ["label"] on a checkable item keeps only label. An empty list
        // keeps every property.
        if (!names.isEmpty()) {
            for (auto it = p.begin(); it != p.end();)
                it = names.contains(it.key()) ? std::next(it) : p.erase(it);
        }
        return p;
    }

    // The item's picture as PNG, made once for each change of the menu.
    QByteArray Picture(int id, QAction* a) {
        // Keyed by id and emptied by LayoutChanged, so each icon is encoded at most once between
        // changes.
        auto it = pictures_.constFind(id);
        if (it != pictures_.constEnd()) return *it;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The icon is rendered at 16 pixels. If saving fails, png stays empty and that empty value
        // is cached as well.
        a->icon().pixmap(16).toImage().save(&buffer, "PNG");
        pictures_.insert(id, png);
        return png;
    }

    TMenuLayout Layout(int id, int depth, const QStringList& names) {
        TMenuLayout node{id, Properties(id, names), {}};
        QMenu* menu = MenuOf(id);
        // A depth of 0 returns the item without its children. A non-menu item, or a deleted root,
        // also ends the recursion here.
        if (!menu || depth == 0) return node;
        // Watching the submenu as it is laid out makes later changes to it raise LayoutChanged.
        Watch(menu);
        for (QAction* child : menu->actions())
            node.children << Layout(IdOf(child), depth < 0 ? -1 : depth - 1, names);
        return node;
    }

    bool Event(int id, const QString& name) {
        QAction* a = actions_.value(id);
        if (id != 0 && !a) return false;
        // Only an enabled action with no submenu that is not a separator is triggered. The timer's
        // context is the action, so the trigger is dropped if the action dies first.
        if (name == u"clicked" && a && a->isEnabled() && !a->menu() && !a->isSeparator()) {
            // After the reply: the command may end the program or open a modal window.
            QTimer::singleShot(0, a, [a] { a->trigger(); });
        } else if (name == u"opened") {
            // Emitting aboutToShow and aboutToHide runs whatever code is connected to the QMenu's
            // own signals. A bare id 0 targets the root.
            if (QMenu* menu = MenuOf(id)) emit menu->aboutToShow();
        } else if (name == u"closed") {
            if (QMenu* menu = MenuOf(id)) emit menu->aboutToHide();
        }
        return true;
    }

    QPointer<QMenu> root_;
    // These are raw pointers, kept valid by the destroyed connection made in Watch.
    QSet<QMenu*> watched_;
    QHash<QAction*, int> ids_;
    // The inverse of ids_. A QPointer makes a lookup return null as soon as the action is
    // destroyed.
    QHash<int, QPointer<QAction>> actions_;
    QHash<int, QByteArray> pictures_;  // Picture's, until the menu changes
    int next_ = 1;
    // Starts at 1 and grows by one for each coalesced LayoutUpdated.
    uint revision_ = 1;
    // True while a LayoutUpdated signal is scheduled but not yet sent.
    bool pending_ = false;
};

// --- the notifier --------------------------------------------------------------------------------

TStatusNotifier::TStatusNotifier(const QIcon& icon, const QString& tip, QMenu* menu,
                                 QObject* parent)
    : QObject(parent), icon_(icon), tip_(tip) {
    // Must run before any value below is marshalled.
    RegisterTypes();
    static int instance = 0;
    // The pid and a per-process counter make the name unique for each notifier. For example, the
    // second notifier in process 1234 ends in -1234-2.
    service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(++instance);
    // Both objects exist before Connect, which registers them on the bus.
    item_ = new TStatusNotifierItemObject(this);
    menu_ = new TDBusMenuObject(menu, this);
    reconnect_.setSingleShot(true);
    connect(&reconnect_, &QTimer::timeout, this, [this] { Connect(); });
    // A failed first Connect may already have started the retry timer, so it is stopped. Clearing
    // service_ also tells the destructor that nothing was registered.
    if (!Connect()) {  // no bus at all: nothing to serve
        reconnect_.stop();
        service_.clear();
    }
}

bool TStatusNotifier::Connect() {
    const std::optional<QDBusConnection> bus = SessionBus();
    if (!bus) {
        // The bus dropped us and is not back yet: try again a while, then give up.
        if (++attempts_ <= kReconnectAttempts) reconnect_.start(kReconnectMs);
        return false;
    }
    attempts_ = 0;
    QDBusConnection c = *bus;
    // Each successful Connect registers both objects and the service name again on the connection
    // it just got.
    c.registerVirtualObject(kItemPath, item_);
    c.registerVirtualObject(kMenuPath, menu_);
    c.registerService(service_);
    // A new watcher (the panel restarted, or another took the name over) knows nothing of the
    // item: register with whoever owns the name now.
    delete watcher_;
    // The old watcher is replaced, so only the watcher for the current connection reports owner
    // changes.
    watcher_ = new QDBusServiceWatcher(kWatcher, c, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // An empty owner means the watcher left the bus; registration waits until a new
                // owner appears.
                if (!owner.isEmpty()) RegisterWithWatcher();
            });
    // Should the bus ever drop this connection, the item is served again on a new one.
    c.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
              QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
              SLOT(Disconnected()));
    // An owner change fires only on a change, so an already running watcher has to be told now.
    RegisterWithWatcher();
    return true;
}

// The timer fires Connect, which retries on a new connection.
void TStatusNotifier::Disconnected() { reconnect_.start(kReconnectMs); }

TStatusNotifier::~TStatusNotifier() {
    // An empty service_ means the constructor found no bus, so there is nothing to unregister.
    if (service_.isEmpty()) return;
    if (const std::optional<QDBusConnection> bus = SessionBus()) {
        QDBusConnection c = *bus;
        c.unregisterService(service_);
        c.unregisterObject(kItemPath);
        c.unregisterObject(kMenuPath);
    }
}

void TStatusNotifier::RegisterWithWatcher() {
    const std::optional<QDBusConnection> bus = SessionBus();
    if (!bus) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, kWatcher, QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    // The reply is not awaited. If no watcher is running, the owner-change handler in Connect
    // registers once one appears.
    bus->asyncCall(call);
}

namespace {

// A Properties.Get call for the watcher's IsStatusNotifierHostRegistered property, shared by
// HostRegistered and THostWatch.
QDBusMessage HostRegisteredCall() {
    QDBusMessage get =
        QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kProperties, QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

bool SaysYes(const QDBusMessage& reply) {
    // False for an error reply, such as when no watcher owns the name, and for a reply with no
    // arguments.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

}  // namespace

bool TStatusNotifier::HostRegistered() {
    const std::optional<QDBusConnection> bus = SessionBus();
    // Blocks the calling thread for up to 1000 ms. With no bus, the answer is false.
    return bus && SaysYes(bus->call(HostRegisteredCall(), QDBus::Block, 1000));
}

// --- waiting for a host --------------------------------------------------------------------------

THostWatch::THostWatch(std::function<void()> ready, QObject* parent)
    : QObject(parent), ready_(std::move(ready)) {
    const std::optional<QDBusConnection> bus = SessionBus();
    // Without a bus nothing is watched, and ready is never called.
    if (!bus) return;
    QDBusConnection c = *bus;
    watcher_ = new QDBusServiceWatcher(kWatcher, c, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (!owner.isEmpty()) Check();
            });
    // A host announcing itself to an already running watcher sends this signal, and it also
    // triggers a check.
    c.connect(QString(), kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostRegistered"),
              this, SLOT(HostAnnounced()));
    // A watcher that came between the caller's look and this watch announces nothing more.
    Check();
}

void THostWatch::HostAnnounced() { Check(); }

// Several checks can be in flight at once. Each one tests ready_ again when its reply arrives, so
// ready runs at most once.
void THostWatch::Check() {
    const std::optional<QDBusConnection> bus = SessionBus();
    if (!bus || !ready_) return;
    // The pending watcher is parented to this and deleted later, whatever the reply says.
    auto* pending = new QDBusPendingCallWatcher(bus->asyncCall(HostRegisteredCall()), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        if (!ready_ || !SaysYes(pending->reply())) return;
        // ready_ is moved out and explicitly cleared before the call, because a moved-from
        // std::function is left in an unspecified state.
        const std::function<void()> ready = std::move(ready_);
        ready_ = nullptr;
        ready();  // may delete this
    });
}

}  // namespace shell
