#pragma once
// The chip and device models a board profile can name. A new model is a new
// class (platform/models/) with a static Info() and one line in
// SimModelCatalogue.cpp; nothing else in the seam changes.

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cSimDevice;

struct SimModelInfo_t {
    const char* name;   // the profile's "model"
    uint32_t stateSize; // bytes of its state block in the image
    // Fills the zeroed state block from the profile entry's "config" (null
    // when absent). False with a reason when the config is wrong.
    bool (*init)(void* state, const rapidjson::Value* config, std::string* error);
    std::unique_ptr<cSimDevice> (*create)();
};

class cSimModelCatalogue
{
public:
    static const SimModelInfo_t* Find(const std::string& name);
    static const std::vector<SimModelInfo_t>& All();
};
