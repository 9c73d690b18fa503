/*
 * Holds a station's state for the report window: settings read from and written to QSettings, the
 * parsed limits file, the last verdict and the recent history. Limits are parsed at construction
 * and again whenever SetSettings changes their path. FinishRun judges a report against the limits,
 * builds its RunRecord with the station's traceability, stores it through KeepRun (which can fall
 * back to the local store), and then advances the serial. RefreshHistory opens the chosen store on
 * each call and replaces the cached list only on success.
 */
#include "store/StationModel.h"

#include <QSettings>
#include <QString>
#include <cstdlib>
#include <stdexcept>

#include "files/SmallTextFile.h"
#include "store/SerialNumber.h"

namespace brevanto::store {

namespace {

// These names choose which settings file QSettings uses, so changing them loses every saved
// setting.
constexpr const char* Organization = "Mireldon";
constexpr const char* Application = "Brevanto";

std::string TextSetting(const QSettings& s, const char* name) { return s.value(name).toString().toStdString(); }

}  // namespace

StationSettings ReadStationSettings() {
  QSettings s(Organization, Application);
  s.beginGroup("Station");
  StationSettings settings;
  settings.Serial = TextSetting(s, "Serial");
  settings.Operator = TextSetting(s, "Operator");
  settings.Lot = TextSetting(s, "Lot");
  // Missing keys read as false; missing text settings read as empty strings.
  settings.AutoIncrement = s.value("Auto Increment", false).toBool();
  settings.LimitsPath = TextSetting(s, "Limits File");
  settings.StoreRuns = s.value("Store Runs", false).toBool();
  settings.Store = TextSetting(s, "Store");
  return settings;
}

bool WriteStationSettings(const StationSettings& settings) {
  QSettings s(Organization, Application);
  s.beginGroup("Station");
  s.setValue("Serial", QString::fromStdString(settings.Serial));
  s.setValue("Operator", QString::fromStdString(settings.Operator));
  s.setValue("Lot", QString::fromStdString(settings.Lot));
  s.setValue("Auto Increment", settings.AutoIncrement);
  s.setValue("Limits File", QString::fromStdString(settings.LimitsPath));
  s.setValue("Store Runs", settings.StoreRuns);
  s.setValue("Store", QString::fromStdString(UrlWithoutPassword(settings.Store)));
  s.endGroup();
  // sync() comes before status(), so a failed write shows up in the returned value.
  s.sync();
  return s.status() == QSettings::NoError;
}

int ReportExitStatus(const report::Report& r, const std::vector<std::string>& outside) {
  // A refusal gives 1 before the limits are considered, so a run with nothing to judge never ends
  // with 3.
  if (r.Refusal) return 1;
  return outside.empty() ? 0 : 3;
}

LimitsFile ReadLimitsFile(const std::string& path) {
  // A limits file is a few lines; anything longer is not one (or never ends).
  constexpr size_t LimitsSizeCap = 1 << 20;
  std::string text;
  try {
    text = ReadSmallTextFile(path, LimitsSizeCap);
  } catch (const std::runtime_error& e) {
    // A gate without its limits would pass everything: no file, no run.
    const std::string why = e.what();
    // The size hint is added only when the read error's message starts with "longer", which is the
    // case for an over-cap file.
    throw std::invalid_argument("'" + path + "': " + why +
                                (why.starts_with("longer") ? "; a limits file holds a few 'name min max' lines" : ""));
  }
  try {
    report::LimitsFile parsed = report::ParseLimitsFile(text);
    return {text, std::move(parsed.Figures), std::move(parsed.Masks)};
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument("'" + path + "': " + e.what());
  }
}

StationModel::StationModel(StationSettings settings, StoreTarget local)
    : settings_(std::move(settings)), local_(std::move(local)) {
  ReadLimits();
}

std::optional<std::string> StationModel::SetSettings(const StationSettings& settings) {
  // Compared before settings_ is overwritten; the same path is not read again even if the file has
  // changed on disk.
  const bool newLimits = settings.LimitsPath != settings_.LimitsPath;
  settings_ = settings;
  return newLimits ? ReadLimits() : std::nullopt;
}

std::optional<std::string> StationModel::ReadLimits() {
  // Cleared first, so an empty path or an unreadable file leaves no limits rather than the old
  // ones.
  limits_.reset();
  if (settings_.LimitsPath.empty()) return std::nullopt;
  try {
    limits_ = ReadLimitsFile(settings_.LimitsPath);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return std::nullopt;
}

StoreTarget StationModel::Target() const { return ChooseStore(settings_.Store, std::getenv("BREVANTO_STORE")); }

FinishedRun StationModel::FinishRun(const report::Report& r, const report::ReportContext& context) {
  report::ReportContext traced = context;
  traced.Trace = {settings_.Serial, settings_.Operator, settings_.Lot, HostName()};
  FinishedRun done;
  // Without limits, Outside stays empty, so the exit status is 0 unless the report was a refusal.
  if (limits_) done.Outside = OutsideLimits(r, *limits_);
  done.Run = ReportRun(r, traced, limits_, ReportExitStatus(r, done.Outside));
  done.Pass = done.Run.Pass;
  lastPass_ = done.Pass;

  if (settings_.StoreRuns) {
    try {
      const KeptRun kept = KeepRun(Target(), done.Run, local_);
      done.Stored = true;
      // Unsent means the run went to local_ rather than its target; it still counts as stored.
      if (kept.Unsent) {
        done.StoreMessage = kept.Trouble + "; the run is kept in " + local_.Shown + " until the store can be reached";
      }
    } catch (const std::exception& e) {
      // StoreError, or a stored URL that is no longer one.
      done.StoreMessage = e.what();
    }
  }
  // The serial is advanced only after storing, so the record keeps the serial the unit was tested
  // under; a serial with no digits stays unchanged.
  if (settings_.AutoIncrement) {
    if (const std::optional<std::string> next = NextSerial(settings_.Serial)) settings_.Serial = *next;
  }
  return done;
}

std::optional<std::string> StationModel::RefreshHistory() {
  try {
    HistoryQuery last;
    last.Limit = HistoryLength;
    // history_ is assigned only after History returns, so any throw from opening, migrating or
    // querying leaves the previous list.
    history_ = store::History(*OpenStore(Target()), last);
  } catch (const std::exception& e) {
    return e.what();
  }
  return std::nullopt;
}

}  // namespace brevanto::store
