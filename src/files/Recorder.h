#pragma once
// The WAV recorder: the Record button's start and stop, the tick's appends
// and the length display. Every call runs with Engine::Lock() held (the tick
// holds it for appends, the UI thread takes it around the others), so an
// append never overlaps the start or the finishing of the file.
//
// An append that fails, or that would make the file too large to declare
// its size, stops the recording on the tick; the file is finished with the
// blocks written so far and the message waits for the UI thread's next
// RefreshRecordLength, which hands it to the Prompter.
//
// Every second of audio the header's sizes are brought up to date, so a
// recording cut short by a crash or a power cut loses at most that second.
// A file removed while it is being written (its folder deleted) is noticed
// then too: what was recorded is copied to the system's temporary folder,
// and RecordFilePath names the copy.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Clock.h"
#include "engine/Prompter.h"
#include "engine/SignalState.h"
#include "engine/Tick.h"
#include "files/WavFile.h"

namespace brevanto {

// The recorder's folder, its file and its times: the Recorder's own. Read
// and written, like every Recorder call, with the engine lock held, since
// the tick appends and moves RecordFilePath to the copy of a file removed
// while recording.
struct RecordFiles {
  std::string OutputFolder;
  std::string PrevOutputFolder;  // OutputFolder as it was before the folder dialog
  std::string RecordFilePath;    // the file being or last recorded
  uint32_t RecordStartTime = 0;  // the clock's milliseconds when recording started
  float RecordSeconds = 0;       // the length recorded so far
  // The stored output folder while OutputFolder stands in for it because
  // it was missing at start-up (an unplugged disk); the settings keep it.
  std::string MissingOutputFolder;
};

// The recorder's source radio buttons at the time of a click.
struct RecordSources {
  bool Generator = false;
  bool Dev1 = false;
  bool Dev2 = false;
};

class Recorder final : public RecorderPort {
 public:
  // `maxDataBytes` is the most data a file may hold before the recording
  // stops by itself; the WAV size fields allow no more than the default.
  Recorder(const Clock& clock, Prompter& prompter, uint32_t maxDataBytes = MaxWavDataBytes);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  RecordFiles& Files() { return files_; }
  const RecordFiles& Files() const { return files_; }

  // The Record button: takes over the source flags, then starts when idle
  // and stops when recording.
  void RecordButtonClick(SignalState& s, const RecordSources& sources);

  // Picks the next free "recordNNN.wav" in OutputFolder, creates it (never
  // replacing a file) with a header declaring no data and sets Recording.
  // The tick's next block for display comes at once. False, with the user
  // told why, when no file could be created.
  bool StartRecording(SignalState& s);
  // Sets RecordFilePath to the first free "recordNNN.wav" in OutputFolder
  // from number `first` on and returns its number; none (RecordFilePath
  // kept) when all are taken.
  std::optional<int> NextRecordFileName(int first = 1);

  enum class OpenResult { Opened, NameTaken, Failed };
  // Creates `path` with a header declaring no data. An existing file of
  // that name is never replaced: NameTaken. Failed is reported to the user.
  OpenResult OpenRecordFile(const std::string& path);

  // Writes the final sizes and closes the file; nothing when idle. The
  // window's close and the command line's end call it too, so no recording
  // is left with a header declaring no data.
  void StopRecording(RecorderFlags& flags);

  // The refresh's recorder step: the elapsed time while recording, any
  // message left by a recording that stopped on its own, and the length
  // text to show (hh:mm:ss).
  std::string RefreshRecordLength(const RecorderFlags& flags);

  // One block of 17640 bytes, written straight from the engine's memory.
  void AppendRecordBlock(RecorderFlags& flags, const RecordedBlock& block) override;

  // Why the last recording ended otherwise than asked (a write error, the
  // size limit, a removed file); empty when it ended as asked.
  const std::string& Trouble() const { return trouble_; }

 private:
  // Sizes into the header, then close; false with errno set when the header
  // could not be written.
  bool CloseRecordFile();
  void StopOnTick(RecorderFlags& flags, const std::string& why);
  // The header's sizes as the data stand; stops the recording when they
  // can not be written or the file is gone.
  void CheckpointHeader(RecorderFlags& flags);
  bool FileRemoved() const;
  // Copies the removed file's content to a new recordNNN.wav in the
  // temporary folder; its path, or empty with `why` set.
  std::string KeepRemovedFile(std::string& why);

  const Clock& clock_;
  Prompter& prompter_;
  const uint32_t maxDataBytes_;
  RecordFiles files_;
  int fd_ = -1;
  uint32_t wavDataSize_ = 0;
  uint32_t headerDataSize_ = 0;  // the data size the header declares now
  std::string filePath_;
  std::string pendingMessage_;
  std::string trouble_;
};

}  // namespace brevanto
