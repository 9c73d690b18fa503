#include "files/Settings.h"

#include <sys/stat.h>

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace brevanto {

namespace {

constexpr const char* Organization = "Mireldon";
constexpr const char* Application = "Brevanto";

void ReportWrongType(Prompter& prompter, const QSettings& settings, const QString& name, const char* expected) {
  prompter.Message("The setting \"" + name.toStdString() + "\" in " + settings.fileName().toStdString() + " is not " +
                   expected + "; it and the settings read after it keep their defaults.");
}

// The file holds text, so a wrong type shows as text that does not parse,
// or as a list, which is how an unquoted comma in the file reads. Values
// this process wrote itself come back with their own types.
std::optional<QString> TextOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QStringList || !v.canConvert<QString>()) return std::nullopt;
  return v.toString();
}

bool ReadText(const QVariant& v, std::string& out) {
  const std::optional<QString> text = TextOf(v);
  if (text) out = text->toStdString();
  return text.has_value();
}

bool ReadInt(const QVariant& v, int32_t& out) {
  const std::optional<QString> text = TextOf(v);
  bool ok = false;
  const int value = text ? text->trimmed().toInt(&ok) : 0;
  if (ok) out = value;
  return ok;
}

// A speed in range is rounded to a whole number, halves to even, unless
// that would take it out of range (0.4 would become 0).
bool ReadSpeed(const QVariant& v, float& out) {
  const std::optional<QString> text = TextOf(v);
  bool ok = false;
  const double value = text ? text->trimmed().toDouble(&ok) : 0;
  if (!ok || !SoundSpeedFrom(value)) return false;
  out = *SoundSpeedFrom(value);
  if (const std::optional<float> whole = SoundSpeedFrom(std::nearbyint(value))) out = *whole;
  return true;
}

// The three values fit in a few hundred bytes; a file far larger is none
// of ours, and Qt would take a minute over a value of megabytes.
constexpr off_t SettingsSizeCap = 64 * 1024;

// Where Qt keeps the file, found without opening it.
std::string SettingsFilePath() {
  return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" + Organization + "/" +
          Application + ".conf")
      .toStdString();
}

// Why the file at `path` is no settings file to read or replace; empty
// when it is one, or when there is none yet. Only a regular text file is
// opened: a FIFO would block until someone writes to it.
std::string FileProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? "" : std::string("can not be read: ") + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (st.st_size > SettingsSizeCap) return "is larger than 64 kB";
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.find('\0') != std::string::npos) return "holds binary data, not text";
  return "";
}

}  // namespace

std::optional<float> SoundSpeedFrom(double metresPerSecond) {
  constexpr float MaxSpeed = 100000;
  // Checked in double first: converting a value beyond float's range is undefined.
  if (!(metresPerSecond > 0 && metresPerSecond <= MaxSpeed)) return std::nullopt;
  const float speed = static_cast<float>(metresPerSecond);
  if (!(speed > 0)) return std::nullopt;  // too small for single precision
  return speed;
}

void ReadSettings(StoredSettings& s, Prompter& prompter) {
  s.ColorScheme = 1;
  s.SoundSpeed = 340;
  const std::string path = SettingsFilePath();
  s.SettingsFileProblem = FileProblem(path);
  if (s.SettingsFileProblem.empty()) {
    QSettings settings(Organization, Application);
    if (settings.status() != QSettings::NoError) s.SettingsFileProblem = "is not a settings file Qt can read";
  }
  if (!s.SettingsFileProblem.empty()) {
    return prompter.Message("The settings file " + path + " " + s.SettingsFileProblem +
                            ": it was ignored, and the defaults are used. It is kept as it is.");
  }
  QSettings settings(Organization, Application);

  const QString folder = "Output Folder", color = "Color", speed = "Sound Speed";
  if (settings.contains(folder) && !ReadText(settings.value(folder), s.OutputFolder)) {
    return ReportWrongType(prompter, settings, folder, "a text");
  }
  if (settings.contains(color) && !ReadInt(settings.value(color), s.ColorScheme)) {
    return ReportWrongType(prompter, settings, color, "a whole number");
  }
  if (settings.contains(speed) && !ReadSpeed(settings.value(speed), s.SoundSpeed)) {
    return ReportWrongType(prompter, settings, speed, (std::string("a speed of sound ") + SoundSpeedRange).c_str());
  }
}

std::string CurrentSettingsFileProblem() { return FileProblem(SettingsFilePath()); }

void WriteSettings(const StoredSettings& s, Prompter& prompter) {
  // A file that could not be read is not replaced by one that forgot it.
  const std::string path = SettingsFilePath();
  const std::string problem = s.SettingsFileProblem.empty() ? FileProblem(path) : s.SettingsFileProblem;
  if (!problem.empty()) {
    return prompter.Message("Can not save the settings to " + path + ": it " + problem + ". It is kept as it is.");
  }
  QSettings settings(Organization, Application);
  // A folder standing in for a missing one is not the user's choice.
  const std::string& folder = s.MissingOutputFolder.empty() ? s.OutputFolder : s.MissingOutputFolder;
  settings.setValue("Output Folder", QString::fromStdString(folder));
  settings.setValue("Color", s.ColorScheme);
  settings.setValue("Sound Speed", static_cast<double>(s.SoundSpeed));
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    prompter.Message("Can not save the settings to " + settings.fileName().toStdString());
  }
}

}  // namespace brevanto
