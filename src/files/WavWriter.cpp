#include "files/WavWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/OutputFile.h"

namespace brevanto {

namespace {

class Bytes {
 public:
  explicit Bytes(FormatWavHeader& h) : h_(h) {}
  Bytes& Tag(const char (&tag)[5]) {
    std::memcpy(h_.data() + at_, tag, 4);
    at_ += 4;
    return *this;
  }
  Bytes& U16(uint16_t v) { return Le(v, 2); }
  Bytes& U32(uint32_t v) { return Le(v, 4); }
  Bytes& U64(uint64_t v) { return Le(v, 8); }
  size_t At() const { return at_; }

 private:
  Bytes& Le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) h_[at_++] = static_cast<uint8_t>(v >> (8 * i));
    return *this;
  }
  FormatWavHeader& h_;
  size_t at_ = 0;
};

// The sub-format GUIDs: the format tag in the first two bytes, then the
// fixed tail every WAVE sub-format shares.
void SubFormat(Bytes& b, uint16_t tag) { b.U16(tag).U16(0x0000).U32(0x00100000).U32(0xAA000080).U32(0x719B3800); }

// The usual speaker for each of the first channels, front left and right
// first; channels past 18 have none.
uint32_t ChannelMask(uint16_t channels) {
  if (channels == 1) return 0x4;  // front centre
  return channels >= 18 ? 0x3FFFF : (1u << channels) - 1;
}

}  // namespace

FormatWavHeader BuildFormatWavHeader(const WavLayout& layout, uint64_t dataBytes, uint64_t riffLimit) {
  const bool rf64 = dataBytes > riffLimit;
  // RIFF chunks are padded to an even length.
  const uint64_t riffBytes = FormatWavHeaderBytes - 8 + dataBytes + (dataBytes & 1);
  const uint64_t frames = layout.FrameBytes() ? dataBytes / layout.FrameBytes() : 0;
  FormatWavHeader h{};
  Bytes b(h);
  if (rf64) {
    b.Tag("RF64").U32(0xFFFFFFFF).Tag("WAVE");
    b.Tag("ds64").U32(28).U64(riffBytes).U64(dataBytes).U64(frames).U32(0);
  } else {
    b.Tag("RIFF").U32(static_cast<uint32_t>(riffBytes)).Tag("WAVE");
    // Room for the 64-bit sizes, should the recording need them.
    b.Tag("JUNK").U32(28).U64(0).U64(0).U64(0).U32(0);
  }
  const uint16_t blockAlign = static_cast<uint16_t>(layout.FrameBytes());
  b.Tag("fmt ").U32(40).U16(0xFFFE).U16(layout.Channels).U32(layout.Rate).U32(layout.Rate * blockAlign);
  b.U16(blockAlign).U16(layout.ContainerBits).U16(22).U16(layout.ValidBits).U32(ChannelMask(layout.Channels));
  SubFormat(b, layout.Float ? 3 : 1);
  b.Tag("data").U32(rf64 ? 0xFFFFFFFF : static_cast<uint32_t>(dataBytes));
  return h;
}

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Fail(const std::string& what) {
  error_ = "can not " + what + " " + path_ + ": " + std::strerror(errno);
  return false;
}

bool WavWriter::Open(const std::string& path, const WavLayout& layout) {
  Close();
  path_ = path;
  layout_ = layout;
  dataBytes_ = declared_ = 0;
  error_.clear();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) return Fail("create");
  const FormatWavHeader header = BuildFormatWavHeader(layout_, 0, riffLimit_);
  if (!WriteAll(fd_, header.data(), header.size())) {
    Fail("write");
    ::close(fd_);
    fd_ = -1;
    ::unlink(path.c_str());  // created above: ours to remove
    return false;
  }
  return true;
}

bool WavWriter::Append(const void* frames, size_t bytes) {
  if (fd_ < 0) return false;
  if (!WriteAll(fd_, frames, bytes)) {
    Fail("write");
    // Drop what part of it went out, so the data stays whole frames.
    const auto end = static_cast<off_t>(FormatWavHeaderBytes + dataBytes_);
    [[maybe_unused]] const int trimmed = ::ftruncate(fd_, end);
    ::lseek(fd_, end, SEEK_SET);
    return false;
  }
  dataBytes_ += bytes;
  // Once a second of audio, and at once on passing the 32-bit sizes.
  const uint64_t second = uint64_t{layout_.Rate} * layout_.FrameBytes();
  if (dataBytes_ - declared_ >= second || (IsRf64() && declared_ <= riffLimit_)) return WriteHeader();
  return true;
}

bool WavWriter::WriteHeader() {
  const FormatWavHeader header = BuildFormatWavHeader(layout_, dataBytes_, riffLimit_);
  if (!PwriteAll(fd_, header.data(), header.size(), 0)) return Fail("write");
  declared_ = dataBytes_;
  return true;
}

bool WavWriter::Close() {
  if (fd_ < 0) return true;
  bool ok = true;
  if (dataBytes_ & 1) {
    const uint8_t pad = 0;
    ok = PwriteAll(fd_, &pad, 1, static_cast<off_t>(FormatWavHeaderBytes + dataBytes_)) || Fail("write");
  }
  ok = (WriteHeader() && ok);
  if (::close(fd_) != 0 && ok) ok = Fail("close");
  fd_ = -1;
  return ok;
}

}  // namespace brevanto
