/*
 * Passes each incoming loudness call to Note, adding a number where one is at hand, and keeps none
 * of the data.
 */
#include "LoudnessMeter.h"

namespace touchdeck {

cLoudnessMeter::cLoudnessMeter(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_LOUDNESS_METER, QStringLiteral("cLoudnessMeter"))
{
}

void cLoudnessMeter::sltSetLoudnessConfig(LoudnessConfig_t* pConfig)
{
    Note("sltSetLoudnessConfig");
    (void)pConfig;
}

void cLoudnessMeter::sltSetLoudnessData(LoudnessRawData_t* pData)
{
    // A null record is still noted, but without a value.
    Note("sltSetLoudnessData", pData != nullptr ? QString::number(pData->Integrated) : QString());
}

void cLoudnessMeter::sltSetChanConfig(uint8_t numChans, DisplaySlotConfig_t* pChanConfigs, bool bOriginFromFp)
{
    // The uint8_t is promoted to an integer, so 8 channels read as "8" and not as a character.
    Note("sltSetChanConfig", QString::number(numChans));
    (void)pChanConfigs;
    (void)bOriginFromFp;
}

void cLoudnessMeter::sltSetLoudnessCmdFromWeb(int command)
{
    Note("sltSetLoudnessCmdFromWeb", QString::number(command));
}

// Shares its name with the overload taking an id, so a pointer-style connect has to pick one
// explicitly; in the notes only the id overload adds a detail.
void cLoudnessMeter::sltUpdateLoudnessCluster(LoudnessCluster_t* pCluster)
{
    Note("sltUpdateLoudnessCluster");
    (void)pCluster;
}

void cLoudnessMeter::sltSetLoudnessCluster(int clusterId, bool bOriginFromFp)
{
    Note("sltSetLoudnessCluster", QString::number(clusterId));
    (void)bOriginFromFp;
}

void cLoudnessMeter::sltUpdateLoudnessCluster(int clusterId)
{
    Note("sltUpdateLoudnessCluster", QString::number(clusterId));
}

void cLoudnessMeter::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    Note("sltLeftBottomRotEncEvt", pRoEvent != nullptr ? QString::number(pRoEvent->CountChange) : QString());
}

} // namespace touchdeck
