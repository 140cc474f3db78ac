/*
 * Shifts each sample into a 16-bit history and decides a level only once sixteen samples in a row
 * agree.
 */
#include "Debounce.h"

void cDebounce::AddSample(uint32_t bit)
{
    muHistory = uint16_t((muHistory << 1) | (bit & 1u));
    if (muCount < 16)
        ++muCount;
    Evaluate();
}

void cDebounce::Evaluate()
{
    miState = 2;
    if (muCount < 16)
        return;
    muCount = 16;
    if (muHistory == 0x0000)
        miState = 0;
    else if (muHistory == 0xFFFF)
        miState = 1;
}
