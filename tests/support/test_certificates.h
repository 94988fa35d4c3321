#pragma once
// A certificate authority and a server certificate for 127.0.0.1 signed by it,
// made by the openssl tool once per test program (elliptic-curve keys, valid for
// two days). Clients trust the server only once they are given ca_file().

#include <filesystem>
#include <string>

namespace brellix::test {

struct TestCertificates {
    std::filesystem::path ca_file;           // PEM certificate of the authority
    std::filesystem::path certificate_file;  // PEM certificate of the server
    std::filesystem::path key_file;          // PEM private key of the server
};

// Made at the first call; throws when the openssl tool fails.
const TestCertificates& test_certificates();

}  // namespace brellix::test
