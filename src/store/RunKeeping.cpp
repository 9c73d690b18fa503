/*
 * Stores a finished run in its target store or, when a server target fails, in the local SQLite
 * store, marked as unsent for that target's key. After a save to a server succeeds, the runs kept
 * back for it are sent over the same connection; SendUnsent sends them on request.
 */
#include "store/RunKeeping.h"

#include <filesystem>

#include "store/RunStore.h"

namespace brevanto::store {

namespace {

SendResult SendUnsentOver(Database& remote, const StoreTarget& target, const StoreTarget& local) {
  SendResult result;
  std::error_code ignored;
  if (!std::filesystem::exists(local.Address, ignored)) return result;
  std::vector<std::string> ids;
  try {
    const std::unique_ptr<Database> kept = OpenStore(local);
    ids = UnsentRuns(*kept, target.Key);
    for (const std::string& id : ids) {
      // Sent first, forgotten after: a failure in between sends it again,
      // which its id makes harmless.
      if (const std::optional<RunRecord> run = LoadRun(*kept, id)) SaveRun(remote, *run);
      // A run that can no longer be loaded is still forgotten and counted as sent.
      ForgetUnsent(*kept, id, target.Key);
      ++result.Sent;
    }
  } catch (const StoreError& e) {
    // With five waiting runs and a failure on the third, Sent is 2 and Left 3.
    result.Left = static_cast<int>(ids.size()) - result.Sent;
    result.Trouble = e.what();
  }
  return result;
}

}  // namespace

KeptRun KeepRun(const StoreTarget& target, const RunRecord& run, const StoreTarget& local) {
  if (target.Kind == StoreKind::Sqlite) {
    // Errors from an SQLite target propagate; there is no fallback.
    SaveRun(*OpenStore(target), run);
    return {};
  }
  std::unique_ptr<Database> remote;
  try {
    remote = OpenStore(target);
    SaveRun(*remote, run);
  } catch (const StoreError& away) {
    try {
      KeepUnsent(*OpenStore(local), run, target.Key);
    } catch (const StoreError& e) {
      throw StoreError(std::string(away.what()) + "; nor could the run be kept in " + local.Shown + ": " + e.what());
    }
    return {true, away.what(), {}};
  }
  return {false, "", SendUnsentOver(*remote, target, local)};
}

SendResult SendUnsent(const StoreTarget& target, const StoreTarget& local) {
  std::error_code ignored;
  if (!std::filesystem::exists(local.Address, ignored)) return {};
  // A local store that can not be read throws from here.
  const size_t waiting = UnsentRuns(*OpenStore(local), target.Key).size();
  if (waiting == 0) return {};
  std::unique_ptr<Database> remote;
  try {
    remote = OpenStore(target);
  } catch (const StoreError& e) {
    return {0, static_cast<int>(waiting), e.what()};
  }
  return SendUnsentOver(*remote, target, local);
}

}  // namespace brevanto::store
