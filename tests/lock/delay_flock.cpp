// Preloaded into a copy of the program, to hold its lock call back for exactly as long as another
// copy takes to look at the lock file, as the round trips of a shared folder can:
//   KESTROVA_FLOCK_GATE=<file>  the first exclusive flock() of a store's lock file waits until
//                               <file> exists (at most 20 s);
//   KESTROVA_FLOCK_MARK=<file>  <file> is made once the first flock() of a store's lock file returns.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool isStoreLock(int fd)
{
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    const char* suffix = ".abs.lock";
    return size_t(n) >= std::strlen(suffix) && std::strcmp(path + n - std::strlen(suffix), suffix) == 0;
}

bool first = true;

} // namespace

extern "C" int flock(int fd, int operation)
{
    using Flock = int (*)(int, int);
    static const Flock real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    if (!first || !isStoreLock(fd))
        return real(fd, operation);
    first = false;
    const char* gate = std::getenv("KESTROVA_FLOCK_GATE");
    if (gate && (operation & LOCK_EX))
        for (int i = 0; i < 2000 && access(gate, F_OK) != 0; ++i)
            usleep(10 * 1000);
    const int result = real(fd, operation);
    if (const char* mark = std::getenv("KESTROVA_FLOCK_MARK"))
        close(open(mark, O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    return result;
}
