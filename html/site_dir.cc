#include "html/site_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace dotmenu {

namespace {

// The first line of a marker: what made the site, and that the lines after
// it are the files `--replace` removes.
constexpr char kMarkerFirstLine[] = "dotmenu-html site; the files it wrote:";
// The folder beside the target: its name has the same length whatever the
// target's, so that any name the system takes for the target works.
constexpr char kFolderPattern[] = ".dotmenu-html-XXXXXX";
// A marker longer than this is no marker this program wrote.
constexpr std::size_t kMarkerLimit = 64u << 20;
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_end_signal = 0;

std::string reason() { return std::strerror(errno); }

// The directory that holds `dir`.
std::string parent_of(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : dir.substr(0, slash);
}

bool write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    if (put == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// A name a site may list: one file at its root, not the marker.
bool page_shaped(std::string_view name) {
  return !name.empty() && name != kMarkerName && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The bytes of the regular file `name` in the directory `dir_fd`; false when it is none or too long.
bool read_marker(int dir_fd, std::string& bytes) {
  int fd = openat(dir_fd, kMarkerName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMarkerLimit;
  char buf[65536];
  while (ok) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    bytes.append(buf, static_cast<std::size_t>(got));
    ok = bytes.size() <= kMarkerLimit;
  }
  close(fd);
  return ok;
}

// The names a marker lists, or false when it is not one this program wrote.
bool marker_names(std::string_view bytes, std::set<std::string>& names) {
  std::string_view first = kMarkerFirstLine;
  if (!bytes.starts_with(first) || bytes.size() == first.size() || bytes[first.size()] != '\n') return false;
  bytes.remove_prefix(first.size() + 1);
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return false;
    std::string_view name = bytes.substr(0, end);
    if (!page_shaped(name) || !names.emplace(name).second) return false;
    bytes.remove_prefix(end + 1);
  }
  return true;
}

// Calls `each` with every entry of the directory `dir_fd` but "." and "..";
// false when it cannot be read.
template <typename Each>
bool for_each_entry(int dir_fd, Each each) {
  int fd = dup(dir_fd);
  if (fd < 0) return false;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    close(fd);
    return false;
  }
  rewinddir(d);
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) each(e->d_name);
  }
  closedir(d);
  return true;
}

bool is_regular(int dir_fd, const char* name) {
  struct stat st;
  return fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// What a directory holds, as --replace sees it.
struct Found {
  bool marker = false;                 // a marker this program wrote
  std::set<std::string> names;         // the files it lists
  std::vector<std::string> strangers;  // the entries it does not list, or that are no regular files
  std::size_t missing = 0;             // listed files that are gone
};

// Reads the marker of the directory `dir_fd` and holds each entry against it.
bool look_into(int dir_fd, Found& found) {
  std::string marker;
  found.marker = read_marker(dir_fd, marker) && marker_names(marker, found.names);
  std::size_t seen = 0;
  bool read = for_each_entry(dir_fd, [&](const char* name) {
    if (found.marker && std::strcmp(name, kMarkerName) == 0) return;
    if (found.marker && found.names.contains(name) && is_regular(dir_fd, name)) {
      ++seen;
    } else {
      found.strangers.push_back(name);
    }
  });
  std::sort(found.strangers.begin(), found.strangers.end());
  found.missing = found.names.size() - seen;
  return read;
}

// Why a directory that is not empty cannot take the site.
std::string refusal(const std::string& shown, bool replace, const Found& found, std::string (*show)(std::string_view)) {
  if (!replace)
    return shown + ": exists and is not an empty directory (a site made by dotmenu-html? --replace rebuilds it)";
  if (!found.marker) {
    return shown + ": holds no site that dotmenu-html made (no " + kMarkerName +
           " that it wrote): --replace rebuilds only such a site";
  }
  std::string names;
  for (const std::string& name : found.strangers) names += (names.empty() ? "" : ", ") + show(name);
  if (names.empty()) return shown + ": the site lacks files its " + std::string(kMarkerName) + " lists";
  return shown + ": holds what the site did not write: " + names +
         " (--replace removes only the site's files; move these out first)";
}

// Whether `path`, a directory, is the root of a mount: a rename cannot move it.
bool is_mount_point(const std::string& path, const struct stat& st) {
  struct statx sx;
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) == 0 &&
      (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  struct stat parent;
  return stat((path + "/..").c_str(), &parent) == 0 && parent.st_dev != st.st_dev;
}

bool is_folder_name(const char* name) {
  std::string_view n = name;
  std::string_view pattern = kFolderPattern;
  return n.size() == pattern.size() && n.starts_with(pattern.substr(0, pattern.size() - 6));
}

class HeldSignals {
 public:
  HeldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

extern "C" void note_end_signal(int signal) { g_end_signal = signal; }

}  // namespace

SiteDir::~SiteDir() { abandon(); }

std::string SiteDir::open(const std::string& dir, bool replace, std::string (*show)(std::string_view)) {
  dir_ = dir;
  show_ = show;
  shown_ = show(dir);
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return shown_ + ": " + reason();
  } else if (std::string why = check_existing(st, replace); !why.empty()) {
    return why;
  }
  note_left_behind();
  return make_folder(st);
}

// DIR exists: it must be an empty directory, or with --replace a site of
// this program, and not a mount point, which no rename can replace.
std::string SiteDir::check_existing(const struct stat& st, bool replace) {
  if (!S_ISDIR(st.st_mode)) return shown_ + ": exists and is not a directory";
  dir_exists_ = true;
  int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return shown_ + ": " + reason();
  Found found;
  bool readable = look_into(fd, found);
  close(fd);
  if (!readable) return shown_ + ": " + reason();
  bool empty = found.strangers.empty() && found.names.size() == found.missing && !found.marker;
  if (!empty && (!replace || !found.strangers.empty() || found.missing != 0 || !found.marker)) {
    return refusal(shown_, replace, found, show_);
  }
  if (is_mount_point(dir_, st)) {
    return shown_ +
           ": is a mount point, which cannot be renamed: the site is built beside it and renamed into "
           "place, so that it never holds half a site; give a folder inside it instead, such as " +
           show_(dir_ + "/site");
  }
  replacing_ = !empty;
  old_names_ = std::move(found.names);
  return "";
}

// The folders of builds that did not finish, beside DIR: a build holds a
// lock on its own folder while it runs, so one that nobody holds was left
// by a build that was killed. They are named, never removed.
void SiteDir::note_left_behind() {
  std::string parent = parent_of(dir_);
  int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  for_each_entry(fd, [&](const char* name) {
    if (!is_folder_name(name)) return;
    int folder = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    if (flock(folder, LOCK_EX | LOCK_NB) == 0) left_behind_.push_back(show_(parent + "/" + name));
    close(folder);
  });
  close(fd);
  std::sort(left_behind_.begin(), left_behind_.end());
}

std::string SiteDir::make_folder(const struct stat& st) {
  // An existing directory keeps its permission bits; a new one has those the umask leaves.
  mode_t mode = st.st_mode & 07777;
  if (!dir_exists_) {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0777 & ~mask;
  }
  std::string parent = parent_of(dir_);
  std::string folder = parent + "/" + kFolderPattern;
  if (mkdtemp(folder.data()) == nullptr) {
    int error = errno;
    std::string why = shown_ + ": " + std::strerror(error);
    if (error != EACCES && error != EPERM && error != EROFS) return why;
    why += " in " + show_(parent) + ": the site is built in a new folder beside " + shown_ +
           " and renamed into place, so that it never holds half a site";
    if (error == EROFS) return why;
    return why + "; make " + show_(parent) + " writable, or give a folder that can be made inside " + shown_ +
           ", such as " + show_(dir_ + "/site");
  }
  tmp_ = folder;
  lock_ = ::open(tmp_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock_ >= 0) flock(lock_, LOCK_EX | LOCK_NB);
  if (chmod(tmp_.c_str(), mode) != 0) {
    std::string why = shown_ + ": " + reason();
    abandon();
    return why;
  }
  return "";
}

std::string SiteDir::add(const std::string& name, std::string_view bytes) {
  std::string path = tmp_ + "/" + name;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return shown_ + ": " + reason();
  written_.push_back(name);
  bool ok = write_all(fd, bytes);
  std::string why = ok ? "" : shown_ + ": " + reason();
  if (close(fd) != 0 && ok) why = shown_ + ": " + reason();
  return why;
}

std::string SiteDir::finish(std::string* notice) {
  std::string marker = std::string(kMarkerFirstLine) + "\n";
  for (const std::string& name : written_) marker += name + "\n";
  if (std::string why = add(kMarkerName, marker); !why.empty()) return why;
  // Until the old site is gone, a signal waits: DIR holds one site or the
  // other whenever it comes.
  HeldSignals held;
  if (!replacing_) {
    if (rename(tmp_.c_str(), dir_.c_str()) != 0) {
      return errno == ENOTEMPTY || errno == EEXIST ? shown_ + ": exists and is not an empty directory"
                                                   : shown_ + ": " + reason();
    }
    tmp_.clear();
    return "";
  }
  std::string old_dir = tmp_;
  if (renameat2(AT_FDCWD, tmp_.c_str(), AT_FDCWD, dir_.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return shown_ + ": " + reason();
    // Without an exchange: the old site moves aside, then the new one in.
    old_dir = parent_of(dir_) + "/" + kFolderPattern;
    if (mkdtemp(old_dir.data()) == nullptr) return shown_ + ": " + reason();
    if (rename(dir_.c_str(), old_dir.c_str()) != 0) {
      std::string why = shown_ + ": " + reason();
      rmdir(old_dir.c_str());
      return why;
    }
    if (rename(tmp_.c_str(), dir_.c_str()) != 0) {
      std::string why = shown_ + ": " + reason();
      rename(old_dir.c_str(), dir_.c_str());
      return why;
    }
  }
  tmp_.clear();
  *notice = remove_old_site(old_dir);
  return "";
}

// Removes, through a descriptor of the old site's folder, exactly the files
// its marker listed, then the marker and the folder; whatever else is found
// there stays, and the words returned say where.
std::string SiteDir::remove_old_site(const std::string& old_dir) {
  int fd = ::open(old_dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "the old site is left in " + show_(old_dir) + ": " + reason();
  for (const std::string& name : old_names_) {
    if (is_regular(fd, name.c_str())) unlinkat(fd, name.c_str(), 0);
  }
  if (is_regular(fd, kMarkerName)) unlinkat(fd, kMarkerName, 0);
  std::size_t left = 0;
  for_each_entry(fd, [&](const char*) { ++left; });
  close(fd);
  if (left == 0 && rmdir(old_dir.c_str()) == 0) return "";
  return "the old site's folder is left as " + show_(old_dir) + ": it holds " + std::to_string(left) +
         (left == 1 ? " file" : " files") + " the old site did not list";
}

void SiteDir::abandon() {
  if (!tmp_.empty()) {
    for (const std::string& name : written_) unlink((tmp_ + "/" + name).c_str());
    rmdir(tmp_.c_str());
    tmp_.clear();
  }
  release_lock();
}

void SiteDir::release_lock() {
  if (lock_ >= 0) close(lock_);
  lock_ = -1;
}

void hold_end_signals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = note_end_signal;
  sigemptyset(&sa.sa_mask);
  for (int s : kEndSignals) sigaction(s, &sa, nullptr);
}

int end_signal() { return g_end_signal; }

void end_by_signal(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace dotmenu
