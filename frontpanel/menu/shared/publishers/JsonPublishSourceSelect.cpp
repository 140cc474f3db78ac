#include "JsonPublishSourceSelect.h"

#include "FpJsonWriter.h"
#include "MqNames.h"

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
        cFpJsonWriter doc;
        doc.Text("InputType", InputType.toUtf8().toStdString())
            .Int("InputNo", InputNo)
            .Text("ConnectorType", ConnectorType.toUtf8().toStdString())
            .Int("Cage", Cage)
            .Int("Slot", Slot)
            .Int("ChannelGroup", ChannelGroup);
        text = doc.Finish();
    } catch (const std::exception&) {
        SITE_ERROR(" - creating JSON string for Publishing Source Select.");
        return;
    }
    if (!Send(mqnames::kTopicFpSourceSelect, text))
        SITE_ERROR(" sending zmq message. for Publishing Source Select.");
}
