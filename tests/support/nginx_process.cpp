/*
 * Starts nginx as a child process in its own temporary folder. The constructor writes a config
 * with free loopback ports, an optional TLS listener using the trusted test certificate and an
 * optional rate-limited path. It then spawns nginx in the foreground and waits until each port
 * accepts. The destructor asks nginx to quit, reaps it and removes the folder with everything
 * nginx wrote.
 */
#include "support/nginx_process.h"

#include "support/loopback_port.h"
#include "support/test_certificates.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

NginxProcess::NginxProcess(NginxOptions options) {
  // mkdtemp replaces the six X characters in place, so pattern then names the created folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-nginx-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  // The worker may run as another user; it has to read the served files.
  std::filesystem::permissions(
      folder_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                   std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                   std::filesystem::perms::others_exec);
  std::filesystem::create_directories(Root());
  port_ = FreeLoopbackPort();
  const std::string folder = folder_.string();
  const std::string root = Root().string();
  std::ostringstream server;
  server << "  server {\n    listen 127.0.0.1:" << port_ << ";\n";
  // With HTTPS a second free port gets an ssl listener for the same root.
  if (options.https) {
    httpsPort_ = FreeLoopbackPort();
    const CertificateFiles& certificate = TestCertificates::Trusted();
    server << "    listen 127.0.0.1:" << httpsPort_ << " ssl;\n    ssl_certificate "
           << certificate.certificate.string() << ";\n    ssl_certificate_key "
           << certificate.privateKey.string() << ";\n";
  }
  server << "    root " << root << ";\n";
  // Files under the root are also served under /limited/ at the given bytes per second: root/a.bin
  // is /a.bin at full speed and /limited/a.bin throttled.
  if (options.limitedBytesPerSecond > 0)
    server << "    location /limited/ { alias " << root << "/; limit_rate "
           << options.limitedBytesPerSecond << "; }\n";
  server << "  }\n";
  // With daemon off nginx stays in the foreground as the spawned process, so the pid waited on is
  // the master's. The pid file, log and temp folders all lie inside the folder the destructor
  // removes.
  std::ofstream(folder_ / "nginx.conf")
      << "worker_processes "
      << (options.workerProcesses > 0 ? std::to_string(options.workerProcesses) : "auto")
      << ";\ndaemon off;\npid " << folder << "/nginx.pid;\nerror_log " << folder
      << "/error.log;\nevents { worker_connections 256; }\nhttp {\n  access_log off;\n"
      << "  client_body_temp_path " << folder << "/body;\n  proxy_temp_path " << folder
      << "/proxy;\n  fastcgi_temp_path " << folder << "/fastcgi;\n  uwsgi_temp_path " << folder
      << "/uwsgi;\n  scgi_temp_path " << folder << "/scgi;\n  sendfile on;\n"
      << server.str() << "}\n";
  const std::string config = (folder_ / "nginx.conf").string();
  char* arguments[] = {const_cast<char*>("nginx"),        const_cast<char*>("-p"),
                       const_cast<char*>(folder.c_str()), const_cast<char*>("-c"),
                       const_cast<char*>(config.c_str()), nullptr};
  pid_t process;
  // Searches PATH first and falls back to /usr/sbin/nginx when that fails.
  if (posix_spawnp(&process, "nginx", nullptr, nullptr, arguments, environ) != 0 &&
      posix_spawn(&process, "/usr/sbin/nginx", nullptr, nullptr, arguments, environ) != 0)
    throw std::runtime_error("cannot start nginx");
  process_ = process;
  // Both ports must accept before the constructor returns. A process that ends early fails the
  // wait at once instead of after ten seconds.
  if (!WaitUntilAccepting(port_, process_) ||
      (httpsPort_ != 0 && !WaitUntilAccepting(httpsPort_, process_)))
    throw std::runtime_error("nginx did not start");
}

// SIGQUIT asks nginx to shut down gracefully, and waitpid reaps it before its folder is removed.
NginxProcess::~NginxProcess() {
  ::kill(process_, SIGQUIT);
  ::waitpid(process_, nullptr, 0);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string NginxProcess::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string NginxProcess::HttpsUrl(const std::string& path) const {
  // Empty when the server was started without HTTPS.
  if (httpsPort_ == 0) return {};
  return "https://127.0.0.1:" + std::to_string(httpsPort_) + path;
}

} // namespace testing_support
