/*
 * Fills in the address text a board reports, from the interface query or the slot's fixed
 * link-local address.
 */
#include "BoardAddress.h"

#include "MqNames.h"
#include "NetworkUtils.h"

#include <cstdio>
#include <cstring>

void ChooseBoardAddress(const char* interfaceName, int slot, char* address)
{
    // Room for the longest dotted IPv4 text, 15 characters, and its terminator.
    constexpr size_t kSize = 16;
    std::memset(address, 0, kSize);
    const bool failed = GetInterfaceAddressFromIoctl(interfaceName, address);
    if (!failed || std::strcmp(address, "0.0.0.0") == 0 || address[0] == '\0') {
        const char* linkLocal = slot == 0 ? mqnames::kMainBoardAddress : mqnames::kOptionCardAddress;
        std::snprintf(address, kSize, "%s", linkLocal);
    }
}
