/*
 * Runs a tinyproxy child process for one test. The constructor makes a temporary folder, picks a
 * free loopback port, writes a config file and log path into that folder, spawns the proxy and
 * waits until the port accepts connections. The destructor sends SIGTERM, reaps the child and
 * deletes the folder, and Log reads the log file left in that folder.
 */
#include "support/tinyproxy_process.h"

#include "support/loopback_port.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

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
  // posix_spawnp searches PATH for tinyproxy and passes this process's environment to the child.
  if (posix_spawnp(&process_, "tinyproxy", nullptr, nullptr, arguments, environ) != 0)
    throw std::runtime_error("cannot start tinyproxy");
  // On failure the log written so far goes into the exception message, so the cause shows in the
  // test output.
  if (!WaitUntilAccepting(port_, process_))
    throw std::runtime_error("tinyproxy did not start: " + Log());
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
