// Preloaded into a copy of the program: its first exclusive flock() waits half a second first, as
// the round trips of a shared folder make a lock call slow. What a second copy does meanwhile is
// what the test looks at.
#include <cstdlib>
#include <dlfcn.h>
#include <sys/file.h>
#include <unistd.h>

extern "C" int flock(int fd, int operation)
{
    using Flock = int (*)(int, int);
    static const Flock real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    static bool first = true;
    if (first && (operation & LOCK_EX)) {
        first = false;
        usleep(500 * 1000);
    }
    return real(fd, operation);
}
