#include "ServerTrust.h"

#include "SettingFile.h"

#include <gio/gio.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A CA file holds a few certificates; the whole system bundle is about
// 200 KiB.
constexpr size_t kMaxCaFileBytes = 1024 * 1024;

// A sealed in-memory copy of text (nobody can change it once made), or -1.
int SealedCopy(const std::string& text)
{
    const int fd = memfd_create("ca-file", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    if (done != text.size() ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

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
    // The file is read once, safely (SettingFile.h); GLib makes a database
    // only from a path, so it is given the path of a sealed copy of exactly
    // what was read, which it loads while it is made.
    std::string pem;
    if (ReadSettingFile(caFile, kMaxCaFileBytes, &pem) != 0)
        return false;
    const int copy = SealedCopy(pem);
    if (copy < 0)
        return false;
    const std::string path = "/proc/self/fd/" + std::to_string(copy);
    GError* error = nullptr;
    mpPrivateCa = g_tls_file_database_new(path.c_str(), &error);
    g_clear_error(&error);
    close(copy);
    return mpPrivateCa != nullptr;
}

void cServerTrust::Attach(void* emitter, const std::string& host)
{
    mHost = host;
    g_signal_connect(emitter, "accept-certificate", G_CALLBACK(OnAcceptCertificate), this);
}

void cServerTrust::Detach(void* emitter)
{
    g_signal_handlers_disconnect_by_data(emitter, this);
}

int cServerTrust::OnAcceptCertificate(void*, void* cert, int, void* self)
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
