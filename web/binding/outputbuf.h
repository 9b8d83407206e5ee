// PRINT's output as the host keeps it between two takes: the newest text up
// to a bound, older text dropped, and how much was written since, so that
// the host can end its slice of running once there is much to show.
#ifndef YB_WEB_OUTPUTBUF_H
#define YB_WEB_OUTPUTBUF_H

#include <cstddef>
#include <streambuf>
#include <string>

class yb_outputbuf : public std::streambuf {
public:
    // At most keep characters are kept.
    explicit yb_outputbuf(std::size_t keep) : keep(keep) {}

    // The text written since the last take; dropped tells whether older
    // text had to go.
    std::string take(bool* dropped);
    // Characters and line ends written since the last take, dropped ones
    // included.
    std::size_t writtensize() const { return written; }
    std::size_t writtenlines() const { return lines; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    void append(const char* s, std::size_t n);
    // Drops the oldest text so that at most keep characters remain, at a
    // line start unless that line is long.
    void trim();

    std::string text;
    std::size_t keep;
    std::size_t written = 0;
    std::size_t lines = 0;
    bool dropped = false;
};

#endif
