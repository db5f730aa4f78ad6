// Puts a launched process into a systemd scope of its own, so that its memory and CPU are not
// charged to the bar and the session's manager can tell it apart.
#pragma once

#include <QString>

#include <sys/types.h>

namespace shell {

// "app-hopscoot-<id>-<pid>.scope", `id` escaped as systemd-escape does.
QString ScopeName(const QString& id, pid_t pid);

// Asks systemd's user manager on the session bus, asynchronously, to start that scope for `pid`
// in app.slice (StartTransientUnit, mode "fail", collected when inactive or failed). Never waits
// and never retries: with no manager, or one that never answers, nothing happens.
void PlaceInScope(pid_t pid, const QString& id, const QString& description);

}  // namespace shell
