// PRINT's output as the host keeps it between two takes: the newest text up
// to a bound, older text dropped, and a signal once a mark is passed so that
// a run that prints a lot ends its call early.
#ifndef YB_WEB_OUTPUTBUF_H
#define YB_WEB_OUTPUTBUF_H

#include <cstddef>
#include <functional>
#include <streambuf>
#include <string>

class yb_outputbuf : public std::streambuf {
public:
    // At most keep characters are kept; onmark is called once per take when
    // more than mark characters or marklines line ends have been written
    // since.
    yb_outputbuf(std::size_t keep, std::size_t mark, std::size_t marklines, std::function<void()> onmark);

    // The text written since the last take; dropped tells whether older
    // text had to go.
    std::string take(bool* dropped);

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
    std::size_t mark;
    std::size_t marklines;
    std::size_t written = 0;
    std::size_t lines = 0;
    bool dropped = false;
    std::function<void()> onmark;
};

#endif
