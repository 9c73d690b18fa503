// --playback and --recording: a device by index, name, part of a name or
// ALSA PCM name, and what an ambiguous or unknown one says.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CliTestSupport.h"
#include "cli/CliErrors.h"
#include "cli/DeviceMatch.h"

namespace brevanto::test {
namespace {

// A list as ALSA and the virtual devices give it, with two identical cards
// and one name that is part of another.
std::array<DeviceCaps, CapsRecords> AlsaList() {
  std::array<DeviceCaps, CapsRecords> caps{};
  caps[1] = {"Default Sound Device", Format44Stereo16, "default"};
  caps[2] = {"PulseAudio Sound Server", Format44Stereo16, "pulse"};
  caps[3] = {"HDA Intel PCH: ALC892 Analog", Format44Stereo16, "hw:0,0"};
  caps[4] = {"USB Audio: USB Audio", Format44Stereo16, "hw:1,0"};
  caps[5] = {"USB Audio: USB Audio", Format44Stereo16, "hw:2,0"};
  caps[6] = {"Virtual Output", Format44Stereo16};
  caps[7] = {"Virtual Output 2", Format44Stereo16};
  return caps;
}

struct NameCase {
  std::string Typed;
  std::vector<int> Found;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << "'" << c.Typed << "'"; }

class DevicesNamed : public ::testing::TestWithParam<NameCase> {};

TEST_P(DevicesNamed, WholeNameOrPcmFirstThenAPartOfTheName) {
  EXPECT_EQ(brevanto::DevicesNamed(GetParam().Typed, AlsaList(), 7), GetParam().Found);
}

INSTANTIATE_TEST_SUITE_P(Table, DevicesNamed,
                         ::testing::Values(NameCase{"Default Sound Device", {0}}, NameCase{"pulse", {1}},
                                           NameCase{"hw:2,0", {4}},
                                           // A part, ignoring case; a whole name beats a part of another.
                                           NameCase{"alc892", {2}}, NameCase{"pulseaudio", {1}},
                                           NameCase{"Virtual Output", {5}}, NameCase{"virtual output", {5, 6}},
                                           // Identical names are ambiguous; their PCM names are not.
                                           NameCase{"USB Audio: USB Audio", {3, 4}}, NameCase{"usb", {3, 4}},
                                           NameCase{"Audio", {1, 3, 4}},
                                           // PCM names count whole only; a name not listed is no device of the list.
                                           NameCase{"hw:", {}}, NameCase{"hw:1,0,0", {}},
                                           NameCase{"plughw:CARD=PCH,DEV=0", {}}, NameCase{"Studio Mic", {}}));

TEST(DeviceIndexOf, OnlyDigitsAreAnIndex) {
  EXPECT_EQ(DeviceIndexOf("0"), 0);
  EXPECT_EQ(DeviceIndexOf("10"), 10);
  EXPECT_EQ(DeviceIndexOf("99999999999"), INT_MAX);
  EXPECT_EQ(DeviceIndexOf("1a"), std::nullopt);
  EXPECT_EQ(DeviceIndexOf("hw:1,0"), std::nullopt);
  EXPECT_EQ(DeviceIndexOf(""), std::nullopt);
}

struct ChoiceCase {
  std::string Recording;
  int Status;
  std::string Said;  // in standard error; for status 0 the microphone's offset in cm
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << "--recording '" << c.Recording << "'"; }

class RecordingChoice : public ::testing::TestWithParam<ChoiceCase> {};

// On the virtual devices the locate result shows which one was opened: the
// room mic hears the microphone's offset, the loopback cable both pulses
// alike (offset 0).
TEST_P(RecordingChoice, OpensTheDeviceNamedOrListsTheCandidates) {
  const ScopedEnv virtualSetup("BREVANTO_VIRTUAL", "mic_cm=30,room_c=343");
  const CliResult r = RunCli({"locate", "--fast", "--speed", "343", "--json", "--recording", GetParam().Recording});
  ASSERT_EQ(r.Status, GetParam().Status) << r.Err;
  if (r.Status != 0) {
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(GetParam().Said), std::string::npos) << r.Err;
    return;
  }
  EXPECT_NEAR(nlohmann::json::parse(r.Out).at("x_cm").get<double>(), std::stod(GetParam().Said), 1.0) << r.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordingChoice,
    ::testing::Values(ChoiceCase{"1", 0, "30"}, ChoiceCase{"Virtual Room Mic", 0, "30"}, ChoiceCase{"room", 0, "30"},
                      ChoiceCase{"Virtual Loopback", 0, "0"},
                      ChoiceCase{"virtual", ExitUsage,
                                 "--recording 'virtual': 2 recording devices match: 0 \"Virtual Loopback\", "
                                 "1 \"Virtual Room Mic\"; give the index, the whole name or the ALSA PCM name"},
                      // --fast never asks ALSA.
                      ChoiceCase{"null", ExitUsage,
                                 "--recording 'null': no recording device has that name or ALSA PCM name; the "
                                 "virtual devices list 0 \"Virtual Loopback\", 1 \"Virtual Room Mic\""},
                      ChoiceCase{"2", ExitUsage, "(the virtual devices list 0 to 1)"}));

// ALSA's "null" device is in every ALSA configuration but never listed: a
// PCM name that opens is taken as ALSA would take it. One ALSA does not
// know is a wrong value, named with the devices listed.
TEST(AlsaDeviceChoice, TakesAPcmNameThatOpensAndRefusesAnUnknownOne) {
  const ScopedEnv alsaOnly("BREVANTO_AUDIO", "alsa");
  const TempDir dir;
  const CliResult r = RunCli({"record", "--recording", "null", "--seconds", "0.3", "--folder", dir.Path(), "--json"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const nlohmann::json result = nlohmann::json::parse(r.Out);
  EXPECT_EQ(result.at("blocks"), 3);
  const std::string wav = ReadFile(result.at("path").get<std::string>());
  ASSERT_EQ(wav.size(), 44u + 3 * 17640u);
  EXPECT_EQ(wav.find_first_not_of('\0', 44), std::string::npos);  // null captures silence

  const CliResult unknown =
      RunCli({"record", "--recording", "no-such-pcm", "--seconds", "0.3", "--folder", dir.Path()});
  EXPECT_EQ(unknown.Status, ExitUsage);
  EXPECT_NE(unknown.Err.find("--recording 'no-such-pcm': no recording device has that name or ALSA PCM name; "
                             "'brevanto devices' lists "),
            std::string::npos)
      << unknown.Err;
  EXPECT_FALSE(std::filesystem::exists(dir / "record002.wav"));
}

}  // namespace
}  // namespace brevanto::test
