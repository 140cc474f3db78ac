#pragma once
// TLS material for the stand-in media server, made at run time (no key lives
// in the repository): a CA of its own and a server certificate it signs for
// one IPv4 address and one host name, both P-256 keys, valid two days. The
// publishers are given the CA file to trust; nothing else trusts it.
//
// Made with OpenSSL's library in this process: no external tool, so it works
// the same on the simulated board (where plat::RunCommand runs nothing).

#include <string>

namespace streampeer {

class cServerCertificates
{
public:
    // Writes ca.pem, server.pem and server.key (mode 0600) into folder, which
    // must exist; each through a temporary file, never following a link.
    // True on success; false, with Error() saying why, when any step failed.
    [[nodiscard]] bool Make(const std::string& folder, const std::string& address, const std::string& hostName);

    const std::string& CaFile() const { return mCa; }
    const std::string& CertFile() const { return mCert; }
    const std::string& KeyFile() const { return mKey; }
    const std::string& Error() const { return mError; }

private:
    std::string mCa;
    std::string mCert;
    std::string mKey;
    std::string mError;
};

} // namespace streampeer
