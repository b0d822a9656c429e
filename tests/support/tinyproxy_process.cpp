#include "support/tinyproxy_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {

// Asks the kernel for a port that is free now; tinyproxy binds it a moment later.
int FreeLoopbackPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

bool Accepts(int port) {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected =
      ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return connected;
}

} // namespace

TinyproxyProcess::TinyproxyProcess(std::optional<ProxyCredentials> credentials) {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-proxy-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  port_ = FreeLoopbackPort();
  const auto config = folder_ / "tinyproxy.conf";
  {
    std::ofstream out(config);
    out << "Port " << port_ << "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\n"
        << "MaxClients 16\nLogLevel Info\nLogFile \"" << (folder_ / "tinyproxy.log").string()
        << "\"\n";
    if (credentials)
      out << "BasicAuth " << credentials->user << " " << credentials->password << "\n";
  }
  const std::string configText = config.string();
  char* arguments[] = {const_cast<char*>("tinyproxy"), const_cast<char*>("-d"),
                       const_cast<char*>("-c"), const_cast<char*>(configText.c_str()), nullptr};
  if (posix_spawnp(&process_, "tinyproxy", nullptr, nullptr, arguments, environ) != 0)
    throw std::runtime_error("cannot start tinyproxy");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Accepts(port_)) {
    if (std::chrono::steady_clock::now() > deadline || ::waitpid(process_, nullptr, WNOHANG) != 0)
      throw std::runtime_error("tinyproxy did not start: " + Log());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TinyproxyProcess::~TinyproxyProcess() {
  ::kill(process_, SIGTERM);
  ::waitpid(process_, nullptr, 0);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string TinyproxyProcess::HostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string TinyproxyProcess::Log() const {
  std::ifstream in(folder_ / "tinyproxy.log");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace testing_support
