#pragma once
// A real tinyproxy, started on 127.0.0.1 and a free port for one test and stopped with it. With
// credentials it asks every client for them (Basic authentication).

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace testing_support {

struct ProxyCredentials {
  std::string user;
  std::string password;
};

class TinyproxyProcess {
public:
  explicit TinyproxyProcess(std::optional<ProxyCredentials> credentials = std::nullopt);
  ~TinyproxyProcess();
  TinyproxyProcess(const TinyproxyProcess&) = delete;
  TinyproxyProcess& operator=(const TinyproxyProcess&) = delete;

  int Port() const { return port_; }
  // "127.0.0.1:port", the form a proxy setting takes.
  std::string HostAndPort() const;
  // What tinyproxy logged, for a failing test to show.
  std::string Log() const;

private:
  std::filesystem::path folder_;
  int port_ = 0;
  pid_t process_ = -1;
};

} // namespace testing_support
