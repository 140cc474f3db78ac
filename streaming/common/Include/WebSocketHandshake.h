#pragma once
// The client's side of the WebSocket opening handshake (RFC 6455, section
// 4), made by the publishers themselves so that the connection's input
// passes through their own bounds (WebSocketInput.h) before libsoup reads
// it. No extension and no sub-protocol is offered: a server's frame is
// taken as it is sent, never inflated.

#include <cstddef>
#include <string>

namespace websockethandshake {

// A reply head (status line and headers) longer than this is refused.
constexpr size_t kMaxReplyHead = 8192;

// A new Sec-WebSocket-Key: 16 random bytes in base64.
std::string NewKey();
// The Sec-WebSocket-Accept a server derives from key.
std::string AcceptFor(const std::string& key);
// The GET request for target (path and query) on host:port.
std::string Request(const std::string& host, int port, const std::string& target, const std::string& key);
// The length of the reply head in text, its blank line included; 0 while
// it is incomplete.
size_t HeadLength(const std::string& text);
// True when the reply head (as HeadLength measures it) switches to the
// WebSocket protocol for key; else *error says why.
bool Accepted(const std::string& head, const std::string& key, std::string* error);

} // namespace websockethandshake
