#include "JsonParseDolbyDetectInfo.h"

#include "JsonHelpers.h"

#include <rapidjson/document.h>

int cJsonParseDolbyDetectInfo::ParseDolbyDetectInfo(const char* data, std::string* texts) const
{
    if (texts == nullptr)
        return -1;
    for (int i = 0; i < kMeters; ++i)
        texts[i].clear();
    if (data == nullptr)
        return -1;
    // The document comes from another program: the iterative parser keeps
    // a deeply nested one off the stack.
    rapidjson::Document doc;
    if (!jsonhelpers::Parse(doc, data) || !doc.IsArray())
        return -1;
    int meter = 0;
    for (const rapidjson::Value& element : doc.GetArray()) {
        if (meter >= kMeters)
            break;
        if (element.IsString())
            texts[meter].assign(element.GetString(), element.GetStringLength());
        ++meter;
    }
    return 0;
}
