// The program's own pictures, compiled in.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace res {

// The picture `name` (the file name in res/ without ".xpm": "logo", "desktop", "exit1", ...);
// a null image for a name that is not there.
QImage Picture(const QString& name);

// The program icon (the yellow bent arrow on a blue square).
QIcon ProgramIcon();

}  // namespace res
