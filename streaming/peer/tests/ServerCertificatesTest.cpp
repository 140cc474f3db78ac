// The stand-in's TLS material, judged by OpenSSL's own verifier as a TLS
// client would: the server certificate chains to the CA for a TLS server,
// names exactly the address and host it was made for, matches its key, and
// every file lands as a fresh file (the key private) whatever was at its
// path before.

#include "ServerCertificates.h"

#include "testsupport/FileText.h"
#include "testsupport/TestRunRoot.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using streampeer::cServerCertificates;

namespace {

using testsupport::FileText;

constexpr const char* kAddress = "169.254.2.2";
constexpr const char* kHost = "media.unit.test";

struct X509Free { void operator()(X509* p) const { X509_free(p); } };
struct KeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
using Cert = std::unique_ptr<X509, X509Free>;
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Returns null both when the file cannot be opened and when it holds no readable PEM certificate,
// so callers assert on the pointer before using it.
Cert ReadCert(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr)
        return nullptr;
    Cert cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return cert;
}

Key ReadKey(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr)
        return nullptr;
    Key key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return key;
}

// X509_V_OK when a TLS client trusting only ca would accept server for
// the host name or IP address given (the other left empty).
int VerifyAsClient(X509* ca, X509* server, const std::string& host, const std::string& ip)
{
    X509_STORE* store = X509_STORE_new();
    // The store takes its own reference, so the caller's Cert still owns ca after the store is
    // freed.
    X509_STORE_add_cert(store, ca);
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509_STORE_CTX_init(ctx, store, server, nullptr);
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
    // The purpose and the expected name have to be set before X509_verify_cert runs. An empty host
    // or ip sets no expectation, so only the other one is checked.
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    if (!host.empty())
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    if (!ip.empty())
        X509_VERIFY_PARAM_set1_ip_asc(param, ip.c_str());
    const int verified = X509_verify_cert(ctx);
    // The error code lives in the context and has to be read before the context is freed.
    const int result = verified == 1 ? X509_V_OK : X509_STORE_CTX_get_error(ctx);
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    return result;
}

// GoogleTest builds a new fixture for each test, so each starts with its own root object and a
// cServerCertificates that has made nothing. A failed assertion in SetUp keeps the test body from
// running.
class ServerCertificatesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mRoot.Ok()) << mRoot.Error(); }

    testsupport::cTestRunRoot mRoot;
    cServerCertificates mCerts;
};

TEST_F(ServerCertificatesTest, AClientTrustingTheCaAcceptsTheServerForItsAddressAndHostOnly)
{
    ASSERT_TRUE(mCerts.Make(mRoot.Path(), kAddress, kHost)) << mCerts.Error();
    Cert ca = ReadCert(mCerts.CaFile());
    Cert server = ReadCert(mCerts.CertFile());
    ASSERT_TRUE(ca && server);
    struct Case
    {
        const char* host;
        const char* ip;
        int expected;
    };
    // Each row gives either a host or an address, so a mismatch can be pinned to one kind of name.
    // The last row differs from kAddress only in its final number, 3 instead of 2.
    const Case cases[] = {
        {kHost, "", X509_V_OK},
        {"", kAddress, X509_V_OK},
        {"other.unit.test", "", X509_V_ERR_HOSTNAME_MISMATCH},
        {"", "169.254.2.3", X509_V_ERR_IP_ADDRESS_MISMATCH},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VerifyAsClient(ca.get(), server.get(), c.host, c.ip), c.expected)
            << "host '" << c.host << "' ip '" << c.ip << "'";
    // The CA signs; the server certificate cannot sign another.
    EXPECT_EQ(X509_check_ca(ca.get()), 1);
    // X509_check_ca gives 1 for a v3 certificate whose basic constraints say CA:TRUE, and 0 for
    // one that is not a CA.
    EXPECT_EQ(X509_check_ca(server.get()), 0);
    EXPECT_EQ(X509_check_purpose(server.get(), X509_PURPOSE_SSL_SERVER, 0), 1);
}

TEST_F(ServerCertificatesTest, TheKeyMatchesTheCertificateAndOnlyItsOwnerReadsIt)
{
    ASSERT_TRUE(mCerts.Make(mRoot.Path(), kAddress, kHost)) << mCerts.Error();
    Cert server = ReadCert(mCerts.CertFile());
    Key key = ReadKey(mCerts.KeyFile());
    ASSERT_TRUE(server && key);
    EXPECT_EQ(X509_check_private_key(server.get(), key.get()), 1);
    struct stat st{};
    ASSERT_EQ(stat(mCerts.KeyFile().c_str(), &st), 0);
    // The mask drops the file type but keeps the set-id and sticky bits, so an unexpected special
    // bit would fail the comparison too.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Make uses fixed file names, so the second set needs a folder of its own; in the same one it
// would replace the first and the comparison would read identical files.
TEST_F(ServerCertificatesTest, EveryRunMakesNewKeys)
{
    cServerCertificates again;
    const std::string second = mRoot.Path() + "/again";
    ASSERT_EQ(mkdir(second.c_str(), 0700), 0);
    ASSERT_TRUE(mCerts.Make(mRoot.Path(), kAddress, kHost)) << mCerts.Error();
    ASSERT_TRUE(again.Make(second, kAddress, kHost)) << again.Error();
    EXPECT_NE(FileText(mCerts.KeyFile()), FileText(again.KeyFile()));
    EXPECT_NE(FileText(mCerts.CaFile()), FileText(again.CaFile()));
}

// Plants links at both names the key passes through: the temporary one, which ReplaceFile unlinks
// before its exclusive open, and the final one, which rename replaces. Writing through either
// would change the victim's text.
TEST_F(ServerCertificatesTest, ALinkAtAFilePathIsReplacedNotFollowed)
{
    const std::string victim = mRoot.Path() + "/victim";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the links are made.
    std::ofstream(victim) << "untouched";
    ASSERT_EQ(symlink(victim.c_str(), (mRoot.Path() + "/server.key").c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), (mRoot.Path() + "/server.key.new").c_str()), 0);
    ASSERT_TRUE(mCerts.Make(mRoot.Path(), kAddress, kHost)) << mCerts.Error();
    EXPECT_EQ(FileText(victim), "untouched");
    struct stat st{};
    // lstat looks at the path itself; stat would follow a surviving link and report the victim,
    // also a regular file.
    ASSERT_EQ(lstat(mCerts.KeyFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_TRUE(ReadKey(mCerts.KeyFile()));
}

// The certificates are built in memory without touching the folder, so the failure comes from the
// first ReplaceFile, which cannot create its temporary file.
TEST_F(ServerCertificatesTest, AMissingFolderFailsWithAReason)
{
    EXPECT_FALSE(mCerts.Make(mRoot.Path() + "/missing", kAddress, kHost));
    EXPECT_FALSE(mCerts.Error().empty());
}

} // namespace
