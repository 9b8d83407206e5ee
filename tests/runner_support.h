// Helpers of the runners that start the real yb15: files read whole and the
// escapes of expectation files.
#ifndef YB_RUNNER_SUPPORT_H
#define YB_RUNNER_SUPPORT_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ybrunner {

inline std::string readfile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// \n, \t, \r and \0 stand for their characters; a backslash before any other
// character stands for that character.
inline std::string unescape(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            r += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
        } else {
            r += s[i];
        }
    }
    return r;
}

// The names of the NAME.bas files of a folder, sorted.
inline std::vector<std::string> programnames(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".bas")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace ybrunner

#endif
