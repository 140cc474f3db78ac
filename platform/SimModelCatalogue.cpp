#include "SimModelCatalogue.h"

#include "SimCommandNode.h"
#include "SimFpgaMain.h"

// One line per model. Keep the list sorted by file name.
const std::vector<SimModelInfo_t>& cSimModelCatalogue::All()
{
    static const std::vector<SimModelInfo_t> models{
        cSimCommandNode::Info(),
        cSimFpgaMain::Info(),
    };
    return models;
}

const SimModelInfo_t* cSimModelCatalogue::Find(const std::string& name)
{
    for (const SimModelInfo_t& m : All())
        if (name == m.name)
            return &m;
    return nullptr;
}
