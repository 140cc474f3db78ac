#pragma once
// Reading the data channel's records in tests: each is a JSON object
// between single quotes ("'{...}'").

#include <json-glib/json-glib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace streamtest {

// The record without its quotes, parsed; null when it is not of that form
// or does not parse (the caller unrefs the node).
JsonNode* ParseRecord(const std::string& record);
// Its "ty" member, empty when there is none.
std::string RecordType(const std::string& record);
// An integer array member, empty when missing.
std::vector<int64_t> IntArray(JsonObject* o, const char* name);

} // namespace streamtest
