/*
 * Parses a notification document into a copy of the caller's record and stores that copy as the
 * last step.
 */
#include "JsonParseNotifMessages.h"

#include "FpConsole.h"
#include "FpText.h"
#include "JsonHelpers.h"
#include "MqSystemServices.h"

#include <string>

int cJsonParseNotifMessages::ParseNotificationMessages(const char* text, Notification_s* record)
{
    rapidjson::Document doc;
    if (record == nullptr || !jsonhelpers::ParseObject(doc, text)) {
        FP_CONSOLE_LIMITED(FpZuzError, "Preset json string did not contain a valid Notification Message.");
        return -1;
    }
    // Starting from the caller's record carries over Reserved, which no line below sets.
    Notification_s parsed = *record;
    // Reset first, so a missing value gives 0 and not the level of the notification the record
    // held before.
    parsed.Level = 0;
    jsonhelpers::ReadInt(doc, mqnotification::kLevel, parsed.Level);
    std::string title, msg, shortMessage;
    jsonhelpers::ReadString(doc, mqnotification::kTitle, title);
    jsonhelpers::ReadString(doc, mqnotification::kMsg, msg);
    jsonhelpers::ReadString(doc, mqnotification::kShortMessage, shortMessage);
    // The array overload takes the size from the field: a 50-byte ASCII title keeps its first 39
    // bytes and the terminator.
    CopyUtf8Prefix(parsed.Title, title);
    CopyUtf8Prefix(parsed.Msg, msg);
    CopyUtf8Prefix(parsed.ShortMessage, shortMessage);
    parsed.OnMetersPage = false;
    jsonhelpers::ReadBool(doc, mqnotification::kOnMetersPage, parsed.OnMetersPage);
    parsed.DisplayTimeSecs = 0;
    jsonhelpers::ReadInt(doc, mqnotification::kDisplayTimeSecs, parsed.DisplayTimeSecs);
    *record = parsed;
    return 0;
}
