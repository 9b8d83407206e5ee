// The file root: names resolved beneath a handle of a folder.
#include "yb_fileroot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
#define YB_HAVE_OPENAT2 1
#endif

#ifndef O_PATH
#define O_PATH 0
#endif

namespace {

// The folder part and the last part of a name.  false for a name that may
// not be used under a root: empty, absolute, with a ".." part anywhere, or
// naming a folder by its last part ("d/", "d/.").
bool splitname(const char* name, std::string* folder, std::string* last)
{
    const std::string text(name);
    if (text.empty() || text[0] == '/')
        return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('/', start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos) {
            if (part.empty() || part == ".")
                return false;
            *folder = text.substr(0, start);
            *last = part;
            return true;
        }
        start = end + 1;
    }
}

// An error of the resolution that says the name tried to leave the root or
// to pass a symbolic link; every other error is a plain failure.
yb_rootstatus statusof(int error)
{
    switch (error) {
    case ELOOP:
    case EXDEV:
    case ENAMETOOLONG:
    case EAGAIN:
        return yb_rootdenied;
    default:
        return yb_rootfailed;
    }
}

int duplicate(int handle)
{
    return fcntl(handle, F_DUPFD_CLOEXEC, 0);
}

// Opens one folder after the other from the root, none of them through a
// symbolic link.  Empty and "." parts stay where they are.
int walkbeneath(int root, const std::string& folder, yb_rootstatus* status)
{
    int current = duplicate(root);
    std::size_t start = 0;
    while (current >= 0 && start < folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        const std::string part = folder.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        int next = openat(current, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // A symbolic link opened without following it is not a folder.
            const int error = errno;
            struct stat st;
            bool link = fstatat(current, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            *status = link ? yb_rootdenied : statusof(error);
        }
        close(current);
        current = next;
    }
    return current;
}

#ifdef YB_HAVE_OPENAT2
// Set once a kernel has answered that it lacks openat2 or its flags (or a
// sandbox forbids it): the walk serves from then on.
std::atomic<bool> noopenat2{false};

// The whole folder part in one step; a rename racing with the resolution
// makes the kernel refuse it with EAGAIN, so it is tried again.
int kernelbeneath(int root, const std::string& folder, yb_rootstatus* status)
{
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 16; ++attempt) {
        long handle = syscall(SYS_openat2, root, folder.c_str(), &how, sizeof how);
        if (handle >= 0)
            return static_cast<int>(handle);
        if (errno == ENOSYS || errno == EINVAL || errno == E2BIG || errno == EPERM) {
            noopenat2.store(true);
            return walkbeneath(root, folder, status);
        }
        if (errno != EAGAIN)
            break;
    }
    *status = statusof(errno);
    return -1;
}
#endif

// A handle of the folder part of a name, -1 with the status when there is
// none.
int openfolder(int root, const std::string& folder, yb_resolver how, yb_rootstatus* status)
{
    if (folder.empty()) {
        int handle = duplicate(root);
        if (handle < 0)
            *status = yb_rootfailed;
        return handle;
    }
#ifdef YB_HAVE_OPENAT2
    if (how == yb_resolvekernel && !noopenat2.load())
        return kernelbeneath(root, folder, status);
#else
    (void)how;
#endif
    return walkbeneath(root, folder, status);
}

// The path of the kernel's link to what a handle refers to: opening it opens
// that very file again, whatever became of its name.
struct handlepath {
    explicit handlepath(int handle) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", handle); }
    char text[32];
};

// Whether handles can be opened again through /proc, on which every stream
// of the root depends.
bool reopenable(int handle)
{
    int again = ::open(handlepath(handle).text, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (again < 0)
        return false;
    struct stat a, b;
    bool same = fstat(handle, &a) == 0 && fstat(again, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    close(again);
    return same;
}

} // namespace

yb_rootname::~yb_rootname()
{
    if (file >= 0)
        close(file);
    if (folder >= 0)
        close(folder);
}

// A new file is made here, after the channel is charged, so that a channel
// over the memory limit leaves no file behind.  An existing one is emptied
// by the stream only now, after its checks.
void yb_rootname::bind(std::fstream& stream, bool output)
{
    if (file < 0 && output && folder >= 0)
        file = openat(folder, last.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) {
        stream.setstate(std::ios_base::failbit);
        return;
    }
    stream.open(handlepath(file).text, output ? std::ios_base::out | std::ios_base::trunc
                                              : std::ios_base::in | std::ios_base::binary);
}

bool yb_fileroot::set(const std::string& dir, yb_resolver how)
{
    release();
    resolver = how;
    if (dir.empty())
        return true;
    int opened = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0 || !reopenable(opened)) {
        if (opened >= 0)
            close(opened);
        broken = true;
        return false;
    }
    handle = opened;
    return true;
}

void yb_fileroot::release()
{
    if (handle >= 0)
        close(handle);
    handle = -1;
    broken = false;
}

yb_rootstatus yb_fileroot::resolve(const char* name, yb_rootname* resolved) const
{
    std::string folder;
    if (handle < 0 || !splitname(name, &folder, &resolved->last))
        return yb_rootdenied;
    yb_rootstatus status = yb_rootfailed;
    resolved->folder = openfolder(handle, folder, resolver, &status);
    return resolved->folder >= 0 ? yb_rootfound : status;
}

// The last part is opened beneath its folder's handle without following a
// link, and as a bare handle: a FIFO or a device is looked at, never opened
// (O_NONBLOCK keeps a system without O_PATH from waiting on a FIFO).
yb_rootstatus yb_fileroot::open(const char* name, bool output, yb_rootname* resolved) const
{
    yb_rootstatus status = resolve(name, resolved);
    if (status != yb_rootfound)
        return status;
    resolved->file =
        openat(resolved->folder, resolved->last.c_str(), O_PATH | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (resolved->file < 0)
        return errno == ENOENT && output ? yb_rootfound : statusof(errno);
    struct stat st;
    if (fstat(resolved->file, &st) != 0)
        return yb_rootfailed;
    if (!S_ISREG(st.st_mode) || (output && st.st_nlink > 1))
        return yb_rootdenied;
    return yb_rootfound;
}

// unlinkat without AT_REMOVEDIR removes no folder, even one put in the
// file's place after the check.
yb_rootstatus yb_fileroot::remove(const char* name) const
{
    yb_rootname resolved;
    yb_rootstatus status = resolve(name, &resolved);
    if (status != yb_rootfound)
        return status;
    struct stat st;
    if (fstatat(resolved.folder, resolved.last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return statusof(errno);
    if (S_ISDIR(st.st_mode) || st.st_nlink > 1)
        return yb_rootdenied;
    return unlinkat(resolved.folder, resolved.last.c_str(), 0) == 0 ? yb_rootfound : yb_rootfailed;
}

std::string yb_rootname::filepath() const { return file < 0 ? std::string() : handlepath(file).text; }

namespace {
std::uint64_t resumesize(bool output, std::uint64_t position, std::uint64_t size)
{
    return output ? std::max(size, position) : position;
}
} // namespace

// A file shorter than it was has changed since the snapshot: it is refused.
bool yb_resumable(const char* path, bool output, std::uint64_t position, std::uint64_t size)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<std::uint64_t>(st.st_size) >= resumesize(output, position, size);
}

// An output file is cut to the size it had, so that what the program writes
// from there is what it would have written (several channels may write one
// file, each at its own position), and opened for reading too, as no mode
// of a file stream writes at a position without emptying the file.
bool yb_resumefile(const char* path, bool output, std::uint64_t position, std::uint64_t size, std::fstream& stream)
{
    if (!yb_resumable(path, output, position, size))
        return false;
    if (output) {
        if (truncate(path, static_cast<off_t>(resumesize(output, position, size))) != 0)
            return false;
        stream.open(path, std::ios_base::in | std::ios_base::out);
        stream.seekp(static_cast<std::streamoff>(position));
    } else {
        stream.open(path, std::ios_base::in | std::ios_base::binary);
        stream.seekg(static_cast<std::streamoff>(position));
    }
    return stream.is_open() && !stream.fail();
}
