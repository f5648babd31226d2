#include "CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

void keepSecretsOutOfCoreDumps()
{
    // Not dumpable: no core, and no ptrace or /proc/PID/mem for other
    // processes of the same user. The zero limit also holds for a crash
    // handler such as systemd-coredump, which writes dumps of undumpable
    // processes for root when fs.suid_dumpable is 2.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
