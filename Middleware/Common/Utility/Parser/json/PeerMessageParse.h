#pragma once
// The first steps every front-panel peer message parser shares: parse the
// text as one strict JSON document and report a syntax error with the class's
// own logger and level, at the caller's file and line.

#include "LogRate.h"
#include "Logger.h"

#include <rapidjson/document.h>

namespace peermsg {

enum class InvalidRecord { Normal, Upper };

// True when text is one JSON object. A null text or a root of another kind
// gives false without a record; a syntax error (trailing characters
// included) writes the Error record "Not a valid json string %s." (or
// "NOT A VALID JSON STRING %s.") with the text as LogShownText shows it and
// gives false. The records are about outside input: the caller's site is
// their kind (LogRate.h), a flood of them is cut to one per interval.
bool ParseObject(rapidjson::Document& doc, const char* text, Logger* logger,
                 LogLevel_e classLevel, const char* file, unsigned line, const void* kind,
                 InvalidRecord record = InvalidRecord::Normal);

} // namespace peermsg

#define PEER_PARSE_OBJECT(doc, text, ...)                                                     \
    peermsg::ParseObject(doc, text, mpLogger, mLogLevel, __FILE_NAME__,                       \
                         static_cast<unsigned>(__LINE__), LOG_SITE_KIND(), ##__VA_ARGS__)
