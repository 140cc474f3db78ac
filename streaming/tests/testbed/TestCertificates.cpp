/*
 * Drives the openssl command line to create a short-lived CA and a server certificate signed by
 * it. Make writes an extensions file and then chains three Run calls, each using files left by the
 * earlier steps. The first failure stops the chain and leaves its reason in mError.
 */
#include "TestCertificates.h"

#include "testsupport/Process.h"

#include <fstream>

namespace streamtest {

bool cTestCertificates::Run(const std::string& what, const std::string& args)
{
    // Arguments are the test's own constants: split at blanks.
    std::vector<std::string> argv{"openssl"};
    // Runs of blanks yield no empty arguments. There is no quoting, so neither the folder nor the
    // host name passed to Make may contain a blank.
    size_t start = 0;
    while (start < args.size()) {
        size_t end = args.find(' ', start);
        if (end == std::string::npos)
            end = args.size();
        if (end > start)
            argv.push_back(args.substr(start, end - start));
        start = end + 1;
    }
    testsupport::cProcess process;
    if (!process.Start(argv)) {
        mError = what + ": " + process.StartError();
        return false;
    }
    const auto status = process.WaitExit(testsupport::Millis(30000));
    if (!status || !status->CleanExit()) {
        mError = what + " failed: " + process.Describe();
        return false;
    }
    return true;
}

bool cTestCertificates::Make(const std::string& folder, const std::string& address, const std::string& hostName)
{
    mCa = folder + "/ca.pem";
    mCert = folder + "/server.pem";
    mKey = folder + "/server.key";
    const std::string caKey = folder + "/ca.key";
    const std::string request = folder + "/server.csr";
    const std::string extensions = folder + "/server.ext";
    {
        // The inner scope closes the stream, so the text is flushed before openssl reads the file.
        std::ofstream ext(extensions);
        // TLS clients match an address against IP entries and a name against DNS entries, so both
        // kinds are listed.
        ext << "subjectAltName=IP:" << address << ",DNS:" << hostName << "\n"
            << "basicConstraints=CA:FALSE\n"
            << "keyUsage=digitalSignature,keyEncipherment\n"
            << "extendedKeyUsage=serverAuth\n";
        if (!ext) {
            mError = "cannot write " + extensions;
            return false;
        }
    }
    // -nodes leaves the keys unencrypted, so openssl never waits for a passphrase. The extensions
    // are added when signing, through -extfile.
    return Run("CA", "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
                     "/CN=unit-test-ca -keyout " + caKey + " -out " + mCa) &&
           Run("server key", "req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + hostName +
                                 " -keyout " + mKey + " -out " + request) &&
           Run("server certificate", "x509 -req -days 2 -in " + request + " -CA " + mCa + " -CAkey " + caKey +
                                         " -CAcreateserial -extfile " + extensions + " -out " + mCert);
}

} // namespace streamtest
