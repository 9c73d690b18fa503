/*
 * Keeps the input settings of each recording device as an array of entries in the application's
 * QSettings store. ReadAll loads every entry with a usable device name, leaving out malformed
 * values; ReadInputSetting returns the first entry for a device, and WriteInputSetting rewrites
 * the whole array with that device's old entries removed and its new one appended last, reporting
 * a failed save through the prompter.
 */
#include "files/InputSettings.h"

#include <QSettings>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <vector>

namespace brevanto {

namespace {

constexpr const char* Organization = "Mireldon";
constexpr const char* Application = "Brevanto";
constexpr const char* List = "Input Calibration";
constexpr const char* DeviceKey = "Device";
constexpr const char* FileKey = "Calibration File";
constexpr const char* VoltsKey = "Full Scale Volts";
// A file edited by hand may claim any length; no bench has more devices.
constexpr int MostDevices = 256;

struct Entry {
  std::string Device;
  InputSetting Setting;
};

std::optional<double> VoltsOf(const QVariant& v) {
  bool ok = false;
  const double volts = v.toString().trimmed().toDouble(&ok);
  // The negated test also turns away NaN: "0", "-1", "abc" and "inf" all give no voltage.
  if (!ok || !std::isfinite(volts) || !(volts > 0)) return std::nullopt;
  return volts;
}

std::vector<Entry> ReadAll(QSettings& settings) {
  std::vector<Entry> entries;
  // A negative or very large array size read from the file is clamped to 0..256 entries.
  const int size = std::clamp(settings.beginReadArray(List), 0, MostDevices);
  for (int i = 0; i < size; ++i) {
    settings.setArrayIndex(i);
    const QVariant device = settings.value(DeviceKey);
    // An entry without a usable name is dropped here, and so disappears from the file at the next
    // write.
    if (device.typeId() == QMetaType::QStringList || device.toString().isEmpty()) continue;
    Entry e{device.toString().toStdString(), {}};
    const QVariant file = settings.value(FileKey);
    // A list-valued file entry leaves the path empty.
    if (file.typeId() != QMetaType::QStringList) e.Setting.CalibrationPath = file.toString().toStdString();
    if (settings.contains(VoltsKey)) e.Setting.FullScaleVolts = VoltsOf(settings.value(VoltsKey));
    entries.push_back(std::move(e));
  }
  settings.endArray();
  return entries;
}

}  // namespace

InputSetting ReadInputSetting(const std::string& device) {
  QSettings settings(Organization, Application);
  for (const Entry& e : ReadAll(settings)) {
    if (e.Device == device) return e.Setting;
  }
  return {};
}

void WriteInputSetting(const std::string& device, const InputSetting& setting, Prompter& prompter) {
  QSettings settings(Organization, Application);
  std::vector<Entry> entries = ReadAll(settings);
  // Removes every entry of the device, duplicates included, so after the write at most one is
  // left, and it moves to the end of the list.
  std::erase_if(entries, [&device](const Entry& e) { return e.Device == device; });
  if (!setting.Empty()) entries.push_back({device, setting});
  // The old array goes first so that no entry beyond the new, shorter size survives.
  settings.remove(List);
  settings.beginWriteArray(List, static_cast<int>(entries.size()));
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const Entry& e = entries[static_cast<size_t>(i)];
    settings.setArrayIndex(i);
    settings.setValue(DeviceKey, QString::fromStdString(e.Device));
    if (!e.Setting.CalibrationPath.empty()) {
      settings.setValue(FileKey, QString::fromStdString(e.Setting.CalibrationPath));
    }
    if (e.Setting.FullScaleVolts) settings.setValue(VoltsKey, *e.Setting.FullScaleVolts);
  }
  settings.endArray();
  settings.sync();
  // The status reflects the sync, which writes the store out and reports access or format errors.
  if (settings.status() != QSettings::NoError) {
    prompter.Message("Can not save the settings to " + settings.fileName().toStdString());
  }
}

}  // namespace brevanto
