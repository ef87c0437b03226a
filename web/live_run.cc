#include "web/live_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <sys/stat.h>
#include <unistd.h>

namespace dotmenu {

namespace {

// Puts `bytes` in the file `name` of the document folder, which becomes the
// working folder, so that the browser opens it by the name it was given.
bool place_document(const std::string& name, std::string_view bytes) {
  mkdir(kDocumentFolder, 0700);
  if (chdir(kDocumentFolder) != 0) return false;
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

LiveRun::LiveRun(const std::string& name, std::string_view bytes, const std::string& option,
                 const std::string& start_code)
    : browser_(console_), input_(kEscapeDelayMs) {
  // A name the folder cannot hold is not opened: the browser says it cannot open it.
  if (name.find('/') == std::string::npos && name != "." && name != "..") place_document(name, bytes);
  std::vector<std::string> args = {"dotmenu", name};
  if (!option.empty()) args.push_back(option);
  RunEnd start = start_from_command_line(browser_, args);
  if (name.find('/') == std::string::npos) std::remove(name.c_str());
  if (start.ending == Ending::kExited) {
    out_ = console_.take_output();
    ended_ = true;
    status_ = start.status;
    return;
  }
  driver_ = std::make_unique<Driver>(browser_, console_);
  // Where the start left the browser: the top block, the code display as the option set it.
  base_ = start_code.size() == kCodeBytes ? driver_->start().with_code(start_code) : driver_->start();
  base_mark_ = console_.snapshot();
  advance();
}

LiveRun::~LiveRun() = default;

void LiveRun::type(std::string_view bytes) {
  while (!bytes.empty() && !input_ended_) {
    std::size_t n = std::min(bytes.size(), input_.room());
    std::copy_n(bytes.data(), n, input_.space());
    input_.added(n);
    bytes.remove_prefix(n);
    take_keys();
  }
  advance();
}

void LiveRun::tick() {
  if (!input_.pending() || input_.wait_ms(KeyInput::Clock::now()) > 0) return;
  input_.wait_ran_out();
  take_keys();
  advance();
}

void LiveRun::end_input() {
  input_.end();
  take_keys();
  input_ended_ = true;
  advance();
}

std::string LiveRun::take_output() {
  std::string text;
  text.swap(out_);
  return text;
}

int LiveRun::pending_ms() const {
  if (!input_.pending()) return -1;
  return input_.wait_ms(KeyInput::Clock::now());
}

void LiveRun::take_keys() {
  bool extended = false;
  for (int key; (key = input_.take(KeyInput::Clock::now(), extended)) != kNoKey;) {
    keys_.push_back(key);
    extended_.push_back(extended);
  }
}

// A run from the pass's start writes again what the page already has, byte
// for byte, since the browser's state there and the keys are the same; only
// what follows is new. Each pass that ends moves the start on, so a run
// never goes back further than the pass the browser is in.
void LiveRun::advance() {
  if (ended_ || !driver_) return;
  console_.restore(base_mark_);
  for (;;) {
    console_.begin_run(&extended_, first_);
    std::span<const int> keys(keys_.data() + first_, keys_.size() - first_);
    RunEnd end = driver_->run(base_, Keys{keys, input_ended_ ? kEndOfInput : kNoKey});
    std::string text = console_.take_output();
    // Of what the pass wrote, the page has the first `shown_` bytes already.
    std::size_t old = std::min(shown_, text.size());
    out_.append(text, old);
    if (end.ending != Ending::kReturned) {
      shown_ = text.size();
      at_ = end.at;
      wait_ = end.wait;
      if (end.ending == Ending::kExited) {
        ended_ = true;
        status_ = end.status;
      }
      return;
    }
    shown_ = 0;
    base_ = end.at;
    first_ = std::min(keys_.size(), first_ + static_cast<std::size_t>(end.keys_taken));
    base_mark_ = console_.snapshot();
  }
}

}  // namespace dotmenu
