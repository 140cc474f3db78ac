/*
 * Builds the network settings request from a record and sends it. The document is completed before
 * Send is called, so a failure while building it sends nothing, and each of the two stages reports
 * with its own console line.
 */
#include "JpnIpSet.h"

#include "FieldText.h"
#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "MqNames.h"
#include "MqSystemServices.h"
#include "SystemSettings.h"

#include <exception>

namespace {

constexpr size_t kAddressChars = 15;

} // namespace

cJpnIpSet::cJpnIpSet(QObject* parent) : cJsonPublishWeb(parent) {}

void cJpnIpSet::PublishNetworkSettings(const IpStatusString_s* pSettings)
{
    std::string text;
    try {
        // Thrown so that a missing record ends in the same console line as any other failure to
        // build the document.
        if (pSettings == nullptr)
            throw std::invalid_argument("no record");
        cFpJsonWriter doc;
        doc.Bool(mqnetwork::kDhcp, pSettings->Dhcp != 0);
        // The addresses matter only without DHCP; with it on they are left out, whatever the
        // record holds.
        if (pSettings->Dhcp == 0) {
            doc.Text(mqnetwork::kIpAddress, FieldText(pSettings->IpAddress, kAddressChars))
                .Text(mqnetwork::kNetmask, FieldText(pSettings->Netmask, kAddressChars))
                .Text(mqnetwork::kGateway, FieldText(pSettings->Gateway, kAddressChars))
                .Text(mqnetwork::kDns, FieldText(pSettings->Dns, kAddressChars));
        }
        text = doc.Finish();
    } catch (const std::exception&) {
        FpConsoleLine("MPub ERROR: ", " - creating JSON string.\n");
        return;
    }
    if (!Send(mqnames::kTopicFpReqNetworkSettings, text))
        FpConsoleLine("MPub ERROR: ", "sending zmq message.\n");
}
