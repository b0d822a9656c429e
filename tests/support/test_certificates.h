#pragma once
// Certificates made with the openssl command when a test first asks for them, in a folder of the
// test process that is removed when the process ends. Creating them points CURL_CA_BUNDLE at the
// test CA, so that the HTTP layers trust the servers the tests start and nothing else.

#include <filesystem>

namespace testing_support {

struct CertificateFiles {
  std::filesystem::path certificate;
  std::filesystem::path privateKey;
};

class TestCertificates {
public:
  // Issued by the trusted test CA for 127.0.0.1 and localhost.
  static const CertificateFiles& Trusted();
  // Issued for 127.0.0.1 by a CA that nobody trusts.
  static const CertificateFiles& UnknownIssuer();
  // Issued by the trusted test CA, but for another host name.
  static const CertificateFiles& WrongHost();
  // The bundle that CURL_CA_BUNDLE names.
  static const std::filesystem::path& CaBundle();

private:
  TestCertificates();
  ~TestCertificates();
  static TestCertificates& Instance();

  std::filesystem::path folder_;
  std::filesystem::path caBundle_;
  CertificateFiles trusted_;
  CertificateFiles unknownIssuer_;
  CertificateFiles wrongHost_;
};

} // namespace testing_support
