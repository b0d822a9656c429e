#include "silent_name_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace testing_support {

namespace {

// Each question waits half a minute, five times over: far longer than any bound of a test.
constexpr char kResolverSettings[] = "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n";
// Host names come from the name server alone, whatever the system's own order.
constexpr char kLookupOrder[] = "hosts: dns\n";

// Everything below runs in a child forked from a process that may have other threads: it keeps
// to calls that are safe there (no allocation, no locks).

bool WriteFile(const char* path, const char* text) {
  const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return false;
  const auto length = static_cast<ssize_t>(std::strlen(text));
  const bool written = ::write(file, text, static_cast<size_t>(length)) == length;
  return ::close(file) == 0 && written;
}

// Maps the caller's own user and group to root of a new user namespace, for callers that are
// not root outside it.
bool EnterOwnUserNamespace() {
  const uid_t user = ::getuid();
  const gid_t group = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) return false;
  char map[64] = "0 ";
  auto end = std::to_chars(map + 2, map + sizeof map - 4, user).ptr;
  std::memcpy(end, " 1", 3);
  if (!WriteFile("/proc/self/uid_map", map)) return false;
  end = std::to_chars(map + 2, map + sizeof map - 4, group).ptr;
  std::memcpy(end, " 1", 3);
  return WriteFile("/proc/self/setgroups", "deny") && WriteFile("/proc/self/gid_map", map);
}

bool BringLoopbackUp() {
  const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (control < 0) return false;
  ifreq request{};
  std::memcpy(request.ifr_name, "lo", 3);
  bool up = ::ioctl(control, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  up = up && ::ioctl(control, SIOCSIFFLAGS, &request) == 0;
  ::close(control);
  return up;
}

int BindSilentNameServer() {
  const int server = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (server < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return server;
  ::close(server);
  return -1;
}

} // namespace

SilentNetwork EnterSilentNetwork() {
  SilentNetwork network;
  const auto failed = [&](const char* step) {
    network.failedStep = step;
    network.error = errno;
    return network;
  };
  if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0 && (errno != EPERM || !EnterOwnUserNamespace()))
    return failed("unshare (mount and network namespaces)");
  // Nothing mounted from here on may reach the rest of the system.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return failed("making the mounts private");
  // A folder of this namespace's own for the two files, gone with the namespace.
  if (::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=0700") != 0) return failed("mounting /tmp");
  if (!WriteFile("/tmp/resolv.conf", kResolverSettings) ||
      !WriteFile("/tmp/nsswitch.conf", kLookupOrder))
    return failed("writing the resolver's settings");
  if (::mount("/tmp/resolv.conf", "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
    return failed("binding /etc/resolv.conf");
  if (::mount("/tmp/nsswitch.conf", "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0)
    return failed("binding /etc/nsswitch.conf");
  if (!BringLoopbackUp()) return failed("bringing the loopback interface up");
  network.nameServer = BindSilentNameServer();
  if (network.nameServer < 0) return failed("binding 127.0.0.1:53");
  return network;
}

std::optional<std::string> WhyNoSilentNetwork() {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return "no pipe to the trial child";
  const pid_t child = ::fork();
  if (child == 0) {
    const SilentNetwork network = EnterSilentNetwork();
    if (network.nameServer < 0) {
      (void)!::write(report[1], network.failedStep, std::strlen(network.failedStep));
      (void)!::write(report[1], ": ", 2);
      const char* reason = ::strerrordesc_np(network.error);
      if (reason != nullptr) (void)!::write(report[1], reason, std::strlen(reason));
    }
    ::_exit(network.nameServer < 0 ? 1 : 0);
  }
  ::close(report[1]);
  std::string failure;
  char buffer[256];
  for (ssize_t got; child > 0 && (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
    failure.append(buffer, static_cast<size_t>(got));
  ::close(report[0]);
  if (child < 0) return "no trial child";
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "no silent network here: " + failure;
  return std::nullopt;
}

bool QuestionArrives(int nameServer, std::chrono::milliseconds within) {
  pollfd watched{nameServer, POLLIN, 0};
  return ::poll(&watched, 1, static_cast<int>(within.count())) == 1;
}

} // namespace testing_support
