#include "ServerTrust.h"

#include <libsoup/soup.h>

cServerTrust::~cServerTrust()
{
    if (mpPrivateCa != nullptr)
        g_object_unref(mpPrivateCa);
}

bool cServerTrust::Load(const std::string& caFile)
{
    if (mpPrivateCa != nullptr)
        g_object_unref(mpPrivateCa);
    mpPrivateCa = nullptr;
    if (caFile.empty())
        return true;
    GError* error = nullptr;
    mpPrivateCa = g_tls_file_database_new(caFile.c_str(), &error);
    g_clear_error(&error);
    return mpPrivateCa != nullptr;
}

void cServerTrust::Attach(SoupMessage* msg, const std::string& host)
{
    mHost = host;
    g_signal_connect(msg, "accept-certificate", G_CALLBACK(OnAcceptCertificate), this);
}

void cServerTrust::Detach(SoupMessage* msg)
{
    g_signal_handlers_disconnect_by_data(msg, this);
}

int cServerTrust::OnAcceptCertificate(SoupMessage*, void* cert, int, void* self)
{
    auto* trust = static_cast<cServerTrust*>(self);
    if (trust->mpPrivateCa == nullptr)
        return FALSE;
    GSocketConnectable* identity = g_network_address_new(trust->mHost.c_str(), 0);
    const GTlsCertificateFlags flags = g_tls_database_verify_chain(
        trust->mpPrivateCa, G_TLS_CERTIFICATE(cert), G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity, nullptr,
        G_TLS_DATABASE_VERIFY_NONE, nullptr, nullptr);
    g_object_unref(identity);
    return flags == 0 ? TRUE : FALSE;
}
