/*
 * Cuts a byte stream into messages. next reads header lines through read_line until an empty one,
 * then hands the announced length to read_body; both take their bytes from the one buffer at pos_
 * and call fill when it is used up. Bytes read beyond a message stay in the buffer for the
 * following call, so the calls must go through the same reader. Failures come back as a kind and
 * an error text.
 */
#include "lsp/message_reader.h"

#include <algorithm>
#include <cctype>

namespace dotmenu {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// In lower case because the field name is lowered before it is compared.
constexpr char kLengthField[] = "content-length";
// A Content-Length of more digits than this is refused before it can overflow.
constexpr std::size_t kMaxLengthDigits = 15;

std::string lowered(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed: tolower is undefined for negative values other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of a Content-Length field, or false when it is not a number.
bool parse_length(std::string_view value, std::size_t& length) {
  value = trimmed_blanks(value);
  if (value.empty() || value.size() > kMaxLengthDigits) return false;
  length = 0;
  for (char c : value) {
    // Signs and inner blanks are refused too. For "120" the length grows 1, 12, 120.
    if (c < '0' || c > '9') return false;
    length = length * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

}  // namespace

bool MessageReader::fill() {
  if (ended_) return false;
  if (pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  } else if (pos_ > kChunk) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  std::size_t had = buffer_.size();
  // The buffer is grown for a whole chunk and then cut back to what arrived, so no unread filler
  // is taken for input.
  buffer_.resize(had + kChunk);
  ssize_t got = source_.read(buffer_.data() + had, kChunk);
  buffer_.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
  // An error counts as the end of input, and the source is not read again after either.
  if (got <= 0) ended_ = true;
  return got > 0;
}

bool MessageReader::read_line(std::string& line, std::string& error, bool& at_start) {
  line.clear();
  for (;;) {
    if (pos_ == buffer_.size() && !fill()) return false;
    // At least one byte of a message has come, so an end of input from here on is a broken header
    // and not a quiet end.
    at_start = false;
    std::size_t feed = buffer_.find('\n', pos_);
    std::size_t end = feed == std::string::npos ? buffer_.size() : feed;
    line.append(buffer_, pos_, end - pos_);
    pos_ = feed == std::string::npos ? end : feed + 1;
    // Tested before the carriage return is removed, so that byte counts: 4095 characters and a
    // carriage return pass, 4096 and one do not.
    if (line.size() > kMaxHeaderLine) {
      error = "a header line is longer than " + std::to_string(kMaxHeaderLine) + " bytes";
      return false;
    }
    if (feed != std::string::npos) break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

ReadResult MessageReader::next() {
  ReadResult r;
  std::string line;
  bool at_start = true;
  bool have_length = false;
  std::size_t length = 0;
  for (;;) {
    std::string error;
    if (!read_line(line, error, at_start)) {
      if (at_start && error.empty()) return r;  // kEnd: nothing of a next message came
      r.kind = ReadResult::kBadHeader;
      r.error = error.empty() ? "the input ends inside a message header" : error;
      return r;
    }
    if (line.empty()) break;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      r.kind = ReadResult::kBadHeader;
      r.error = "a header line has no colon";
      return r;
    }
    // Other header fields are skipped; if Content-Length comes twice, the later value holds.
    if (lowered(trimmed_blanks(std::string_view(line).substr(0, colon))) != kLengthField) continue;
    if (!parse_length(std::string_view(line).substr(colon + 1), length)) {
      r.kind = ReadResult::kBadHeader;
      r.error = "the Content-Length is not a number";
      return r;
    }
    have_length = true;
  }
  if (!have_length) {
    r.kind = ReadResult::kBadHeader;
    r.error = "a message header has no Content-Length";
    return r;
  }
  return read_body(length);
}

ReadResult MessageReader::read_body(std::size_t length) {
  ReadResult r;
  r.length = length;
  // A body over the limit is still read to its end, because the next header starts only after its
  // last byte.
  bool keep = length <= kMaxBody;
  std::size_t left = length;
  while (left > 0) {
    if (pos_ == buffer_.size() && !fill()) {
      r.kind = ReadResult::kCutShort;
      r.error = "the input ends " + std::to_string(left) + " bytes before the end of a message of " +
                std::to_string(length) + " bytes";
      r.body.clear();
      return r;
    }
    // With 100000 bytes left and 65536 in the buffer, this takes 65536 and leaves 34464 for the
    // next round. A length of 0 skips the loop and gives an empty message.
    std::size_t take = std::min(left, buffer_.size() - pos_);
    if (keep) r.body.append(buffer_, pos_, take);
    pos_ += take;
    left -= take;
  }
  r.kind = keep ? ReadResult::kMessage : ReadResult::kDropped;
  return r;
}

}  // namespace dotmenu
