// The fixture of the terminal tests: a folder for the documents, and the
// start of a program on a pseudo-terminal of its own, up to its first screen.
#ifndef DOTMENU_TESTS_PTY_PTY_TEST_H_
#define DOTMENU_TESTS_PTY_PTY_TEST_H_

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pty/documents.h"
#include "pty/pty_session.h"
#include "support/temp_dir.h"

namespace dotmenu {

class PtyTest : public testing::Test {
 protected:
  /// What `start` waits for when it is given no row.
  static constexpr int kNoRow = -1;

  /// Skips the test before its body where this machine gives no pseudo-terminal.
  void SetUp() override {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
      GTEST_SKIP() << "no pseudo-terminal (openpty): " << std::strerror(errno);
    }
    close(master);
    close(slave);
  }

  /// Starts `launch` on a terminal of its own, ending the session that this
  /// test started before, and returns it; with a `row`, once that screen row
  /// reads `text`. Throws, which fails the test with the reason (or the
  /// screen), when the program does not start or the row never reads so.
  PtySession& start(const Launch& launch, int row = kNoRow, std::string_view text = kMainPrompt) {
    session_.reset();
    session_ = std::make_unique<PtySession>(launch);
    if (!session_->ok()) throw std::runtime_error("the program did not start: " + session_->failure());
    if (row != kNoRow && !session_->wait_row(row, text)) {
      throw std::runtime_error("row " + std::to_string(row) + " never read \"" + std::string(text) + "\":\n" +
                               session_->screen_dump());
    }
    return *session_;
  }

  TempDir dir_;

 private:
  std::unique_ptr<PtySession> session_;
};

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_PTY_PTY_TEST_H_
