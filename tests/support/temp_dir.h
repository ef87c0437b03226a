// A fresh directory for a test's files, made the working directory while it
// lives, and removed with all it holds afterwards.
#ifndef DOTMENU_TESTS_SUPPORT_TEMP_DIR_H_
#define DOTMENU_TESTS_SUPPORT_TEMP_DIR_H_

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <fstream>
#include <string>
#include <string_view>

namespace dotmenu {

/// The whole of the file at `path`, its bytes as they stand; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();  // a directory or a missing file gives nothing, not an exception
  return bytes.str();
}

class TempDir {
 public:
  TempDir() : old_(std::filesystem::current_path()) {
#ifdef _WIN32
    // No mkdtemp: a random name, taken only if nobody has it yet.
    std::random_device random;
    do {
      path_ = std::filesystem::temp_directory_path() / ("dotmenu-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "dotmenu-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
#endif
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// Writes `bytes` to the file `name` in this directory.
  void write(const std::string& name, std::string_view bytes) const {
    std::ofstream(path_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_TEMP_DIR_H_
