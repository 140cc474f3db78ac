#pragma once
// The streaming publishers' connection status: one JSON object on
// "StreamConnStatus" (kTopicStreamConnStatus, each publisher's status
// socket), written by Audiocast and Cardcast (cStatusPublisher) for the
// application server. Members, in this order: the stream's name (kId, the
// option card's publisher: its decimal ZeroMQ id as a text; kStreamId, the
// main board's: the stream id), kHost (a text), kPort (a number) and
// kConnStatus (1 while the data channel is open, else 0).

namespace mqstreamconn {

constexpr const char* kId = "ID";
constexpr const char* kStreamId = "StreamId";
constexpr const char* kHost = "Host";
constexpr const char* kPort = "Port";
constexpr const char* kConnStatus = "ConnStatus";

} // namespace mqstreamconn
