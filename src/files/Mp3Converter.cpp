#include "files/Mp3Converter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "files/FileNames.h"

extern char** environ;

namespace brevanto {

std::optional<int> Mp3BitRateFor(const std::string& text) {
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
  return {"lame", "-b", std::to_string(bitRate), "-m", std::string(1, mode), inputName, outputName};
}

void Mp3Converter::FormShow(const std::string& recordFilePath) {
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

namespace {

// Starts the program args[0] (found on PATH) with `args` in `folder` with no shell in between, its standard streams
// on /dev/null (it runs hidden). 0 or the error number.
int Spawn(const std::vector<std::string>& args, const std::string& folder, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}

}  // namespace

bool Mp3Converter::Convert(const std::string& recordFilePath, const std::string& outputFolder, Prompter& prompter) {
  const std::optional<int> bitRate = Mp3BitRateFor(BitRateText);
  if (!bitRate) {
    prompter.Message("'" + BitRateText + "' is not a valid bit rate: enter a whole number of kbit/s.");
    return false;
  }
  const std::string input = FileNameOf(recordFilePath);
  const std::vector<std::string> args =
      Mp3Command(*bitRate, Mp3ModeLetter(ModeText), input, ChangeExtension(input, ".mp3"));
  pid_t pid = 0;
  if (const int err = Spawn(args, outputFolder, pid); err != 0) {
    prompter.Message("Can not start the MP3 encoder \"" + args[0] + "\" in " + outputFolder + ": " +
                     std::strerror(err));
    return false;
  }
  running_.push_back(pid);
  return true;
}

bool Mp3Converter::Busy() {
  std::erase_if(running_, [](pid_t pid) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // -1: no longer our child to wait for (SIGCHLD ignored): not running.
    return r != 0;
  });
  return !running_.empty();
}

}  // namespace brevanto
