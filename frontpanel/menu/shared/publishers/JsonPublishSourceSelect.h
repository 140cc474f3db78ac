#pragma once
// Request of the source page: "FpSourceSelect" {"InputType","InputNo",
// "ConnectorType","Cage","Slot","ChannelGroup"} to the application server,
// every member always present. Texts go out as UTF-8. Failures are Error
// records of the process Logger. GUI thread only.

#include "JsonPublishWeb.h"
#include "LogSite.h"

#include <QString>

#include <cstdint>

class cJsonPublishSourceSelect : public cJsonPublishWeb, public cLogSite<cJsonPublishSourceSelect>
{
    Q_OBJECT

public:
    explicit cJsonPublishSourceSelect(QObject* parent = nullptr);

    void PublishSourceSelect(const QString& InputType, uint8_t InputNo, const QString& ConnectorType,
                             uint8_t Cage, uint8_t Slot, int ChannelGroup);
};
