/*
 * Adds the meter program's own three topics to the base subscriber: ProgramTopics names them,
 * ParseProgramTopic picks the parser by topic, and the parser turns the data into a Qt signal. A
 * source name or status that fails to parse emits nothing.
 */
#include "ZmqSubPeer.h"

#include "FpConsole.h"
#include "MqNames.h"

using namespace mqnames;

namespace {

const DolbyPeerPolicy kPeerPolicy{kAppCodecview, kDolbyZoomPort, false};

} // namespace

cZmqSubPeer::cZmqSubPeer(QObject* parent)
    : cDolbyPeerSubscriber(kPeerPolicy, parent)
    , mpSourceNameParser(std::make_unique<cJsonParseSourceName>())
{
}

cZmqSubPeer::~cZmqSubPeer() = default;

std::vector<const char*> cZmqSubPeer::ProgramTopics() const
{
    return {kTopicParamSourceName, kTopicDolbyExit, kTopicDolbyDecoderStatus};
}

bool cZmqSubPeer::ParseProgramTopic(const std::string& topic, const char* data)
{
    if (topic == kTopicParamSourceName)
        ParseDolbySourceName(data);
    else if (topic == kTopicDolbyExit)
        ParseDolbyExit(data);
    else if (topic == kTopicDolbyDecoderStatus)
        ParseDolbyMetaDataDecStatus(data, DataSize());
    else
        return false;
    // True means the topic was known, not that its data was good: a 40-byte status is dropped in
    // its parser and still counts as handled here.
    return true;
}

void cZmqSubPeer::ParseDolbySourceName(const char* data)
{
    if (mpSourceNameParser->ParseSourceNameParam(data) != 0)
        emit sigDolbyStreamType(mpSourceNameParser->msSourceName.c_str());
}

void cZmqSubPeer::ParseDolbyExit(const char*)
{
    emit sigDolbyExit();
}

void cZmqSubPeer::ParseDolbyMetaDataDecStatus(const char* data, size_t size)
{
    if (!DecodeDecoderStatus(data, size, &mStatus)) {
        FP_CONSOLE_LIMITED(FpZuzError, "Dolby decoder status of %zu bytes dropped: the record has %zu.\n", size,
                           kDecoderStatusSize);
        return;
    }
    emit sigKespDolbyStatus(&mStatus);
}
