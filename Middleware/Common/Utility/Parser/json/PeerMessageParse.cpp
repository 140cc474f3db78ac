#include "PeerMessageParse.h"

#include "JsonHelpers.h"

namespace peermsg {

bool ParseObject(rapidjson::Document& doc, const char* text, Logger* logger,
                 LogLevel_e classLevel, const char* file, unsigned line, InvalidRecord record)
{
    if (text == nullptr)
        return false;
    if (!jsonhelpers::Parse(doc, text)) {
        if (logger != nullptr && MsgLevel_Error >= classLevel) {
            if (record == InvalidRecord::Upper)
                logger->Error("%s|%u|\"NOT A VALID JSON STRING %s.\"", file, line, text);
            else
                logger->Error("%s|%u|\"Not a valid json string %s.\"", file, line, text);
        }
        return false;
    }
    return doc.IsObject();
}

} // namespace peermsg
