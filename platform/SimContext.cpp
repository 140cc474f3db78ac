/*
 * Ties a board image, a slot number and an optional backend together; with no backend, a device
 * lookup gives null.
 */
#include "SimContext.h"

#include "SimBackend.h"

cSimContext::cSimContext(cBoardImage& image, cSimBackend* backend, int slot)
    : mImage(image), mpBackend(backend), miSlot(slot)
{
}

cSimDevice* cSimContext::Device(int slot) { return mpBackend != nullptr ? mpBackend->Device(slot) : nullptr; }
