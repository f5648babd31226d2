/*
 * Preloaded into the test programs that run under qemu-user: qemu 7.2 refuses
 * clone() with CLONE_PIDFD, and Qt's QProcess uses that flag whenever the
 * kernel answers waitid(P_PIDFD, ...) as one that knows pidfds. Answering that
 * probe as an older kernel would makes QProcess fork the classic way, so a
 * test can start its servers. Built by scripts/cross-build for the target.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

/* The host programs a test starts (the Python servers) must not inherit it. */
__attribute__((constructor)) static void keep_from_children(void)
{
    unsetenv("LD_PRELOAD");
}

long syscall(long number, ...)
{
    static long (*next)(long, ...);
    long arg[6];
    va_list args;
    va_start(args, number);
    for (int i = 0; i < 6; ++i) {
        arg[i] = va_arg(args, long);
    }
    va_end(args);
    if (number == SYS_waitid && arg[0] == P_PIDFD) {
        errno = EINVAL;
        return -1;
    }
    if (!next) {
        next = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    }
    return next(number, arg[0], arg[1], arg[2], arg[3], arg[4], arg[5]);
}

int waitid(idtype_t type, id_t id, siginfo_t* info, int options)
{
    static int (*next)(idtype_t, id_t, siginfo_t*, int);
    if ((int)type == P_PIDFD) {
        errno = EINVAL;
        return -1;
    }
    if (!next) {
        next = (int (*)(idtype_t, id_t, siginfo_t*, int))dlsym(RTLD_NEXT, "waitid");
    }
    return next(type, id, info, options);
}
