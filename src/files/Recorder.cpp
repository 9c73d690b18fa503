#include "files/Recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "files/FileNames.h"
#include "files/NumberFormat.h"
#include "files/OutputFile.h"

namespace brevanto {

// Samples go to the file as they lie in memory; WAV wants little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// The header's sizes are brought up to date this often: one second of audio.
constexpr uint32_t HeaderCheckpointBytes = 10 * BlockBytes;
// Where the RIFF size and the data size stand in the header.
constexpr off_t RiffSizeOffset = 4, DataSizeOffset = 40;

bool RewriteHeader(int fd, uint32_t wavDataSize) {
  const WavHeader header = BuildWavHeader(wavDataSize, SampleRateHz);
  return PwriteAll(fd, header.data(), header.size(), 0);
}

// Only the two size fields, each written whole, so a reader between them
// still sees a header that agrees with data it may read.
bool RewriteSizes(int fd, uint32_t wavDataSize) {
  const WavHeader header = BuildWavHeader(wavDataSize, SampleRateHz);
  return PwriteAll(fd, header.data() + DataSizeOffset, 4, DataSizeOffset) &&
         PwriteAll(fd, header.data() + RiffSizeOffset, 4, RiffSizeOffset);
}

// Copies `size` bytes of `from` from its start into `to`.
bool CopyContent(int from, int to, uint64_t size) {
  std::vector<char> buffer(1 << 20);
  for (uint64_t at = 0; at < size;) {
    const ssize_t n =
        ::pread(from, buffer.data(), std::min<uint64_t>(buffer.size(), size - at), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !WriteAll(to, buffer.data(), static_cast<size_t>(n))) {
      if (n == 0) errno = EIO;
      return false;
    }
    at += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

Recorder::Recorder(const Clock& clock, Prompter& prompter, uint32_t maxDataBytes)
    : clock_(clock), prompter_(prompter), maxDataBytes_(maxDataBytes) {}

Recorder::~Recorder() { CloseRecordFile(); }

void Recorder::RecordButtonClick(SignalState& s, const RecordSources& sources) {
  s.RecSourceGenerator = sources.Generator;
  s.RecSourceDev1 = sources.Dev1;
  s.RecSourceDev2 = sources.Dev2;
  if (s.Recording) {
    StopRecording(s);
  } else {
    StartRecording(s);
  }
}

bool Recorder::StartRecording(SignalState& s) {
  if (s.Recording) return true;
  for (int first = 1;;) {
    const std::optional<int> n = NextRecordFileName(first);
    if (!n) {
      prompter_.Message("No free recording number is left in " + files_.OutputFolder + " (record001 to record" +
                        RecordNumberText(MaxRecordNumber) + " are taken). The recording did not start.");
      return false;
    }
    files_.RecordSeconds = 0;
    files_.RecordStartTime = clock_.NowMillis();
    // The next tick is a generator tick, so a generator recording starts at once.
    s.TickPhase = 0;
    const OpenResult opened = OpenRecordFile(files_.RecordFilePath);
    if (opened == OpenResult::Opened) break;
    if (opened == OpenResult::Failed) return false;
    // The name was taken since the search: go on with the next number.
    first = *n + 1;
  }
  s.Recording = true;
  return true;
}

std::optional<int> Recorder::NextRecordFileName(int first) {
  const std::optional<int> n = NextRecordNumber(files_.OutputFolder, first);
  if (n) files_.RecordFilePath = RecordFilePathFor(files_.OutputFolder, *n, ".wav");
  return n;
}

Recorder::OpenResult Recorder::OpenRecordFile(const std::string& path) {
  // Readable too: a file removed while recording is copied out of it.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return OpenResult::NameTaken;
    prompter_.Message("Can not create " + path + ": " + ErrnoText(errno));
    return OpenResult::Failed;
  }
  const WavHeader header = BuildWavHeader(0, SampleRateHz);
  if (!WriteAll(fd, header.data(), header.size())) {
    const int err = errno;
    ::close(fd);
    ::unlink(path.c_str());  // created above, so it is ours to remove
    prompter_.Message("Can not write " + path + ": " + ErrnoText(err));
    return OpenResult::Failed;
  }
  fd_ = fd;
  wavDataSize_ = headerDataSize_ = 0;
  filePath_ = path;
  trouble_.clear();
  return OpenResult::Opened;
}

void Recorder::StopRecording(RecorderFlags& flags) {
  if (!flags.Recording) return;
  if (FileRemoved()) {
    std::string why;
    const std::string kept = KeepRemovedFile(why);
    if (!kept.empty()) files_.RecordFilePath = kept;
    trouble_ = why;
    prompter_.Message(why);
  }
  flags.Recording = false;
  if (!CloseRecordFile()) prompter_.Message("Can not finish " + filePath_ + ": " + ErrnoText(errno));
}

bool Recorder::CloseRecordFile() {
  if (fd_ < 0) return true;
  const bool headerWritten = RewriteHeader(fd_, wavDataSize_);
  const int headerError = errno;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!headerWritten) errno = headerError;
  return headerWritten && closed;
}

void Recorder::AppendRecordBlock(RecorderFlags& flags, const RecordedBlock& block) {
  if (!flags.Recording || fd_ < 0) return;
  if (uint64_t{wavDataSize_} + BlockBytes > maxDataBytes_) {
    StopOnTick(flags, "The recording stopped: " + filePath_ + " has reached the largest size a WAV file can declare.");
    return;
  }
  if (!WriteAll(fd_, block.Samples, BlockBytes)) {
    const int err = errno;
    // Drop a partly written block so the data stays whole blocks; should
    // that fail too, the header still declares only the whole ones.
    [[maybe_unused]] const int trimmed = ::ftruncate(fd_, WavHeaderBytes + off_t{wavDataSize_});
    const bool nothing = wavDataSize_ == 0;
    StopOnTick(flags, "The recording stopped: can not write " + filePath_ + ": " + ErrnoText(err) +
                          (nothing ? ". Nothing was recorded, and the empty file was removed."
                                   : ". The file keeps what was recorded before."));
    // A header alone would pass for a recording; this run created the file.
    if (nothing) ::unlink(filePath_.c_str());
    return;
  }
  wavDataSize_ += BlockBytes;
  if (wavDataSize_ - headerDataSize_ >= HeaderCheckpointBytes) CheckpointHeader(flags);
}

void Recorder::CheckpointHeader(RecorderFlags& flags) {
  if (FileRemoved()) {
    std::string why;
    const std::string kept = KeepRemovedFile(why);
    if (!kept.empty()) files_.RecordFilePath = kept;
    return StopOnTick(flags, why);
  }
  if (!RewriteSizes(fd_, wavDataSize_)) {
    return StopOnTick(flags, "The recording stopped: can not write " + filePath_ + ": " + ErrnoText(errno) +
                                 ". The file keeps what was recorded before.");
  }
  headerDataSize_ = wavDataSize_;
}

bool Recorder::FileRemoved() const {
  struct stat st {};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_nlink == 0;
}

std::string Recorder::KeepRemovedFile(std::string& why) {
  why = "The recording stopped: " + filePath_ + " was removed while recording (or its folder was). ";
  std::error_code error;
  const std::string folder = std::filesystem::temp_directory_path(error).string();
  for (int first = 1; !folder.empty();) {
    const std::optional<int> n = NextRecordNumber(folder, first);
    if (!n) break;
    const std::string path = RecordFilePathFor(folder, *n, ".wav");
    const int to = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (to < 0 && errno == EEXIST) {
      first = *n + 1;
      continue;
    }
    const WavHeader header = BuildWavHeader(wavDataSize_, SampleRateHz);
    const bool copied = to >= 0 && CopyContent(fd_, to, WavHeaderBytes + uint64_t{wavDataSize_}) &&
                        PwriteAll(to, header.data(), header.size(), 0);
    const int err = errno;
    if (to >= 0 && ::close(to) == 0 && copied) {
      why += "What was recorded is kept in " + path + ".";
      return path;
    }
    if (to >= 0) ::unlink(path.c_str());  // created above: ours to remove
    why += "It could not be kept: can not write " + path + ": " + ErrnoText(err) + ".";
    return {};
  }
  why += "It could not be kept: no temporary folder to copy it to.";
  return {};
}

void Recorder::StopOnTick(RecorderFlags& flags, const std::string& why) {
  flags.Recording = false;
  pendingMessage_ = trouble_ = why;
  if (!CloseRecordFile()) pendingMessage_ += " Can not finish the file: " + ErrnoText(errno);
}

std::string Recorder::RefreshRecordLength(const RecorderFlags& flags) {
  if (flags.Recording) {
    // Unsigned difference: right across the millisecond clock's wrap.
    const uint32_t elapsedMs = clock_.NowMillis() - files_.RecordStartTime;
    files_.RecordSeconds = static_cast<float>(elapsedMs / 1000.0);
  }
  if (!pendingMessage_.empty()) {
    prompter_.Message(pendingMessage_);
    pendingMessage_.clear();
  }
  return FormatHms(files_.RecordSeconds);
}

}  // namespace brevanto
