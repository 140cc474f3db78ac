/*
 * Builds a short-lived CA and one server certificate in memory with OpenSSL, then writes them and
 * the server's key as PEM files. Make drives the work in a fixed order: both keys, the signed CA,
 * the server certificate that takes its issuer name and key identifier from that CA, the PEM
 * texts, and last the files. The building helpers report failure as a null, false or empty result,
 * which Make turns into a message in mError. The CA's private key is not written out and is freed
 * when Make returns, so nothing more can be signed with it.
 */
#include "ServerCertificates.h"

#include "ReplaceFile.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

namespace streampeer {

namespace {

struct KeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct CertFree { void operator()(X509* p) const { X509_free(p); } };
struct BioFree { void operator()(BIO* p) const { BIO_free(p); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

constexpr long kValidSeconds = 2L * 24 * 3600;

// The last error OpenSSL queued, as text.
std::string OpenSslError()
{
    char text[256] = "unknown error";
    const unsigned long code = ERR_get_error();
    if (code != 0)
        ERR_error_string_n(code, text, sizeof text);
    // ERR_get_error took only the oldest entry; dropping the rest keeps them from being reported
    // with a later, unrelated failure.
    ERR_clear_error();
    return text;
}

// Parses value in OpenSSL's configuration syntax and appends the result to cert. The context
// carries both certificates because some values are computed: "hash" reads the subject's public
// key and "keyid" reads the issuer's key identifier. X509_add_ext stores a copy, so ext is freed
// here either way.
bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr)
        return false;
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

// A certificate for key named commonName, issued by issuer (itself when
// null), valid from now for kValidSeconds, with a random 64-bit serial.
Cert NewCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer)
{
    Cert cert(X509_new());
    unsigned char serial[8];
    // Version numbers are zero-based, so 2 means X.509 v3, the version that allows extensions.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || RAND_bytes(serial, sizeof serial) != 1)
        return nullptr;
    serial[0] &= 0x7f; // a positive serial
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    const bool serialSet = number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    X509_NAME* name = X509_get_subject_name(cert.get());
    const auto* cn = reinterpret_cast<const unsigned char*>(commonName.c_str());
    // The name pointer belongs to the certificate, so adding CN changes the subject in place. That
    // must come before the issuer is set: for a self-issued certificate the issuer is a copy of
    // this same subject.
    if (!serialSet || X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0) == nullptr ||
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidSeconds) == nullptr ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, cn, -1, -1, 0) != 1 ||
        X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer != nullptr ? issuer : cert.get())) != 1 ||
        X509_set_pubkey(cert.get(), key) != 1)
        return nullptr;
    return cert;
}

// Runs write against a memory BIO and copies the bytes out before the BIO, which owns them, is
// freed. An empty string means failure.
std::string Pem(const std::function<int(BIO*)>& write)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        return std::string();
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

std::string CertificatePem(X509* cert)
{
    return Pem([cert](BIO* bio) { return PEM_write_bio_X509(bio, cert); });
}

} // namespace

bool cServerCertificates::Make(const std::string& folder, const std::string& address, const std::string& hostName)
{
    mCa = folder + "/ca.pem";
    mCert = folder + "/server.pem";
    mKey = folder + "/server.key";
    Key caKey(EVP_EC_gen("prime256v1"));
    Key serverKey(EVP_EC_gen("prime256v1"));
    if (!caKey || !serverKey) {
        mError = "key: " + OpenSslError();
        return false;
    }
    Cert ca = NewCertificate(caKey.get(), "unit-test-ca", nullptr);
    // The subject key identifier has to be on the CA before the server's "keyid" extension can
    // copy it. Signing comes last because the signature covers the extensions; X509_sign returns
    // the signature's size, or 0 on failure.
    if (!ca || !AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
        mError = "CA: " + OpenSslError();
        return false;
    }
    Cert server = NewCertificate(serverKey.get(), hostName, ca.get());
    if (!server ||
        !AddExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:" + address + ",DNS:" + hostName) ||
        !AddExtension(server.get(), ca.get(), NID_basic_constraints, "CA:FALSE") ||
        !AddExtension(server.get(), ca.get(), NID_key_usage, "digitalSignature,keyEncipherment") ||
        !AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid") ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0) {
        mError = "server certificate: " + OpenSslError();
        return false;
    }
    EVP_PKEY* key = serverKey.get();
    // With no cipher and no passphrase the key is written as plain PEM, so the file mode below is
    // what keeps it private.
    const std::string keyPem = Pem([key](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
    const std::string caPem = CertificatePem(ca.get());
    const std::string serverPem = CertificatePem(server.get());
    // All three texts are complete before the first write, so an encoding failure leaves the
    // folder as it was.
    if (keyPem.empty() || caPem.empty() || serverPem.empty()) {
        mError = "PEM: " + OpenSslError();
        return false;
    }
    if (!ReplaceFile(mKey, keyPem, 0600) || !ReplaceFile(mCa, caPem, 0644) || !ReplaceFile(mCert, serverPem, 0644)) {
        mError = "cannot write the certificates into " + folder;
        return false;
    }
    return true;
}

} // namespace streampeer
