/*
 * Picks the address by the rule given, and falls back to the slot's link-local one when the
 * query's result is not to be used.
 */
#include "BoardAddress.h"

#include "MqNames.h"

#include <cstdio>
#include <cstring>

void ChooseBoardAddress(const char* interfaceName, int slot, char* address, AddressQuery query, AddressRule rule)
{
    // A query that writes nothing thus leaves an empty string, which selects the link-local
    // address.
    std::memset(address, 0, kBoardAddressSize);
    const bool failed = query(interfaceName, address);
    address[kBoardAddressSize - 1] = '\0';
    const bool useQueried = rule == AddressRule::Interface ? !failed : failed;
    if (!useQueried || std::strcmp(address, "0.0.0.0") == 0 || address[0] == '\0') {
        const char* linkLocal = slot == 0 ? mqnames::kMainBoardAddress : mqnames::kOptionCardAddress;
        std::snprintf(address, kBoardAddressSize, "%s", linkLocal);
    }
}
