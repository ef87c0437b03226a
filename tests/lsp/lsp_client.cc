/*
 * Helpers that run the language server as a child process on three pipes, and text tools that
 * apply its edits or read a recipe from the README. Requests go out framed through one writer;
 * replies collect as raw bytes in one buffer, from which whole messages are cut. Messages read
 * while waiting for something else are set aside in a shared list, where later calls can collect
 * them. A session runs start, then open and requests, then finish, after which bytes already
 * buffered can still be read as messages.
 */
#include "lsp/lsp_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace dotmenu {

namespace {

// A pipe may take part of the bytes, so the loop goes on with the rest, and a write broken by a
// signal is tried again.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the server has gone; what it wrote is read and checked
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

const char* lsp_binary() { return DOTMENU_LSP_BINARY; }

std::string readme_recipe(const std::string& editor, const std::string& language) {
  std::ifstream in(std::string(DOTMENU_SOURCE_DIR) + "/README.md", std::ios::binary);
  std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string fence = "```" + language + "\n";
  std::size_t at = readme.find("\n**" + editor + "**");
  // A failed search hands its npos on, so one test below covers a missing editor, fence or end.
  std::size_t from = at == std::string::npos ? at : readme.find(fence, at);
  // Searching from the opening fence, not past it, lets its own line feed match when the block is
  // empty.
  std::size_t to = from == std::string::npos ? from : readme.find("\n```\n", from);
  if (to == std::string::npos) return "";
  return readme.substr(from + fence.size(), to + 1 - from - fence.size());
}

// With UTF-16 units, character 3 of a line holding a two-byte, a four-byte and a one-byte
// character is byte 6: one unit for 2 bytes, then two for 4.
std::size_t byte_offset(const std::string& text, const Json& position, bool utf8) {
  std::size_t line = position["line"], character = position["character"];
  std::size_t i = 0;
  for (; line > 0 && i < text.size(); ++i) {
    if (text[i] == '\n') --line;
  }
  for (std::size_t units = 0; units < character && i < text.size() && text[i] != '\n';) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t bytes = utf8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A count that ends inside a surrogate pair goes past the whole character.
    units += !utf8 && c >= 0xF0 ? 2 : 1;
    i += bytes;
  }
  return i;
}

std::string applied(const std::string& text, const Json& edits) {
  // From the last edit to the first, so that each range still names the bytes it did.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::vector<std::string> texts;
  for (const Json& e : edits) {
    // Both ends are measured in the unedited text, before any replacement moves a byte.
    ranges.emplace_back(byte_offset(text, e["range"]["start"]), byte_offset(text, e["range"]["end"]));
    texts.push_back(e["newText"]);
  }
  std::vector<std::size_t> order(ranges.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return ranges[a].first > ranges[b].first; });
  std::string out = text;
  for (std::size_t i : order) out.replace(ranges[i].first, ranges[i].second - ranges[i].first, texts[i]);
  return out;
}

// The length counts bytes, not characters: a body of {} is announced as 2.
std::string framed(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// With SIGPIPE ignored, writing to a server that has ended fails in write_all instead of killing
// the test process.
LspClient::LspClient() {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // Were the child to keep its copy of in[1], the server would not see its input end when finish
    // closes the parent's.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    ::execl(lsp_binary(), lsp_binary(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  // Made non-blocking so that the drain loop in finish stops when the pipe is empty instead of
  // waiting.
  err_fd_ = err[0];
  ::fcntl(err_fd_, F_SETFL, O_NONBLOCK);
}

LspClient::~LspClient() {
  // finish sets pid_ to -1 once it has reaped the child, so an ended process is not signalled
  // here.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {in_, out_, err_fd_}) {
    if (fd >= 0) ::close(fd);
  }
}

void LspClient::send_bytes(std::string_view bytes) { write_all(in_, bytes); }

int LspClient::request(const std::string& method, const Json& params) {
  int id = next_id_++;
  send_bytes(framed(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump()));
  return id;
}

void LspClient::notify(const std::string& method, const Json& params) {
  send_bytes(framed(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump()));
}

// False stands for a timeout, the end of output and an error alike.
bool LspClient::read_more(int timeout_ms) {
  pollfd p{out_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return false;
  char chunk[65536];
  ssize_t got = ::read(out_, chunk, sizeof chunk);
  if (got <= 0) return false;
  buffer_.append(chunk, static_cast<std::size_t>(got));
  return true;
}

std::optional<Json> LspClient::next(int timeout_ms) {
  for (;;) {
    std::size_t end = buffer_.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::string header = buffer_.substr(0, end);
      const std::string field = "Content-Length: ";
      // Without a length there is no telling where the next message begins, so the whole buffer
      // counts as stray.
      if (header.rfind(field, 0) != 0) {
        stray_ += buffer_;
        buffer_.clear();
        return std::nullopt;
      }
      std::size_t length = std::stoul(header.substr(field.size()));
      // For a body of {}, end is 17 and the frame 17 + 4 + 2 = 23 bytes; with fewer, the loop
      // reads on.
      if (buffer_.size() >= end + 4 + length) {
        arrived_ = std::chrono::steady_clock::now();
        std::string body = buffer_.substr(end + 4, length);
        buffer_.erase(0, end + 4 + length);
        return Json::parse(body);  // throws, and so fails the test, when the body is not JSON
      }
    }
    // The timeout starts afresh with each read, so a message that comes in pieces may take longer.
    if (!read_more(timeout_ms)) return std::nullopt;
  }
}

Json LspClient::answer(int id) {
  for (;;) {
    std::optional<Json> m = next();
    if (!m) return Json{{"missing", id}};
    // A message with both id and method is the server's own request, whose id may equal ours.
    // Messages already in kept_ are not searched.
    if (m->contains("id") && !m->contains("method") && (*m)["id"] == id) return *m;
    kept_.push_back(*m);
  }
}

std::vector<Json> LspClient::take(const std::string& method) {
  std::vector<Json> found, rest;
  for (Json& m : kept_) (m.value("method", "") == method ? found : rest).push_back(std::move(m));
  kept_ = std::move(rest);
  return found;
}

Json LspClient::diagnostics() {
  std::vector<Json> have = take("textDocument/publishDiagnostics");
  if (!have.empty()) {
    // The oldest is returned and the others go back in their order for later calls.
    for (std::size_t i = 1; i < have.size(); ++i) kept_.push_back(have[i]);
    return have[0]["params"];
  }
  for (;;) {
    std::optional<Json> m = next();
    if (!m) return Json{{"missing", "publishDiagnostics"}};
    if (m->value("method", "") == "textDocument/publishDiagnostics") return (*m)["params"];
    kept_.push_back(*m);
  }
}

Json LspClient::start(bool offer_utf8, const Json& client_info) {
  Json caps = Json::object();
  if (offer_utf8) caps["general"] = {{"positionEncodings", {"utf-8", "utf-16"}}};
  Json params = {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", caps}};
  if (client_info.is_object()) params["clientInfo"] = client_info;
  Json result = call("initialize", params);
  notify("initialized", Json::object());
  return result;
}

Json LspClient::open(const std::string& uri, const std::string& text) {
  notify("textDocument/didOpen",
         {{"textDocument", {{"uri", uri}, {"languageId", "dotmenu"}, {"version", 1}, {"text", text}}}});
  return diagnostics();
}

long LspClient::peak_rss_kib() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    // Must run before finish, which clears pid_; stol skips the blanks and stops at the unit.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

int LspClient::finish(int timeout_ms) {
  if (in_ >= 0) {
    ::close(in_);
    in_ = -1;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    // Asked before standard error is drained, so what the server wrote before it ended is still
    // collected in this pass.
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    char chunk[4096];
    for (ssize_t got; (got = ::read(err_fd_, chunk, sizeof chunk)) > 0;)
      err_.append(chunk, static_cast<std::size_t>(got));
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      return 128 + SIGKILL;
    }
    // Emptying standard output here keeps a server with much left to write from blocking on a full
    // pipe and never ending.
    read_more(10);
    ::usleep(2000);
  }
  pid_ = -1;
  // What is left of standard output: whole messages, or stray bytes.
  while (read_more(0)) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace dotmenu
