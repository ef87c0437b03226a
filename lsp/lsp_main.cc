// dotmenu-lsp: the language server over standard input and output. main()
// only moves the messages between the streams and the server; standard
// output carries the protocol's messages and nothing else.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "lsp/message_reader.h"
#include "lsp/server.h"
#include "release/version.h"

namespace {

constexpr char kProgram[] = "dotmenu-lsp";
constexpr char kUsage[] =
    "usage: dotmenu-lsp [--stdio]\n"
    "       dotmenu-lsp --help | -h | --version\n"
    "A language server for dotmenu documents: speaks the Language Server\n"
    "Protocol over standard input and output. Start it from an editor.\n"
    "\n"
    "  --stdio     the same: the messages go over standard input and output\n"
    "              (editors that start servers alike add it)\n"
    "  --help, -h  write this text and end\n"
    "  --version   write the version and end\n";
constexpr char kVersion[] = "dotmenu-lsp version " DOTMENU_RELEASE_VERSION "\n";
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

class StandardInput : public dotmenu::ByteSource {
 public:
  ssize_t read(char* buffer, std::size_t n) override {
    for (;;) {
      ssize_t got = ::read(STDIN_FILENO, buffer, n);
      if (got >= 0 || errno != EINTR) return got;
    }
  }
};

// Writes every byte of `bytes` to `fd`; false, with errno set, when a write fails.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

void say(const std::string& line) {
  std::string text = std::string(kProgram) + ": " + line + "\n";
  write_all(STDERR_FILENO, text);
}

int serve() {
  bool write_failed = false;
  int write_error = 0;
  dotmenu::Server server([&](const dotmenu::Json& message) {
    if (write_failed) return;
    std::string body = dotmenu::dumped(message);
    std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (!write_all(STDOUT_FILENO, framed)) {
      write_failed = true;
      write_error = errno;
    }
  });
  StandardInput input;
  dotmenu::MessageReader reader(input);
  while (!server.exited() && !write_failed) {
    dotmenu::ReadResult r = reader.next();
    switch (r.kind) {
      case dotmenu::ReadResult::kMessage:
        server.handle(r.body);
        break;
      case dotmenu::ReadResult::kDropped:
        server.dropped(r.length);
        break;
      case dotmenu::ReadResult::kEnd:
        return server.exit_status();
      case dotmenu::ReadResult::kBadHeader:
      case dotmenu::ReadResult::kCutShort:
        say("error: " + r.error);
        return kFailed;
    }
  }
  if (write_failed) {
    say(std::string("error: cannot write standard output: ") + std::strerror(write_error));
    return kFailed;
  }
  return server.exit_status();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::string word = argv[1];
    if (word == "--version") return write_all(STDOUT_FILENO, kVersion) ? 0 : kFailed;
    if (word == "--help" || word == "-h") return write_all(STDOUT_FILENO, kUsage) ? 0 : kFailed;
    // Clients that start servers with a generic command line add --stdio.
    if (word != "--stdio") {
      say("unknown argument; it takes none but --stdio, --help and --version");
      return kUsageError;
    }
  }
  // A reader that has gone is a failed write, reported, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return serve();
}
