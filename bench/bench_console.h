// A console for the benchmarks: keys come from a string, and the output is
// either dropped or rendered as the terminal console renders it and then
// dropped at each key wait, where the terminal console would write it.
#ifndef DOTMENU_BENCH_BENCH_CONSOLE_H_
#define DOTMENU_BENCH_BENCH_CONSOLE_H_

#include <cstddef>
#include <string>

#include "console/console.h"
#include "text/render.h"

namespace dotmenu {

class BenchConsole : public Console {
 public:
  /// Keys come from `keys` in turn; an empty `keys` gives "x" at every poll
  /// for ever. With `render`, every byte goes through the renderer.
  BenchConsole(std::string keys, bool render) : keys_(std::move(keys)), render_(render) {}

  void put_char(unsigned char c) override {
    if (render_) renderer_.feed(c, out_);
  }
  void put_bytes(const unsigned char* s, std::size_t n) override {
    if (render_) renderer_.feed(s, n, out_);
  }
  void clear_screen() override;
  void set_cursor(int row, int column) override;
  int poll_key() override;
  bool wait_keyboard() override { return keys_.empty() || next_ < keys_.size(); }
  int read_key_echo() override;
  void set_utf8_text(bool utf8) override { renderer_.set_utf8(utf8); }

  /// Bytes rendered so far, dropped or not: a check that the work was done.
  std::size_t rendered() const { return rendered_ + out_.size(); }

 private:
  void drop_output();

  std::string keys_;
  std::size_t next_ = 0;
  bool render_;
  Renderer renderer_;
  std::string out_;
  std::size_t rendered_ = 0;
};

}  // namespace dotmenu

#endif  // DOTMENU_BENCH_BENCH_CONSOLE_H_
