#include "tools/reach.h"

#include <algorithm>
#include <deque>

#include "browser/document.h"
#include "browser/prompt.h"
#include "browser/startup.h"
#include "console/console.h"
#include "tools/text.h"

namespace dotmenu {

namespace {

// The five bytes after the "." at `start`; they may run past the end marker,
// into the bytes the browser keeps behind the document.
std::string code_at(const DocumentBytes& document, std::size_t start) {
  return std::string(reinterpret_cast<const char*>(document.data()) + start + 1, kCodeBytes);
}

// Takes each reached block from the queue in turn and queues what its steps
// lead to that is new.
class Walker {
 public:
  Walker(const DocumentBytes& document, std::string_view text, Probe& probe, const CodeIndex& codes)
      : document_(document), text_(text), probe_(probe), codes_(codes) {}

  Reach walk(std::size_t top) {
    index_of(top);
    while (!queue_.empty()) {
      std::size_t feed = queue_.front();
      queue_.pop_front();
      visit(feed);
    }
    return std::move(out_);
  }

 private:
  void visit(std::size_t feed) {
    const BlockRun& r = probe_.run(feed);
    std::size_t at = out_.indices[feed];
    out_.outline.blocks[at].title = title_of(feed, r.shown_end);
    if (r.has_stem) {
      codes_.for_each_child(r.child_prefix, [&](unsigned char key, std::size_t child) {
        if (command_key_of(key) != nullptr) return;
        std::size_t index = index_of(child);
        out_.outline.blocks[at].children.emplace_back(key, index);
      });
    }
    out_.outline.blocks[at].up = r.up;
    if (r.up != UpStep::kCode) return;
    out_.outline.blocks[at].up_code = r.up_code;
    if (std::optional<std::size_t> target = probe_.find(r.up_code)) {
      out_.outline.blocks[at].up_target = index_of(*target);
    }
  }

  // The outline index of the block at `feed`, added (and queued) when new.
  std::size_t index_of(std::size_t feed) {
    auto [it, added] = out_.indices.emplace(feed, out_.outline.blocks.size());
    if (added) {
      out_.outline.blocks.push_back({code_at(document_, feed + 1), "", {}, UpStep::kNoUpLine, "", std::nullopt});
      queue_.push_back(feed);
    }
    return it->second;
  }

  // The first line of the block text that holds more than blanks.
  std::string title_of(std::size_t feed, std::size_t shown_end) const {
    std::size_t from = feed + kHeaderBytes;
    while (from < shown_end && from < text_.size()) {
      std::size_t end = std::min({text_.find('\n', from), shown_end, text_.size()});
      std::string_view line = trimmed(text_.substr(from, end - from));
      if (!line.empty()) return std::string(line);
      from = end + 1;
    }
    return "";
  }

  const DocumentBytes& document_;
  std::string_view text_;
  Probe& probe_;
  const CodeIndex& codes_;
  std::deque<std::size_t> queue_;  // reached blocks whose steps are not taken yet
  Reach out_;
};

}  // namespace

const CommandKey* command_key_of(unsigned char key) {
  for (const CommandKey& c : kCommandKeys) {
    if (c.key == key) return &c;
  }
  return nullptr;
}

CodeIndex::CodeIndex(const DocumentBytes& document, const Structure& structure, Probe& probe) {
  for (const DotLine& d : structure.dots) {
    if (d.start == 0) continue;
    std::string code = code_at(document, d.start);
    if (std::optional<std::size_t> found = probe.find(code)) codes_.emplace(code, *found);
  }
}

Reach reach_blocks(std::optional<std::size_t> top, const DocumentBytes& document, std::string_view text, Probe& probe,
                   const CodeIndex& codes) {
  if (!top) return {};
  return Walker(document, text, probe, codes).walk(*top);
}

}  // namespace dotmenu
