#pragma once
// The input of a publisher's WebSocket connection, between the TLS
// connection and libsoup's WebSocket reader (a pollable filter stream):
//   - it first gives the bytes that arrived with the handshake's reply;
//   - it follows the frames (cWebSocketFrames) and fails the read, with
//     G_IO_ERROR_MESSAGE_TOO_LARGE, once a message goes past its bound:
//     libsoup then closes the connection;
//   - it gives at most a budget of bytes between two of libsoup's waits
//     for input. libsoup reads for as long as input is there, so a server that
//     sends without pause would otherwise hold the GLib context, and with
//     it every timer, signal and end of the program.
// Use it on the context that reads it.

#include <gio/gio.h>

G_BEGIN_DECLS

#define UNIT_TYPE_WEB_SOCKET_INPUT (unit_web_socket_input_get_type())
G_DECLARE_FINAL_TYPE(UnitWebSocketInput, unit_web_socket_input, UNIT, WEB_SOCKET_INPUT, GFilterInputStream)

// base must be pollable; head (may be null) holds the bytes read past the
// handshake's reply. The stream closes base when it closes.
GInputStream* unit_web_socket_input_new(GInputStream* base, GBytes* head, guint64 max_message);

// A message went past the bound; its payload counted so far.
gboolean unit_web_socket_input_overflowed(UnitWebSocketInput* input);
guint64 unit_web_socket_input_message_bytes(UnitWebSocketInput* input);

// From now on the input ends (what the connection still holds is never
// read), so that libsoup ends the connection with its next read.
void unit_web_socket_input_cut(UnitWebSocketInput* input);

G_END_DECLS
