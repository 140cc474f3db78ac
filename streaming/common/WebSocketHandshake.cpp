/*
 * Builds the client's HTTP upgrade request for a WebSocket and judges the server's reply. The key
 * from NewKey goes into Request and later into Accepted, which compares the server's accept value
 * with the one AcceptFor computes. HeadLength tells the caller when enough of the reply has
 * arrived for that.
 */
#include "WebSocketHandshake.h"

#include <glib.h>
#include <libsoup/soup.h>

namespace websockethandshake {

namespace {

// Constant of the WebSocket protocol (RFC 6455), which both sides append to the key before
// hashing.
constexpr const char* kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string Base64(const guchar* data, gsize size)
{
    gchar* text = g_base64_encode(data, size);
    std::string result(text);
    g_free(text);
    return result;
}

} // namespace

// 16 random bytes, which make 24 characters in Base64.
std::string NewKey()
{
    guchar bytes[16];
    for (guchar& b : bytes)
        b = static_cast<guchar>(g_random_int_range(0, 256));
    return Base64(bytes, sizeof bytes);
}

// Base64 of the SHA-1 over the key's text and the constant; the key is not decoded first. The
// 20-byte digest gives 28 characters.
std::string AcceptFor(const std::string& key)
{
    const std::string input = key + kGuid;
    GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
    g_checksum_update(sha1, reinterpret_cast<const guchar*>(input.data()), static_cast<gssize>(input.size()));
    guchar digest[20];
    // Holds the buffer's size on the way in and the digest's length on the way out.
    gsize size = sizeof digest;
    g_checksum_get_digest(sha1, digest, &size);
    g_checksum_free(sha1);
    return Base64(digest, size);
}

std::string Request(const std::string& host, int port, const std::string& target, const std::string& key)
{
    // An IPv6 literal is bracketed in the Host header.
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return "GET " + target + " HTTP/1.1\r\n" + "Host: " + shownHost + ":" + std::to_string(port) + "\r\n" +
           "Upgrade: websocket\r\n" + "Connection: Upgrade\r\n" + "Sec-WebSocket-Key: " + key + "\r\n" +
           "Sec-WebSocket-Version: 13\r\n\r\n";
}

// Length including the blank line, or 0 while that is missing: "HTTP/1.1 101 X" and its blank line
// give 14 + 4 = 18.
size_t HeadLength(const std::string& text)
{
    const size_t end = text.find("\r\n\r\n");
    return end == std::string::npos ? 0 : end + 4;
}

// Expects a head as HeadLength measures it. The first check that fails supplies the reason; on
// success error is set to an empty string.
bool Accepted(const std::string& head, const std::string& key, std::string* error)
{
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    guint status = 0;
    char* reason = nullptr;
    // The parser takes the head without its blank line.
    const bool parsed = head.size() >= 2 && soup_headers_parse_response(head.c_str(), static_cast<int>(head.size() - 2),
                                                                         headers, nullptr, &status, &reason);
    // Points into headers, so these are released only after the checks. Upgrade has to be exactly
    // "websocket", while Connection may list other tokens beside "upgrade".
    const char* accept = soup_message_headers_get_one(headers, "Sec-WebSocket-Accept");
    std::string why;
    if (!parsed)
        why = "handshake reply is not HTTP";
    else if (status != SOUP_STATUS_SWITCHING_PROTOCOLS)
        why = "handshake refused: " + std::to_string(status) + " " + (reason != nullptr ? reason : "");
    else if (!soup_message_headers_header_equals(headers, "Upgrade", "websocket") ||
             !soup_message_headers_header_contains(headers, "Connection", "upgrade"))
        why = "handshake reply does not upgrade to WebSocket";
    else if (accept == nullptr || AcceptFor(key) != accept)
        why = "handshake reply with a wrong Sec-WebSocket-Accept";
    else if (soup_message_headers_get_one(headers, "Sec-WebSocket-Extensions") != nullptr ||
             soup_message_headers_get_one(headers, "Sec-WebSocket-Protocol") != nullptr)
        why = "handshake reply with an extension or protocol not offered";
    // The refusal text above has already copied the reason.
    g_free(reason);
    soup_message_headers_unref(headers);
    *error = why;
    return why.empty();
}

} // namespace websockethandshake
