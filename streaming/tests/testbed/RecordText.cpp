/*
 * Unwraps the quoted JSON records with json-glib and picks members out of them, giving empty
 * results for missing ones.
 */
#include "RecordText.h"

namespace streamtest {

JsonNode* ParseRecord(const std::string& record)
{
    // The size check stops a lone quote from counting as both the opening and the closing one.
    if (record.size() < 2 || record.front() != '\'' || record.back() != '\'')
        return nullptr;
    const std::string json = record.substr(1, record.size() - 2);
    JsonParser* parser = json_parser_new();
    JsonNode* node = nullptr;
    // The parser owns its root, so the caller gets a copy that outlives the unref below.
    if (json_parser_load_from_data(parser, json.c_str(), static_cast<gssize>(json.size()), nullptr))
        node = json_node_copy(json_parser_get_root(parser));
    g_object_unref(parser);
    return node;
}

std::string RecordType(const std::string& record)
{
    JsonNode* node = ParseRecord(record);
    std::string type;
    // Copied into a std::string because the text belongs to the node released next.
    if (node != nullptr && JSON_NODE_HOLDS_OBJECT(node))
        type = json_object_get_string_member_with_default(json_node_get_object(node), "ty", "");
    if (node != nullptr)
        json_node_unref(node);
    return type;
}

std::vector<int64_t> IntArray(JsonObject* o, const char* name)
{
    std::vector<int64_t> values;
    JsonArray* a = json_object_has_member(o, name) ? json_object_get_array_member(o, name) : nullptr;
    for (guint i = 0; a != nullptr && i < json_array_get_length(a); ++i)
        values.push_back(json_array_get_int_element(a, i));
    return values;
}

} // namespace streamtest
