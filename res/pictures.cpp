// The pictures, from the resource file.
#include "res/pictures.h"

namespace res {

QImage Picture(const QString& name) { return QImage(QStringLiteral(":/res/%1.xpm").arg(name)); }

}  // namespace res
