// The entry points of libFuzzer.
#include "fuzz/support/target.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <span>

#include "common/files.h"

namespace lvrx::fuzz {
namespace {

// Inputs make up addresses and URLs, and none of them may be contacted.
void forbidSockets() {
  sock_filter rules[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{std::size(rules), rules};
  check(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0);
}

// The first folder on the command line is the corpus; there is none when a file is replayed.
void addToCorpus(const Seeds& seeds, std::span<char*> arguments) {
  const auto corpus = std::ranges::find_if(arguments, isDirectory);
  if (corpus == arguments.end()) return;
  for (size_t i = 0; i < seeds.size(); ++i) {
    check(writeFile(joinPath(*corpus, "seed-" + std::to_string(i)), seeds[i]));
  }
}

}  // namespace

void check(bool holds, SourceLocation where) {
  if (holds) return;
  std::cerr << where.file_name() << ":" << where.line() << ": check failed\n";
  std::abort();
}

}  // namespace lvrx::fuzz

#pragma GCC visibility push(default)
extern "C" {

int LLVMFuzzerInitialize(const int* argc, char*** argv) {
  lvrx::fuzz::forbidSockets();
  lvrx::fuzz::addToCorpus(lvrx::fuzz::setUp(), {*argv, static_cast<size_t>(*argc)});
  return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lvrx::fuzz::run({reinterpret_cast<const char*>(data), size});
  return 0;
}

// "2" keeps the engine's own crash handler from taking the signals.
__attribute__((no_sanitize("address", "coverage"))) const char* __asan_default_options() {
  return "handle_segv=2:handle_sigbus=2:handle_sigfpe=2:handle_sigill=2:handle_abort=2";
}

const char* __ubsan_default_options() { return "print_stacktrace=1"; }
}
#pragma GCC visibility pop
