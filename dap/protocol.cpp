/*
 * Cuts the incoming byte stream into JSON messages and frames the outgoing ones. fill appends what
 * the descriptor delivers to buffer, header and read take complete pieces off its front, and the
 * rest stays for the next call.
 */
#include "protocol.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

bool dapchannel::fill()
{
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(in, chunk, sizeof chunk);
        if (n > 0) {
            buffer.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

bool dapchannel::pending()
{
    // poll sees only the descriptor, so a message already sitting in the buffer has to be looked
    // for first.
    if (!buffer.empty())
        return true;
    pollfd p{in, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// The header block up to its empty line, taken from the buffer.
std::optional<std::string> dapchannel::header()
{
    for (;;) {
        std::size_t end = buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::string block = buffer.substr(0, end);
            buffer.erase(0, end + 4);
            return block;
        }
        // The size test stops input without an empty line from growing the buffer for ever.
        if (buffer.size() > 4096 || !fill())
            return std::nullopt;
    }
}

std::optional<nlohmann::json> dapchannel::read()
{
    std::optional<std::string> block = header();
    if (!block)
        return std::nullopt;
    const std::string key = "Content-Length:";
    std::size_t at = block->find(key);
    if (at == std::string::npos)
        return std::nullopt;
    std::size_t length = 0;
    try {
        length = std::stoul(block->substr(at + key.size()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Tested before the body is collected, so an oversized length costs no memory.
    if (length > dapmaxmessage)
        return std::nullopt;
    while (buffer.size() < length)
        if (!fill())
            return std::nullopt;
    std::string body = buffer.substr(0, length);
    buffer.erase(0, length);
    nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
    // The body has already left the buffer, so the next read starts at the next header.
    if (!message.is_object())
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return message;
}

void dapchannel::write(const nlohmann::json& message)
{
    // Bytes that are not valid UTF-8 are replaced; by default dump would throw on them.
    std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string text = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const char* p = text.data();
    std::size_t left = text.size();
    while (left) {
        ssize_t n = ::write(out, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        // write may take only part of the text, so the loop goes on with the rest.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}
