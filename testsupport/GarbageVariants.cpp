/*
 * Derives broken messages from a valid one. JsonVariants breaks the document as a whole, then
 * walks to each collected member and applies every change that fits its type, each to a fresh
 * copy, keeping texts not seen before. FrameVariants does the same kind of work on raw frames,
 * cutting, growing and overwriting them. Both thin their result evenly when it exceeds
 * limits.most.
 */
#include "testsupport/GarbageVariants.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

namespace testsupport {

namespace {

using rapidjson::Document;
using rapidjson::Value;

// One step from a value to one of its members: a name, or an array index.
struct Step
{
    // Says which of the other two counts: at for an array element, name for an object member.
    bool index = false;
    std::string name;
    size_t at = 0;
};
using Path = std::vector<Step>;

constexpr size_t kLongText = 4000;
constexpr size_t kNesting = 1000;
constexpr size_t kLongArray = 1000;
constexpr size_t kPadding = 32 * 1024;
const char* const kUnknownWord = "Zq-unknown";
const char* const kEscapes = "\x1B[2J\x1B]0;Zq\x07\r\nZq\x7F";
// Stands for the nested junk until the text is written (a value cannot
// hold a thousand levels of arrays without a thousand allocations each
// time): replaced in the written text.
const char* const kNestedMark = "\x01nested-junk\x01";
// The mark as rapidjson writes it, with the control characters escaped. The quotes belong to it,
// so replacing it leaves bare arrays and not a string.
const char* const kNestedMarkWritten = "\"\\u0001nested-junk\\u0001\"";

std::string Nested()
{
    return std::string(kNesting, '[') + std::string(kNesting, ']');
}

std::string Written(const Value& value)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    value.Accept(writer);
    std::string written(text.GetString(), text.GetSize());
    // Puts the nested arrays in place of each mark.
    for (size_t at = written.find(kNestedMarkWritten); at != std::string::npos;
         at = written.find(kNestedMarkWritten, at)) {
        written.replace(at, std::strlen(kNestedMarkWritten), Nested());
        // Steps over the 2000 brackets just inserted, so the search goes on behind them.
        at += 2 * kNesting;
    }
    return written;
}

// Every member the variants change, in document order.
void CollectPaths(const Value& value, const Path& path, const GarbageLimits& limits, std::vector<Path>& out)
{
    if (value.IsObject()) {
        size_t containers = 0;
        for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m) {
            Path next = path;
            next.push_back({false, std::string(m->name.GetString(), m->name.GetStringLength()), 0});
            out.push_back(next);
            // Only containers are counted, as the increment comes after the type test. With a
            // limit of 2, a third object member is still changed itself, but its own members are
            // not.
            if ((m->value.IsObject() || m->value.IsArray()) && containers++ < limits.containersPerObject)
                CollectPaths(m->value, next, limits, out);
        }
    } else if (value.IsArray() && !value.Empty()) {
        // The first element stands for the whole array: {"a":[{"b":1},{"b":2}]} gives the paths a,
        // a[0] and a[0].b.
        Path next = path;
        next.push_back({true, "", 0});
        out.push_back(next);
        CollectPaths(value[0], next, limits, out);
    }
}

// The value at the path, or null; *parent the one holding it.
Value* Find(Value& root, const Path& path, Value** parent)
{
    // An empty path returns the root with a null parent. Null is also returned when a step does
    // not fit the value it meets, such as a name looked up in an array.
    Value* at = &root;
    *parent = nullptr;
    for (const Step& step : path) {
        *parent = at;
        if (step.index) {
            if (!at->IsArray() || step.at >= at->Size())
                return nullptr;
            at = &(*at)[static_cast<rapidjson::SizeType>(step.at)];
        } else {
            if (!at->IsObject())
                return nullptr;
            auto m = at->FindMember(Value(step.name.c_str(), static_cast<rapidjson::SizeType>(step.name.size())));
            if (m == at->MemberEnd())
                return nullptr;
            at = &m->value;
        }
    }
    return at;
}

using Change = std::function<void(Value& value, Value* parent, const Step& step, Document::AllocatorType& a)>;

// The changes that fit a value, each a function on a copy of the document.
std::vector<Change> ChangesFor(const Value& value)
{
    // The value is only looked at here to choose the changes. They run later on copies, so they
    // capture what they need by value and keep no reference to it.
    std::vector<Change> changes;
    // Wraps a change that needs just the value and the allocator into the full Change signature.
    auto set = [&changes](std::function<void(Value&, Document::AllocatorType&)> to) {
        changes.push_back([to](Value& v, Value*, const Step&, Document::AllocatorType& a) { to(v, a); });
    };
    auto text = [&set](std::string t) {
        set([t](Value& v, Document::AllocatorType& a) {
            // Given the allocator, SetString copies the text into the document, which then does
            // not depend on the captured string.
            v.SetString(t.c_str(), static_cast<rapidjson::SizeType>(t.size()), a);
        });
    };
    // Removed.
    changes.push_back([](Value&, Value* parent, const Step& step, Document::AllocatorType&) {
        // A value cannot remove itself, so this change works on its holder; the root has none and
        // stays.
        if (parent == nullptr)
            return;
        if (step.index)
            parent->Erase(parent->Begin() + static_cast<rapidjson::SizeType>(step.at));
        else
            parent->EraseMember(Value(step.name.c_str(), static_cast<rapidjson::SizeType>(step.name.size())));
    });
    set([](Value& v, Document::AllocatorType&) { v.SetNull(); });
    // Of another type.
    if (value.IsString())
        set([](Value& v, Document::AllocatorType&) { v.SetInt(7); });
    else if (value.IsObject())
        set([](Value& v, Document::AllocatorType& a) { v.SetArray().PushBack(1, a); });
    else if (value.IsArray())
        set([](Value& v, Document::AllocatorType& a) {
            v.SetObject().AddMember(rapidjson::StringRef(kUnknownWord), 1, a);
        });
    else
        text(kUnknownWord);
    if (value.IsNumber()) {
        // Leaves out a number equal to the original, as it would change nothing: a member that is
        // 17 gets the ten others.
        const auto number = [&set, &value](auto n) {
            Value other(n);
            if (other != value)
                set([n](Value& v, Document::AllocatorType&) { v = Value(n); });
        };
        number(-1);
        number(0);
        number(17);
        number(256);
        number(65536);
        number(std::numeric_limits<int32_t>::min());
        number(std::numeric_limits<int32_t>::max());
        // Cut to 32 bits this becomes 0, and the next one becomes -1 when read as signed. The last
        // two do not fit an integer at all.
        number(int64_t(1) << 32);
        number(std::numeric_limits<uint64_t>::max());
        number(1e300);
        number(0.5);
    }
    if (value.IsString()) {
        text("");
        text(kUnknownWord);
        text(kEscapes);
    }
    if (value.IsObject() && !value.ObjectEmpty())
        set([](Value& v, Document::AllocatorType&) { v.SetObject(); });
    if (value.IsArray() && !value.Empty()) {
        set([](Value& v, Document::AllocatorType&) { v.SetArray(); });
        set([](Value& v, Document::AllocatorType& a) {
            // Copied first because PushBack may move the elements, and v[0] with them. An array
            // that already has 1000 elements stays as it is, and JsonVariants drops the unchanged
            // text.
            const Value first(v[0], a);
            while (v.Size() < kLongArray)
                v.PushBack(Value(first, a), a);
        });
    }
    // Any member: thousands of characters, nested junk.
    text(std::string(kLongText, 'W'));
    // Only the mark goes into the document; Written swaps in the brackets.
    text(kNestedMark);
    return changes;
}

// The whole document broken.
std::vector<std::string> WholeDocumentVariants(const std::string& valid, const Document* doc)
{
    // Half of the text is usually cut inside a token: {"a":1} leaves {"a.
    std::vector<std::string> out = {"", "null", "[]", "not JSON \x1B[2J\x07", valid.substr(0, valid.size() / 2),
                                    "[" + valid + "]", Nested()};
    if (doc != nullptr && doc->IsObject()) {
        const std::string body = Written(*doc);
        // Takes off the closing brace so that a member can be added: {"a":1} becomes {"a":1, while
        // an empty object is just two characters and starts again from the brace without a comma.
        const std::string open = body.size() > 2 ? body.substr(0, body.size() - 1) + "," : "{";
        out.push_back(open + "\"" + kUnknownWord + "\":1}");
        out.push_back(open + "\"" + kUnknownWord + "\":\"" + std::string(kPadding, 'P') + "\"}");
    }
    return out;
}

} // namespace

std::vector<std::string> JsonVariants(const std::string& valid, const GarbageLimits& limits)
{
    Document doc;
    // If the text does not parse, only the variants that need no document are made.
    doc.Parse(valid.c_str(), valid.size());
    const bool parsed = !doc.HasParseError();
    std::vector<std::string> all = WholeDocumentVariants(valid, parsed ? &doc : nullptr);
    std::set<std::string> seen(all.begin(), all.end());
    if (parsed) {
        // The valid document counts as seen, both as given and as rapidjson writes it, so a change
        // without effect is not passed off as garbage.
        seen.insert(Written(doc));
        seen.insert(valid);
        std::vector<Path> paths;
        CollectPaths(doc, {}, limits, paths);
        for (const Path& path : paths) {
            Value* parent = nullptr;
            const Value* original = Find(doc, path, &parent);
            if (original == nullptr)
                continue;
            for (const Change& change : ChangesFor(*original)) {
                // Each change gets its own copy, since a removal or a new type would spoil the
                // paths and values for the next one.
                Document copy;
                copy.CopyFrom(doc, copy.GetAllocator());
                Value* holder = nullptr;
                Value* value = Find(copy, path, &holder);
                if (value == nullptr)
                    continue;
                // CollectPaths puts out no empty path, so back() has an element.
                change(*value, holder, path.back(), copy.GetAllocator());
                std::string written = Written(copy);
                if (seen.insert(written).second)
                    all.push_back(std::move(written));
            }
        }
    }
    seen.clear();
    if (all.size() <= limits.most || limits.most == 0)
        return all;
    std::vector<std::string> taken;
    taken.reserve(limits.most);
    // Picks evenly over the whole list: 10 variants with a limit of 4 give the indexes 0, 2, 5 and
    // 7. The list is longer than the limit here, so no index comes twice and no text is moved from
    // twice.
    for (size_t i = 0; i < limits.most; ++i)
        taken.push_back(std::move(all[i * all.size() / limits.most]));
    return taken;
}

std::vector<std::vector<std::string>> FrameVariants(const std::vector<std::string>& frames, const GarbageLimits& limits)
{
    std::vector<std::vector<std::string>> out;
    // Adds a copy of the message with frame i replaced, unless the new frame equals the old one,
    // as when an empty frame is emptied.
    const auto with = [&out, &frames](size_t i, const std::string& frame) {
        if (frame == frames[i])
            return;
        std::vector<std::string> variant = frames;
        variant[i] = frame;
        out.push_back(std::move(variant));
    };
    for (size_t i = 0; i < frames.size() && i < limits.framesVaried; ++i) {
        std::vector<std::string> without = frames;
        without.erase(without.begin() + static_cast<long>(i));
        out.push_back(without);
        const std::string& f = frames[i];
        // One byte short; an empty frame cannot lose a byte, so it gets one.
        with(i, f.empty() ? std::string("\x01") : f.substr(0, f.size() - 1));
        with(i, f + '\xFF');
        with(i, std::string());
        with(i, std::string(f.size(), '\xFF'));
        with(i, std::string(f.size(), '\x80'));
        with(i, std::string(kPadding, '\x80'));
        // Word by word: -1, the most negative, the most positive.
        const size_t word = f.size() % 4 == 0 ? 4 : f.size() % 2 == 0 ? 2 : 0;
        for (size_t at = 0; word != 0 && at + word <= f.size() && at < 32 * word; at += word) {
            for (int kind = 0; kind < 3; ++kind) {
                std::string changed = f;
                // The sign is in the last byte, as in little-endian order. For 4-byte words kind 1
                // gives 00 00 00 80, which is -2147483648, and kind 2 gives FF FF FF 7F, which is
                // 2147483647.
                for (size_t b = 0; b < word; ++b)
                    changed[at + b] = kind == 0 ? '\xFF' : b + 1 < word ? char(kind == 1 ? 0x00 : 0xFF)
                                                                     : char(kind == 1 ? 0x80 : 0x7F);
                with(i, changed);
            }
        }
    }
    // One frame too many: the last one again, or a single byte if there were none.
    std::vector<std::string> more = frames;
    more.push_back(frames.empty() ? std::string("\xFF") : frames.back());
    out.push_back(more);
    if (!frames.empty()) {
        // A message with no frames, then one with the right number of frames, all empty.
        out.push_back({});
        out.push_back(std::vector<std::string>(frames.size(), std::string()));
    }
    if (out.size() <= limits.most || limits.most == 0)
        return out;
    std::vector<std::vector<std::string>> taken;
    // The same even choice as in JsonVariants.
    for (size_t i = 0; i < limits.most; ++i)
        taken.push_back(std::move(out[i * out.size() / limits.most]));
    return taken;
}

} // namespace testsupport
