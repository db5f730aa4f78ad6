// A launch target for the end-to-end tests: appends to $HOPSCOOT_PROBE_OUT one line with its pid,
// its parent, its open descriptors, its blocked and ignored signals and the startup ID it was given
// ("-" for none), then stays a second.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main() {
    std::string fds;
    if (DIR* d = opendir("/proc/self/fd")) {
        const int own = dirfd(d);
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) continue;
            fds += std::string(fds.empty() ? "" : ",") + e->d_name;
        }
        closedir(d);
    }
    std::string blocked, ignored;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "SigBlk:", 7) == 0) blocked = std::strtok(line + 7, " \t\n");
            if (std::strncmp(line, "SigIgn:", 7) == 0) ignored = std::strtok(line + 7, " \t\n");
        }
        std::fclose(f);
    }
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v && *v ? v : "-");
    };
    const char* out = std::getenv("HOPSCOOT_PROBE_OUT");
    if (FILE* f = out ? std::fopen(out, "a") : nullptr) {
        std::fprintf(f, "pid=%d ppid=%d fds=%s blocked=%s ignored=%s sid=%s token=%s\n", getpid(),
                     getppid(), fds.c_str(), blocked.c_str(), ignored.c_str(),
                     env("DESKTOP_STARTUP_ID").c_str(), env("XDG_ACTIVATION_TOKEN").c_str());
        std::fclose(f);
    }
    sleep(1);
    return 0;
}
