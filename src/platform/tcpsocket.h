#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lvrx::platform {

// For a socket that a library owns. False on time-out; an error counts as something to read.
bool waitUntilReadable(int descriptor, std::chrono::milliseconds timeout);

// A TCP client socket that sends small writes at once, raises no signal and bounds every wait. A
// peer that is gone without a close shows as a failed read within about a minute.
// Once it is connected, one thread may read while another writes and a third shuts it down.
class TcpSocket {
 public:
  enum class ConnectResult { Connected, UnknownHost, Failed };
  enum class ReadStatus { Data, Nothing, Closed, Failed };

  struct ReadResult {
    ReadStatus status;
    size_t count = 0;
  };

  TcpSocket() = default;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;
  ~TcpSocket() { close(); }

  // Tries each address of `host` for at most `timeout`.
  ConnectResult connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout);

  // Takes what has arrived, waiting at most `timeout` for the first byte.
  ReadResult read(std::span<char> buffer, std::chrono::milliseconds timeout);

  // Writes all of `bytes`. Fails when the peer takes nothing for `stallLimit`.
  bool write(std::string_view bytes, std::chrono::milliseconds stallLimit);

  // Ends the connection and with it the reads and writes in progress.
  void shutdown();

  int descriptor() const { return descriptor_; }

 private:
  void close();

  int descriptor_ = -1;
};

}  // namespace lvrx::platform
