/*
 * Tests the MP3 conversion window: how the bit rate and mode texts turn into the encoder's command
 * line, what FormShow resets, and Convert, which looks for a program named lame and starts it in
 * the output folder, telling the user through the prompter. Small shell scripts stand in for the
 * encoder: PathPrefix puts their folder on PATH. Convert returns while the encoder still runs, so
 * the tests poll Busy with WaitUntil. The last test needs a real lame and also uses it to decode
 * the result.
 */
#include "files/Mp3Converter.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "engine/Clock.h"
#include "files/Recorder.h"

// posix_spawnp in RunToEnd passes this on, so the child sees the test's current PATH.
extern char** environ;

namespace brevanto {
namespace {

using test::ReadFile;
using test::ScriptedPrompter;
using test::TempDir;
using test::U16At;
using test::U32At;
using test::WriteFile;

TEST(Mp3Settings, BitRateText) {
  // Blanks around the number are accepted. A whole number other than the rates listed, such as
  // 100, 0 or -64, becomes 128. Text that is not a whole number gives no rate.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"100", 128}, {"320", 320},          {"32", 32},         {"128", 128},           {" 192 ", 192}, {"0", 128},
      {"-64", 128}, {"abc", std::nullopt}, {"", std::nullopt}, {"12.5", std::nullopt},
  };
  for (const auto& [text, rate] : cases) EXPECT_EQ(Mp3BitRateFor(text), rate) << '"' << text << '"';
}

TEST(Mp3Settings, ModeTextComparedExactly) {
  // Only the four exact texts give their own letters; any other text, even one differing only in
  // case, gives 's'.
  const std::pair<const char*, char> cases[] = {
      {"stereo", 's'}, {"joint stereo", 'j'}, {"dual channels", 'd'}, {"mono", 'm'}, {"Mono", 's'}, {"", 's'},
  };
  for (const auto& [text, letter] : cases) EXPECT_EQ(Mp3ModeLetter(text), letter) << text;
}

TEST(Mp3Settings, CommandLine) {
  EXPECT_EQ(Mp3Command(192, 'j', "record012.wav", "record012.mp3"),
            (std::vector<std::string>{"lame", "-b", "192", "-m", "j", "record012.wav", "record012.mp3"}));
}

// FormShow puts back 128 and stereo on every call, so choices made before the window is shown
// again are lost; an empty path leaves no label and no conversion.
TEST(Mp3Window, EveryShowingStartsFrom128Stereo) {
  Mp3Converter window;
  window.FormShow("/music/record004.wav");
  window.BitRateText = "256";
  window.ModeText = "mono";
  window.FormShow("/music/record004.wav");
  EXPECT_EQ(window.BitRateText, "128");
  EXPECT_EQ(window.ModeText, "stereo");
  EXPECT_EQ(window.LabelText(), "record004.wav to record004.mp3");
  EXPECT_TRUE(window.ConvertEnabled());

  window.FormShow("");
  EXPECT_EQ(window.LabelText(), "");
  EXPECT_FALSE(window.ConvertEnabled());
}

// Puts a folder of our own first on PATH for one test.
class PathPrefix {
 public:
  // The old PATH is saved as text, with an unset PATH saved as empty, and the destructor puts it
  // back; with only set, the folder becomes the whole PATH.
  explicit PathPrefix(const std::string& folder, bool only = false) : saved_(getenv("PATH") ? getenv("PATH") : "") {
    setenv("PATH", (only ? folder : folder + ":" + saved_).c_str(), 1);
  }
  ~PathPrefix() { setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

// Polls done every 10 ms and gives up with false after 30 s, which leaves a slow machine time to
// start and end a shell script.
template <typename Pred>
bool WaitUntil(Pred done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(Mp3Convert, BadBitRateOrMissingEncoderIsReportedAndNothingRuns) {
  TempDir dir;
  ScriptedPrompter prompter;
  Mp3Converter window;
  window.FormShow(dir / "record001.wav");
  // A bit rate that is not a number stops Convert before anything runs, and the message quotes the
  // text.
  window.BitRateText = "fast";
  EXPECT_FALSE(window.Convert(dir / "record001.wav", dir.Path(), prompter));
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_NE(prompter.Messages[0].find("'fast'"), std::string::npos);

  window.BitRateText = "128";
  {
    // PATH holds only the empty temporary folder, so no encoder can be found and the message names
    // the program.
    PathPrefix nothing(dir.Path(), true);
    EXPECT_FALSE(window.Convert(dir / "record001.wav", dir.Path(), prompter));
  }
  ASSERT_EQ(prompter.Messages.size(), 2u);
  EXPECT_NE(prompter.Messages[1].find("\"lame\""), std::string::npos) << prompter.Messages[1];
  EXPECT_FALSE(window.Busy());
}

// A stand-in encoder that notes its arguments and folder and runs until told to end.
TEST(Mp3Convert, EncoderGetsPlainArgumentsInTheOutputFolderAndBusyFollowsIt) {
  TempDir bin, music;
  // The script notes its working folder and its arguments beside itself, then waits for a release
  // file, so Busy can be seen while it runs.
  const std::string script = bin / "lame";
  WriteFile(script,
            "#!/bin/sh\n"
            "pwd > \"$(dirname \"$0\")/cwd\"\n"
            // Renamed into place: the test reads the file as soon as it exists.
            "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.part\"\n"
            "mv \"$(dirname \"$0\")/args.part\" \"$(dirname \"$0\")/args\"\n"
            "while [ ! -e \"$(dirname \"$0\")/release\" ]; do sleep 0.01; done\n");
  chmod(script.c_str(), 0755);
  PathPrefix path(bin.Path());
  ScriptedPrompter prompter;
  Mp3Converter window;
  // A name with a space and a semicolon must reach the encoder as one argument; run as a command,
  // it would make pwned.wav, which the test checks is absent.
  const std::string odd = "record 1;touch pwned.wav";
  window.FormShow(music / odd);
  window.BitRateText = "192";
  window.ModeText = "joint stereo";

  ASSERT_TRUE(window.Convert(music / odd, music.Path(), prompter));
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(bin / "args"); }));
  EXPECT_TRUE(window.Busy());
  EXPECT_EQ(ReadFile(bin / "args"), "-b\n192\n-m\nj\n" + odd + "\nrecord 1;touch pwned.mp3\n");
  EXPECT_EQ(ReadFile(bin / "cwd"), music.Path() + "\n");

  WriteFile(bin / "release", "");
  EXPECT_TRUE(WaitUntil([&] { return !window.Busy(); }));
  EXPECT_FALSE(std::filesystem::exists(music / "pwned.wav"));
  EXPECT_TRUE(prompter.Messages.empty());
}

// Writes a stand-in encoder `body` as the program "lame" in `folder`.
void WriteEncoder(const std::string& folder, const std::string& body) {
  WriteFile(folder + "/lame", "#!/bin/sh\n" + body);
  chmod((folder + "/lame").c_str(), 0755);
}

TEST(Mp3Convert, SaysWhatItMadeAndAsksBeforeReplacingAnMp3) {
  TempDir bin, music;
  // Writes 1500 zero digits to the sixth argument, the output path after -b, 128, -m, s and the
  // input; the label reports this as 2 kB.
  WriteEncoder(bin.Path(), "printf '%01500d' 0 > \"$6\"\n");
  PathPrefix path(bin.Path());
  ScriptedPrompter prompter;
  Mp3Converter window;
  window.FormShow(music / "take.wav");
  ASSERT_TRUE(window.Convert(music / "take.wav", music.Path(), prompter));
  EXPECT_EQ(window.LabelText(), "take.wav to take.mp3: converting...");
  ASSERT_TRUE(WaitUntil([&] { return !window.Busy(); }));
  EXPECT_TRUE(window.LabelText().starts_with("Made take.mp3, 2 kB, in ")) << window.LabelText();
  EXPECT_TRUE(prompter.Questions.empty());

  // Answering no leaves Convert false and nothing running; answering yes runs the encoder again
  // over the old file.
  prompter.Answers = {false};
  EXPECT_FALSE(window.Convert(music / "take.wav", music.Path(), prompter));
  ASSERT_EQ(prompter.Questions.size(), 1u);
  EXPECT_EQ(prompter.Questions[0], "take.mp3 already exists in " + music.Path() + ".\nReplace it?");
  EXPECT_FALSE(window.Busy());
  prompter.Answers = {true};
  EXPECT_TRUE(window.Convert(music / "take.wav", music.Path(), prompter));
  ASSERT_TRUE(WaitUntil([&] { return !window.Busy(); }));
  EXPECT_TRUE(prompter.Messages.empty());
}

// An empty or relative PATH entry names the folder the encoder runs in: a
// "lame" placed in the output folder must never run.
TEST(Mp3Convert, EncoderIsFoundOnlyInAbsolutePathFolders) {
  TempDir bin, music;
  WriteEncoder(music.Path(), "touch pwned\n");
  // The empty and dot entries are skipped and bin has no lame yet, so nothing is found.
  EXPECT_EQ(FindProgram("lame", ":.:" + bin.Path()), std::nullopt);
  WriteEncoder(bin.Path(), "exit 0\n");
  EXPECT_EQ(FindProgram("lame", "::relative:" + bin.Path()), bin / "lame");

  // With PATH only ':', the lame in the output folder, where the encoder would run, must not be
  // started; the missing pwned file shows it was not.
  PathPrefix path(":", true);
  ScriptedPrompter prompter;
  Mp3Converter converter;
  converter.FormShow(music / "record001.wav");
  EXPECT_FALSE(converter.Convert(music / "record001.wav", music.Path(), prompter));
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_NE(prompter.Messages[0].find("install the lame package"), std::string::npos) << prompter.Messages[0];
  EXPECT_FALSE(std::filesystem::exists(music / "pwned"));
}

// A failing encoder is told with its last error lines, and the broken MP3
// it left goes; one that runs too long can be cancelled.
TEST(Mp3Convert, FailureIsToldWithTheEncodersWordsAndCancelStopsIt) {
  TempDir bin, music;
  PathPrefix path(bin.Path());
  ScriptedPrompter prompter;
  Mp3Converter converter;
  converter.FormShow(music / "record001.wav");

  // The message carries the exit status and the last stderr lines joined by ' / ', and the partial
  // MP3 the script left is removed.
  WriteEncoder(bin.Path(),
               "printf 'LAME 3.100\\nprogress\\rWarning: odd input\\nError: can not read record001.wav\\n' >&2\n"
               "printf 'ID3 tag' > record001.mp3\n"
               "exit 3\n");
  ASSERT_TRUE(converter.Convert(music / "record001.wav", music.Path(), prompter));
  EXPECT_TRUE(WaitUntil([&] { return !converter.Busy(); }));
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_NE(prompter.Messages[0].find("exit status 3"), std::string::npos) << prompter.Messages[0];
  EXPECT_NE(prompter.Messages[0].find("Warning: odd input / Error: can not read record001.wav"), std::string::npos)
      << prompter.Messages[0];
  EXPECT_FALSE(std::filesystem::exists(music / "record001.mp3"));

  // exec makes sleep the encoder process itself; Cancel returns true only while something runs and
  // removes the partial file.
  WriteEncoder(bin.Path(), "printf 'part' > record001.mp3\nexec sleep 60\n");
  ASSERT_TRUE(converter.Convert(music / "record001.wav", music.Path(), prompter));
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(music / "record001.mp3"); }));
  EXPECT_TRUE(converter.Busy());
  EXPECT_TRUE(converter.Cancel());
  EXPECT_FALSE(converter.Busy());
  EXPECT_FALSE(std::filesystem::exists(music / "record001.mp3"));
  EXPECT_FALSE(converter.Cancel());
}

// Runs a program found on PATH and waits for it; returns its exit status, or -1 when it can not
// start or does not exit normally.
int RunToEnd(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Seconds of 16-bit stereo sound in the data chunk of a WAV file.
double WavSeconds(const std::string& wav) {
  // Chunks follow the 12-byte RIFF header, each a 4-byte id, a 4-byte size, then its data. One
  // second of 44100 frames of two 2-byte channels is 176400 bytes, so a 352800-byte data chunk
  // gives 2.0.
  for (size_t at = 12; at + 8 <= wav.size(); at += 8 + U32At(wav, at + 4)) {
    if (wav.compare(at, 4, "fmt ") == 0) {
      EXPECT_EQ(U16At(wav, at + 8 + 2), 2) << "channels";
    }
    if (wav.compare(at, 4, "data") == 0) return U32At(wav, at + 4) / 176400.0;
  }
  return -1;
}

TEST(Mp3Convert, RealRecordingEncodedAndDecodedKeepsItsLength) {
  TempDir music;
  SimClock clock;
  ScriptedPrompter prompter;
  SignalState s;
  Recorder recorder(clock, prompter);
  recorder.Files().OutputFolder = music.Path();
  ASSERT_TRUE(recorder.StartRecording(s));
  // Each frame holds a 440 Hz sine on the left and a 660 Hz sine on the right, both at amplitude
  // 8000.
  constexpr int blocks = 20;  // 2 s
  for (int b = 0; b < blocks; ++b) {
    for (int f = 0; f < BlockFramesConst; ++f) {
      const double t = (b * BlockFramesConst + f) / 44100.0;
      s.GenBuffer[2 * f] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * t));
      s.GenBuffer[2 * f + 1] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 660 * t));
    }
    recorder.AppendRecordBlock(s, {RecordSource::Generator, 1, 0, s.GenBuffer.data()});
  }
  recorder.StopRecording(s);

  Mp3Converter window;
  const RecordFiles& files = recorder.Files();
  window.FormShow(files.RecordFilePath);
  ASSERT_TRUE(window.Convert(files.RecordFilePath, files.OutputFolder, prompter)) << prompter.Messages.back();
  ASSERT_TRUE(WaitUntil([&] { return !window.Busy(); }));
  ASSERT_GT(std::filesystem::file_size(music / "record001.mp3"), 1000u);

  ASSERT_EQ(RunToEnd({"lame", "--quiet", "--decode", music / "record001.mp3", music / "decoded.wav"}), 0);
  EXPECT_NEAR(WavSeconds(ReadFile(music / "decoded.wav")), 2.0, 0.1);
}

}  // namespace
}  // namespace brevanto
