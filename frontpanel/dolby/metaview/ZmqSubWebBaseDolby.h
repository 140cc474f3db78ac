#pragma once
// The metadata program's subscriber of the application server: the shared
// preset reading with the presets alone subscribed (a preset becomes the
// Dolby decoder settings for the visualiser's view and the recall record
// that tells the window to step aside), the preset's own speaker
// configuration, and a decoder-settings document read when one reaches it.
// GUI thread only.

#include "DolbyAppServerSubscriber.h"
#include "JsonParseDolbyDecoderSettings.h"

namespace metaview {

class cZmqSubWebBaseDolby : public cDolbyAppServerSubscriber
{
    Q_OBJECT

public:
    explicit cZmqSubWebBaseDolby(QObject* parent = nullptr);
    ~cZmqSubWebBaseDolby() override;

    // One decoder-settings document: sigDolbyDecoderSettings when it parses.
    void ParseDolbyDecSettings(const char* json);

protected:
    // "AppDolbyDecoderSettings" (not subscribed: it reaches this object only
    // when handed in).
    bool ParseProgramTopic(const std::string& topic, const char* data) override;

private:
    std::unique_ptr<cDolbyDecoderSettingsParser> mpDecoderSettings;
};

} // namespace metaview
