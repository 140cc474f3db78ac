#pragma once
// The Dolby meter program's subscriber of one peer front panel's endpoint
// (the meter displays, the menu, the metadata program, the Dolby zoom
// publisher on TCP 6002): the shared switch, meter scale and zoom pair, and
// its own source name, Dolby exit and raw decoder status. Every pointer a
// signal passes is valid only during the emission: receivers copy what they
// keep. GUI thread only.

#include "DolbyPeerSubscriber.h"
#include "MqDolbyDecoderStatus.h"

#include <cstddef>

class cZmqSubPeer : public cDolbyPeerSubscriber
{
    Q_OBJECT

public:
    explicit cZmqSubPeer(QObject* parent = nullptr);
    ~cZmqSubPeer() override;

    // What the dispatch does for one of this program's topics.
    void ParseDolbySourceName(const char* data);
    void ParseDolbyExit(const char* data);
    // A status frame of `size` bytes: decoded with its size checked, a frame
    // shorter than the 56-byte record is dropped.
    void ParseDolbyMetaDataDecStatus(const char* data, size_t size);

signals:
    void sigDolbyStreamType(const char* pSourceName);
    void sigDolbyExit();
    void sigKespDolbyStatus(DecoderStatus_t* pStatus);

protected:
    // "ParamSourceName", "DolbyExit" and "DolbyDecoderStatus". The data of a
    // "DolbyDecoderStatus" is taken with the size of the frame being
    // dispatched; called from outside a dispatch it has none, and the status
    // is dropped.
    std::vector<const char*> ProgramTopics() const override;
    bool ParseProgramTopic(const std::string& topic, const char* data) override;

private:
    std::unique_ptr<cJsonParseSourceName> mpSourceNameParser;
    DecoderStatus_t mStatus{};
};
