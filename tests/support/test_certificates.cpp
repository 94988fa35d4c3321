/*
 * Runs the openssl tool three times, each run after the first using files of the earlier ones or
 * adding to them: a self-signed authority, a server key with its signing request, and the server
 * certificate the authority signs from that request. The files stay in one temporary folder until
 * the program ends.
 */
#include "support/test_certificates.h"

#include <stdexcept>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace brellix::test {

namespace {

void run_openssl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/bin/openssl");
    if (run_child(arguments).exit_code != 0) throw std::runtime_error("openssl failed: " + arguments[1]);
}

TestCertificates make_certificates(const TempDir& folder) {
    const auto path = [&](const char* name) { return (folder / name).string(); };
    // -nodes leaves the keys without a passphrase, so nothing stops to ask for one.
    const std::vector<std::string> ec_key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    auto ca = std::vector<std::string>{"req", "-x509"};
    ca.insert(ca.end(), ec_key.begin(), ec_key.end());
    ca.insert(ca.end(), {"-keyout", path("ca.key"), "-out", path("ca.pem"), "-days", "2", "-subj",
                         "/CN=Brellix Test Authority", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                         "keyUsage=critical,keyCertSign,cRLSign"});
    run_openssl(ca);
    auto request = std::vector<std::string>{"req"};
    request.insert(request.end(), ec_key.begin(), ec_key.end());
    request.insert(request.end(),
                   {"-keyout", path("server.key"), "-out", path("server.csr"), "-subj", "/CN=127.0.0.1"});
    run_openssl(request);
    write_file(folder / "server.ext",
               "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
    run_openssl({"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
                 "-CAcreateserial", "-out", path("server.pem"), "-days", "2", "-extfile", path("server.ext")});
    return TestCertificates{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
}

}  // namespace

const TestCertificates& test_certificates() {
    // folder stands before certificates because the paths point into it. If make_certificates
    // throws, the second static stays unset and the next call tries again in the same folder.
    static const TempDir folder;
    static const TestCertificates certificates = make_certificates(folder);
    return certificates;
}

}  // namespace brellix::test
