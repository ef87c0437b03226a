// A pipe that closes its ends when it goes: the keys or the screen of a
// console under test, for the tests and the fuzz targets.
#ifndef DOTMENU_TESTS_SUPPORT_PIPE_H_
#define DOTMENU_TESTS_SUPPORT_PIPE_H_

#include <fcntl.h>
#include <unistd.h>

namespace dotmenu {

struct Pipe {
  int read_end = -1;   ///< -1 when the pipe could not be made, or once closed
  int write_end = -1;  ///< likewise
  /// Makes the pipe, its ends closed on exec.
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) read_end = fds[0], write_end = fds[1];
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  /// Closes the read end, as a reader that has gone does.
  void close_read() {
    if (read_end >= 0) close(read_end), read_end = -1;
  }
  /// Closes the write end: the reader then meets the end of the input.
  void close_write() {
    if (write_end >= 0) close(write_end), write_end = -1;
  }
};

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_PIPE_H_
