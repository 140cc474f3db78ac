/*
 * Checks IPv4 settings held as text, reads an interface's address and MAC from the kernel, and
 * formats addresses, masks and endpoints into caller-owned buffers. The checks build on one
 * another: text that passes the dotted-quad test is turned into a word in network byte order, and
 * the masks are applied to those words. The functions named FromIoctl share one kernel query and
 * return true on failure, the reverse of the validity checks. No state is kept between calls.
 */
#include "NetworkUtils.h"

#include "Utilities.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kAddressTextSize = 16;
constexpr size_t kEndpointTextSize = 32;
constexpr size_t kMacTextSize = 18;
constexpr size_t kMacSize = 6;
constexpr const char* kNetError = "NET ERROR : ";

// Asks the kernel for one interface attribute through an IPv4 datagram
// socket; false when the socket or the request fails. The name is cut to 15
// characters, as the request holds no more.
bool InterfaceRequest(const char* interfaceName, unsigned long request, struct ifreq* ifr)
{
    // Zeroing first keeps the name terminated after strncpy, and leaves a zero address for a
    // caller that reads the struct after a failure.
    memset(ifr, 0, sizeof(*ifr));
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    if (interfaceName != nullptr)
        strncpy(ifr->ifr_name, interfaceName, IFNAMSIZ - 1);
    ifr->ifr_addr.sa_family = AF_INET;
    int rc = ioctl(fd, request, ifr);
    close(fd);
    return rc == 0;
}

// The word stays in network byte order, and is left untouched on failure. inet_aton also takes
// short forms such as "10.1", so this is a looser test than IpAddrIsValid.
bool ToWord(const char* address, uint32_t* word)
{
    struct in_addr in;
    if (address == nullptr || inet_aton(address, &in) == 0)
        return false;
    *word = in.s_addr;
    return true;
}

} // namespace

bool IpAddrIsValid(const char* address)
{
    // CountChars gives 0 for null, so a null address is turned away here and does not reach
    // inet_pton.
    if (CountChars('.', address) != 3)
        return false;
    struct in_addr in;
    return inet_pton(AF_INET, address, &in) == 1;
}

bool NetmaskIsValid(const char* netmask)
{
    uint32_t word = 0;
    if (!IpAddrIsValid(netmask) || !ToWord(netmask, &word))
        return false;
    // Contiguity only shows in numeric order, hence the swap to host order.
    const uint32_t bits = ntohl(word);
    // Contiguous ones from the top: the complement plus one is a power of two.
    const uint32_t hostBits = ~bits;
    return (hostBits & (hostBits + 1)) == 0;
}

uint32_t GetUint32FromIpString(const char* address)
{
    uint32_t word = 0;
    return ToWord(address, &word) ? word : 0;
}

bool IpAddrAndMaskAreValid(const char* address, const char* netmask, bool printErrors)
{
    if (!IpAddrIsValid(address))
        return false;
    if (!NetmaskIsValid(netmask)) {
        if (printErrors)
            printf("%sThe IP Mask (%s) is invalid.\n", kNetError, netmask);
        return false;
    }
    // Both words share one byte order, so the masking below needs no swap.
    const uint32_t a = GetUint32FromIpString(address);
    const uint32_t m = GetUint32FromIpString(netmask);
    if ((a & ~m) == 0) {
        if (printErrors)
            printf("%sThe Host ID cannot be zero.\n - IP Address %s and complement of IP Mask %s.\n",
                   kNetError, address, netmask);
        return false;
    }
    if ((a & m) == 0) {
        if (printErrors)
            printf("%sThe network prefix cannot be zero. (IP Address %s and IP Mask %s.)\n",
                   kNetError, address, netmask);
        return false;
    }
    if ((a & ~m) == ~m) {
        if (printErrors)
            printf("%sThe Host ID cannot be all ones. \n - IP Address %s and IP Mask %s results in "
                   "0x%08x.\n",
                   kNetError, address, netmask, ~m);
        return false;
    }
    if ((a & m) == m) {
        if (printErrors)
            printf("%sThe network prefix cannot be all ones.\n - IP Address %s and IP Mask %s "
                   "results in 0x%08x.\n",
                   kNetError, address, netmask, m);
        return false;
    }
    return true;
}

// Only the gateway's text is checked here; an address or netmask that does not parse counts as 0.
bool GatewayIsValid(const char* address, const char* netmask, const char* gateway,
                    bool printErrors)
{
    if (!IpAddrIsValid(gateway)) {
        if (printErrors)
            printf("%sThe gateway address %s is invalid.\n", kNetError, gateway ? gateway : "(null)");
        return false;
    }
    const uint32_t a = GetUint32FromIpString(address);
    const uint32_t m = GetUint32FromIpString(netmask);
    const uint32_t g = GetUint32FromIpString(gateway);
    if (((a ^ g) & m) != 0) {
        if (printErrors)
            printf("%sNetwork prefix does not match IP. (IP Address %s, Gateway %s.)\n", kNetError,
                   address ? address : "(null)", gateway);
        return false;
    }
    if (a == g) {
        if (printErrors)
            printf("%sIp and Gateway cannot have same host ID. (IP Address %s, Gateway %s.)\n",
                   kNetError, address ? address : "(null)", gateway);
        return false;
    }
    return true;
}

bool GetInterfaceAddressFromIoctl(const char* interfaceName, char* address)
{
    memset(address, 0, kAddressTextSize);
    struct ifreq ifr;
    const bool asked = InterfaceRequest(interfaceName, SIOCGIFADDR, &ifr);
    struct sockaddr_in in;
    // Copied rather than cast, so the generic sockaddr is not read through a pointer of another
    // type.
    memcpy(&in, &ifr.ifr_addr, sizeof(in));
    // A failed request leaves the address zero, which converts to "0.0.0.0".
    const char* text = inet_ntoa(in.sin_addr);
    const bool textValid = IpAddrIsValid(text);
    // inet_ntoa returns a static buffer that a later call overwrites, so the text is copied out at
    // once.
    if (textValid)
        snprintf(address, kAddressTextSize, "%s", text);
    if (!asked || !textValid) {
        printf("%s - getting link local IP address.\n", kNetError);
        return true;
    }
    return false;
}

// Passes on the inverted result: true means failure, and endpoint is then not written.
bool GetProcessMonitorSocketStringFromIoctl(const char* interfaceName, char* endpoint)
{
    char address[kAddressTextSize];
    const bool failed = GetInterfaceAddressFromIoctl(interfaceName, address);
    if (!failed)
        CreateTcpSocketStringFromIpAndPort(endpoint, address, "9989");
    return failed;
}

void CreateTcpSocketStringFromIpAndPort(char* endpoint, const char* address, const char* port)
{
    memset(endpoint, 0, kEndpointTextSize);
    const int n = snprintf(endpoint, kEndpointTextSize, "tcp://%s:%s", address ? address : "",
                           port ? port : "");
    // snprintf returns the length the whole text needed, so 32 or more means it was cut. The
    // endpoint then keeps its first 31 characters, and the caller learns of it only from the
    // printed lines.
    if (n <= 0 || n > static_cast<int>(kEndpointTextSize) - 1) {
        printf("ERROR:  CreateTcpSocket IP <%s>, port <%s>, Result: %d Max Length: %d\n",
               address ? address : "(null)", port ? port : "(null)", n,
               static_cast<int>(kEndpointTextSize));
        printf("        Resultant string: <%s>\n\n", endpoint);
    }
}

// Returns true on failure, with mac set to zeros.
bool GetMacBytesFromIoctl(uint8_t* mac, const char* interfaceName)
{
    struct ifreq ifr;
    if (InterfaceRequest(interfaceName, SIOCGIFHWADDR, &ifr)) {
        memcpy(mac, ifr.ifr_hwaddr.sa_data, kMacSize);
        return false;
    }
    memset(mac, 0, kMacSize);
    printf("%sUnable to get mac address from ioctl.\n", kNetError);
    return true;
}

void GetMacStringFromBytes(char* text, const uint8_t* mac)
{
    snprintf(text, kMacTextSize, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
             mac[4], mac[5]);
}

bool GetMacStringFromIoctl(char* text, const char* interfaceName)
{
    uint8_t mac[kMacSize] = {};
    if (GetMacBytesFromIoctl(mac, interfaceName)) {
        memset(text, 0, kMacTextSize);
        return true;
    }
    GetMacStringFromBytes(text, mac);
    return false;
}

void GetMaskFromNumBits(char* text, uint8_t bits)
{
    memset(text, 0, kAddressTextSize);
    if (bits == 0 || bits > 32) {
        snprintf(text, kAddressTextSize, "0.0.0.0");
        return;
    }
    // For 20 bits, 0xffffffff >> 20 is 0xfff, and its complement 0xfffff000 prints as
    // 255.255.240.0. 32 is handled apart because shifting a 32-bit value by 32 is undefined.
    const uint32_t mask = bits == 32 ? 0xffffffffu : ~(0xffffffffu >> bits);
    snprintf(text, kAddressTextSize, "%u.%u.%u.%u", (mask >> 24) & 0xff, (mask >> 16) & 0xff,
             (mask >> 8) & 0xff, mask & 0xff);
}

void CreateIpStringFromBytes(char* text, const uint8_t* bytes)
{
    snprintf(text, kAddressTextSize, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
}
