/*
 * Packs the chosen input and its place in the unit into one JSON document and sends it through the
 * inherited Send. A document that cannot be built is logged and not sent. The values are passed on
 * as given, without a range check here.
 */
#include "JsonPublishSourceSelect.h"

#include "FpJsonWriter.h"
#include "MqNames.h"
#include "MqPreset.h"

#include <exception>

cJsonPublishSourceSelect::cJsonPublishSourceSelect(QObject* parent)
    : cJsonPublishWeb(parent)
{
    mpLogger = Logger::GetInstance();
    InitSocket();
}

void cJsonPublishSourceSelect::PublishSourceSelect(const QString& InputType, uint8_t InputNo,
                                                   const QString& ConnectorType, uint8_t Cage,
                                                   uint8_t Slot, int ChannelGroup)
{
    std::string text;
    try {
        // The uint8_t arguments go through Int, so they leave as JSON numbers and not as
        // characters: Slot 3 is sent as 3.
        cFpJsonWriter doc;
        doc.Text(mqpreset::kInputType, InputType.toUtf8().toStdString())
            .Int(mqpreset::kInputNo, InputNo)
            .Text(mqpreset::kConnectorType, ConnectorType.toUtf8().toStdString())
            .Int(mqpreset::kCage, Cage)
            .Int(mqpreset::kSlot, Slot)
            .Int(mqpreset::kChannelGroup, ChannelGroup);
        text = doc.Finish();
    } catch (const std::exception&) {
        SITE_ERROR(" - creating JSON string for Publishing Source Select.");
        return;
    }
    if (!Send(mqnames::kTopicFpSourceSelect, text))
        SITE_ERROR(" sending zmq message. for Publishing Source Select.");
}
