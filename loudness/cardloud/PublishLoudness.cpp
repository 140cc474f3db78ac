/*
 * Forwards readings and JSON states to the publisher singleton through a pointer that
 * PublishLoudnessInit fetches. Until then, and again after PublishLoudnessCleanup, each call does
 * nothing.
 */
#include "cardloud/PublishLoudness.h"

#include "cardloud/PubHandler.h"

namespace cardloud {

namespace {

cPubHandler* gpPublisher = nullptr;

} // namespace

void PublishLoudnessInit()
{
    gpPublisher = cPubHandler::GetInstance();
}

int PublishLoudnessData(const LoudnessData_t& data, int16_t valid, int16_t cmd, int16_t cluster)
{
    if (gpPublisher != nullptr)
        gpPublisher->SendLoudnessData(data, valid, cmd, cluster);
    return 0;
}

void PublishLoudnessConf(const char* topic, const char* json)
{
    if (gpPublisher != nullptr)
        gpPublisher->SendJson(topic, json);
}

void PublishLoudnessCommand(const char* topic, const char* json)
{
    if (gpPublisher != nullptr)
        gpPublisher->SendJson(topic, json);
}

void PublishLoudnessCluster()
{
}

void PublishLoudnessCleanup()
{
    // Only the pointer is dropped; the publisher and its sockets live on until
    // cPubHandler::DeleteInstance, which must come after this call.
    gpPublisher = nullptr;
}

} // namespace cardloud
