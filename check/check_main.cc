// dotmenu-check on POSIX: the arguments as they come, and the loader's errno
// as it stands.
#include <csignal>
#include <string>
#include <vector>

#include "check/check_run.h"

namespace {

int errno_as_it_stands(dotmenu::LoadError /*e*/, int error) { return error; }

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the file size limit is a write error, EFBIG
  return dotmenu::run_check(std::vector<std::string>(argv, argv + argc), errno_as_it_stands);
}
