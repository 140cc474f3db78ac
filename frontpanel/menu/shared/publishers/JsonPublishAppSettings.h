#pragma once
// Requests that change application-wide settings kept by the application
// server: the meter scale ("BarviewcalesSelect"), the menu lock settings
// sent back inside the last menu information ("TouchdeckInfo") and the
// return of the lock settings to their defaults ("FpDefaultMenuInfo").
// Every request is also written to the Qt debug output before it is sent,
// except the menu information: it carries the passcode, so its debug line
// names the request without the document. GUI thread only.

#include "JsonPublishWeb.h"
#include "LogSite.h"

#include <string>

struct MenuInfo_s;

class cJsonPublishAppSettings : public cJsonPublishWeb, public cLogSite<cJsonPublishAppSettings>
{
    Q_OBJECT

public:
    explicit cJsonPublishAppSettings(QObject* parent = nullptr);

    // {"Scale","RedBouandry","YellowBouandry","Ballistics":{"Float","Bar"}};
    // a null text goes out as "".
    void PublishMeterScale(const char* scale, const char* floatBallistics, const char* barBallistics,
                           int red, int yellow);
    // The last menu information with the record's "FpLocked", "FpDisabled"
    // and "Passcode" (its first four characters) appended in this order,
    // after every "FpLocked", "FpDisabled", "Passcode", "Count",
    // "OriginFromFp" and "PubTS" member was removed (each removal moves the
    // last member into its place). A text that is not a JSON object (none
    // received yet, broken, an array or a bare value) goes out as "null".
    void PublishMenuInfo(const char* lastMenuInfo, const MenuInfo_s* pRecord);
    // {"MenuInfo":{"Default":true}}.
    void PublishDefaultMenuInfo();

    // The body PublishMenuInfo sends (for its tests; it carries the passcode).
    static std::string MenuInfoBody(const char* lastMenuInfo, const MenuInfo_s* pRecord);

private:
    void SendAppSettings(const char* topic, const std::string& text);
};
