// Runs a program where the system refuses one call, as an older kernel, another file system or
// a container's filter does: RefuseAppelSysteme CAS PROGRAMME [ARGUMENTS...], CAS being
//   openat2: every openat2 answers ENOSYS (a kernel older than Linux 5.6);
//   echange: every renameat2 that asks for RENAME_EXCHANGE answers EINVAL (a file system
//            that cannot exchange two names).
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

#if defined(__x86_64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr unsigned kArchitecture = AUDIT_ARCH_I386;
#endif

// The status when the filter cannot be set or the program cannot start.
constexpr int kStatutEchec = 125;
// The low half of renameat2's flags, its fifth argument.
constexpr __u32 kDrapeauxRenommage = offsetof(seccomp_data, args) + 4 * sizeof(__u64);
constexpr __u32 kNumero = offsetof(seccomp_data, nr);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    return kStatutEchec;
  }
  bool const echange = std::strcmp(argv[1], "echange") == 0;
  if (!echange && std::strcmp(argv[1], "openat2") != 0) {
    return kStatutEchec;
  }
  unsigned const appel = echange ? SYS_renameat2 : SYS_openat2;
  unsigned const reponse = SECCOMP_RET_ERRNO | ((echange ? EINVAL : ENOSYS) & SECCOMP_RET_DATA);
  sock_filter filtre[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kNumero),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, appel, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      // openat2 is refused whatever it asks; renameat2 only when it asks for an exchange.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, echange ? kDrapeauxRenommage : kNumero),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, echange ? RENAME_EXCHANGE : ~0u, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, reponse),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog programme{static_cast<unsigned short>(sizeof filtre / sizeof filtre[0]), filtre};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programme) != 0) {
    std::perror("seccomp");
    return kStatutEchec;
  }
  ::execv(argv[2], argv + 2);
  std::perror(argv[2]);
  return kStatutEchec;
}
