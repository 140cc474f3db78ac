#pragma once
// Audiocast's GStreamer launch text: the main board's monitored audio from
// zorvikdmasrc, Opus-encoded into the webrtcbin named "sendrecv". The STUN
// and TURN relays are never part of the text: they go to webrtcbin's
// properties (RelaySettings.h), so no configured text can add an element.
// On the host the same text runs with the substitute zorvikdmasrc of the
// unitsim plugin.

#include <string>

namespace audiocast {

std::string LaunchText();

} // namespace audiocast
