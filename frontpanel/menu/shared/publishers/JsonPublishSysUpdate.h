#pragma once
// Requests of the system update page to the application server, both
// "FpSystemUpdate": {"Task":"GetPackages"} and {"Task":"ApplyPackage",
// "Package":name}. The publisher remembers nothing between requests.
// GUI thread only.

#include "JsonPublishWeb.h"
#include "LogSite.h"

#include <QString>

class cJsonPublishSysUpdate : public cJsonPublishWeb, public cLogSite<cJsonPublishSysUpdate>
{
    Q_OBJECT

public:
    explicit cJsonPublishSysUpdate(QObject* parent = nullptr);

    void PublishGetPackages();
    // The name goes out as UTF-8 (the document's encoding).
    void PublishApplyPackage(const QString& package);
};
