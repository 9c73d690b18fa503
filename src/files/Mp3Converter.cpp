/*
 * Turns the last recording into an MP3 file by running the external lame encoder in the
 * background, and keeps the texts the conversion window shows. Convert checks the bit-rate text,
 * finds lame on PATH and asks before replacing an existing MP3 file. It then spawns lame in the
 * output folder, with its error output going to an unnamed temporary file, and adds it to
 * running_. Busy must be called from time to time: it collects encoders that have ended and hands
 * each to Finished. Finished either writes the size and time into the label through Made, or
 * reports the failure and removes what that run wrote. Cancel kills and collects every running
 * encoder at once.
 */
#include "files/Mp3Converter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files/FileNames.h"

// The parent's environment, passed unchanged to the encoder.
extern char** environ;

namespace brevanto {

std::optional<int> Mp3BitRateFor(const std::string& text) {
  // Spaces and tabs around the number are ignored, one leading plus is allowed, and the rest must
  // parse whole. Example: " +192 " gives 192, "100" and "-64" give 128, while "12.5" or a blank
  // text gives nothing because parsing stops before the end.
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  if (*begin == '+') ++begin;
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  const bool offered = std::find(Mp3BitRates.begin(), Mp3BitRates.end(), value) != Mp3BitRates.end();
  return offered ? static_cast<int>(value) : Mp3DefaultBitRate;
}

char Mp3ModeLetter(const std::string& text) {
  for (const Mp3ModeItem& item : Mp3Modes) {
    if (text == item.Text) return item.Letter;
  }
  return 's';
}

std::vector<std::string> Mp3Command(int bitRate, char mode, const std::string& inputName,
                                    const std::string& outputName) {
  // Input and output are bare file names; they are found inside the output folder because Spawn
  // changes into it first.
  return {"lame", "-b", std::to_string(bitRate), "-m", std::string(1, mode), inputName, outputName};
}

void Mp3Converter::FormShow(const std::string& recordFilePath) {
  // The texts are reset on every showing, so choices from an earlier showing are not kept. With no
  // recording the label is empty and Convert stays disabled.
  BitRateText = std::to_string(Mp3DefaultBitRate);
  ModeText = Mp3Modes[0].Text;
  convertEnabled_ = !recordFilePath.empty();
  if (!convertEnabled_) {
    labelText_.clear();
    return;
  }
  const std::string input = FileNameOf(recordFilePath);
  labelText_ = input + " to " + ChangeExtension(input, ".mp3");
}

std::optional<std::string> FindProgram(const std::string& name, const std::string& searchPath) {
  size_t start = 0;
  // Each colon-separated entry is taken in turn, including an empty last one after a trailing
  // colon; the loop ends once start passes the end. Example: "/usr/bin::bin" yields "/usr/bin", ""
  // and "bin", and only /usr/bin is searched.
  while (start <= searchPath.size()) {
    const size_t colon = std::min(searchPath.find(':', start), searchPath.size());
    const std::string folder = searchPath.substr(start, colon - start);
    start = colon + 1;
    if (!folder.starts_with('/')) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    // The path must be a regular file the process may execute, so a folder or a non-executable
    // file of that name is passed over and the search goes on.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

namespace {

// How many of the encoder's last error lines a failure shows.
constexpr size_t ShownErrorLines = 2;

// A file for the encoder's error output that no one else sees and that
// goes away with its descriptor; -1 when none could be made.
int AnonymousFile() {
  std::error_code error;
  const std::string folder = std::filesystem::temp_directory_path(error).string();
  // With O_TMPFILE the file has no name in the folder and vanishes on its last close. When the
  // temporary-folder lookup fails, its result is empty and /tmp is used. If open fails the result
  // is -1, and Spawn then sends the error output to /dev/null.
  const int fd = ::open(folder.empty() ? "/tmp" : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  return fd;
}

// Starts `program` with `args` in `folder` with no shell in between, its
// input and output on /dev/null (it runs hidden) and its error output into
// `errorOutput`. 0 or the error number.
int Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& folder, int errorOutput,
          pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child changes into the output folder before it runs, and that is where the relative input
  // and output names are looked up.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errorOutput >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errorOutput, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> argv;
  // posix_spawn takes non-const pointers; the strings in args outlive the call, and argv ends with
  // the null entry that exec requires.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // posix_spawn returns the error number itself rather than setting errno, which is why Convert
  // passes the result to strerror.
  const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}

// The last non-empty lines of what `fd` holds, joined by " / "; the
// encoder's progress lines end in carriage returns, so those end lines too.
std::string LastLines(int fd) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    // pread reads from offset 0 regardless of the shared file offset, which the encoder's writes
    // have moved to the end.
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
    // Past 64 KiB only the last 32 KiB are kept, which bounds memory for a long error log.
    if (text.size() > (1 << 16)) text.erase(0, text.size() - (1 << 15));  // only the end matters
  }
  std::vector<std::string> lines;
  size_t start = 0;
  // Both CR and LF end a line, and blank lines are dropped. So "a CR b CR LF c LF" gives a, b and
  // c, and with two lines shown the result is "b / c".
  for (size_t end; (end = text.find_first_of("\r\n", start)) != std::string::npos || start < text.size();
       start = end + 1) {
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
  }
  std::string last;
  for (size_t i = lines.size() > ShownErrorLines ? lines.size() - ShownErrorLines : 0; i < lines.size(); ++i) {
    last += (last.empty() ? "" : " / ") + lines[i];
  }
  return last;
}

std::optional<struct timespec> ChangeTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // It is the modification time that RemoveOutput compares before and after a run.
  return st.st_mtim;
}

}  // namespace

Mp3Converter::~Mp3Converter() {
  // Encoders still running are neither killed nor waited for; only their error-output descriptors
  // are closed.
  for (const Encoder& encoder : running_) {
    if (encoder.ErrorOutput >= 0) ::close(encoder.ErrorOutput);
  }
}

bool Mp3Converter::Convert(const std::string& recordFilePath, const std::string& outputFolder, Prompter& prompter) {
  // No value means the text is not a whole number. A number that is not offered has already become
  // 128 and is accepted.
  const std::optional<int> bitRate = Mp3BitRateFor(BitRateText);
  if (!bitRate) {
    prompter.Message("'" + BitRateText + "' is not a valid bit rate: enter a whole number of kbit/s.");
    return false;
  }
  const std::string input = FileNameOf(recordFilePath);
  const std::string output = ChangeExtension(input, ".mp3");
  const std::vector<std::string> args = Mp3Command(*bitRate, Mp3ModeLetter(ModeText), input, output);
  const char* searchPath = std::getenv("PATH");
  // An unset PATH becomes an empty search path, so nothing is found and the not-installed message
  // is shown.
  const std::optional<std::string> program = FindProgram(args[0], searchPath ? searchPath : "");
  if (!program) {
    prompter.Message("Can not start the MP3 encoder \"" + args[0] +
                     "\": it is not installed (not found on PATH); install the lame package.");
    return false;
  }
  const std::string mp3Path = outputFolder + "/" + output;
  std::error_code error;
  if (std::filesystem::exists(mp3Path, error) &&
      !prompter.Confirm(output + " already exists in " + outputFolder + ".\nReplace it?")) {
    return false;
  }
  Encoder encoder{0, AnonymousFile(), mp3Path, {}, &prompter, std::chrono::steady_clock::now()};
  // Taken before spawning so that RemoveOutput can tell a file this run wrote from an older one it
  // never touched.
  encoder.Mp3Before = ChangeTime(encoder.Mp3Path);
  if (const int err = Spawn(*program, args, outputFolder, encoder.ErrorOutput, encoder.Pid); err != 0) {
    if (encoder.ErrorOutput >= 0) ::close(encoder.ErrorOutput);
    prompter.Message("Can not start the MP3 encoder \"" + *program + "\" in " + outputFolder + ": " +
                     std::strerror(err));
    return false;
  }
  // The encoder keeps a pointer to prompter, which must still exist when Busy later reports on it.
  running_.push_back(encoder);
  labelText_ = input + " to " + output + ": converting...";
  return true;
}

bool Mp3Converter::Busy() {
  std::erase_if(running_, [this](const Encoder& encoder) {
    int status = 0;
    // WNOHANG keeps the call from blocking: 0 means the encoder is still running, and it stays in
    // the list.
    const pid_t r = ::waitpid(encoder.Pid, &status, WNOHANG);
    if (r == 0) return false;
    // -1: no longer our child to wait for (SIGCHLD ignored): its end is unknown.
    if (r > 0) Finished(encoder, status);
    // The descriptor is closed only after Finished has read its last lines.
    if (encoder.ErrorOutput >= 0) ::close(encoder.ErrorOutput);
    return true;
  });
  return !running_.empty();
}

void Mp3Converter::Made(const Encoder& encoder) {
  // The time is taken when Busy notices the end, so it includes any delay before Busy was called.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - encoder.Started).count();
  std::error_code error;
  const auto bytes = std::filesystem::file_size(encoder.Mp3Path, error);
  char size[32];
  if (error) {
    std::snprintf(size, sizeof size, "size unknown");
  } else if (bytes >= 1000000) {
    std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(bytes) / 1e6);
  } else {
    std::snprintf(size, sizeof size, "%.0f kB", std::ceil(static_cast<double>(bytes) / 1e3));
  }
  char time[32];
  std::snprintf(time, sizeof time, "%.1f s", seconds);
  labelText_ = "Made " + FileNameOf(encoder.Mp3Path) + ", " + size + ", in " + time;
}

void Mp3Converter::Finished(const Encoder& encoder, int status) {
  // Only a normal exit with status 0 counts as success; any other exit status or a signal is a
  // failure.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Made(encoder);
  labelText_.clear();
  const std::string how = WIFEXITED(status) ? "failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                                            : "was ended by signal " + std::to_string(WTERMSIG(status));
  // Read before RemoveOutput runs and before Busy closes the descriptor.
  const std::string said = encoder.ErrorOutput >= 0 ? LastLines(encoder.ErrorOutput) : "";
  RemoveOutput(encoder);
  encoder.Tell->Message("The MP3 encoder " + how + (said.empty() ? "" : ": " + said) + ". " +
                        FileNameOf(encoder.Mp3Path) + " was not made.");
}

// Only what this run wrote: an MP3 file from an earlier run that this one
// never touched stays.
void Mp3Converter::RemoveOutput(const Encoder& encoder) {
  const std::optional<struct timespec> now = ChangeTime(encoder.Mp3Path);
  if (!now) return;
  // A file absent before the run counts as touched; an existing one counts only if its
  // modification time changed, down to the nanosecond.
  const bool touched =
      !encoder.Mp3Before || now->tv_sec != encoder.Mp3Before->tv_sec || now->tv_nsec != encoder.Mp3Before->tv_nsec;
  if (touched) ::unlink(encoder.Mp3Path.c_str());
}

bool Mp3Converter::Cancel() {
  if (running_.empty()) return false;
  // Each encoder is killed with SIGKILL, which it cannot catch, then waited for so no zombie is
  // left, and only then is its partial output removed.
  for (const Encoder& encoder : running_) {
    ::kill(encoder.Pid, SIGKILL);
    ::waitpid(encoder.Pid, nullptr, 0);
    RemoveOutput(encoder);
    if (encoder.ErrorOutput >= 0) ::close(encoder.ErrorOutput);
  }
  running_.clear();
  labelText_ = "Conversion cancelled";
  return true;
}

}  // namespace brevanto
