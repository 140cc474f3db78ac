#pragma once
// IPv4 address, netmask and gateway checks, interface address and MAC
// lookups, and endpoint/address text formatting. Messages are plain lines on
// standard output, each preceded by "NET ERROR : ".
//
// Functions returning "failed" give true on failure and false on success.
// Buffers must not be null and have the sizes given.

#include <cstdint>

bool IpAddrIsValid(const char* address);
bool NetmaskIsValid(const char* netmask);
bool IpAddrAndMaskAreValid(const char* address, const char* netmask, bool printErrors);
// Does not validate the address and the mask themselves.
bool GatewayIsValid(const char* address, const char* netmask, const char* gateway,
                    bool printErrors);
// The address in network byte order as inet_aton stores it; 0 when the text
// is not an address.
uint32_t GetUint32FromIpString(const char* address);

// address: 16 bytes. On failure it holds "0.0.0.0" or is empty; callers
// treat "0.0.0.0" as a failure too.
bool GetInterfaceAddressFromIoctl(const char* interfaceName, char* address);
// endpoint: 32 bytes, "tcp://<interface address>:9989".
bool GetProcessMonitorSocketStringFromIoctl(const char* interfaceName, char* endpoint);
// endpoint: 32 bytes, "tcp://<address>:<port>", cut (and reported) at 31.
void CreateTcpSocketStringFromIpAndPort(char* endpoint, const char* address, const char* port);
// mac: 6 bytes, zeroed on failure.
bool GetMacBytesFromIoctl(uint8_t* mac, const char* interfaceName);
// text: 18 bytes, "xx:xx:xx:xx:xx:xx" in lower case.
void GetMacStringFromBytes(char* text, const uint8_t* mac);
// text: 18 bytes, cleared on failure.
bool GetMacStringFromIoctl(char* text, const char* interfaceName);
// text: 16 bytes; "0.0.0.0" for 0 or more than 32 bits.
void GetMaskFromNumBits(char* text, uint8_t bits);
// text: 16 bytes; "%d.%d.%d.%d" of the bytes, first byte first.
void CreateIpStringFromBytes(char* text, const uint8_t* bytes);
