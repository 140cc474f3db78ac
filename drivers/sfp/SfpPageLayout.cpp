/*
 * Unpacks the addressing fields and packet counter of a raw flow page image into a flow record.
 */
#include "SfpPageLayout.h"

#include <cstring>

namespace sfppage {

// The page must reach at least 0xCC, the last byte of igmpIp.
void ReadFlowNet(const uint8_t* page, SfpFlowNet_s* net)
{
    net->flowIndex = page[kFlowIndex];
    std::memcpy(net->dstMac, page + kDstMac, sizeof net->dstMac);
    net->vlanId = Be16(page + kVlanId);
    std::memcpy(net->srcIp, page + kSrcIp, 4);
    std::memcpy(net->dstIp, page + kDstIp, 4);
    std::memcpy(net->igmpIp, page + kIgmpIp, 4);
    net->srcPort = Be16(page + kSrcPort);
    net->dstPort = Be16(page + kDstPort);
    net->ssrc = Be32(page + kSsrc);
    net->pktCount = Be32(page + kPktCount);
}

} // namespace sfppage
