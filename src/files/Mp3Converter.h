#pragma once
// Conversion of the last recording to MP3 by the external encoder "lame",
// and the state of the conversion window without any window: the two combo
// box texts, the file label, whether Convert is enabled, whether an encoder
// is still running (the window shows the busy cursor while it is) and how
// it ended, and cancelling one that runs too long.

#include <sys/types.h>
#include <time.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/Prompter.h"

namespace brevanto {

// The bit rates offered, kbit/s; any other number becomes 128.
constexpr std::array<int, 14> Mp3BitRates = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int Mp3DefaultBitRate = 128;

// The channel modes offered, with the encoder's letter for each.
struct Mp3ModeItem {
  const char* Text;
  char Letter;
};
constexpr std::array<Mp3ModeItem, 4> Mp3Modes = {
    {{"stereo", 's'}, {"joint stereo", 'j'}, {"dual channels", 'd'}, {"mono", 'm'}}};

// The bit rate for a bit-rate text: none when the text is not a whole
// number, 128 for a number not offered.
std::optional<int> Mp3BitRateFor(const std::string& text);
// The letter of a mode text, compared exactly (case included); 's' for
// any text that is not one of the items.
char Mp3ModeLetter(const std::string& text);
// The encoder's arguments, program name first: lame -b RATE -m MODE input output.
std::vector<std::string> Mp3Command(int bitRate, char mode, const std::string& inputName,
                                    const std::string& outputName);

// The program `name` as an absolute path from the folders of `searchPath`
// (PATH's form), skipping empty and relative entries: those would name
// folders relative to wherever the program runs, such as the output folder.
// Nothing when no folder holds an executable file of that name.
std::optional<std::string> FindProgram(const std::string& name, const std::string& searchPath);

class Mp3Converter {
 public:
  Mp3Converter() = default;
  // An encoder still running goes on to finish its file, unwatched.
  ~Mp3Converter();
  Mp3Converter(const Mp3Converter&) = delete;
  Mp3Converter& operator=(const Mp3Converter&) = delete;

  // Every showing starts from 128 kbit/s stereo and offers the last
  // recording, if there is one.
  void FormShow(const std::string& recordFilePath);

  std::string BitRateText = "128";
  std::string ModeText = "stereo";
  const std::string& LabelText() const { return labelText_; }
  bool ConvertEnabled() const { return convertEnabled_; }

  // Starts the encoder, found on PATH first, on the recording in
  // `outputFolder` without waiting for it. A bit-rate text that is not a
  // number, or an encoder that is not installed or can not be started, is
  // reported and nothing runs; an MP3 file of that name is replaced only
  // when the user agrees. True when it started. A failure is told through
  // `prompter`; a success shows in LabelText (file, size, time taken).
  bool Convert(const std::string& recordFilePath, const std::string& outputFolder, Prompter& prompter);

  // True while an encoder started here is still running. Finished ones are
  // collected, so none is left behind as a zombie; one that failed is
  // reported with the last lines it wrote on its error output, and the
  // MP3 file it left is removed.
  bool Busy();

  // Ends every encoder still running and removes what it had written, for
  // a conversion that runs too long. False when none was running.
  bool Cancel();

 private:
  struct Encoder {
    pid_t Pid;
    int ErrorOutput;  // a file without a name that holds what it wrote on stderr
    std::string Mp3Path;
    std::optional<struct timespec> Mp3Before;  // the MP3 file's time of change before the run, if it existed
    Prompter* Tell;
    std::chrono::steady_clock::time_point Started;
  };
  void Finished(const Encoder& encoder, int status);
  void Made(const Encoder& encoder);
  void RemoveOutput(const Encoder& encoder);

  std::string labelText_;
  bool convertEnabled_ = false;
  std::vector<Encoder> running_;
};

}  // namespace brevanto
