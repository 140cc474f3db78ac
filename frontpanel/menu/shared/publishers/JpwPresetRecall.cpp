/*
 * Sends a request to recall one preset, identified by its number. The identifier's range is
 * checked first, then the document is built, then sent; a failure at any stage is logged and ends
 * the call.
 */
#include "JpwPresetRecall.h"

#include "FpJsonWriter.h"
#include "JsonParseWebRecall.h"
#include "MqNames.h"
#include "MqPreset.h"

#include <cstdint>
#include <exception>
#include <limits>

cJpwPresetRecall::cJpwPresetRecall(QObject* parent)
    : cJsonPublishWeb(parent)
{
    mpLogger = Logger::GetInstance();
    InitSocket();
}

void cJpwPresetRecall::PublishPresetRecall(const PresetRecall_s* pRecall)
{
    // Both limits are included: 2147483647 is sent, 2147483648 is refused. A null record skips
    // this test and is reported by the throw below.
    if (pRecall != nullptr && (pRecall->PresetId < std::numeric_limits<int32_t>::min() ||
                               pRecall->PresetId > std::numeric_limits<int32_t>::max())) {
        SITE_ERROR("Preset id %lld does not fit the preset recall request; not sent.",
                   static_cast<long long>(pRecall->PresetId));
        return;
    }
    std::string text;
    try {
        if (pRecall == nullptr)
            throw std::invalid_argument("no record");
        cFpJsonWriter doc;
        doc.Int(mqpreset::kPresetId, pRecall->PresetId);
        text = doc.Finish();
    } catch (const std::exception&) {
        SITE_ERROR(" - creating JSON string for Publishing Preset Select.");
        return;
    }
    if (!Send(mqnames::kTopicFpPresetRecall, text))
        SITE_ERROR(" sending zmq message. for Publishing Preset Select.");
}
