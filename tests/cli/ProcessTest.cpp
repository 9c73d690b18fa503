// The command line as its own process: what main() returns, what reaches
// the standard streams, and what Ctrl-C leaves behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "CliTestSupport.h"

namespace brevanto::test {
namespace {

constexpr size_t WavHeaderSize = 44;
constexpr size_t BlockSize = 17640;

class Process {
 public:
  // `out`: where standard output goes, a file of `dir` unless given.
  Process(const std::vector<std::string>& args, const TempDir& dir, const std::string& out = {})
      : out_(out.empty() ? dir / "stdout" : out), err_(dir / "stderr"), readOut_(out.empty()) {
    pid_ = fork();
    if (pid_ == 0) {
      freopen(out_.c_str(), "w", stdout);
      freopen(err_.c_str(), "w", stderr);
      std::vector<char*> argv{const_cast<char*>(CLI_DRIVER_PATH)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(CLI_DRIVER_PATH, argv.data());
      _exit(127);
    }
  }

  void Signal(int signal) const { kill(pid_, signal); }

  CliResult Wait() const {
    int status = 0;
    waitpid(pid_, &status, 0);
    CliResult r;
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (readOut_) r.Out = ReadFile(out_);
    r.Err = ReadFile(err_);
    return r;
  }

 private:
  pid_t pid_ = -1;
  std::string out_, err_;
  bool readOut_;
};

// Where the system refuses real-time scheduling (no privilege), the tick
// says so once on standard error; that line is no fault of the run.
std::string WithoutPriorityNotice(const std::string& err) {
  const std::string notice = "brevanto: the 20 ms tick runs at normal priority";
  if (err.rfind(notice, 0) != 0) return err;
  const size_t end = err.find('\n');
  return end == std::string::npos ? "" : err.substr(end + 1);
}

TEST(Process, ReportsThroughExitStatusAndStreams) {
  const TempDir dir;
  const CliResult wrong = Process({"sweep", "--bogus"}, dir).Wait();
  EXPECT_EQ(wrong.Status, 2);
  EXPECT_EQ(wrong.Out, "");
  EXPECT_EQ(wrong.Err, "brevanto sweep: unknown option '--bogus'\n");

  // Real time, on the real 20 ms tick: still exactly 10 blocks a second,
  // and no progress bar on a standard error that is no terminal.
  const CliResult recorded =
      Process({"record", "--source", "generator", "--seconds", "1", "--folder", dir.Path()}, dir).Wait();
  EXPECT_EQ(recorded.Status, 0) << recorded.Err;
  EXPECT_EQ(recorded.Out, dir / "record001.wav\n");
  EXPECT_EQ(WithoutPriorityNotice(recorded.Err), "");
  EXPECT_EQ(ReadFile(dir / "record001.wav").size(), WavHeaderSize + 10 * BlockSize);
}

// With --json every command prints its result as exactly one JSON object
// on one line of the process's standard output, and nothing on standard
// error. No Qt starts for it: Qt would warn of the runtime folder unset here.
TEST(Process, EachCommandsJsonIsOneObjectOnOneLine) {
  const TempDir dir;
  const ScopedEnv runtime("XDG_RUNTIME_DIR", "");
  struct Case {
    std::vector<std::string> Args;
    const char* Key;  // one key its object holds
  };
  const Case cases[] = {
      {{"devices", "--fast", "--json"}, "devices"},
      {{"sweep", "--fast", "--json"}, "points"},
      {{"average", "--fast", "--seconds", "0.5", "--json"}, "count"},
      {{"locate", "--fast", "--json"}, "dt_ms"},
      {{"record", "--fast", "--seconds", "0.5", "--folder", dir.Path(), "--json"}, "path"},
      {{"report", "--fast", "--json"}, "figures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[0]);
    const CliResult r = Process(c.Args, dir).Wait();
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err, "");
    ASSERT_FALSE(r.Out.empty());
    EXPECT_EQ(r.Out.find('\n'), r.Out.size() - 1);
    const nlohmann::json result = nlohmann::json::parse(r.Out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << r.Out.substr(0, 200);
    EXPECT_TRUE(result.contains(c.Key));
  }
}

// The report's curves on standard output are the whole of it: a script
// reads the CSV without the figure lines in its way.
TEST(Process, ReportCurvesAloneOnStandardOutput) {
  const TempDir dir;
  const CliResult r = Process({"report", "--fast", "--csv", "-"}, dir).Wait();
  EXPECT_EQ(r.Status, 0) << r.Err;
  ASSERT_EQ(r.Out.rfind("curve,channel,x,value\n", 0), 0u) << r.Out.substr(0, 200);
  EXPECT_EQ(r.Out.find("thd_db_left"), std::string::npos);
  EXPECT_NE(r.Out.find("\nstep,right,10,"), std::string::npos);
}

// Output nobody received is a failure, not a success.
TEST(Process, StandardOutputThatCanNotBeWrittenFails) {
  const TempDir dir;
  const CliResult r = Process({"devices", "--fast"}, dir, "/dev/full").Wait();
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("No space left on device"), std::string::npos) << r.Err;
}

// A refused report still prints its record when asked for JSON on
// standard output: the refusal, and no figures.
TEST(Process, RefusedReportPrintsItsJsonToo) {
  const TempDir dir;
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "gain_db=-200");
  const CliResult r = Process({"report", "--fast", "--json", "-"}, dir).Wait();
  EXPECT_EQ(r.Status, 1);
  const nlohmann::json json = nlohmann::json::parse(r.Out);
  EXPECT_NE(json.at("refusal").get<std::string>().find("Nothing comes back"), std::string::npos) << r.Out;
  EXPECT_NE(r.Err.find("Nothing comes back"), std::string::npos) << r.Err;
}

// A recording device that hands over audio as fast as it is asked (ALSA's
// "null", which has no clock) is held to the clock: as many spectra are
// averaged as from a device that keeps time, not ten times as many.
TEST(Process, RecordingDeviceFasterThanRealTimeIsPacedOnTheClock) {
  const TempDir dir;
  const auto count = [&dir](const std::string& recording) {
    const CliResult r =
        Process({"average", "--seconds", "2", "--playback", "Virtual Output", "--recording", recording, "--json"}, dir)
            .Wait();
    EXPECT_EQ(r.Status, 0) << r.Err;
    return r.Status == 0 ? nlohmann::json::parse(r.Out).at("count").get<int>() : -1;
  };
  const int timely = count("Virtual Loopback");
  EXPECT_NEAR(count("null"), timely, timely / 10 + 1);
}

// With no sound server to reach and no card, device 0 is the built-in
// simulation: a run on it that was not asked for says so before it starts,
// and its output names the devices first. Named, it is what was asked for.
TEST(Process, TheSimulationStandingInForASoundCardIsNamed) {
  const TempDir dir;
  const ScopedEnv noServer("PULSE_SERVER", "unix:" + dir / "no-such-server");
  const CliResult unasked = Process({"record", "--seconds", "0.2", "--folder", dir.Path()}, dir).Wait();
  ASSERT_EQ(unasked.Status, 0) << unasked.Err;
  EXPECT_EQ(unasked.Out,
            "# simulated, not a sound card: recording device 0 \"Virtual Loopback\"\n" + dir / "record001.wav\n");
  EXPECT_NE(unasked.Err.find("recording device 0 \"Virtual Loopback\" is Brevanto's built-in simulation"),
            std::string::npos)
      << unasked.Err;

  const CliResult named =
      Process({"record", "--seconds", "0.2", "--folder", dir.Path(), "--recording", "Virtual Loopback"}, dir).Wait();
  ASSERT_EQ(named.Status, 0) << named.Err;
  EXPECT_EQ(named.Out, dir / "record002.wav\n");
  EXPECT_EQ(named.Err.find("simulation"), std::string::npos) << named.Err;
}

// The plot is drawn without a display whatever platform the environment
// names, and the table is safe before the picture is drawn.
TEST(Process, DrawsThePlotHeadlessOnAnyPlatform) {
  const TempDir dir;
  const ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
  const ScopedEnv display("DISPLAY", ":97");  // no such display
  const CliResult r =
      Process({"average", "--fast", "--seconds", "0.5", "--csv", dir / "a.csv", "--bmp", dir / "a.bmp"}, dir).Wait();
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(CsvLines(ReadFile(dir / "a.csv")).size(), 1860u);
  EXPECT_EQ(ReadFile(dir / "a.bmp").substr(0, 2), "BM");
}

// Ctrl-C ends the run but not the file: the header declares the blocks
// that were written.
TEST(Process, InterruptedRecordingKeepsAValidFile) {
  const TempDir dir;
  const Process recording({"record", "--source", "generator", "--seconds", "60", "--folder", dir.Path()}, dir);
  const std::string wavPath = dir / "record001.wav";
  for (int i = 0; i < 100 && ReadFile(wavPath).size() < WavHeaderSize + 3 * BlockSize; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  recording.Signal(SIGINT);
  const CliResult r = recording.Wait();
  EXPECT_EQ(r.Status, 130);
  EXPECT_NE(r.Err.find("interrupted"), std::string::npos) << r.Err;

  const std::string wav = ReadFile(wavPath);
  ASSERT_GE(wav.size(), WavHeaderSize + 3 * BlockSize);
  EXPECT_EQ((wav.size() - WavHeaderSize) % BlockSize, 0u);
  EXPECT_EQ(U32At(wav, 40), wav.size() - WavHeaderSize);
  EXPECT_EQ(U32At(wav, 4), wav.size() - 8);
}

// Ctrl-C during a sweep keeps the points measured so far, as the window's
// Stop does: printed, and written to the table (without point 0, as ever)
// and the plot. In real time on the virtual devices: about ten points.
TEST(Process, InterruptedSweepKeepsItsPoints) {
  const ScopedEnv virtualOnly("BREVANTO_AUDIO", "virtual");
  const TempDir dir;
  const Process sweep({"sweep", "--csv", dir / "sweep.csv", "--bmp", dir / "sweep.bmp"}, dir);
  // Settling 0.5 s, the marker about 1 s, then a point every 0.5 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(6500));
  sweep.Signal(SIGINT);
  const CliResult r = sweep.Wait();
  EXPECT_EQ(r.Status, 130) << r.Err;
  EXPECT_NE(r.Err.find("interrupted"), std::string::npos) << r.Err;
  ASSERT_EQ(r.Out.rfind("points ", 0), 0u) << r.Out;
  const size_t points = std::stoul(r.Out.substr(7));
  EXPECT_GE(points, 3u) << r.Out;
  EXPECT_EQ(CsvLines(ReadFile(dir / "sweep.csv")).size(), 2 + points - 1);
  EXPECT_EQ(ReadFile(dir / "sweep.bmp").substr(0, 2), "BM");
}

// Ctrl-C during the report's real-time run on the virtual devices: it stops
// cleanly, with nothing on standard output and no file written.
TEST(Process, InterruptedReportStopsCleanly) {
  const TempDir dir;
  const ScopedEnv audio("BREVANTO_AUDIO", "virtual");
  const Process report({"report", "--html", dir / "r.html"}, dir);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  report.Signal(SIGINT);
  const CliResult r = report.Wait();
  EXPECT_EQ(r.Status, 130) << r.Err;
  EXPECT_NE(r.Err.find("interrupted"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "r.html"));
}

// The folder deleted under a running recording: status 1, the reason, and
// where what was recorded is kept.
TEST(Process, RecordingWhoseFolderVanishesFailsNamingTheCopy) {
  const TempDir dir;
  std::filesystem::create_directory(dir / "takes");
  const ScopedEnv tmpdir("TMPDIR", dir.Path());
  const Process recording({"record", "--source", "generator", "--seconds", "60", "--folder", dir / "takes"}, dir);
  for (int i = 0; i < 100 && ReadFile(dir / "takes/record001.wav").size() < WavHeaderSize + 5 * BlockSize; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::filesystem::remove_all(dir / "takes");
  const CliResult r = recording.Wait();
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("was removed while recording"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(dir / "record001.wav keeps what was recorded"), std::string::npos) << r.Err;
  EXPECT_GE(U32At(ReadFile(dir / "record001.wav"), 40), 5 * BlockSize);
}

// A recording killed outright still reads as audio up to its last second.
TEST(Process, KilledRecordingKeepsAllButTheLastSecond) {
  const TempDir dir;
  const Process recording({"record", "--source", "generator", "--seconds", "60", "--folder", dir.Path()}, dir);
  const std::string wavPath = dir / "record001.wav";
  // Five seconds from the first block on.
  for (int i = 0; i < 100 && ReadFile(wavPath).size() <= WavHeaderSize; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::seconds(5));
  recording.Signal(SIGKILL);
  recording.Wait();

  const std::string command =
      "python3 -c \"import wave, sys; w = wave.open(sys.argv[1]); "
      "print(w.getnframes() / w.getframerate())\" " +
      wavPath;
  FILE* reader = popen(command.c_str(), "r");
  ASSERT_NE(reader, nullptr);
  char seconds[64] = {};
  const bool read = std::fgets(seconds, sizeof seconds, reader) != nullptr;
  EXPECT_EQ(pclose(reader), 0);
  ASSERT_TRUE(read);
  EXPECT_GE(std::stod(seconds), 3.9) << seconds;
}

}  // namespace
}  // namespace brevanto::test
