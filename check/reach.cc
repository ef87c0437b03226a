#include "check/reach.h"

#include <algorithm>
#include <deque>

#include "browser/document.h"
#include "browser/prompt.h"
#include "browser/startup.h"
#include "console/console.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// Takes each reached block from the queue in turn and queues what its steps
// lead to that is new.
class Walker {
 public:
  Walker(const Source& source, Probe& probe) : s_(source), probe_(probe) {}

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
      for (const IndexedCode& child : s_.codes.with_prefix(r.child_prefix)) {
        unsigned char key = static_cast<unsigned char>(child.code.back());
        if (command_key_of(key) != nullptr) continue;
        std::size_t index = index_of(child.feed);
        out_.outline.blocks[at].children.emplace_back(key, index);
      }
    }
    out_.outline.blocks[at].up = r.up;
    if (r.up != UpStep::kCode) return;
    out_.outline.blocks[at].up_code = r.up_code;
    if (std::optional<std::size_t> target = s_.find(r.up_code)) {
      out_.outline.blocks[at].up_target = index_of(*target);
    }
  }

  // The outline index of the block at `feed`, added (and queued) when new.
  std::size_t index_of(std::size_t feed) {
    auto [it, added] = out_.indices.emplace(feed, out_.outline.blocks.size());
    if (added) {
      out_.outline.blocks.push_back({s_.code_at(feed), "", {}, UpStep::kNoUpLine, "", std::nullopt});
      queue_.push_back(feed);
    }
    return it->second;
  }

  // The first line of the block text that holds more than blanks.
  std::string title_of(std::size_t feed, std::size_t shown_end) const {
    std::size_t from = feed + kHeaderBytes;
    const std::string_view text = s_.text;
    while (from < shown_end && from < text.size()) {
      std::size_t end = std::min({text.find('\n', from), shown_end, text.size()});
      std::string_view line = trimmed(text.substr(from, end - from));
      if (!line.empty()) return std::string(line);
      from = end + 1;
    }
    return "";
  }

  const Source& s_;
  Probe& probe_;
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

Reach reach_blocks(const Source& source, Probe& probe) {
  if (!source.top) return {};
  return Walker(source, probe).walk(*source.top);
}

}  // namespace dotmenu
