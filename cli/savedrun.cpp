/*
 * Moves a run between a yb_ybasic object and a file. resumerun hands the file's bytes to restore
 * and reports an unreadable file through yb_errorgeneration, while saverun writes the bytes of
 * snapshot beside the target, renames them into place and returns a line of text for success and
 * failure alike.
 */
#include "savedrun.h"

#include <cstdio>
#include <fstream>

#include "../lib/foundation/yb_textfile.h"

void resumerun(yb_ybasic& basic, const std::string& file, std::size_t limit)
{
    std::string bytes;
    if (!yb_readtextfile(file.c_str(), limit, bytes))
        yb_errorgeneration(yb_err9);
    basic.restore(bytes);
}

// The file it replaces may be the one this run was resumed from: a failed
// write must leave it whole.
std::string saverun(yb_ybasic& basic, const std::string& file)
{
    std::string bytes;
    try {
        bytes = basic.snapshot();
    } catch (const yb_err& e) {
        // A code outside the message table falls back to entry 0.
        return "Snapshot not saved=" + std::string(yb_errmessage[e.getcode() < yb_errmessagecount ? e.getcode() : 0]);
    }
    std::string partial = file + ".partial";
    {
        std::ofstream out(partial, std::ios_base::binary | std::ios_base::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a full disk shows in the stream state before the rename.
        out.close();
        if (!out) {
            std::remove(partial.c_str());
            return "Snapshot not saved=cannot write " + file;
        }
    }
    if (std::rename(partial.c_str(), file.c_str()) != 0) {
        std::remove(partial.c_str());
        return "Snapshot not saved=cannot write " + file;
    }
    return "Snapshot saved=" + file;
}
