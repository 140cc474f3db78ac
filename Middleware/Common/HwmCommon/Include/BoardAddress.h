#pragma once
// The board address a back-end program reports at start-up and binds its TCP
// endpoints to: the -i interface's IPv4 address is queried; by the
// link-local rule (Loudd, Cardloud, Rackd), when the query succeeds, or
// gives "0.0.0.0" or nothing, the slot's link-local address is used
// (169.254.2.2 for slot 0, 169.254.2.3 for slot 1), and the queried text is
// kept only when the query failed yet gave another address; by the
// interface rule (Cardd), the queried address is used when the query
// succeeds with an address other than "0.0.0.0", the slot's link-local
// address otherwise.

#include <cstddef>

constexpr size_t kBoardAddressSize = 16;

// Queries the interface's address into `address` (kBoardAddressSize bytes);
// true when the query FAILED (the form of GetInterfaceAddressFromIoctl).
using AddressQuery = bool (*)(const char* interfaceName, char* address);

enum class AddressRule {
    LinkLocal,
    Interface,
};

// address: kBoardAddressSize bytes.
void ChooseBoardAddress(const char* interfaceName, int slot, char* address, AddressQuery query,
                        AddressRule rule = AddressRule::LinkLocal);
