// A folder that the files of OPEN and KILL never leave.  Every name is
// resolved by the kernel beneath a handle of the folder, without following a
// symbolic link, and the file is then used through the handle found: no
// name, link or rename racing with the program reaches a file outside it.
#ifndef YB_FILEROOT_H
#define YB_FILEROOT_H

#include <cstdint>
#include <fstream>
#include <string>

// What a name resolved beneath the root came to.
enum yb_rootstatus {
    yb_rootfound,  // resolved: the statement goes on
    yb_rootfailed, // missing, or the system refused: as it would be without a root
    yb_rootdenied  // the name, or what it names, breaks the root's rules
};

// How the folders of a name are resolved: by the kernel in one step where it
// can (openat2), or by opening one folder after the other.  The first falls
// back on the second on a kernel without openat2.
enum yb_resolver { yb_resolvekernel, yb_resolvewalk };

// A name resolved beneath the root: a handle of its folder, its last part
// and, when that names an existing file, a handle of the file.
class yb_rootname {
public:
    yb_rootname() = default;
    yb_rootname(const yb_rootname&) = delete;
    yb_rootname& operator=(const yb_rootname&) = delete;
    ~yb_rootname();
    // Opens stream on the file found, or for output on a new file of that
    // name; a file that cannot be opened leaves the stream failed.
    void bind(std::fstream& stream, bool output);
    // A path that names the file found through its handle, with no name
    // resolved again ("" when no file was found).
    std::string filepath() const;

private:
    friend class yb_fileroot;
    int folder = -1;
    int file = -1;
    std::string last;
};

class yb_fileroot {
public:
    yb_fileroot() = default;
    yb_fileroot(const yb_fileroot&) = delete;
    yb_fileroot& operator=(const yb_fileroot&) = delete;
    ~yb_fileroot() { release(); }

    // Holds dir open as the root; "" lets go of it.  false when dir cannot be
    // held: every name is denied until the next call.
    bool set(const std::string& dir, yb_resolver how = yb_resolvekernel);
    bool active() const { return handle >= 0 || broken; }
    // OPEN: only a regular file is opened, and for output only one that has
    // no other name (a hard link may lead out of the root).
    yb_rootstatus open(const char* name, bool output, yb_rootname* resolved) const;
    // KILL: removes the name itself (a symbolic link, never its target),
    // never a folder, and no file that has another name.
    yb_rootstatus remove(const char* name) const;

private:
    yb_rootstatus resolve(const char* name, yb_rootname* resolved) const;
    void release();

    int handle = -1;
    bool broken = false;
    yb_resolver resolver = yb_resolvekernel;
};

// A channel of a restored snapshot, in two steps: whether its file (a path,
// or a root's handle path) is a regular file of at least the size a channel
// at that position needs; then, once nothing can refuse the restore any
// more, the file opened at the position (an output file cut to the size it
// had).  false when it cannot be opened.
bool yb_resumable(const char* path, bool output, std::uint64_t position, std::uint64_t size);
bool yb_resumefile(const char* path, bool output, std::uint64_t position, std::uint64_t size, std::fstream& stream);

#endif
