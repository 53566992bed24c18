#include "platform/callstack.h"

#include <backtrace.h>
#include <link.h>

#include <array>
#include <cerrno>
#include <charconv>

namespace lvrx::platform {
namespace {

constexpr size_t kMaxFrames = 128;

struct Walk {
  backtrace_state* symbols = nullptr;
  uintptr_t handlerReturn = 0;
  size_t count = 0;
  std::array<CrashFrame, kMaxFrames> frames;
  std::array<std::array<char, 12>, kMaxFrames> lineTexts{};
};

constinit Walk walk;

void ignoreError(void*, const char*, int) {}

int addFrame(void*, uintptr_t address) {
  // The unwinder reports a caller by the byte before its return address.
  if (address + 1 == walk.handlerReturn) {
    walk.count = 0;  // All frames so far were the handler's.
  } else if (address + 1 != 0) {
    walk.frames[walk.count++] = {.address = address};
  }
  return walk.count == kMaxFrames;
}

int setModule(dl_phdr_info* module, size_t, void* data) {
  CrashFrame& frame = *static_cast<CrashFrame*>(data);
  const uintptr_t offset = frame.address - module->dlpi_addr;
  for (const auto& segment : std::span(module->dlpi_phdr, module->dlpi_phnum)) {
    if (segment.p_type != PT_LOAD || offset - segment.p_vaddr >= segment.p_memsz) continue;
    const std::string_view path = *module->dlpi_name ? module->dlpi_name : program_invocation_name;
    frame.module = path.substr(path.rfind('/') + 1);
    frame.offset = offset;
    return 1;
  }
  return 0;
}

void setSymbol(void* data, uintptr_t, const char* name, uintptr_t, uintptr_t) {
  if (name) static_cast<CrashFrame*>(data)->symbol = name;
}

// Called for each function inlined at the address; the last call names the one that owns the frame.
int setSourceLine(void* data, uintptr_t, const char* file, int line, const char*) {
  if (!file) return 0;
  CrashFrame& frame = *static_cast<CrashFrame*>(data);
  auto& text = walk.lineTexts[&frame - walk.frames.data()];
  frame.file = file;
  frame.line = {text.data(), std::to_chars(text.begin(), text.end(), line).ptr};
  return 0;
}

}  // namespace

void prepareCallStackWalk() {
  walk.symbols = backtrace_create_state(nullptr, /*threaded=*/0, ignoreError, nullptr);
}

std::span<const CrashFrame> walkCallStack(const void* handlerReturn) {
  if (!walk.symbols) return {};
  walk.handlerReturn = reinterpret_cast<uintptr_t>(handlerReturn);
  walk.count = 0;
  backtrace_simple(walk.symbols, 0, addFrame, ignoreError, nullptr);

  const std::span frames(walk.frames.data(), walk.count);
  for (CrashFrame& frame : frames) {
    dl_iterate_phdr(setModule, &frame);
    backtrace_syminfo(walk.symbols, frame.address, setSymbol, ignoreError, &frame);
    backtrace_pcinfo(walk.symbols, frame.address, setSourceLine, ignoreError, &frame);
  }
  return frames;
}

}  // namespace lvrx::platform
