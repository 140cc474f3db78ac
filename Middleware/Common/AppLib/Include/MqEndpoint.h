#pragma once
// The one place that turns endpoint names into ZeroMQ endpoint texts.

#include <string>

// Fixed folder of the local endpoints, before the run root is applied.
constexpr const char* kMqFolder = "/run/shm/mq";

// The message folder under the run root, e.g. "/run/shm/mq".
std::string MqIpcFolder();

// "ipc://" + the resolved message folder + "/" + name.
std::string MqIpcEndpoint(const char* name);

// "tcp://address:port".
std::string MqTcpEndpoint(const char* address, unsigned port);

// Makes sure the message folder exists with mode 01777 (world-writable with
// the sticky bit: anyone may create a socket, nobody may replace another
// user's). Returns 0 on success, -1 otherwise.
int MqEnsureIpcFolder();
