// Runs the built dotmenu as a user's shell would, with keys piped into its
// standard input, and collects every byte it writes and its exit status.
#ifndef DOTMENU_TESTS_SUPPORT_BINARY_RUN_H_
#define DOTMENU_TESTS_SUPPORT_BINARY_RUN_H_

#include <string>
#include <vector>

namespace dotmenu {

/// True when the program under test is the Windows build run through wine.
/// The cases that only POSIX has (FIFOs, devices, names that are not UTF-8)
/// are left out there.
#ifdef DOTMENU_WINDOWS_PROGRAM
inline constexpr bool kWindowsProgram = true;
#else
inline constexpr bool kWindowsProgram = false;
#endif

/// What one run of a program left behind.
struct ProcessResult {
  std::string out;    ///< everything written to standard output
  std::string err;    ///< everything written to standard error
  int status = -1;    ///< the exit status, or 128 + the signal that ended it
  bool timed_out = false;  ///< it had to be killed after the time limit
  double cpu_seconds = 0;  ///< the processor time it used, user and system, which a busy machine does not stretch
};

/// Runs `program` with `args` (argument 0 included) in directory `cwd`
/// (empty: the current one), feeding `input` to its standard input and then
/// closing it. Kills it after `timeout_ms`.
ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, const std::string& cwd = "", int timeout_ms = 10000);

/// True for an end this program never gives itself: killed by SIGKILL
/// (other than by the time limit), or a status other than 0 and 2 with
/// nothing written at all. Under wine such a run is wine's own failure, and
/// run_dotmenu makes it once more.
bool ends_as_the_program_never_does(const ProcessResult& r);

/// True for an end that is wine's own failure after the program has run:
/// wine's process killed by SIGSEGV, or wine's client reporting an error on
/// standard error. run_dotmenu makes such a run once more under wine.
bool wine_failed_in_its_end(const ProcessResult& r);

/// The path of the built dotmenu.
const char* dotmenu_binary();

/// Runs the built dotmenu with the words `args` after the program name.
/// Under wine a run that ends as the program never does is made once more.
ProcessResult run_dotmenu(const std::vector<std::string>& args, const std::string& keys,
                          const std::string& cwd = "");

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_BINARY_RUN_H_
