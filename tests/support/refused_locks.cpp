/*
 * Installs a seccomp filter that makes flock fail with ENOLCK and allows every other call, either
 * in the calling process or in a forked child that then runs a test step. The child's exit code
 * carries the result: 0 for true, 1 for false, 2 when no filter could be installed.
 */
#include "refused_locks.h"

#include <cerrno>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

bool RefuseLocksInThisProcess() {
  sock_filter rules[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
  // Setting no-new-privileges first is what lets an unprivileged process install the filter.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

std::optional<bool> RunWhereLocksAreRefused(const std::function<bool()>& step) {
  constexpr int kNoFilter = 2;
  const pid_t child = fork();
  if (child == 0) {
    if (!RefuseLocksInThisProcess()) _exit(kNoFilter);
    _exit(step() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) == kNoFilter)
    return std::nullopt;
  return WEXITSTATUS(status) == 0;
}

} // namespace testing_support
