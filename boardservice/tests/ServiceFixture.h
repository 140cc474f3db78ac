#pragma once
// The drivers' simulated board with the hardware manager's own singletons
// deleted around each test as well (the drivers' test kit knows only the
// drivers').

#include "ChipFixture.h"
#include "boardservice/PubHandler.h"
#include "boardservice/SdiSetStatus.h"
#include "boardservice/SdiSignalHandler.h"

class cServiceFixture : public cChipFixture
{
protected:
    void SetUp() override
    {
        DeleteServiceSingletons();
        cChipFixture::SetUp();
    }
    void TearDown() override
    {
        DeleteServiceSingletons();
        cChipFixture::TearDown();
    }

    static void DeleteServiceSingletons()
    {
        rackd::cSdiSignalHandler::DeleteInstance();
        rackd::cSdiSetStatus::DeleteInstance();
        rackd::cPubHandler::DeleteInstance();
    }
};
