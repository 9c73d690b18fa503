/*
 * Drives a Recorder from a fixture that owns a scratch folder, a simulated clock, a prompter that
 * collects messages and a shared SignalState. The Append helper hands over blocks the way the tick
 * would. The tests check several things. Each recording takes the lowest free recordNNN number,
 * and both WAV and MP3 files hold a number. Blocks are appended in call order after a 44-byte
 * header whose sizes are rewritten every ten blocks and at stop. On a failure the recorder stops
 * at once but reports through the prompter only on a later RefreshRecordLength, and only once.
 */
#include "files/Recorder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>

#include "TestSupport.h"
#include "engine/Blocks.h"
#include "engine/Clock.h"
#include "engine/Defaults.h"
#include "engine/Engine.h"
#include "files/FileNames.h"

namespace brevanto {
namespace {

using test::Entries;
using test::ReadFile;
using test::ScriptedPrompter;
using test::TempDir;
using test::U16At;
using test::U32At;
using test::WriteFile;

class RecorderTest : public ::testing::Test {
 protected:
  // A recorder that records into the test's folder.
  Recorder& Make(const Clock& c, uint32_t maxDataBytes = MaxWavDataBytes) {
    // A second Make destroys the earlier recorder, and the test at the end of this fixture shows
    // that destruction finishes a running recording.
    made_ = std::make_unique<Recorder>(c, prompter, maxDataBytes);
    // Set before any start, since the file name is chosen from this folder.
    made_->Files().OutputFolder = dir.Path();
    return *made_;
  }
  // What the tick hands the recorder for generator block or capture buffer `index`.
  void Append(Recorder& recorder, RecordSource source, int slot, int index) {
    // Only a Capture source reads by slot. A Generator source ignores the slot when choosing
    // samples but still passes it along in the block.
    const int16_t* samples =
        source == RecordSource::Generator ? GeneratorBlock(s, index) : CaptureBuffer(s, slot, index);
    recorder.AppendRecordBlock(s, {source, slot, index, samples});
  }

  // Distinct content in every block, so order and completeness show.
  void FillGeneratorBlock(int b, int16_t seed) {
    // Generator samples rise from the seed and capture samples fall from it, so a block in the
    // wrong place, repeated, or from the wrong source fails the byte comparison.
    for (int i = 0; i < BlockSamplesConst; ++i) s.GenBuffer[b * BlockSamplesConst + i] = static_cast<int16_t>(seed + i);
  }
  void FillCaptureBuffer(int slot, int b, int16_t seed) {
    for (int i = 0; i < BlockSamplesConst; ++i) {
      s.CaptureBuffers[slot][b * BlockSamplesConst + i] = static_cast<int16_t>(seed - i);
    }
  }
  std::string GeneratorBytes(int b) const {
    // One block's bytes, the same amount one append adds. The size arithmetic in the tests puts
    // this at 17640.
    return {reinterpret_cast<const char*>(&s.GenBuffer[b * BlockSamplesConst]), BlockBytes};
  }
  std::string CaptureBytes(int slot, int b) const {
    return {reinterpret_cast<const char*>(&s.CaptureBuffers[slot][b * BlockSamplesConst]), BlockBytes};
  }

  TempDir dir;
  // Starting at 5'000'000 gives a RecordStartTime of 5000 (see below), so the clock's value is a
  // thousand times its millisecond reading.
  SimClock clock{5'000'000};
  ScriptedPrompter prompter;
  SignalState s;
  std::unique_ptr<Recorder> made_;
};

TEST(RecordNumberText, PadsToThreeDigitsOnly) {
  const std::pair<int, const char*> cases[] = {
      {1, "001"}, {42, "042"}, {999, "999"}, {1000, "1000"}, {100000, "100000"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(RecordNumberText(n), text) << n;
  // Numbers past 999 are not cut, only given more digits.
  EXPECT_EQ(RecordFilePathFor("/music", 1000, ".wav"), "/music/record1000.wav");
}

TEST_F(RecorderTest, NextNameSkipsNumbersTakenByWavOrMp3AndRefillsGaps) {
  Recorder& recorder = Make(clock);
  WriteFile(dir / "record001.wav", "x");
  WriteFile(dir / "record002.mp3", "x");
  EXPECT_EQ(recorder.NextRecordFileName(), 3);
  EXPECT_EQ(recorder.Files().RecordFilePath, dir / "record003.wav");

  std::filesystem::remove(dir / "record001.wav");
  // A freed number is reused: the lowest free one wins, not the one after the last used.
  EXPECT_EQ(recorder.NextRecordFileName(), 1);
  EXPECT_EQ(recorder.Files().RecordFilePath, dir / "record001.wav");
}

TEST_F(RecorderTest, StartThenStopGivesAnEmptyWavOfHeaderOnly) {
  Recorder& recorder = Make(clock);
  // Set to a non-zero value to show that starting resets the tick phase.
  s.TickPhase = 3;
  recorder.RecordButtonClick(s, {.Generator = true});
  ASSERT_TRUE(s.Recording);
  EXPECT_TRUE(s.RecSourceGenerator);
  EXPECT_FALSE(s.RecSourceDev2);
  EXPECT_EQ(s.TickPhase, 0);
  EXPECT_EQ(recorder.Files().RecordStartTime, 5000u);
  EXPECT_EQ(recorder.Files().RecordFilePath, dir / "record001.wav");

  // The stopping click still stores its source choice.
  recorder.RecordButtonClick(s, {.Dev2 = true});
  EXPECT_FALSE(s.Recording);
  EXPECT_TRUE(s.RecSourceDev2);
  const std::string wav = ReadFile(dir / "record001.wav");
  ASSERT_EQ(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size counts everything after its own field: 44 - 8 + 0 data bytes = 36.
  EXPECT_EQ(U32At(wav, 4), 36u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(U32At(wav, 16), 16u);
  EXPECT_EQ(U16At(wav, 20), 1);  // PCM
  EXPECT_EQ(U16At(wav, 22), 2);  // channels
  EXPECT_EQ(U32At(wav, 24), 44100u);
  // 44100 frames × 2 channels × 2 bytes = 176400 bytes per second, with a 4-byte frame (block
  // align) and 16 bits per sample.
  EXPECT_EQ(U32At(wav, 28), 176400u);
  EXPECT_EQ(U16At(wav, 32), 4);
  EXPECT_EQ(U16At(wav, 34), 16);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(U32At(wav, 40), 0u);
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST_F(RecorderTest, BlocksAreWrittenInOrderAndSizesOnlyAtStop) {
  Recorder& recorder = Make(clock);
  ASSERT_TRUE(recorder.StartRecording(s));
  FillGeneratorBlock(0, 100);
  FillGeneratorBlock(1, 7000);
  FillCaptureBuffer(2, 1, -3000);
  // Blocks are added as 1, 0, then the capture block, and the file keeps this call order, not
  // index order.
  Append(recorder, RecordSource::Generator, 1, 1);
  Append(recorder, RecordSource::Generator, 1, 0);
  Append(recorder, RecordSource::Capture, 2, 1);

  std::string wav = ReadFile(recorder.Files().RecordFilePath);
  EXPECT_EQ(wav.size(), 44u + 3 * 17640);
  // Below ten blocks the header is not touched until stop.
  EXPECT_EQ(U32At(wav, 4), 36u);  // still declares no data
  EXPECT_EQ(U32At(wav, 40), 0u);

  recorder.StopRecording(s);
  wav = ReadFile(recorder.Files().RecordFilePath);
  ASSERT_EQ(wav.size(), 44u + 3 * 17640);
  EXPECT_EQ(U32At(wav, 4), 36u + 3 * 17640);
  EXPECT_EQ(U32At(wav, 40), 3u * 17640);
  EXPECT_EQ(wav.substr(44), GeneratorBytes(1) + GeneratorBytes(0) + CaptureBytes(2, 1));

  Append(recorder, RecordSource::Generator, 1, 0);  // after the stop: ignored
  EXPECT_EQ(ReadFile(recorder.Files().RecordFilePath).size(), 44u + 3 * 17640);
}

// A crash mid-recording loses at most the last second: the header's sizes
// follow the data every ten blocks.
TEST_F(RecorderTest, SizesFollowTheDataEverySecond) {
  Recorder& recorder = Make(clock);
  ASSERT_TRUE(recorder.StartRecording(s));
  // Sizes are written at the tenth and twentieth block, so after 25 blocks the header counts 20
  // until stop writes 25.
  for (int i = 0; i < 25; ++i) Append(recorder, RecordSource::Generator, 1, 0);
  const std::string wav = ReadFile(recorder.Files().RecordFilePath);
  EXPECT_EQ(wav.size(), 44u + 25 * 17640);
  EXPECT_EQ(U32At(wav, 40), 20u * 17640);
  EXPECT_EQ(U32At(wav, 4), 36u + 20 * 17640);
  recorder.StopRecording(s);
  EXPECT_EQ(U32At(ReadFile(recorder.Files().RecordFilePath), 40), 25u * 17640);
  EXPECT_EQ(recorder.Trouble(), "");
}

// A file removed while recording (its folder deleted) is noticed within a
// second; what was recorded is copied to the temporary folder and named.
TEST_F(RecorderTest, RemovedFileIsKeptInTheTemporaryFolder) {
  const TempDir temp;
  // Points the recorder's rescue copy at a scratch folder. The Unset destructor removes the
  // variable even when an ASSERT ends the test early.
  setenv("TMPDIR", temp.Path().c_str(), 1);
  struct Unset {
    ~Unset() { unsetenv("TMPDIR"); }
  } unset;
  Recorder& recorder = Make(clock);
  ASSERT_TRUE(recorder.StartRecording(s));
  FillGeneratorBlock(0, 5);
  for (int i = 0; i < 5; ++i) Append(recorder, RecordSource::Generator, 1, 0);
  std::filesystem::remove(recorder.Files().RecordFilePath);
  // All ten blocks reach the copy, including the five appended after the removal, and recording
  // has stopped by the tenth.
  for (int i = 0; i < 5; ++i) Append(recorder, RecordSource::Generator, 1, 0);
  EXPECT_FALSE(s.Recording);
  EXPECT_EQ(recorder.Files().RecordFilePath, temp / "record001.wav");
  const std::string wav = ReadFile(temp / "record001.wav");
  ASSERT_EQ(wav.size(), 44u + 10 * 17640);
  EXPECT_EQ(U32At(wav, 40), 10u * 17640);
  EXPECT_EQ(wav.substr(44, 17640), GeneratorBytes(0));
  // The notice is shown only from RefreshRecordLength, never from an append.
  recorder.RefreshRecordLength(s);
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_NE(prompter.Messages[0].find("kept in " + temp / "record001.wav"), std::string::npos) << prompter.Messages[0];
  EXPECT_NE(recorder.Trouble(), "");
}

TEST_F(RecorderTest, RecordingLeftRunningIsFinishedWhenTheRecorderGoes) {
  {
    // Built directly, not through Make, so that its destructor runs inside this scope. The
    // destructor writes the one block's size into the header.
    Recorder recorder(clock, prompter);
    recorder.Files().OutputFolder = dir.Path();
    ASSERT_TRUE(recorder.StartRecording(s));
    Append(recorder, RecordSource::Generator, 1, 0);
  }
  EXPECT_EQ(U32At(ReadFile(dir / "record001.wav"), 40), 17640u);
}

TEST_F(RecorderTest, LengthFollowsTheMillisecondClockAcrossItsWrap) {
  // Starts 500 ms before the millisecond reading reaches UINT32_MAX, so the 61.5 s advance crosses
  // the wrap. The length must still come out as 61.5 s.
  SimClock nearWrap((int64_t{UINT32_MAX} - 499) * 1000);
  Recorder& recorder = Make(nearWrap);
  ASSERT_TRUE(recorder.StartRecording(s));
  nearWrap.AdvanceMillis(61'500);
  EXPECT_EQ(recorder.RefreshRecordLength(s), "00:01:02");  // 61.5 s, half to even
  EXPECT_FLOAT_EQ(recorder.Files().RecordSeconds, 61.5f);
  recorder.StopRecording(s);
  nearWrap.AdvanceMillis(10'000);
  // After a stop, further time no longer counts.
  EXPECT_EQ(recorder.RefreshRecordLength(s), "00:01:02");  // keeps the final length
}

TEST_F(RecorderTest, ExistingFileIsNeverReplaced) {
  Recorder& recorder = Make(clock);
  WriteFile(dir / "record001.wav", "someone else's");
  // A name that already exists is refused without a message and without touching the file.
  EXPECT_EQ(recorder.OpenRecordFile(dir / "record001.wav"), Recorder::OpenResult::NameTaken);
  EXPECT_EQ(ReadFile(dir / "record001.wav"), "someone else's");
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST_F(RecorderTest, FileThatCannotBeCreatedIsReportedAndNothingRecords) {
  Recorder& recorder = Make(clock);
  recorder.Files().OutputFolder = dir / "missing";
  EXPECT_FALSE(recorder.StartRecording(s));
  EXPECT_FALSE(s.Recording);
  ASSERT_EQ(prompter.Messages.size(), 1u);
  // The text after the colon is the system's error text for the failed create.
  EXPECT_EQ(prompter.Messages[0], "Can not create " + dir / "missing/record001.wav" + ": No such file or directory");
  // No file is open, so the append must do nothing.
  Append(recorder, RecordSource::Generator, 1, 0);  // must not crash or write
}

TEST_F(RecorderTest, NoRecordingWhenEveryNumberIsTaken) {
  // Odd numbers as WAV, even ones as MP3: both kinds hold a number.
  for (int n = 1; n <= MaxRecordNumber; ++n) {
    // Every number from 1 to MaxRecordNumber is taken by one file or the other.
    std::ofstream(RecordFilePathFor(dir.Path(), n, n % 2 ? ".wav" : ".mp3"));
  }
  Recorder& recorder = Make(clock);
  recorder.Files().RecordFilePath = "/earlier/record007.wav";
  EXPECT_FALSE(recorder.StartRecording(s));
  EXPECT_FALSE(s.Recording);
  // A failed start keeps the earlier path.
  EXPECT_EQ(recorder.Files().RecordFilePath, "/earlier/record007.wav");
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_NE(prompter.Messages[0].find("No free recording number"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "record100001.wav"));
}

// Lowers the file size limit of this process for one test, with the signal
// that would kill it ignored, so writes past the limit fail with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // The limit is lowered before the signal is ignored, with no write in between, and the
    // destructor restores both.
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_{};
};

TEST_F(RecorderTest, FailedAppendStopsAndKeepsEveryWholeBlockWritten) {
  Recorder& recorder = Make(clock);
  ASSERT_TRUE(recorder.StartRecording(s));
  FillGeneratorBlock(0, 1);
  FillGeneratorBlock(1, 2);
  {
    // The first two blocks fit whole. The third is cut off 1000 bytes in, and the file is trimmed
    // back to the two whole blocks with their sizes written.
    FileSizeLimit limit(44 + 2 * 17640 + 1000);  // the third block breaks off part way
    Append(recorder, RecordSource::Generator, 1, 0);
    Append(recorder, RecordSource::Generator, 1, 1);
    Append(recorder, RecordSource::Generator, 1, 0);
  }
  EXPECT_FALSE(s.Recording);
  // The failure is reported later from RefreshRecordLength, not during the append.
  EXPECT_TRUE(prompter.Messages.empty());  // not from the tick

  const std::string wav = ReadFile(dir / "record001.wav");
  ASSERT_EQ(wav.size(), 44u + 2 * 17640);
  EXPECT_EQ(U32At(wav, 4), 36u + 2 * 17640);
  EXPECT_EQ(U32At(wav, 40), 2u * 17640);
  EXPECT_EQ(wav.substr(44), GeneratorBytes(0) + GeneratorBytes(1));

  Append(recorder, RecordSource::Generator, 1, 0);
  recorder.RefreshRecordLength(s);
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_NE(prompter.Messages[0].find("can not write " + dir / "record001.wav"), std::string::npos);
  recorder.RefreshRecordLength(s);
  EXPECT_EQ(prompter.Messages.size(), 1u);  // told once
}

// A full disk from the first block on: a header alone is no recording.
TEST_F(RecorderTest, FirstAppendFailingLeavesNoFileAndSaysNothingWasRecorded) {
  Recorder& recorder = Make(clock);
  ASSERT_TRUE(recorder.StartRecording(s));
  FillGeneratorBlock(0, 1);
  {
    // The header fits but the first block does not, so the file is removed instead of being kept
    // as a bare header.
    FileSizeLimit limit(44 + 1000);
    Append(recorder, RecordSource::Generator, 1, 0);
  }
  EXPECT_FALSE(s.Recording);
  EXPECT_FALSE(std::filesystem::exists(dir / "record001.wav"));
  recorder.RefreshRecordLength(s);
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_NE(prompter.Messages[0].find("Nothing was recorded"), std::string::npos) << prompter.Messages[0];
  EXPECT_EQ(prompter.Messages[0].find("keeps what was recorded"), std::string::npos) << prompter.Messages[0];
}

TEST_F(RecorderTest, StopsByItselfBeforeTheSizeFieldsWouldOverflow) {
  // One byte short of three blocks: the third would pass the limit, so recording stops with two
  // blocks.
  Recorder& recorder = Make(clock, 2 * 17640 + 17639);
  ASSERT_TRUE(recorder.StartRecording(s));
  for (int i = 0; i < 3; ++i) Append(recorder, RecordSource::Generator, 1, 0);
  EXPECT_FALSE(s.Recording);
  const std::string wav = ReadFile(dir / "record001.wav");
  EXPECT_EQ(wav.size(), 44u + 2 * 17640);
  EXPECT_EQ(U32At(wav, 40), 2u * 17640);
  recorder.RefreshRecordLength(s);
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_NE(prompter.Messages[0].find("largest size"), std::string::npos);
}

// The real tick with no playback device: a generator recording gets its
// first block on the very next tick and then one block per 100 ms, each
// once and in order (the sine runs on without a jump at any block edge).
TEST(RecorderOnTheTick, GeneratorRecordingTakesEveryBlockOnce) {
  TempDir dir;
  SimClock clock;
  ScriptedPrompter prompter;
  Engine engine(clock);
  Recorder recorder(clock, prompter);
  {
    // The engine lock is held while state is changed, since the tick reads that same state.
    auto lock = engine.Lock();
    ApplyEngineDefaults(engine.State());
    // 443 Hz gives 44.3 periods per 100 ms block, so a block taken twice or skipped would show as
    // a phase jump.
    engine.State().FreqL = 443;  // not a whole number of periods per block
    recorder.Files().OutputFolder = dir.Path();
    engine.State().TickPhase = 2;
    engine.SetPorts({nullptr, nullptr, &recorder});
    recorder.RecordButtonClick(engine.State(), {.Generator = true});
  }
  engine.Tick();
  // The first block is written on the very first tick after the click.
  EXPECT_EQ(std::filesystem::file_size(dir / "record001.wav"), 44u + 17640);
  for (int tick = 1; tick < 50; ++tick) {
    clock.AdvanceMillis(20);
    engine.Tick();
  }
  // Fifty ticks 20 ms apart plus this last 20 ms make 1000 ms, which is ten blocks and a length of
  // "00:00:01".
  clock.AdvanceMillis(20);
  std::string length;
  {
    auto lock = engine.Lock();
    length = recorder.RefreshRecordLength(engine.State());
    recorder.RecordButtonClick(engine.State(), {.Generator = true});
  }
  EXPECT_EQ(length, "00:00:01");
  const std::string wav = ReadFile(dir / "record001.wav");
  ASSERT_EQ(wav.size(), 44u + 10 * 17640);
  EXPECT_EQ(U32At(wav, 40), 10u * 17640);
  const auto* samples = reinterpret_cast<const int16_t*>(wav.data() + 44);
  const int frames = 10 * BlockFramesConst;
  // A full-scale sine changes by at most 2π × 443 / 44100 × 32767 (about 2068) per sample. The
  // extra 1 in the check below allows for rounding.
  const double step = 2 * M_PI * 443 / 44100 * 32767;  // the largest change between samples
  int largestJump = 0;
  // Samples are stereo pairs, so the even indices are the left channel.
  for (int f = 1; f < frames; ++f) largestJump = std::max(largestJump, std::abs(samples[2 * f] - samples[2 * (f - 1)]));
  EXPECT_LE(largestJump, step + 1);
}

}  // namespace
}  // namespace brevanto
