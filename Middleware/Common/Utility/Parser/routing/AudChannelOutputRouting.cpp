/*
 * Holds the default values and the debug print of one output channel's routing record. The key
 * fields live in the base class, so a cleanup keeps a record's identity while a reset wipes that
 * as well.
 */
#include "AudChannelOutputRouting.h"

#include <cstdio>

cAudChannelOutputRouting::cAudChannelOutputRouting()
{
    CleanupAudChannelOutputRouting();
}

void cAudChannelOutputRouting::CleanupAudChannelOutputRouting()
{
    mbSpeakerMix = false;
    mbSoloMute = false;
    mbHeadphoneMute = false;
    mbVolumeControl = false;
    mbBalanceControl = false;
    miOutputTrimDb = 0;
    mSpeakerType = AST_NONE;
    // Pair -1 means no pair number has been read; cAudOutputRouting does not store a channel while
    // it stands.
    miPair = -1;
    mMeterSources.clear();
}

void cAudChannelOutputRouting::ResetAudChannelOutputRouting()
{
    ResetAudChannelOutputRoutingKey();
    CleanupAudChannelOutputRouting();
}

void cAudChannelOutputRouting::PrintAudChannelOutputRouting() const
{
    PrintAudChOutputRoutingKey();
    printf("\n\t\tPair: %d\n\t\tSpeakerMix: %d\n\t\tSoloMute: %d\n\t\tHeadphoneMute: %d"
           "\n\t\tVolumeControl: %d\n\t\tOutputTrim: %d\n\t\tSpeakerType: %d\n",
           miPair, mbSpeakerMix, mbSoloMute, mbHeadphoneMute, mbVolumeControl, miOutputTrimDb,
           static_cast<int>(mSpeakerType));
    if (mMeterSources.empty()) {
        printf("No Meter sources !! \n");
        return;
    }
    printf("Meter sources >> ");
    for (int meter : mMeterSources)
        printf("%d, ", meter);
    printf("\n");
}
