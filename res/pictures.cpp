// The pictures, compiled in as the XPM sources they are and decoded by QImage's own XPM reader:
// no image reader is involved, so no image-format plugin is ever loaded for them.
#include "res/pictures.h"

#include <QPixmap>

#include <cstring>

// The XPM files are C source: one array each, named after the file.
#include "res/delete1.xpm"
#include "res/desktop.xpm"
#include "res/documents.xpm"
#include "res/exit1.xpm"
#include "res/file1.xpm"
#include "res/folder1.xpm"
#include "res/hopscoot.xpm"
#include "res/hopscoot1.xpm"
#include "res/logo.xpm"
#include "res/n6.xpm"
#include "res/post1.xpm"

namespace res {
namespace {

struct Named {
    const char* name;
    const char* const* xpm;
};

constexpr Named kPictures[] = {
    {"delete1", delete1_xpm},     {"desktop", desktop_xpm},
    {"documents", documents_xpm}, {"exit1", exit1_xpm},
    {"file1", file1_xpm},         {"folder1", folder1_xpm},
    {"hopscoot", hopscoot_xpm},   {"hopscoot1", hopscoot1_xpm},
    {"logo", logo_xpm},           {"n6", n6_xpm},
    {"post1", post1_xpm},
};

}  // namespace

QImage Picture(const QString& name) {
    const QByteArray wanted = name.toLatin1();
    for (const Named& p : kPictures) {
        if (wanted == p.name) return QImage(p.xpm);
    }
    return {};
}

QIcon ProgramIcon() { return QIcon(QPixmap::fromImage(Picture(QStringLiteral("hopscoot")))); }

}  // namespace res
