// dotmenu_pty_walk: drives the built dotmenu on a pseudo-terminal of 80 by
// 25 for a test written in another language. Started with the directory and
// the words after the program name, it reads one command a line on standard
// input and answers each with one line:
//
//   start          starts dotmenu afresh           -> "ok", or "fail REASON"
//   type HEX       types the bytes HEX             -> "ok"
//   expect HEX     waits until the 25 rows, joined by line feeds and in
//                  UTF-8, read HEX                 -> "ok", or "differs HEX"
//                  with the rows read after the wait ran out
//   ended          waits for dotmenu to end        -> "exited N", "killed by
//                  signal N", or "running" when it has not ended in time
//
//   dotmenu_pty_walk DIR WORD...
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "pty/pty_session.h"

namespace {

// A screen that is still changing is given this long to come right.
constexpr int kSettleMs = 5000;

std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string to_hex(const std::string& bytes) {
  std::string hex;
  char two[3];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

std::string screen_text(const dotmenu::PtySession& s) {
  std::vector<std::string> rows = s.screen();
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) text += (i > 0 ? "\n" : "") + rows[i];
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dotmenu_pty_walk DIR WORD...\n");
    return 2;
  }
  std::vector<std::string> words(argv + 2, argv + argc);
  std::unique_ptr<dotmenu::PtySession> session;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::string command = line.substr(0, line.find(' '));
    std::string arg = line.size() > command.size() ? line.substr(command.size() + 1) : "";
    std::string answer = "ok";
    if (command == "start") {
      session.reset();
      session = std::make_unique<dotmenu::PtySession>(dotmenu::launch_in(argv[1], words));
      if (!session->ok()) answer = "fail " + session->failure();
    } else if (!session) {
      answer = "fail no session";
    } else if (command == "type") {
      session->type(from_hex(arg));
    } else if (command == "expect") {
      std::string want = from_hex(arg);
      if (!session->wait_until([&] { return screen_text(*session) == want; }, kSettleMs)) {
        answer = "differs " + to_hex(screen_text(*session));
      }
    } else if (command == "ended") {
      dotmenu::JobEvent e = session->wait_event(kSettleMs);
      answer = e.kind == dotmenu::JobEvent::Kind::kNone ? "running" : dotmenu::describe(e);
    } else {
      answer = "fail unknown command " + command;
    }
    std::cout << answer << std::endl;
  }
  return 0;
}
