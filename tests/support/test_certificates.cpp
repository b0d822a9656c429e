/*
 * Creates a throwaway set of certificates by running the openssl command in a new temporary
 * folder. It makes two self-signed CAs, then three server certificates signed by them. Every
 * static accessor goes through Instance(), a function-local static, so all of this happens on the
 * first call and never again in that process. Any openssl step that fails makes the constructor
 * throw.
 */
#include "support/test_certificates.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testing_support {

namespace {

// Runs openssl from inside the folder so that the bare file names in the arguments land there.
// Output is discarded, and any nonzero exit status becomes an exception that names the arguments.
void RunOpenssl(const std::filesystem::path& folder, const std::string& arguments) {
  const std::string command =
      "cd '" + folder.string() + "' && openssl " + arguments + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl failed: " + arguments);
}

void MakeCa(const std::filesystem::path& folder, const std::string& name) {
  RunOpenssl(folder, "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                     " -subj '/CN=" +
                         name + "' -keyout " + name + ".key -out " + name + ".pem");
}

CertificateFiles IssueServerCertificate(const std::filesystem::path& folder,
                                        const std::string& name, const std::string& ca,
                                        const std::string& altNames) {
  std::ofstream(folder / (name + ".ext"))
      << "basicConstraints=CA:FALSE\nsubjectAltName=" << altNames << "\n";
  RunOpenssl(folder, "req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=" +
                         name + "' -keyout " + name + ".key -out " + name + ".csr");
  RunOpenssl(folder, "x509 -req -days 2 -in " + name + ".csr -CA " + ca + ".pem -CAkey " + ca +
                         ".key -CAcreateserial -extfile " + name + ".ext -out " + name + ".pem");
  return {folder / (name + ".pem"), folder / (name + ".key")};
}

} // namespace

TestCertificates::TestCertificates() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-certs-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then holds the created folder's path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  MakeCa(folder_, "trusted-ca");
  MakeCa(folder_, "stranger-ca");
  trusted_ = IssueServerCertificate(folder_, "server", "trusted-ca", "IP:127.0.0.1,DNS:localhost");
  unknownIssuer_ = IssueServerCertificate(folder_, "stranger", "stranger-ca", "IP:127.0.0.1");
  wrongHost_ = IssueServerCertificate(folder_, "elsewhere", "trusted-ca", "DNS:elsewhere.test");
  caBundle_ = folder_ / "trusted-ca.pem";
  // The last argument 1 overwrites any existing value, so HTTP clients created later in the
  // process see this bundle.
  setenv("CURL_CA_BUNDLE", caBundle_.c_str(), 1);
}

TestCertificates::~TestCertificates() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

TestCertificates& TestCertificates::Instance() {
  static TestCertificates instance;
  return instance;
}

const CertificateFiles& TestCertificates::Trusted() { return Instance().trusted_; }
const CertificateFiles& TestCertificates::UnknownIssuer() { return Instance().unknownIssuer_; }
const CertificateFiles& TestCertificates::WrongHost() { return Instance().wrongHost_; }
const std::filesystem::path& TestCertificates::CaBundle() { return Instance().caBundle_; }

} // namespace testing_support
