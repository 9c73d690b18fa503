/*
 * Reads and writes the main window's remembered values in the "Remembered" group of the Qt
 * settings store that Settings.cpp also uses. Each value goes through a helper that yields nothing
 * for a missing, list-valued, empty, unparsable or out-of-range entry. ReadRememberedSettings
 * fills only the fields that pass and leaves the rest unset. WriteRememberedSettings clears the
 * group and writes back only the fields that are set. Neither touches the store while
 * CurrentSettingsFileProblem reports the file unusable, and only writing reports a failure,
 * through the Prompter.
 */
#include "files/RememberedSettings.h"

#include <QSettings>
#include <QString>
#include <QVariant>
#include <cmath>

#include "files/Settings.h"

namespace brevanto {

namespace {

constexpr const char* Organization = "Mireldon";
constexpr const char* Application = "Brevanto";
constexpr const char* Group = "Remembered";

// Pairs each generator mode with the text stored for it. Reading and writing both look names up
// here, so a stored name not in this table leaves Mode unset.
struct ModeName {
  GeneratorMode Mode;
  const char* Name;
};
constexpr std::array<ModeName, 3> ModeNames{
    {{GeneratorMode::Sine, "sine"}, {GeneratorMode::Noise, "noise"}, {GeneratorMode::Pulses, "pulses"}}};

// A list where one value is wanted is a hand-made mistake, as is an empty text.
std::optional<QString> Text(const QSettings& s, const QString& key) {
  if (!s.contains(key)) return std::nullopt;
  const QVariant v = s.value(key);
  if (v.typeId() == QMetaType::QStringList) return std::nullopt;
  const QString text = v.toString();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// The text is trimmed, then parsed. NaN, infinities and values outside least..most are dropped;
// for example, "30000" as a frequency exceeds MostFrequencyHz (22050).
std::optional<double> Number(const QSettings& s, const QString& key, double least, double most) {
  const std::optional<QString> text = Text(s, key);
  if (!text) return std::nullopt;
  bool ok = false;
  const double value = text->trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < least || value > most) return std::nullopt;
  return value;
}

std::optional<int> Whole(const QSettings& s, const QString& key, int least, int most) {
  const std::optional<QString> text = Text(s, key);
  if (!text) return std::nullopt;
  bool ok = false;
  const int value = text->trimmed().toInt(&ok);
  if (!ok || value < least || value > most) return std::nullopt;
  return value;
}

// Only the exact texts "true" and "false", which Put writes for a bool, are taken; "1" or "True"
// leave the flag unset.
std::optional<bool> Flag(const QSettings& s, const QString& key) {
  const std::optional<QString> text = Text(s, key);
  if (text == QString("true")) return true;
  if (text == QString("false")) return false;
  return std::nullopt;
}

std::optional<std::string> Name(const QSettings& s, const QString& key) {
  const std::optional<QString> text = Text(s, key);
  if (!text) return std::nullopt;
  return text->toStdString();
}

// A window's size and place: generous bounds, the window itself keeps it
// on a screen.
constexpr int MostCoordinate = 100000;

// Keys count panels from 1, so panel index 0 gives "Panel 1 Split".
QString PanelKey(size_t panel, const char* name) {
  return QString("Panel %1 %2").arg(panel + 1).arg(QString::fromLatin1(name));
}

// Writes nothing for an unset value. A string goes in as a QString, and a bool as the word that
// Flag reads back.
template <typename T>
void Put(QSettings& s, const QString& key, const std::optional<T>& value) {
  if (!value) return;
  if constexpr (std::is_same_v<T, std::string>) {
    s.setValue(key, QString::fromStdString(*value));
  } else if constexpr (std::is_same_v<T, bool>) {
    s.setValue(key, *value ? "true" : "false");
  } else {
    s.setValue(key, *value);
  }
}

}  // namespace

RememberedSettings ReadRememberedSettings() {
  RememberedSettings r;
  // A settings file reported unusable is not opened at all, so every field stays unset.
  if (!CurrentSettingsFileProblem().empty()) return r;
  QSettings s(Organization, Application);
  if (s.status() != QSettings::NoError) return r;
  s.beginGroup(Group);
  if (const std::optional<QString> mode = Text(s, "Mode")) {
    for (const ModeName& m : ModeNames) {
      if (*mode == QString::fromLatin1(m.Name)) r.Mode = m.Mode;
    }
  }
  r.Frequency1 = Number(s, "Frequency 1", 0, MostFrequencyHz);
  r.Frequency2 = Number(s, "Frequency 2", 0, MostFrequencyHz);
  r.Volume = Whole(s, "Volume", 0, 65535);
  r.PlaybackDevice = Name(s, "Playback Device");
  r.RecordingDevice1 = Name(s, "Recording Device 1");
  r.RecordingDevice2 = Name(s, "Recording Device 2");
  for (size_t p = 0; p < r.Panels.size(); ++p) {
    RememberedPanel& panel = r.Panels[p];
    panel.Split = Flag(s, PanelKey(p, "Split"));
    panel.Log = Flag(s, PanelKey(p, "Log"));
    panel.TimeScale = Whole(s, PanelKey(p, "Time Scale"), 1, 100);
    panel.WaveAmp = Whole(s, PanelKey(p, "Wave Amplitude"), 1, 100);
    panel.FreqSpan = Whole(s, PanelKey(p, "Frequency Span"), 1, 100);
    panel.SpecAmp = Whole(s, PanelKey(p, "Spectrum Amplitude"), 1, 100);
  }
  r.LevelInDb = Flag(s, "Levels In dB");
  r.AnalyserWindow = Name(s, "Analyser Window");
  r.AnalyserSize = Whole(s, "Analyser Size", 1, 1 << 20);
  const std::optional<int> x = Whole(s, "Window X", -MostCoordinate, MostCoordinate);
  const std::optional<int> y = Whole(s, "Window Y", -MostCoordinate, MostCoordinate);
  const std::optional<int> w = Whole(s, "Window Width", 1, MostCoordinate);
  const std::optional<int> h = Whole(s, "Window Height", 1, MostCoordinate);
  // The window place is taken only as a whole: if any of the four values is missing or out of
  // range, MainWindow stays unset instead of mixing stored and start-up values.
  if (x && y && w && h) r.MainWindow = WindowPlace{*x, *y, *w, *h};
  s.endGroup();
  return r;
}

void WriteRememberedSettings(const RememberedSettings& r, Prompter& prompter) {
  // A file the program could not read is kept as it is (Settings.h).
  if (!CurrentSettingsFileProblem().empty()) return;
  QSettings s(Organization, Application);
  // Clearing the group first means a value left unset in `r` is removed from the file rather than
  // kept from an earlier run.
  s.remove(Group);
  s.beginGroup(Group);
  if (r.Mode) {
    for (const ModeName& m : ModeNames) {
      if (*r.Mode == m.Mode) s.setValue("Mode", m.Name);
    }
  }
  Put(s, "Frequency 1", r.Frequency1);
  Put(s, "Frequency 2", r.Frequency2);
  Put(s, "Volume", r.Volume);
  Put(s, "Playback Device", r.PlaybackDevice);
  Put(s, "Recording Device 1", r.RecordingDevice1);
  Put(s, "Recording Device 2", r.RecordingDevice2);
  for (size_t p = 0; p < r.Panels.size(); ++p) {
    const RememberedPanel& panel = r.Panels[p];
    Put(s, PanelKey(p, "Split"), panel.Split);
    Put(s, PanelKey(p, "Log"), panel.Log);
    Put(s, PanelKey(p, "Time Scale"), panel.TimeScale);
    Put(s, PanelKey(p, "Wave Amplitude"), panel.WaveAmp);
    Put(s, PanelKey(p, "Frequency Span"), panel.FreqSpan);
    Put(s, PanelKey(p, "Spectrum Amplitude"), panel.SpecAmp);
  }
  Put(s, "Levels In dB", r.LevelInDb);
  Put(s, "Analyser Window", r.AnalyserWindow);
  Put(s, "Analyser Size", r.AnalyserSize);
  if (r.MainWindow) {
    s.setValue("Window X", r.MainWindow->X);
    s.setValue("Window Y", r.MainWindow->Y);
    s.setValue("Window Width", r.MainWindow->Width);
    s.setValue("Window Height", r.MainWindow->Height);
  }
  s.endGroup();
  // The store is written out before its status is checked, so a file that could not be written is
  // reported here.
  s.sync();
  if (s.status() != QSettings::NoError) {
    prompter.Message("Can not save the settings to " + s.fileName().toStdString());
  }
}

}  // namespace brevanto
