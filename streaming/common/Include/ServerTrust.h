#pragma once
// How the publishers trust the media server's TLS certificate: libsoup 3
// verifies it against the system's CA certificates; a certificate that
// check refuses is accepted only when a CA file from the configuration (a
// private CA) verifies it for the server's host name. Nothing else is ever
// accepted.

#include <string>

typedef struct _SoupMessage SoupMessage;
typedef struct _GTlsDatabase GTlsDatabase;

class cServerTrust
{
public:
    cServerTrust() = default;
    ~cServerTrust();
    cServerTrust(const cServerTrust&) = delete;
    cServerTrust& operator=(const cServerTrust&) = delete;

    // caFile empty: the system's CAs alone. False when the file cannot be
    // read as CA certificates, or is not a regular file of at most 1 MiB
    // (a FIFO, a device or a link is refused unread: SettingFile.h).
    [[nodiscard]] bool Load(const std::string& caFile);
    // Watches msg's certificate check for host (the object must outlive
    // the message's handshake or Detach it first).
    void Attach(SoupMessage* msg, const std::string& host);
    void Detach(SoupMessage* msg);

private:
    static int OnAcceptCertificate(SoupMessage* msg, void* cert, int errors, void* self);

    GTlsDatabase* mpPrivateCa = nullptr;
    std::string mHost;
};
