// Reading the messages of the language server protocol from a byte stream:
// header lines up to an empty one, then a body of Content-Length bytes.
// The reader never holds more than one body of at most `kMaxBody` bytes; a
// longer one is read and dropped as it arrives.
#ifndef DOTMENU_LSP_MESSAGE_READER_H_
#define DOTMENU_LSP_MESSAGE_READER_H_

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace dotmenu {

/// Where the reader's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads up to `n` bytes into `buffer`: how many it read, 0 at the end of
  /// the input, negative after an error that reading again would not mend.
  virtual ssize_t read(char* buffer, std::size_t n) = 0;
};

/// The longest body the reader keeps: 1 MiB.
inline constexpr std::size_t kMaxBody = 1u << 20;
/// The longest header line it reads.
inline constexpr std::size_t kMaxHeaderLine = 4096;

/// What one read of a message gave.
struct ReadResult {
  enum Kind {
    kMessage,    ///< `body` holds the body
    kDropped,    ///< a body of `length` bytes, over `kMaxBody`, was read and dropped
    kEnd,        ///< the input ended between messages
    kBadHeader,  ///< the header could not be read; `error` says why
    kCutShort,   ///< the input ended inside a body; `error` says where
  };
  Kind kind = kEnd;
  std::string body;
  std::size_t length = 0;
  std::string error;
};

class MessageReader {
 public:
  explicit MessageReader(ByteSource& source) : source_(source) {}

  /// Reads the next message. After kEnd, kBadHeader or kCutShort there is
  /// nothing more to read.
  ReadResult next();

 private:
  // Makes at least one more byte available past `pos_`; false at the end.
  bool fill();
  // Reads one header line without its line end into `line`; false when the
  // input ends first, or the line is too long (`error` then says so).
  bool read_line(std::string& line, std::string& error, bool& at_start);
  ReadResult read_body(std::size_t length);

  ByteSource& source_;
  std::string buffer_;  // bytes read and not yet taken, from `pos_` on
  std::size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace dotmenu

#endif  // DOTMENU_LSP_MESSAGE_READER_H_
