// Each command on the virtual devices and simulated time (--fast), checked
// against what the virtual devices were set up to do.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <numbers>

#include "CliTestSupport.h"
#include "audio/VirtualConfig.h"
#include "cli/CliErrors.h"

namespace brevanto::test {
namespace {

constexpr size_t WavHeaderSize = 44;
constexpr size_t BlockSize = 17640;
constexpr size_t BmpSize = 54 + 2020 * 428;  // 673 x 428, 24 bits, rows padded to 4 bytes

TEST(DevicesCommand, ListsTheVirtualDevicesOfFastRuns) {
  const CliResult r = RunCli({"devices", "--fast"});
  EXPECT_EQ(r.Status, 0);
  const std::string rates = "8000,11025,16000,22050,32000,44100,48000,64000,88200,96000,176400,192000,352800,384000";
  EXPECT_EQ(r.Out, "playback\t0\tVirtual Output\tyes\t-\t" + rates +
                       "\ts16,s24,s32,f32\t2\texact\n"
                       "recording\t0\tVirtual Loopback\tyes\t-\t" +
                       rates +
                       "\ts16,s24,s32,f32\t2\texact\n"
                       "recording\t1\tVirtual Room Mic\tyes\t-\t" +
                       rates + "\ts16,s24,s32,f32\t2\texact\n");

  const CliResult json = RunCli({"devices", "--fast", "--json"});
  ASSERT_EQ(json.Status, 0) << json.Err;
  EXPECT_EQ(std::count(json.Out.begin(), json.Out.end(), '\n'), 1);
  const nlohmann::json devices = nlohmann::json::parse(json.Out).at("devices");
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0], nlohmann::json::parse(R"({"kind": "playback", "index": 0, "name": "Virtual Output",
      "pcm": null, "stereo_16bit_44100": true, "answering": true, "converts": false, "channels": [2],
      "formats": ["s16", "s24", "s32", "f32"], "rates": [8000, 11025, 16000, 22050, 32000, 44100, 48000, 64000,
      88200, 96000, 176400, 192000, 352800, 384000]})"));
  EXPECT_EQ(devices[2].at("kind"), "recording");
  EXPECT_EQ(devices[2].at("index"), 1);
  EXPECT_EQ(devices[2].at("name"), "Virtual Room Mic");
}

// However long the cable takes, every point comes from a block heard after
// its tone: each is the cable's response, and none is flagged.
class SweepCommand : public ::testing::TestWithParam<int> {};

TEST_P(SweepCommand, MeasuresTheLoopbackCablesResponseWhateverItsLatency) {
  const std::string config = "gain_db=-6,hp_hz=40,lp_hz=12000,latency_ms=" + std::to_string(GetParam());
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", config);
  const TempDir dir;
  const CliResult r = RunCli({"sweep", "--fast", "--json", "--csv", dir / "sweep.csv", "--bmp", dir / "sweep.bmp"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const nlohmann::json sweep = nlohmann::json::parse(r.Out);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(sweep.at("points"), 280);
  EXPECT_EQ(sweep.at("check").at("ok"), true);
  EXPECT_EQ(sweep.at("playback"), "Virtual Output");
  EXPECT_EQ(sweep.at("recording"), "Virtual Loopback");
  const VirtualConfig cable = ParseVirtualConfig(config);
  // Both channels, every point from 10 Hz on; the cable treats them alike.
  for (const char* channel : {"left", "right"}) {
    const nlohmann::json& points = sweep.at(channel);
    ASSERT_EQ(points.size(), 280u) << channel;
    EXPECT_EQ(points.front().at("hz"), 10);
    EXPECT_EQ(points.back().at("hz"), 20000);
    for (const nlohmann::json& p : points) {
      const double hz = p.at("hz");
      EXPECT_NEAR(p.at("db").get<double>(), 20 * std::log10(CableMagnitude(cable, hz)), 0.3) << channel << " " << hz;
    }
  }

  const std::vector<std::string> lines = CsvLines(ReadFile(dir / "sweep.csv"));
  ASSERT_EQ(lines.size(), 2u + 279u);
  EXPECT_EQ(lines[0], "Frequency,Response-Virtual Loopback,Response-Virtual Loopback");
  EXPECT_EQ(lines[1], "Hz,Units,dB");
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 3u) << lines[i];
    const double hz = std::stod(f[0]);
    // The generator plays at full scale, so the level is the cable's response.
    EXPECT_NEAR(std::stod(f[2]), 20 * std::log10(CableMagnitude(cable, hz)), 0.3) << lines[i];
    // The table is the left channel from the second point on, rounded.
    const nlohmann::json& point = sweep.at("left")[i - 1];
    EXPECT_EQ(point.at("hz").get<double>(), hz);
    EXPECT_NEAR(point.at("amplitude").get<double>(), std::stod(f[1]), 0.5) << lines[i];
  }
  EXPECT_EQ(std::stod(Fields(lines.back())[0]), 20000);

  const std::string bmp = ReadFile(dir / "sweep.bmp");
  EXPECT_EQ(bmp.size(), BmpSize);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
}

INSTANTIATE_TEST_SUITE_P(LatencyMs, SweepCommand, ::testing::Values(0, 120, 480, 950));

// A cable that carries nothing: the files are written as measured, and the
// command says what is wrong and fails.
TEST(SweepCommandFaults, SilentCableIsFlaggedAndFails) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "gain_db=-200");
  const TempDir dir;
  const CliResult r = RunCli({"sweep", "--fast", "--csv", dir / "sweep.csv"});
  EXPECT_EQ(r.Status, ExitFailure);
  EXPECT_EQ(r.Out, "points 280\n");
  EXPECT_NE(r.Err.find("no signal: the recording device heard none of the 280 points"), std::string::npos) << r.Err;
  EXPECT_EQ(CsvLines(ReadFile(dir / "sweep.csv")).size(), 2u + 279u);
}

// Half the volume bar's travel plays 6 dB below full scale.
TEST(SweepCommandFaults, VolumeLowersThePlaybackLevel) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "gain_db=0,hp_hz=0,lp_hz=0");
  const TempDir dir;
  const CliResult r = RunCli({"sweep", "--fast", "--volume", "50", "--csv", dir / "sweep.csv"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<std::string> lines = CsvLines(ReadFile(dir / "sweep.csv"));
  ASSERT_EQ(lines.size(), 2u + 279u);
  for (size_t i = 2; i < lines.size(); i += 40) EXPECT_NEAR(std::stod(Fields(lines[i])[2]), -6.0, 0.1) << lines[i];
}

TEST(AveragingCommand, WritesAllBinsAndCountsBothSlots) {
  const TempDir dir;
  const CliResult r = RunCli({"average", "--fast", "--seconds", "2", "--freq", "1000,3000", "--csv",
                              dir / "average.csv", "--bmp", dir / "average.bmp"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // Generator and recording device each give a spectrum every 100 ms.
  ASSERT_EQ(r.Out.rfind("count ", 0), 0u) << r.Out;
  EXPECT_NEAR(std::stoi(r.Out.substr(6)), 40, 1) << r.Out;

  const std::vector<std::string> lines = CsvLines(ReadFile(dir / "average.csv"));
  ASSERT_EQ(lines.size(), 1860u);
  EXPECT_EQ(lines[0], "Frequency,Generator-Left,Generator-Right,Virtual Loopback-Left,Virtual Loopback-Right");
  // The tones stand out where they were played: generator near 0 dB, the
  // cable's -3 dB at the recording device.
  const std::vector<std::string> at1000 = Fields(lines[2 + 93]);  // 93 x 10.7666 = 1001.3 Hz
  EXPECT_EQ(at1000[0], "1001.3");
  EXPECT_GT(std::stod(at1000[1]), -12);
  EXPECT_GT(std::stod(at1000[3]), -15);
  EXPECT_LT(std::stod(Fields(lines[2 + 500])[3]), -60);  // far from both tones
  EXPECT_EQ(ReadFile(dir / "average.bmp").size(), BmpSize);
}

TEST(AveragingCommand, JsonGivesTheCountAndThePathsWritten) {
  const TempDir dir;
  const CliResult r = RunCli({"average", "--fast", "--seconds", "1", "--json", "--csv", dir / "a.csv"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const nlohmann::json result = nlohmann::json::parse(r.Out);
  EXPECT_NEAR(result.at("count").get<int>(), 20, 1) << r.Out;
  EXPECT_EQ(result.at("seconds"), 1.0);
  EXPECT_EQ(result.at("csv"), dir / "a.csv");
  EXPECT_TRUE(result.at("bmp").is_null());
  EXPECT_EQ(CsvLines(ReadFile(dir / "a.csv")).size(), 1860u);
}

class LocalizationCommand : public ::testing::TestWithParam<double> {};

TEST_P(LocalizationCommand, FindsTheMicrophoneWithinOneCentimetre) {
  const double micCm = GetParam();
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "mic_cm=" + std::to_string(micCm) + ",room_c=343");
  const CliResult r = RunCli({"locate", "--fast", "--recording", "1", "--speed", "343"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<std::string> lines = Fields(r.Out, '\n');
  ASSERT_EQ(lines.size(), 2u) << r.Out;
  ASSERT_EQ(lines[0].rfind("dt_ms ", 0), 0u);
  ASSERT_EQ(lines[1].rfind("x_cm ", 0), 0u);
  const double dtMs = std::stod(lines[0].substr(6));
  const double xCm = std::stod(lines[1].substr(5));
  EXPECT_NEAR(xCm, micCm, 1.0) << r.Out;
  EXPECT_NEAR(xCm, 343 * 0.5 * dtMs / 10, 0.6) << r.Out;  // X = c dt / 2, shown rounded
}

INSTANTIATE_TEST_SUITE_P(Offsets, LocalizationCommand, ::testing::Values(-37.0, 0.0, 10.0, 62.5));

TEST(LocalizationCommand, TakesTheStoredSpeedOfSound) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "mic_cm=50,room_c=343");
  const StoredSettings stored({{"Sound Speed", 171.5}});  // half the room's: half the distance
  const CliResult r = RunCli({"locate", "--fast", "--recording", "1"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const double xCm = std::stod(r.Out.substr(r.Out.find("x_cm ") + 5));
  EXPECT_NEAR(xCm, 25 * 172.0 / 171.5, 1.0) << r.Out;  // read back rounded to 172
}

// The JSON numbers are the ones printed as text; a microphone that hears
// nothing above its noise floor gives a delay all the same, but no pulse.
TEST(LocalizationCommand, JsonSaysWhetherPulsesWereHeard) {
  {
    const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "mic_cm=30,room_c=343");
    const CliResult text = RunCli({"locate", "--fast", "--recording", "1", "--speed", "343"});
    const CliResult json = RunCli({"locate", "--fast", "--recording", "1", "--speed", "343", "--json"});
    ASSERT_EQ(json.Status, 0) << json.Err;
    const nlohmann::json result = nlohmann::json::parse(json.Out);
    EXPECT_TRUE(result.at("pulse_heard").get<bool>());
    std::ostringstream same;
    same << "dt_ms " << std::fixed << std::setprecision(2) << result.at("dt_ms").get<double>() << "\nx_cm "
         << std::setprecision(0) << result.at("x_cm").get<double>() << "\n";
    EXPECT_EQ(text.Out, same.str());
  }
  const ScopedEnv farAway("BREVANTO_VIRTUAL", "mic_cm=30,gain_db=-150");
  const CliResult r = RunCli({"locate", "--fast", "--recording", "1", "--json"});
  ASSERT_EQ(r.Status, ExitFailure) << r.Err;
  EXPECT_FALSE(nlohmann::json::parse(r.Out).at("pulse_heard").get<bool>()) << r.Out;
}

// A muted microphone hears no pulse: the figures are printed, and the run fails.
TEST(LocalizationCommand, NoPulseHeardFailsAndStillPrintsTheFigures) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "gain_db=-200");
  const CliResult r = RunCli({"locate", "--fast", "--recording", "1", "--seconds", "0.5"});
  EXPECT_EQ(r.Status, ExitFailure);
  EXPECT_NE(r.Out.find("dt_ms "), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("x_cm "), std::string::npos) << r.Out;
  EXPECT_NE(r.Err.find("no pulse heard"), std::string::npos) << r.Err;
}

// The samples a sine of `hz` has at frame n of an unbroken stream.
int16_t SineSample(double hz, size_t n) {
  return static_cast<int16_t>(std::lrint(32767 * std::sin(2 * std::numbers::pi * hz * n / 44100)));
}

TEST(RecordCommand, RecordsTheGeneratorSineUnbrokenIntoTheNextNumber) {
  const TempDir dir;
  std::ofstream(dir / "record001.wav") << "taken";
  const CliResult r = RunCli(
      {"record", "--fast", "--source", "generator", "--seconds", "3", "--folder", dir.Path(), "--freq", "1234,2000"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, dir / "record002.wav\n");

  const std::string wav = ReadFile(dir / "record002.wav");
  ASSERT_EQ(wav.size(), WavHeaderSize + 30 * BlockSize);
  EXPECT_EQ(U32At(wav, 4), 36 + 30 * BlockSize);
  EXPECT_EQ(U32At(wav, 40), 30 * BlockSize);
  // 1234 Hz does not fit a block in whole cycles, so a block that restarted
  // or skipped the sine would show at once.
  size_t wrong = 0;
  for (size_t n = 0; n < 30 * 4410; ++n) {
    const size_t at = WavHeaderSize + 4 * n;
    if (std::abs(SampleAt(wav, at) - SineSample(1234, n)) > 1) ++wrong;
    if (std::abs(SampleAt(wav, at + 2) - SineSample(2000, n)) > 1) ++wrong;
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(RecordCommand, RecordsWhatTheRecordingDeviceHears) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "gain_db=-6");
  const TempDir dir;
  const CliResult r = RunCli({"record", "--fast", "--seconds", "1.5", "--folder", dir.Path(), "--freq", "1000"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string wav = ReadFile(dir / "record001.wav");
  ASSERT_EQ(wav.size(), WavHeaderSize + 15 * BlockSize);
  int peak = 0;
  for (size_t at = WavHeaderSize; at < wav.size(); at += 2) peak = std::max(peak, std::abs(int{SampleAt(wav, at)}));
  EXPECT_NEAR(peak, 32767 / 2, 600);  // the sine through a -6 dB cable
}

// Recording what the device hears plays nothing unless asked: the loopback
// cable then carries only its noise floor. A folder that is missing is made.
TEST(RecordCommand, PlaysNothingUnlessAskedAndMakesTheFolder) {
  const TempDir dir;
  const std::string folder = dir / "new/takes";
  const CliResult r = RunCli({"record", "--fast", "--seconds", "0.5", "--folder", folder, "--json"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const nlohmann::json result = nlohmann::json::parse(r.Out);
  EXPECT_EQ(result, nlohmann::json({{"path", folder + "/record001.wav"}, {"blocks", 5}, {"seconds", 0.5}}));
  const std::string wav = ReadFile(folder + "/record001.wav");
  ASSERT_EQ(wav.size(), WavHeaderSize + 5 * BlockSize);
  int peak = 0;
  for (size_t at = WavHeaderSize; at < wav.size(); at += 2) peak = std::max(peak, std::abs(int{SampleAt(wav, at)}));
  EXPECT_LT(peak, 20);  // -96 dB noise, not the 10/20 Hz full-scale sine
}

// Without --folder the recording goes to the output folder of the settings;
// the command line reads the settings but never writes them, and leaves the
// working folder where it was.
TEST(RecordCommand, UsesTheStoredOutputFolderAndLeavesSettingsAlone) {
  const TempDir dir;
  const StoredSettings stored({{"Output Folder", QString::fromStdString(dir.Path())}, {"Color", 2}});
  const std::string before = ReadFile(stored.File());
  const auto workingFolder = std::filesystem::current_path();

  const CliResult r = RunCli({"record", "--fast", "--source", "generator", "--seconds", "0.2"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, dir / "record001.wav\n");
  EXPECT_EQ(ReadFile(dir / "record001.wav").size(), WavHeaderSize + 2 * BlockSize);
  EXPECT_EQ(ReadFile(stored.File()), before);
  EXPECT_EQ(std::filesystem::current_path(), workingFolder);
}

// A stored folder that is missing (an unplugged disk): the recording goes to
// the music folder only after saying so, and the settings stay as they are.
TEST(RecordCommand, AMissingStoredFolderIsNamedBeforeRecordingElsewhere) {
  const TempDir dir;
  const StoredSettings stored({{"Output Folder", QString::fromStdString(dir / "unplugged")}});
  const std::string before = ReadFile(stored.File());
  const std::string userDirs = std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs";
  WriteFile(userDirs, "XDG_MUSIC_DIR=\"" + dir / "music" + "\"\n");
  const CliResult r = RunCli({"record", "--fast", "--source", "generator", "--seconds", "0.2"});
  std::filesystem::remove(userDirs);
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, dir / "music/record001.wav\n");
  EXPECT_NE(r.Err.find("output folder " + dir / "unplugged" + " does not exist"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(stored.File()), before);
}

// A disk that fills before the first block (here: the size the process may
// write) leaves no header-only file behind, and says nothing was recorded.
TEST(RecordCommand, FullDiskBeforeTheFirstBlockKeepsNoFile) {
  const TempDir dir;
  std::ofstream(dir / "record001.wav") << "an earlier take";
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = 1000;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &lowered);
  const CliResult r = RunCli({"record", "--fast", "--source", "generator", "--seconds", "1", "--folder", dir.Path()});
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r.Status, ExitFailure);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("stopped after 0 of 10 blocks; nothing was recorded"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("keeps what was recorded"), std::string::npos) << r.Err;
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"record001.wav"});
}

struct UnwritableCase {
  std::vector<std::string> Args;  // "DIR" stands for a scratch folder
  std::string Said;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
  for (const std::string& a : c.Args) *os << a << ' ';
}

class UnwritableOutput : public ::testing::TestWithParam<UnwritableCase> {};

// Checked before the measurement starts, so no run is wasted: status 1 and
// a message naming the path, and nothing written.
TEST_P(UnwritableOutput, FailsWithStatusOneNamingThePath) {
  const TempDir dir;
  std::ofstream(dir / "plain") << "a file, not a folder";
  std::vector<std::string> args = GetParam().Args;
  for (std::string& a : args) {
    if (a.rfind("DIR", 0) == 0) a = dir.Path() + a.substr(3);
  }
  const CliResult r = RunCli(args);
  EXPECT_EQ(r.Status, ExitFailure);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find(dir.Path()), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(GetParam().Said), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableOutput,
    ::testing::Values(UnwritableCase{{"sweep", "--fast", "--csv", "DIR/missing/sweep.csv"}, "no folder"},
                      UnwritableCase{{"sweep", "--fast", "--bmp", "DIR/plain/sweep.bmp"}, "no folder"},
                      UnwritableCase{{"average", "--fast", "--csv", "DIR"}, "is a folder"},
                      // Found before a long measurement, not after it.
                      UnwritableCase{{"sweep", "--fast", "--csv", "DIR/" + std::string(300, 'x') + ".csv"},
                                     "File name too long"},
                      UnwritableCase{{"record", "--fast", "--folder", "DIR/plain/takes"}, "Can not create"}));

// A plot that can not be written (here larger than the process may write)
// costs the plot, not the measurement's table, and says why.
TEST(AveragingCommand, FailedPlotStillWritesTheTable) {
  const TempDir dir;
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = 200000;  // the table's 70 kB, not the picture's 860 kB
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &lowered);
  const CliResult r = RunCli({"average", "--fast", "--seconds", "0.5", "--bmp", dir / "a.bmp", "--csv", dir / "a.csv"});
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r.Status, ExitFailure);
  EXPECT_NE(r.Err.find(dir / "a.bmp"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("File too large"), std::string::npos) << r.Err;
  EXPECT_EQ(CsvLines(ReadFile(dir / "a.csv")).size(), 1860u);
  EXPECT_FALSE(std::filesystem::exists(dir / "a.bmp"));
}

}  // namespace
}  // namespace brevanto::test
