#include "files/Settings.h"

#include <QSettings>
#include <QString>
#include <QVariant>
#include <cmath>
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

bool ReadSpeed(const QVariant& v, float& out) {
  const std::optional<QString> text = TextOf(v);
  bool ok = false;
  const double value = text ? text->trimmed().toDouble(&ok) : 0;
  const std::optional<float> speed = ok ? SoundSpeedFrom(std::nearbyint(value)) : std::nullopt;  // halves to even
  if (speed) out = *speed;
  return speed.has_value();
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
  QSettings settings(Organization, Application);
  if (settings.status() != QSettings::NoError) return;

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

void WriteSettings(const StoredSettings& s, Prompter& prompter) {
  QSettings settings(Organization, Application);
  settings.setValue("Output Folder", QString::fromStdString(s.OutputFolder));
  settings.setValue("Color", s.ColorScheme);
  settings.setValue("Sound Speed", static_cast<double>(s.SoundSpeed));
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    prompter.Message("Can not save the settings to " + settings.fileName().toStdString());
  }
}

}  // namespace brevanto
