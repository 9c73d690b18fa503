/*
 * Builds RunRecord values: a fresh id and UTC time, traceability and device names turned into
 * valid UTF-8, and for reports each figure judged against the limits along with the overall
 * verdict. Helpers hash the limits file, check UTF-8 byte by byte and read the host name and the
 * standard wave format.
 */
#include "store/RunRecord.h"

#include <sys/random.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "audio/WaveFormat.h"

namespace brevanto::store {

namespace {

// Whether a figure is inside every limit that names it; none when no limit does.
std::optional<bool> Judged(const report::Figure& f, const std::vector<report::Limit>& limits) {
  // Each limit naming the figure by key or by name narrows the verdict: value 5 with limits [0,
  // 10] and [6, 8] gives true, then false. When no limit matches, the result stays nullopt.
  std::optional<bool> inside;
  for (const report::Limit& limit : limits) {
    if (limit.Name != f.Key() && limit.Name != f.Name) continue;
    inside = inside.value_or(true) && f.Value >= limit.Min && f.Value <= limit.Max;
  }
  return inside;
}

std::string Sha256(const std::string& text) {
  // Hashes the bytes as read, before ValidText, so the hash follows the file even when the stored
  // text had bytes replaced.
  return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

// The length of the UTF-8 sequence at `i`, 0 when there is none: overlong
// forms, surrogates and code points past U+10FFFF are not UTF-8.
size_t Utf8Length(const std::string& s, size_t i) {
  const auto byte = [&s](size_t at) { return static_cast<unsigned char>(s[at]); };
  const unsigned char c = byte(i);
  // A zero byte falls through to the final return of 0, which is how NUL gets replaced.
  if (c >= 0x01 && c <= 0x7F) return 1;
  size_t n;
  // C0, C1 and F5 to FF never lead a sequence. The first continuation byte's range is narrowed:
  // after E0 to A0..BF (no overlong forms), after ED to 80..9F (no surrogates), after F0 to
  // 90..BF, and after F4 to 80..8F (nothing past U+10FFFF).
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return n;
}

}  // namespace

bool StoredCurve::operator==(const StoredCurve& o) const {
  if (Name != o.Name || Channel != o.Channel || Unit != o.Unit || Points.size() != o.Points.size()) return false;
  for (size_t i = 0; i < Points.size(); ++i) {
    if (Points[i].Hz != o.Points[i].Hz || Points[i].Value != o.Points[i].Value) return false;
  }
  return true;
}

std::string ValidText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8Length(text, i);
    // An invalid byte is replaced and only that one byte is skipped, so a truncated "E2 82" at the
    // end becomes two U+FFFD.
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

std::string NewRunId() {
  unsigned char b[16];
  // Repeats until all 16 bytes are filled; short reads and failed calls are simply tried again.
  for (size_t got = 0; got < sizeof b;) {
    const ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

std::string UtcNow() {
  using namespace std::chrono;
  const long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // For example, 123456 ms since the epoch gives second 123 and millis 456, printed as
  // "1970-01-01T00:02:03.456Z".
  const std::time_t whole = static_cast<std::time_t>(ms / 1000);
  const long long millis = ms % 1000;
  std::tm utc{};
  gmtime_r(&whole, &utc);
  char text[80];  // wide enough for any int the fields may hold
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
  return text;
}

std::string HostName() {
  char name[256] = {};
  // One byte is held back and the buffer starts zeroed, so a truncated name still ends in a NUL.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string StandardFormatText() {
  const WaveFormat f = StandardWaveFormat();
  return std::to_string(f.SamplesPerSec) + " Hz, " + std::to_string(f.Channels) + " channels, " +
         std::to_string(f.BitsPerSample) + " bit";
}

RunRecord NewRun(const std::string& command, const report::ReportContext& context, int exitStatus) {
  RunRecord run;
  run.Id = NewRunId();
  run.Time = UtcNow();
  run.Command = command;
  run.Trace = {ValidText(context.Trace.Serial), ValidText(context.Trace.Operator), ValidText(context.Trace.Lot),
               ValidText(context.Trace.Station)};
  run.ProgramVersion = BREVANTO_VERSION;
  run.PlaybackDevice = ValidText(context.PlaybackDevice);
  run.RecordingDevice = ValidText(context.RecordingDevice);
  run.Format = StandardFormatText();
  run.ExitStatus = exitStatus;
  return run;
}

std::vector<std::string> OutsideLimits(const report::Report& r, const LimitsFile& limits) {
  return report::OutsideLimits(r, report::LimitsFile{limits.Limits, limits.Masks});
}

RunRecord ReportRun(const report::Report& r, const report::ReportContext& context,
                    const std::optional<LimitsFile>& limits, int exitStatus) {
  RunRecord run = NewRun("report", context, exitStatus);
  const std::vector<report::Limit> none;
  // Without limits, the figures are judged against an empty list, so each InsideLimits stays
  // nullopt.
  const std::vector<report::Limit>& judgedBy = limits ? limits->Limits : none;
  if (limits) {
    run.LimitsText = ValidText(limits->Text);
    run.LimitsSha256 = Sha256(limits->Text);
    run.Pass = OutsideLimits(r, *limits).empty();
  }
  for (const report::Figure& f : r.Figures) {
    // A non-finite value such as NaN or infinity is stored as no value.
    run.Figures.push_back({f.Key(), std::isfinite(f.Value) ? std::optional(f.Value) : std::nullopt, f.Unit,
                           std::string(report::GradeText(f.Rating)), Judged(f, judgedBy)});
  }
  for (const report::Curve& c : r.Curves) {
    run.Curves.push_back({c.Name, std::string(report::ChannelName(c.Of)), c.Unit, c.Points});
  }
  if (r.Refusal) run.Warnings.push_back(ValidText(*r.Refusal));
  for (const report::Warning& w : r.Warnings) run.Warnings.push_back(ValidText(w.Text));
  return run;
}

}  // namespace brevanto::store
