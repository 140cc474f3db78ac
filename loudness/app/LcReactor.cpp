#include "LcReactor.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

cLcReactor* cLcReactor::mpReactor = nullptr;
uint32_t cLcReactor::mlMeterSetNo = 0;
uint32_t cLcReactor::mlClusterNo = 0;
uint32_t cLcReactor::mlCmdUserId = 0;
uint32_t cLcReactor::mlConfUserId = 0;

cLcReactor* cLcReactor::GetInstance()
{
    if (mpReactor != nullptr)
        return mpReactor;
    try {
        cLcReactor* reactor = new cLcReactor();
        if (!reactor->IsValidReactor()) {
            delete reactor;
            return nullptr;
        }
        mpReactor = reactor;
        atexit(DeleteInstance);
    } catch (const std::bad_alloc& e) {
        std::fprintf(stderr, "Exception Bad alloc %s\n", e.what());
        return nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Exception %s\n", e.what());
        return nullptr;
    }
    return mpReactor;
}

bool cLcReactor::RunLoop(pReactorReaderCallback reader, pReactorReaderCallbackForBinaryData binaryReader)
{
    SetReactorReader(reader);
    SetReactorReaderForBinaryData(binaryReader);
    return StartLoop(MQ_DATA_TYPE_STRING_AND_BINARY);
}

void cLcReactor::DeleteInstance()
{
    cLcReactor* reactor = mpReactor;
    mpReactor = nullptr;
    if (reactor != nullptr) {
        reactor->CloseMq();
        delete reactor;
    }
}
