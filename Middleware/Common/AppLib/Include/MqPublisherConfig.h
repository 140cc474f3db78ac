#pragma once
// The streaming publishers' configuration: one JSON object in a file, written
// by the provisioning service (the unit's stand-in: unit-mediaserver) and
// read by Audiocast and Cardcast (cPublisherConfig). Not a message, but a
// document between programs all the same, so its keys live here.

namespace mqpublisherconfig {

// The customer and the unit: an object of the two below.
constexpr const char* kCustomerDetails = "CustomerDetails";
constexpr const char* kCustomerId = "CustomerID";             // a number, not 0
constexpr const char* kCreatedForProbeId = "CreatedForProbeID"; // the unit's text

// The media server and its relays: an object of the keys below.
constexpr const char* kZorvikStreams = "ZorvikStreams";
constexpr const char* kHost = "Host";
constexpr const char* kPort = "Port";
constexpr const char* kWsAudioStreamEndpoint = "WS_AudioStream_Endpoint";
constexpr const char* kStreamToken = "StreamToken";
constexpr const char* kStunServer = "Stun_Server"; // optional, as kTurnServer
constexpr const char* kTurnServer = "Turn_Server"; // with kUsername and kPassword
constexpr const char* kUsername = "Username";
constexpr const char* kPassword = "Password";
constexpr const char* kCaFile = "Ca_File"; // optional: an absolute path

} // namespace mqpublisherconfig
