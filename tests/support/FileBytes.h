/*
 * Reads and writes whole files as byte strings and takes little-endian fields out of them: U32At
 * joins two U16At halves, and SampleAt reads the same two bytes as a signed sample. Reads go
 * through at(), so an offset past the end throws std::out_of_range.
 */
#pragma once
// Whole files as bytes, and the little-endian fields of WAV and BMP headers.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace brevanto::test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline uint16_t U16At(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) | (static_cast<uint8_t>(bytes.at(at + 1)) << 8));
}

// Low half first: the bytes 01 02 03 04 give 0x04030201.
inline uint32_t U32At(const std::string& bytes, size_t at) {
  return U16At(bytes, at) | (static_cast<uint32_t>(U16At(bytes, at + 2)) << 16);
}

// The bytes FF FF give -1 and 00 80 give -32768.
inline int16_t SampleAt(const std::string& bytes, size_t at) { return static_cast<int16_t>(U16At(bytes, at)); }

}  // namespace brevanto::test
