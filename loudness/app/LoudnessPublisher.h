#pragma once
// What both loudness programs' publishers share: the data socket and the
// "LoudnessData" message on it, one message of int16 frames (little-endian):
// the topic, the eight readings of the record (LoudnessData_t in order) and
// then the program's own trailing values (Loudd: the cluster id, 10 frames
// in all; Cardloud: valid source, last command and cluster id, 12 frames).
// Where the sockets are bound, and which others there are, is the program's
// (Init, DestroySockets). Reactor thread.

#include "LoudnessData.h"
#include "LogSite.h"
#include "MqPubHandler.h"
#include "MqSock.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

class cLoudnessPublisher : public MqPubHandler
{
public:
    static constexpr size_t kMaxTrailing = 8;

    // Binds the program's sockets; true only when all exist afterwards.
    [[nodiscard]] virtual bool Init(const char* address) = 0;
    // Every socket of the program gone (the loop has ended).
    virtual void DestroySockets() { DestroyLuDataPubMq(); }
    void DestroyLuDataPubMq() { mpLuDataPubSocket.reset(); }

    // True when sent; false without a data socket, with more than
    // kMaxTrailing trailing values, or when the send failed.
    bool SendReadings(const LoudnessData_t& data, std::initializer_list<int16_t> trailing);

    SITE_LOG_MEMBERS

protected:
    cLoudnessPublisher() = default;
    ~cLoudnessPublisher() override = default;

    MqSockPtr mpLuDataPubSocket;
};
