#pragma once
// nginx serving one folder on 127.0.0.1 and free ports, for as long as the object lives: over
// HTTP, and over HTTPS with the trusted test certificate when asked. Under "/limited/" the same
// files are served with each connection held to the given rate, as video CDNs do.

#include <filesystem>
#include <string>

namespace testing_support {

struct NginxOptions {
  bool https = false;
  long long limitedBytesPerSecond = 0; // 0: no "/limited/" location
  int workerProcesses = 1;             // 0: one per processor, as nginx's packaged default
};

class NginxProcess {
public:
  explicit NginxProcess(NginxOptions options = {});
  ~NginxProcess();
  NginxProcess(const NginxProcess&) = delete;
  NginxProcess& operator=(const NginxProcess&) = delete;

  // Where the served files go.
  std::filesystem::path Root() const { return folder_ / "www"; }
  std::string Url(const std::string& path) const;
  // Empty when the server was started without HTTPS.
  std::string HttpsUrl(const std::string& path) const;

private:
  std::filesystem::path folder_;
  int port_ = 0;
  int httpsPort_ = 0;
  int process_ = -1;
};

} // namespace testing_support
