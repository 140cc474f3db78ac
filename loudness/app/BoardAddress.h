#pragma once
// The board address a loudness program reports at start-up: the -i
// interface's IPv4 address is queried; when the query succeeds, or gives
// "0.0.0.0", the slot's link-local address is used (169.254.2.2 for slot 0,
// 169.254.2.3 for slot 1), and the queried text is kept only when the query
// failed yet gave another address. address: 16 bytes.

void ChooseBoardAddress(const char* interfaceName, int slot, char* address);
