// The framing of the Debug Adapter Protocol over a pair of file descriptors:
// every message is a JSON text behind a "Content-Length" header.
#ifndef YBDAP_PROTOCOL_H
#define YBDAP_PROTOCOL_H

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class dapchannel {
public:
    dapchannel(int in, int out) : in(in), out(out) {}
    // The next message, waiting for it: nothing once the input has ended or
    // lost its framing; a discarded JSON value for a body that is not a JSON
    // object (the framing holds, so reading goes on).
    std::optional<nlohmann::json> read();
    // Whether a message can be read without waiting (it may still be
    // incomplete: read then waits for the rest).
    bool pending();
    void write(const nlohmann::json& message);

private:
    bool fill();
    std::optional<std::string> header();
    int in, out;
    std::string buffer;
};

// Bounds what one message may make the adapter hold.
const std::size_t dapmaxmessage = 16u << 20;

#endif
