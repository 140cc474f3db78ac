#include "DolbyDecoderProgramme.h"

#include "DolbyMetadataEncoder.h"
#include "DolbyPresentationEncoder.h"
#include "MqDolbyMetadata.h"

#include <cmath>

namespace {

using namespace dolbyproducers;

constexpr double kPi = 3.14159265358979323846;

// PCM input has no ST 338 data type (0); the Dolby streams' are the
// metadata message's codes (mqdolbymetadata::kDolbyDigital, ...).
constexpr int32_t kNoDataType = 0;

// AC-3 / E-AC-3 codes: 3/2 and 2/0 coding modes, bit stream ids of AC-3 (8)
// and E-AC-3 (16), six blocks per frame.
constexpr int32_t kAcmod3_2 = 7;
constexpr int32_t kAcmod2_0 = 2;
constexpr int32_t kBsidAc3 = 8;
constexpr int32_t kBsidEac3 = 16;
constexpr int32_t kSixBlocks = 3;

// Dolby E: program configuration 5.1+2, frame rate code 25 fps, room type
// "small room, flat monitor" (a television mixing room).
constexpr int32_t kConfig5_1Plus2 = 0;
constexpr int32_t kFrameRate25 = 3;
constexpr int32_t kSmallRoom = 2;

// A decoder fills the words nobody here reads with zero, not the test
// producers' marker.
std::string Zeroed(const std::string& frame)
{
    std::vector<int32_t> words = WordsOf(frame);
    for (int32_t& word : words)
        if (word == kUnusedWordMarker)
            word = 0;
    return FrameOf(words);
}

std::string Digital(int32_t dataType, int32_t kbps, int32_t acmod, int32_t dialnorm)
{
    DigitalFields f;
    f.dataRate = kbps;
    f.programs = 1;
    f.fscod = 0; // 48 kHz
    f.numblkscod = kSixBlocks;
    f.acmod = acmod;
    f.lfeon = acmod == kAcmod3_2 ? 1 : 0;
    f.bsid = dataType == mqdolbymetadata::kDolbyDigitalPlus ? kBsidEac3 : kBsidAc3;
    f.dialnorm = dialnorm;
    f.bsmod = 0; // complete main
    return Zeroed(EncodeDigital(dataType, f));
}

ProgramFields DolbyEProgram(int32_t id, int32_t kbps, int32_t acmod)
{
    ProgramFields p;
    p.programId = id;
    p.dataRate = kbps;
    p.bsmod = 0;
    p.acmod = acmod;
    p.lfeon = acmod == kAcmod3_2 ? 1 : 0;
    p.lfeChannel = p.lfeon;
    p.dialnorm = 23;
    p.mixLevel = 82;
    p.roomType = kSmallRoom;
    p.copyright = 1;
    p.originalBitstream = 1;
    p.rfProfile = 1;   // film standard
    p.lineProfile = 1;
    return p;
}

std::string DolbyE()
{
    DolbyEFields f;
    f.programConfig = kConfig5_1Plus2;
    f.frameRate = kFrameRate25;
    f.originalFrameRate = kFrameRate25;
    f.programs = 2;
    f.currentProgram = 1;
    f.recordCount = 8;
    f.records[0] = DolbyEProgram(1, 448, kAcmod3_2);
    f.records[1] = DolbyEProgram(2, 192, kAcmod2_0);
    for (int i = 2; i < 8; ++i)
        f.records[i] = ProgramFields{};
    return Zeroed(EncodeDolbyE(f));
}

// The 7.1.4 bed by the decoder's speaker indexes: L R C LFE Ls Rs Lrs Rrs,
// Ltf Rtf, Ltr Rtr.
const std::vector<int32_t> kBed714 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14};

EncodedPresentation Presentation(const char* name, const std::vector<DolbyObject_t>& objects)
{
    EncodedPresentation p;
    p.name = name;
    p.speakers = kBed714;
    for (const DolbyObject_t& o : objects)
        p.objects.push_back({o.x, o.y, o.z});
    return p;
}

} // namespace

DolbyItem_e cDolbyDecoderProgramme::ItemAt(uint64_t position)
{
    switch (position % kItems) {
    case 0:
        return DolbyItem_e::Surround51;
    case 1:
        return DolbyItem_e::Atmos714;
    case 2:
        return DolbyItem_e::DolbyE;
    default:
        return DolbyItem_e::Stereo;
    }
}

const char* cDolbyDecoderProgramme::NameOf(DolbyItem_e item)
{
    switch (item) {
    case DolbyItem_e::Surround51:
        return "Dolby Digital Plus 5.1, 384 kbps, dialnorm -23";
    case DolbyItem_e::Atmos714:
        return "Dolby Digital Plus with Atmos 7.1.4, 768 kbps, dialnorm -23, three presentations";
    case DolbyItem_e::DolbyE:
        return "Dolby E 5.1+2 at 25 fps, dialnorm -23";
    case DolbyItem_e::Stereo:
        return "Dolby Digital stereo, 192 kbps, dialnorm -24";
    }
    return "?";
}

std::string cDolbyDecoderProgramme::Metadata(DolbyItem_e item)
{
    switch (item) {
    case DolbyItem_e::Surround51:
        return Digital(mqdolbymetadata::kDolbyDigitalPlus, 384, kAcmod3_2, 23);
    case DolbyItem_e::Atmos714:
        return Digital(mqdolbymetadata::kDolbyDigitalPlus, 768, kAcmod3_2, 23);
    case DolbyItem_e::DolbyE:
        return DolbyE();
    case DolbyItem_e::Stereo:
        return Digital(mqdolbymetadata::kDolbyDigital, 192, kAcmod2_0, 24);
    }
    return PcmMetadata();
}

std::string cDolbyDecoderProgramme::PcmMetadata()
{
    return EncodeHeaderOnly(kNoDataType);
}

std::vector<DolbyObject_t> cDolbyDecoderProgramme::Objects(uint64_t ms)
{
    const double t = static_cast<double>(ms) / 1000.0;
    const double circle = 2.0 * kPi * t / 8.0; // the helicopter: once round in 8 s
    const double pass = 2.0 * kPi * t / 6.0;   // the car: across and back in 6 s
    const double drift = 2.0 * kPi * t / 10.0; // the birds: front to back in 5 s
    return {
        {static_cast<float>(0.7 * std::cos(circle)), static_cast<float>(0.7 * std::sin(circle)), 1.0f},
        {static_cast<float>(0.9 * std::sin(pass)), 0.8f, 0.0f},
        {-0.8f, static_cast<float>(0.8 * std::cos(drift)), 0.5f},
    };
}

std::vector<std::string> cDolbyDecoderProgramme::Presentations(DolbyItem_e item, uint64_t ms)
{
    if (item != DolbyItem_e::Atmos714)
        return NoPresentations();
    const std::vector<DolbyObject_t> objects = Objects(ms);
    std::vector<DolbyObject_t> described = objects;
    described.push_back({0.0f, 1.0f, 0.0f}); // the describer, front centre
    EncodedPresentations data;
    data.presentations = {Presentation("English", objects), Presentation("English Audio Description", described),
                          Presentation("International Sound", objects)};
    data.selected = 0;
    return EncodePresentationMessage(data);
}

std::vector<std::string> cDolbyDecoderProgramme::NoPresentations()
{
    return EncodePresentationMessage(EncodedPresentations{});
}
