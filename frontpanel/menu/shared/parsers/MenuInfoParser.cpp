/*
 * Keeps the latest menu lock settings and a numbered list of the menu's pages, and hands them out
 * as a fixed-size record. Parse works on a copy of the object and moves it back only after the
 * last step that can fail, while FillRecord only reads the kept state. The two are tied by the
 * numbering: WalkPages gives pages consecutive keys from 0, and FillRecord uses these keys as
 * indexes into the record's page array.
 */
#include "MenuInfoParser.h"

#include "FpConsole.h"
#include "FpText.h"
#include "JsonHelpers.h"
#include "MqAppSettings.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace {

// Walks a "Pages" array and the arrays nested in its entries, parents
// before children, without recursion.
void WalkPages(const rapidjson::Value& pages, std::map<int, cMenuInfoParser::cPage>& map, int& count)
{
    // Each element holds an array and the index of its next entry to visit. The pointers refer
    // into the parsed document, which must stay unchanged during the walk.
    std::vector<std::pair<const rapidjson::Value*, rapidjson::SizeType>> stack;
    stack.emplace_back(&pages, 0);
    while (!stack.empty()) {
        const rapidjson::Value* array = stack.back().first;
        const rapidjson::SizeType index = stack.back().second;
        if (index >= array->Size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before the children are pushed, so the walk resumes with the next
        // sibling once they are done. It also has to happen before emplace_back, which may move
        // the vector's elements.
        stack.back().second = index + 1;
        const rapidjson::Value& entry = (*array)[index];
        if (!entry.IsObject())
            continue;
        const rapidjson::Value* name = jsonhelpers::Member(entry, mqappsettings::kPageName);
        const rapidjson::Value* locked = jsonhelpers::Member(entry, mqappsettings::kIsLocked);
        if (name != nullptr && name->IsString() && locked != nullptr && locked->IsBool()) {
            // The number is taken before the children are visited: for page A with child A1,
            // followed by its sibling B, the map becomes 0 = A, 1 = A1, 2 = B. An entry that fails
            // the test uses up no number.
            map[count] = cMenuInfoParser::cPage{
                std::string(name->GetString(), name->GetStringLength()), locked->GetBool()};
            ++count;
        }
        if (const rapidjson::Value* children = jsonhelpers::ArrayMember(entry, mqappsettings::kPages))
            stack.emplace_back(children, 0);
    }
}

// The writer adds no white space and keeps the members in document order.
std::string Compact(const rapidjson::Document& doc)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

cMenuInfoParser::cMenuInfoParser(std::string initialPasscode)
    : msPasscode(std::move(initialPasscode))
{
}

bool cMenuInfoParser::Parse(const char* text)
{
    // The length is checked before any parsing work; a text of exactly 65536 bytes still passes.
    if (text == nullptr || std::strlen(text) > kMaxTextBytes)
        return false;
    try {
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text))
            return false;
        // Everything is read into a copy first, so a failure half way changes
        // nothing.
        cMenuInfoParser next = *this;
        // The copy already holds the earlier values, so a key that is absent or of another type
        // simply leaves them in place.
        jsonhelpers::ReadBool(doc, mqappsettings::kFpLocked, next.mbFpLocked);
        jsonhelpers::ReadBool(doc, mqappsettings::kFpDisabled, next.mbFpDisabled);
        jsonhelpers::ReadBool(doc, mqappsettings::kAlwaysAsk, next.mbAlwaysAsk);
        jsonhelpers::ReadString(doc, mqappsettings::kPasscode, next.msPasscode);
        if (const rapidjson::Value* main = jsonhelpers::ObjectMember(doc, mqappsettings::kMain)) {
            if (const rapidjson::Value* pages = jsonhelpers::ArrayMember(*main, mqappsettings::kPages)) {
                // Reached only when the document brings a page array, so a message without one
                // keeps the earlier pages, while an empty array leaves none. Map and counter must
                // be reset together, or the keys would no longer run from 0 to miPageCount - 1.
                next.mPages.clear();
                next.miPageCount = 0;
                WalkPages(*pages, next.mPages, next.miPageCount);
            }
        }
        // Building the text may still throw, so it happens before the copy replaces the object.
        next.msLastText = Compact(doc);
        *this = std::move(next);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool cMenuInfoParser::FillRecord(MenuInfo_s* record) const
{
    if (record == nullptr)
        return false;
    std::memset(record, 0, sizeof(*record));
    // Must stand before the loop, which indexes Pages by page number. A count equal to the limit
    // is accepted, and on refusal not even the flags are filled in.
    if (miPageCount > kMenuInfoMaxPages) {
        FP_CONSOLE_LIMITED(FpZevError, "Total Number of Pages Exceed for Menu Info. %d\n", miPageCount);
        return false;
    }
    record->FpLocked = mbFpLocked ? 1 : 0;
    record->FpDisabled = mbFpDisabled ? 1 : 0;
    record->AlwaysAsk = mbAlwaysAsk ? 1 : 0;
    CopyUtf8Prefix(record->Passcode, msPasscode);
    record->Count = miPageCount;
    for (int i = 0; i < miPageCount; ++i) {
        const auto page = mPages.find(i);
        // WalkPages leaves no gaps, but the map and the counter are public and can be set
        // separately. A missing number gives a zeroed entry that is still included in Count.
        if (page == mPages.end())
            continue;
        CopyUtf8Prefix(record->Pages[i].Name, page->second.Name);
        record->Pages[i].isLocked = page->second.isLocked ? 1 : 0;
    }
    return true;
}
