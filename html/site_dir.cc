#include "html/site_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dotmenu {

namespace {

std::string reason() { return std::strerror(errno); }

bool is_empty_directory(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  bool empty = true;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  closedir(d);
  return empty;
}

// The directory that holds `dir`, and the last part of its name.
std::pair<std::string, std::string> split_path(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return {".", dir};
  return {slash == 0 ? "/" : dir.substr(0, slash), dir.substr(slash + 1)};
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::string write_file(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return path + ": " + reason();
  bool ok = write_all(fd, bytes);
  std::string why = ok ? "" : path + ": " + reason();
  if (close(fd) != 0 && ok) why = path + ": " + reason();
  return why;
}

void remove_tree(const std::string& tmp, const std::vector<SiteFile>& files) {
  for (const SiteFile& f : files) unlink((tmp + "/" + f.first).c_str());
  rmdir(tmp.c_str());
}

}  // namespace

std::string check_target(const std::string& dir) {
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) {
    return errno == ENOENT ? "" : dir + ": " + reason();
  }
  if (!S_ISDIR(st.st_mode) || !is_empty_directory(dir)) return dir + ": exists and is not an empty directory";
  return "";
}

std::string write_site(const std::string& dir, const std::vector<SiteFile>& files) {
  auto [parent, base] = split_path(dir);
  std::string pattern = parent + "/." + base + ".tmp-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return parent + ": " + reason();
  const std::string& tmp = pattern;
  // mkdtemp makes the directory for its owner alone; a site is for everyone
  // the umask lets read it.
  mode_t mask = umask(0);
  umask(mask);
  std::string why;
  if (chmod(tmp.c_str(), 0777 & ~mask) != 0) why = tmp + ": " + reason();
  for (std::size_t i = 0; i < files.size() && why.empty(); ++i)
    why = write_file(tmp + "/" + files[i].first, files[i].second);
  if (why.empty() && rename(tmp.c_str(), dir.c_str()) != 0) why = dir + ": " + reason();
  if (!why.empty()) remove_tree(tmp, files);
  return why;
}

}  // namespace dotmenu
