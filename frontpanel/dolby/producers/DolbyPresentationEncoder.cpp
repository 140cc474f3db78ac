#include "DolbyPresentationEncoder.h"

#include "MqNames.h"

#include <cstring>

namespace dolbyproducers {

namespace {

constexpr size_t kPresentations = 16;
constexpr size_t kEntries = 16;

std::string Le32(uint32_t v)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFFu);
    return bytes;
}

std::string Int(int32_t v)
{
    return Le32(static_cast<uint32_t>(v));
}

std::string Float(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return Le32(bits);
}

std::string Byte(uint8_t b)
{
    return std::string(1, static_cast<char>(b));
}

void AddPresentation(std::vector<std::string>& frames, const EncodedPresentation& p)
{
    frames.push_back(Int(0)); // header value
    frames.push_back(Int(p.bedCount >= 0 ? p.bedCount : static_cast<int32_t>(p.speakers.size())));
    for (size_t i = 0; i < kEntries; ++i) {
        frames.push_back(Int(i < p.speakers.size() ? p.speakers[i] : 0));
        frames.push_back(Byte(0));  // source
        frames.push_back(Int(100)); // gain
    }
    frames.push_back(Int(p.objectCount >= 0 ? p.objectCount : static_cast<int32_t>(p.objects.size())));
    for (size_t i = 0; i < kEntries; ++i) {
        const EncodedObject o = i < p.objects.size() ? p.objects[i] : EncodedObject{};
        frames.push_back(Int(0)); // class
        frames.push_back(Float(o.x));
        frames.push_back(Float(o.y));
        frames.push_back(Float(o.z));
        frames.push_back(Byte(0));  // source
        frames.push_back(Int(100)); // gain
    }
    frames.push_back(p.name);
}

} // namespace

std::vector<std::string> EncodePresentationMessage(const EncodedPresentations& data)
{
    std::vector<std::string> frames{mqnames::kTopicDolbyPersonalizationDataEvent};
    frames.push_back(Int(data.count >= 0 ? data.count : static_cast<int32_t>(data.presentations.size())));
    for (size_t i = 0; i < kPresentations; ++i)
        AddPresentation(frames, i < data.presentations.size() ? data.presentations[i] : EncodedPresentation{});
    frames.push_back(Int(data.selected));
    return frames;
}

} // namespace dolbyproducers
