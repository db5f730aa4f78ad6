/* The launch benchmark's target: as it starts, appends the CLOCK_REALTIME time to the file
   named by $HOPSCOOT_LAUNCH_OUT, then ends. Plain C, so that nothing but the C library loads
   before its first instruction. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* out = getenv("HOPSCOOT_LAUNCH_OUT");
    FILE* f = out ? fopen(out, "a") : NULL;
    if (!f) return 1;
    fprintf(f, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    fclose(f);
    return 0;
}
