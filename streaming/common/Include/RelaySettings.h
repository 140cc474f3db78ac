#pragma once
// The STUN and TURN relays of the configuration, handed to webrtcbin through
// its "stun-server" and "turn-server" properties: the TURN user name and
// password are percent-encoded into the URI's user part (RFC 3986), so no
// character of theirs can change the URI, and they never pass through a
// launch text. The TURN URI is a secret (it holds the password).

#include "PublisherConfig.h"
#include "Secret.h"

#include <string>

typedef struct _GstElement GstElement;

// "stun://<Stun_Server>", empty without one.
std::string StunUri(const cPublisherConfig& config);
// "turn://<user>:<password>@<Turn_Server>", empty without a relay.
cSecret TurnUri(const cPublisherConfig& config);
// Sets both properties when the configuration has them.
void ApplyRelays(GstElement* webrtcbin, const cPublisherConfig& config);
