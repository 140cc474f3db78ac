/*
 * Parses peer message text and logs syntax errors at the caller's position, leaving the caller to
 * handle the false result.
 */
#include "PeerMessageParse.h"

#include "JsonHelpers.h"
#include "LogRate.h"
#include "LogText.h"

namespace peermsg {

bool ParseObject(rapidjson::Document& doc, const char* text, Logger* logger,
                 LogLevel_e classLevel, const char* file, unsigned line, const void* kind, InvalidRecord record)
{
    if (text == nullptr)
        return false;
    if (!jsonhelpers::Parse(doc, text)) {
        unsigned held = 0;
        // The rate limiter is asked last, so a record that the level or a missing logger
        // suppresses does not use up the interval's allowance.
        if (logger != nullptr && MsgLevel_Error >= classLevel && LogRateAdmits(kind, &held)) {
            if (held != 0)
                logger->Error("%s|%u|\"" LOG_HELD_BACK_TEXT "\"", file, line, held);
            const std::string shown = LogShownText(text);
            if (record == InvalidRecord::Upper)
                logger->Error("%s|%u|\"NOT A VALID JSON STRING %s.\"", file, line, shown.c_str());
            else
                logger->Error("%s|%u|\"Not a valid json string %s.\"", file, line, shown.c_str());
        }
        return false;
    }
    return doc.IsObject();
}

} // namespace peermsg
