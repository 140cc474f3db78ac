#pragma once
// TLS material for one test, made at run time with the openssl tool (no key
// lives in the repository): a test CA and a server certificate it signs for
// one IPv4 address and one host name. The publisher under test trusts the
// CA file; nothing else does.

#include <string>

namespace streamtest {

class cTestCertificates
{
public:
    // Writes ca.pem, server.pem and server.key into folder (which must
    // exist). False, with Error() saying why, when openssl failed.
    bool Make(const std::string& folder, const std::string& address, const std::string& hostName);

    const std::string& CaFile() const { return mCa; }
    const std::string& CertFile() const { return mCert; }
    const std::string& KeyFile() const { return mKey; }
    const std::string& Error() const { return mError; }

private:
    bool Run(const std::string& what, const std::string& command);

    std::string mCa;
    std::string mCert;
    std::string mKey;
    std::string mError;
};

} // namespace streamtest
