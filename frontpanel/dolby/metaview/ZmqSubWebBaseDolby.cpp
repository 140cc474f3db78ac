/*
 * Adds decoder-settings documents to the shared application server subscriber. ParseProgramTopic
 * accepts that one topic and ParseDolbyDecSettings parses the document, converts the parser's
 * content and passes it on through the base class.
 */
#include "ZmqSubWebBaseDolby.h"

#include "MqNames.h"

namespace metaview {

namespace {

const DolbyAppServerPolicy kAppServerPolicy{nullptr, false};

} // namespace

cZmqSubWebBaseDolby::cZmqSubWebBaseDolby(QObject* parent)
    : cDolbyAppServerSubscriber(kAppServerPolicy, parent)
    , mpDecoderSettings(std::make_unique<cDolbyDecoderSettingsParser>())
{
}

cZmqSubWebBaseDolby::~cZmqSubWebBaseDolby() = default;

bool cZmqSubWebBaseDolby::ParseProgramTopic(const std::string& topic, const char* data)
{
    if (topic != mqnames::kTopicAppDolbyDecoderSettings)
        return false;
    ParseDolbyDecSettings(data);
    return true;
}

void cZmqSubWebBaseDolby::ParseDolbyDecSettings(const char* json)
{
    // The parser object keeps the values it read, and they are converted only after a successful
    // parse.
    if (mpDecoderSettings->ParseDolbyDecoderSettings(json))
        PassDecoderSettings(MakeDolbyDecoderSettings(*mpDecoderSettings));
}

} // namespace metaview
