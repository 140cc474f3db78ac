/*
 * Builds profile texts by editing their JSON: Edited parses a text, lets a callback change the
 * document and writes it out, and the public functions differ in their callbacks. MainProfile
 * starts from the default main board. The others take a profile text, so calls can be nested to
 * add up changes. The callbacks expect a "devices" array in the profile.
 */
#include "testsupport/BoardProfile.h"

#include "SimJson.h"
#include "SimProfile.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>

namespace testsupport {

namespace {

// Parses the profile, lets edit change it, and writes it out again.
std::string Edited(const std::string& profile,
                   const std::function<void(rapidjson::Document&, rapidjson::Document::AllocatorType&)>& edit)
{
    rapidjson::Document doc;
    doc.Parse(profile.c_str());
    edit(doc, doc.GetAllocator());
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    doc.Accept(w);
    return sb.GetString();
}

} // namespace

std::string MainProfile(const std::string& identityJson, const std::string& registersJson)
{
    return Edited(cSimProfile::DefaultText("main"), [&](rapidjson::Document& doc, auto& alloc) {
        for (auto& device : doc["devices"].GetArray()) {
            const std::string model = device["model"].GetString();
            if (model == "m24512") {
                rapidjson::Value& config = device["config"];
                // Removed first because AddMember does not look for an existing name and would
                // leave two.
                config.RemoveMember("identity");
                if (!identityJson.empty()) {
                    rapidjson::Document identity(&alloc);
                    identity.Parse(identityJson.c_str());
                    // The copy lives in the profile's allocator, so it outlasts the local
                    // document.
                    config.AddMember("identity", rapidjson::Value(identity, alloc), alloc);
                }
            } else if (model == "zynq-main") {
                rapidjson::Document regs(&alloc);
                regs.Parse(registersJson.c_str());
                device["config"].AddMember("registers", rapidjson::Value(regs, alloc), alloc);
            }
        }
    });
}

std::string WithDeviceConfig(const std::string& profile, const std::string& node, int64_t address,
                             const std::string& configJson)
{
    return Edited(profile, [&](rapidjson::Document& doc, auto& alloc) {
        for (auto& device : doc["devices"].GetArray()) {
            // Stays -1 for a device without an address, which is how the caller's -1 matches it. A
            // device whose address SimJsonInt refuses is passed over.
            int64_t at = -1;
            if (device.HasMember("address") && !SimJsonInt(device["address"], &at))
                continue;
            if (node != device["node"].GetString() || at != address)
                continue;
            rapidjson::Document config(&alloc);
            config.Parse(configJson.c_str());
            // Removing a missing member does nothing, so a device without a "config" simply gains
            // one. The loop goes on afterwards and changes further devices that match.
            device.RemoveMember("config");
            device.AddMember("config", rapidjson::Value(config, alloc), alloc);
        }
    });
}

std::string WithDevices(const std::string& profile, const std::string& devicesJson)
{
    // Gives the text back as it is, without parsing; an empty text is not a JSON array.
    if (devicesJson.empty())
        return profile;
    return Edited(profile, [&](rapidjson::Document& doc, auto& alloc) {
        rapidjson::Document extra(&alloc);
        extra.Parse(devicesJson.c_str());
        // Added at the end, so the devices already there keep their positions.
        for (rapidjson::Value& d : extra.GetArray())
            doc["devices"].PushBack(rapidjson::Value(d, alloc), alloc);
    });
}

std::string WithGpioInputs(const std::string& profile, const std::map<int, int>& levels)
{
    return Edited(profile, [&](rapidjson::Document& doc, auto& alloc) {
        for (rapidjson::Value& d : doc["devices"].GetArray()) {
            if (std::string(d["model"].GetString()) != "gpio-sysfs")
                continue;
            rapidjson::Value& inputs = d["config"]["inputs"];
            for (const auto& [line, level] : levels) {
                const std::string name = std::to_string(line);
                inputs.RemoveMember(name.c_str());
                // The name is copied with the allocator because the local string ends with this
                // pass of the loop.
                inputs.AddMember(rapidjson::Value(name.c_str(), alloc), rapidjson::Value(level), alloc);
            }
        }
    });
}

} // namespace testsupport
