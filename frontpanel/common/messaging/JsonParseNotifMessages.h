#pragma once
// The operator notification ("AppNotification" from the unit's notification
// service) as the front-panel programs hand it to their notification page,
// and its parser.

#include <cstdint>

struct Notification_s
{
    char Reserved[20];     // not filled by the parser; zero
    char Title[40];        // at most 39 bytes
    char Msg[322];         // at most 321 bytes
    char ShortMessage[20]; // at most 19 bytes
    bool OnMetersPage;     // show it on the meters page as well
    int32_t DisplayTimeSecs;
    int32_t Level; // 20 information, 30 warning, 40 error, 50 critical
};

class cJsonParseNotifMessages
{
public:
    // Fills *record from the document: "Level" and "DisplayTimeSecs" (integers
    // of the int32 range, else 0), "Title", "Msg" and "ShortMessage" (texts,
    // else empty; cut to their fields without splitting a UTF-8 character),
    // "OnMetersPage" (boolean, else false). Returns 0 on success; -1 when the
    // text is not a JSON object (or record is null): then it prints the
    // console line and leaves the record as it was.
    int ParseNotificationMessages(const char* text, Notification_s* record);
};
