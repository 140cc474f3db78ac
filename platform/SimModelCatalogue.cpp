/*
 * Holds the table of device models and looks them up by name. All gathers the Info record of each
 * model class, and Find scans that table; profile parsing relies on Find to refuse a model it does
 * not know.
 */
#include "SimModelCatalogue.h"

#include "SimAdv7511.h"
#include "SimAdv7511Edid.h"
#include "SimAmpSta350.h"
#include "SimClockCs2000.h"
#include "SimCommandNode.h"
#include "SimDacAk4454.h"
#include "SimDacPcm1690.h"
#include "SimFpgaCard.h"
#include "SimFpgaMain.h"
#include "SimGpioSysfs.h"
#include "SimGs12150.h"
#include "SimI2cBus.h"
#include "SimI2cRegFile.h"
#include "SimM24512.h"
#include "SimPca9546a.h"
#include "SimSfpDiag.h"
#include "SimSfpModule.h"
#include "SimSi5340.h"
#include "SimTca5555.h"

// One line per model. Keep the list sorted by file name.
const std::vector<SimModelInfo_t>& cSimModelCatalogue::All()
{
    // Built on the first call and kept for the life of the program, so the pointers that Find
    // hands out stay valid and no other source file's static initialisation has to come first.
    static const std::vector<SimModelInfo_t> models{
        cSimAdv7511::Info(),
        cSimAdv7511Edid::Info(),
        cSimAmpSta350::Info(),
        cSimClockCs2000::Info(),
        cSimCommandNode::Info(),
        cSimDacAk4454::Info(),
        cSimDacPcm1690::Info(),
        cSimFpgaCard::Info(),
        cSimFpgaMain::Info(),
        cSimGpioSysfs::Info(),
        cSimGs12150::Info(),
        cSimI2cBus::Info(),
        cSimI2cRegFile::Info(),
        cSimM24512::Info(),
        cSimPca9546a::Info(),
        cSimSfpDiag::Info(),
        cSimSfpModule::Info(),
        cSimSi5340::Info(),
        cSimTca5555::Info(),
    };
    return models;
}

// Matches the exact name, case included. The result points into the table, so the caller must not
// free it; null means there is no such model.
const SimModelInfo_t* cSimModelCatalogue::Find(const std::string& name)
{
    for (const SimModelInfo_t& m : All())
        if (name == m.name)
            return &m;
    return nullptr;
}
