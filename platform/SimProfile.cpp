/*
 * Turns a JSON board profile into a board name, a list of device specs and a compact copy of the
 * whole text. The JSON comes from the caller, a file or one of two built-in texts, and in each
 * case goes through Parse. Parse collects devices in local variables and fills the object once the
 * checks have passed. A device's config is carried along as JSON text without a look at its
 * contents.
 */
#include "SimProfile.h"

#include "BoardImage.h"
#include "SimJson.h"
#include "SimModelCatalogue.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Healthy boards: every device answers, clocks are ready, the identity is
// valid. Chip models add their devices here when they join the catalogue.
const char* const kMainBoard = R"({
  "board": "main",
  "devices": [
    {"node": "/dev/zynq_fpga", "model": "zynq-main",
     "config": {"version": "0x24031500", "hwRevision": 1, "sdiClockReady": true}},
    {"node": "cmd:ip", "model": "command"},
    {"node": "cmd:media-ctl", "model": "command"},
    {"node": "/sys/class/gpio/gpio878", "model": "si5340"},
    {"node": "/sys/class/gpio", "model": "gpio-sysfs", "config": {"inputs": {"915": 1, "875": 1, "877": 1}}},
    {"node": "/dev/i2c-0", "model": "i2c-bus"},
    {"node": "/dev/i2c-1", "model": "i2c-bus"},
    {"node": "/dev/i2c-2", "model": "i2c-bus"},
    {"node": "/dev/i2c-3", "model": "i2c-bus"},
    {"node": "/dev/i2c-4", "model": "i2c-bus"},
    {"node": "/dev/i2c-5", "model": "i2c-bus"},
    {"node": "/dev/i2c-0", "address": "0x54", "model": "m24512",
     "config": {"wcGpio": 915, "identity": {"serial": "100001", "managementMac": "02:00:00:10:00:01",
       "boards": [{"name": "Motherboard", "qpn": "604283", "artRev": "A", "assyRev": "1"},
                  {"name": "LCD Adapter", "qpn": "Empty"}, {"name": "Ovrel Option Card", "qpn": "Empty"},
                  {"name": "Reserved   ", "qpn": "Empty"}]}}},
    {"node": "/dev/i2c-0", "address": "0x12", "model": "ak4454"},
    {"node": "/dev/i2c-0", "address": "0x1c", "model": "sta350"},
    {"node": "/dev/i2c-1", "address": "0x21", "model": "tca5555"},
    {"node": "/dev/i2c-1", "address": "0x4f", "model": "cs2000"},
    {"node": "/dev/i2c-1", "address": "0x77", "model": "pca9546a"},
    {"node": "/dev/i2c-1/0x77/1", "address": "0x50", "model": "sfp", "config": {"kind": "st2110"}},
    {"node": "/dev/i2c-1/0x77/1", "address": "0x51", "model": "sfp-diag"},
    {"node": "/dev/i2c-5", "address": "0x0c", "model": "i2c-regfile"},
    {"node": "/dev/i2c-2", "address": "0x39", "model": "adv7511", "config": {"monitor": true, "edid": ")"
    // A 1080p60 HDMI TV with basic audio (CEA-861 extension).
    "00ffffffffffff0055d43412010000000a1e0104a2a05a781eee91a3544c9926"
    "0f505421080001010101010101010101010101010101023a801871382d40582c"
    "450040846300001e000000fc00554e49542054560a2020202020000000fd0017"
    "4b0f5311010a2020202020200000001000000000000000000000000000000174"
    "02032271260907071507504c900405131f0203111214222065030c0010008307"
    "0000011d007251d01e206e28550040846300001e011d8018711c1620582c2500"
    "40846300009e8c0ad08a20e02d10103e96004084630000180000000000000000"
    "00000000000000000000000000000000000000000000000000000000000000c6"
    R"("}},
    {"node": "/dev/i2c-2", "address": "0x3f", "model": "adv7511-edid"}
  ],
  "optionCard": {"type": 5}
})";

// Goes through the same checks as a profile from a file, so each model named here must be in the
// catalogue or Default returns false.
const char* const kCardBoard = R"({
  "board": "card",
  "devices": [
    {"node": "/dev/mem", "model": "zynq-card"},
    {"node": "cmd:ip", "model": "command"},
    {"node": "cmd:media-ctl", "model": "command"},
    {"node": "/sys/class/gpio", "model": "gpio-sysfs", "config": {"controllers": [{"base": 496, "count": 16}]}}
  ]
})";

// Writes a value as JSON without whitespace by passing its parts to the writer as events. The
// string owns its bytes, so it can outlive the document the value came from.
std::string Compact(const rapidjson::Value& v)
{
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    v.Accept(w);
    return sb.GetString();
}

} // namespace

// Board names are matched exactly; another name gives null, which Default turns into a false
// result.
const char* cSimProfile::DefaultText(const std::string& board)
{
    if (board == "main")
        return kMainBoard;
    if (board == "card")
        return kCardBoard;
    return nullptr;
}

// The null test comes before Parse because a std::string cannot be built from a null pointer. The
// reason for a failure is dropped, so the caller learns just that it failed.
bool cSimProfile::Default(const std::string& board, cSimProfile* out)
{
    const char* text = DefaultText(board);
    std::string error;
    return text != nullptr && out->Parse(text, &error);
}

bool cSimProfile::LoadFile(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    // Catches a file that cannot be opened. An empty file gets past this and is refused by Parse
    // as not being a JSON object.
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), error);
}

bool cSimProfile::Parse(const std::string& json, std::string* error)
{
    // Standard exceptions, such as a failed allocation, end up as an error text and a false result
    // instead of reaching the caller.
    try {
        rapidjson::Document doc;
        // The iterative parser keeps its nesting state on the heap. The default one recurses for
        // each level, so deeply nested input could exhaust the call stack during parsing.
        doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str());
        if (doc.HasParseError() || !doc.IsObject()) {
            *error = "profile is not a JSON object";
            return false;
        }
        auto board = doc.FindMember("board");
        if (board == doc.MemberEnd() || !board->value.IsString() ||
            !cBoardImage::ValidBoardName(std::string(board->value.GetString(), board->value.GetStringLength()))) {
            *error = "\"board\" must be a short text without '/' or \"..\"";
            return false;
        }
        auto devices = doc.FindMember("devices");
        if (devices == doc.MemberEnd() || !devices->value.IsArray()) {
            *error = "\"devices\" must be an array";
            return false;
        }
        std::vector<SimDeviceSpec_t> specs;
        // The key is node plus address because a bus and its chips share a node: /dev/i2c-0
        // appears once without an address and again with 0x54, 0x12 and 0x1c.
        std::set<std::pair<std::string, int64_t>> seen;
        for (const rapidjson::Value& d : devices->value.GetArray()) {
            SimDeviceSpec_t spec;
            if (!d.IsObject() || !d.HasMember("node") || !d["node"].IsString() || !d.HasMember("model") ||
                !d["model"].IsString()) {
                *error = "every device needs a text \"node\" and \"model\"";
                return false;
            }
            spec.node = d["node"].GetString();
            spec.model = d["model"].GetString();
            // Checked while loading, so a misspelt model is reported by name here and not later,
            // when the device is wanted.
            if (cSimModelCatalogue::Find(spec.model) == nullptr) {
                *error = "unknown model \"" + spec.model + "\"";
                return false;
            }
            // Slots keep a 32-bit address: -1 (none) or a bus address, window page ...
            if (d.HasMember("address") &&
                (!SimJsonInt(d["address"], &spec.address) || spec.address < -1 || spec.address > INT32_MAX)) {
                *error = "bad address of " + spec.node;
                return false;
            }
            // Optional, but strict about its type: 0 or "false" is refused, not converted.
            if (d.HasMember("absent")) {
                if (!d["absent"].IsBool()) {
                    *error = "\"absent\" must be a bool";
                    return false;
                }
                spec.absent = d["absent"].GetBool();
            }
            // Kept as text because the parsed value belongs to doc, which is gone when this
            // function returns.
            if (d.HasMember("config"))
                spec.config = Compact(d["config"]);
            // insert reports false when the pair is already there. Addresses are numbers by now,
            // so "0x54" and 84 on the same node count as the same device.
            if (!seen.insert({spec.node, spec.address}).second) {
                *error = "device listed twice: " + spec.node;
                return false;
            }
            specs.push_back(spec);
        }
        // The object changes from here on. A profile refused by a check above has returned
        // already, leaving the previous board, devices and text in place.
        msBoard = board->value.GetString();
        mDevices = std::move(specs);
        // Made from the whole document, so it also keeps members that Parse does not look at, such
        // as "optionCard".
        msText = Compact(doc);
        return true;
    } catch (const std::exception& e) {
        *error = std::string("profile: ") + e.what();
        return false;
    }
}
