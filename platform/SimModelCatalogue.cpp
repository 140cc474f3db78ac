#include "SimModelCatalogue.h"

#include "SimCommandNode.h"
#include "SimFpgaMain.h"
#include "SimGpioSysfs.h"
#include "SimI2cBus.h"
#include "SimI2cRegFile.h"
#include "SimM24512.h"
#include "SimPca9546a.h"
#include "SimTca5555.h"

// One line per model. Keep the list sorted by file name.
const std::vector<SimModelInfo_t>& cSimModelCatalogue::All()
{
    static const std::vector<SimModelInfo_t> models{
        cSimCommandNode::Info(),
        cSimFpgaMain::Info(),
        cSimGpioSysfs::Info(),
        cSimI2cBus::Info(),
        cSimI2cRegFile::Info(),
        cSimM24512::Info(),
        cSimPca9546a::Info(),
        cSimTca5555::Info(),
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
