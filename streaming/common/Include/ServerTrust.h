#pragma once
// How the publishers trust the media server's TLS certificate: GIO (or
// libsoup over it) verifies it against the system's CA certificates; a
// certificate that check refuses is accepted only when a CA file from the
// configuration (a private CA) verifies it for the server's host name.
// Nothing else is ever accepted.

#include <string>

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
    // Watches the certificate check of emitter, a SoupMessage or a
    // GTlsConnection (both say "accept-certificate"), for host. The object
    // must outlive the emitter's handshake or Detach it first.
    void Attach(void* emitter, const std::string& host);
    void Detach(void* emitter);

private:
    static int OnAcceptCertificate(void* emitter, void* cert, int errors, void* self);

    GTlsDatabase* mpPrivateCa = nullptr;
    std::string mHost;
};
