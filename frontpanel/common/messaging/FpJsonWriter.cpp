/*
 * Builds a JSON object step by step in a rapidjson buffer held behind a private state. Each adding
 * method first passes its key through State::Key, which refuses once the document is finished, and
 * then writes the value. A count of open objects lets Finish close whatever is still open.
 */
#include "FpJsonWriter.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

struct cFpJsonWriter::State
{
    rapidjson::StringBuffer buffer;
    // The writer keeps a reference to buffer, so buffer must be declared, and thus constructed,
    // before it.
    rapidjson::Writer<rapidjson::StringBuffer> writer{buffer};
    int open = 0;
    bool finished = false;
    std::string text;

    // After true the caller must write exactly one value, since a key without one breaks the
    // document; after false it must write nothing.
    bool Key(const char* key)
    {
        if (finished)
            return false;
        writer.Key(key, static_cast<rapidjson::SizeType>(strlen(key)));
        return true;
    }
};

cFpJsonWriter::cFpJsonWriter() : mpState(std::make_unique<State>())
{
    mpState->writer.StartObject();
    mpState->open = 1;
}

cFpJsonWriter::~cFpJsonWriter() = default;

cFpJsonWriter& cFpJsonWriter::Int(const char* key, int64_t value)
{
    if (mpState->Key(key))
        mpState->writer.Int64(value);
    return *this;
}

cFpJsonWriter& cFpJsonWriter::Bool(const char* key, bool value)
{
    if (mpState->Key(key))
        mpState->writer.Bool(value);
    return *this;
}

cFpJsonWriter& cFpJsonWriter::Text(const char* key, const char* text)
{
    if (!mpState->Key(key))
        return *this;
    if (text == nullptr)
        mpState->writer.Null();
    else
        mpState->writer.String(text, static_cast<rapidjson::SizeType>(strlen(text)));
    return *this;
}

cFpJsonWriter& cFpJsonWriter::Text(const char* key, const std::string& text)
{
    if (mpState->Key(key))
        mpState->writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return *this;
}

cFpJsonWriter& cFpJsonWriter::Uint8Array(const char* key, const uint8_t* values)
{
    if (!mpState->Key(key))
        return *this;
    mpState->writer.StartArray();
    for (int i = 0; i < kFpChannels; ++i)
        mpState->writer.Uint(values[i]);
    mpState->writer.EndArray();
    return *this;
}

cFpJsonWriter& cFpJsonWriter::Int16Array(const char* key, const int16_t* values)
{
    if (!mpState->Key(key))
        return *this;
    mpState->writer.StartArray();
    for (int i = 0; i < kFpChannels; ++i)
        mpState->writer.Int(values[i]);
    mpState->writer.EndArray();
    return *this;
}

cFpJsonWriter& cFpJsonWriter::BeginObject(const char* key)
{
    if (mpState->Key(key)) {
        mpState->writer.StartObject();
        ++mpState->open;
    }
    return *this;
}

cFpJsonWriter& cFpJsonWriter::EndObject()
{
    // The outer object is left for Finish to close. After one BeginObject open is 2, the first
    // EndObject brings it to 1, and a further one does nothing.
    if (!mpState->finished && mpState->open > 1) {
        mpState->writer.EndObject();
        --mpState->open;
    }
    return *this;
}

const std::string& cFpJsonWriter::Finish()
{
    if (!mpState->finished) {
        // With one nested object left open, open is 2 and two closing braces are written. Later
        // calls skip this block and return the same stored text, which lives as long as the writer
        // object.
        for (; mpState->open > 0; --mpState->open)
            mpState->writer.EndObject();
        mpState->finished = true;
        mpState->text.assign(mpState->buffer.GetString(), mpState->buffer.GetSize());
    }
    return mpState->text;
}
