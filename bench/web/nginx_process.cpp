/*
 * Runs nginx in the foreground on a loopback port, serving the www folder of a fresh temporary
 * folder, and stops it when the object is destroyed. The constructor makes the folder and picks a
 * port. It then writes a config that keeps the pid file, error log and every temp path inside that
 * folder, spawns nginx, and polls the port until a connection succeeds. The destructor signals
 * nginx to quit, reaps it and removes the whole folder.
 */
#include "nginx_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// Binding to port 0 makes the kernel assign an unused port, which getsockname reads back. The
// probe is closed before nginx binds the same number.
int FreeLoopbackPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

// A successful connect means something is listening on the port. The constructor uses this as its
// readiness test.
bool Accepts(int port) {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(port);
  const bool connected =
      ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return connected;
}

} // namespace

NginxProcess::NginxProcess() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-nginx-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  // The worker may run as another user; it has to read the served files.
  std::filesystem::permissions(
      folder_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                   std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                   std::filesystem::perms::others_exec);
  std::filesystem::create_directories(Root());
  // The port is chosen before the config is written, because the listen line embeds it.
  port_ = FreeLoopbackPort();
  std::string folder = folder_.string();
  // "daemon off" keeps the spawned process as nginx's master, so process_ is the pid the
  // destructor signals and waitpid reaps.
  std::ofstream(folder_ / "nginx.conf")
      << "worker_processes 1;\ndaemon off;\npid " << folder << "/nginx.pid;\nerror_log " << folder
      << "/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n"
      << "  client_body_temp_path " << folder << "/body;\n  proxy_temp_path " << folder
      << "/proxy;\n  fastcgi_temp_path " << folder << "/fastcgi;\n  uwsgi_temp_path " << folder
      << "/uwsgi;\n  scgi_temp_path " << folder << "/scgi;\n  sendfile on;\n"
      << "  server { listen 127.0.0.1:" << port_ << "; root " << Root().string() << "; }\n}\n";
  const std::string config = (folder_ / "nginx.conf").string();
  // -p sets nginx's prefix to the temporary folder, and -c names the config written above.
  char* arguments[] = {const_cast<char*>("nginx"), const_cast<char*>("-p"),           folder.data(),
                       const_cast<char*>("-c"),    const_cast<char*>(config.c_str()), nullptr};
  pid_t process;
  // Looks in PATH first, then falls back to /usr/sbin/nginx.
  if (posix_spawnp(&process, "nginx", nullptr, nullptr, arguments, environ) != 0 &&
      posix_spawn(&process, "/usr/sbin/nginx", nullptr, nullptr, arguments, environ) != 0)
    throw std::runtime_error("cannot start nginx");
  process_ = process;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 20 ms for up to 10 s. A nonzero waitpid with WNOHANG means the child has already
  // ended, so the loop gives up at once instead of waiting out the deadline.
  while (!Accepts(port_)) {
    if (std::chrono::steady_clock::now() > deadline || ::waitpid(process_, nullptr, WNOHANG) != 0)
      throw std::runtime_error("nginx did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// SIGQUIT asks nginx for a graceful shutdown. Waiting for it before remove_all keeps its files in
// place while it still runs.
NginxProcess::~NginxProcess() {
  ::kill(process_, SIGQUIT);
  ::waitpid(process_, nullptr, 0);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string NginxProcess::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}
