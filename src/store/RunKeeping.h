#pragma once
// Nothing lost: a finished run goes to its store, or, when a server can not
// take it, into the station's own SQLite store, listed as still to be sent
// to that server. Whatever was kept back goes along with the next run the
// server takes, or when asked (history --sync). The run's id makes a run
// sent twice one run.
//
// Each call opens its connections and closes them again, so a server
// restarted in between is simply reached again. Any thread; blocking (a
// server that does not answer is given up after 10 s).

#include <string>

#include "store/RunRecord.h"
#include "store/StoreTarget.h"

namespace brevanto::store {

class Database;

// Runs kept back for a server, and how many of them were sent.
struct SendResult {
  int Sent = 0, Left = 0;
  std::string Trouble;  // why the rest could not be sent
};

struct KeptRun {
  bool Unsent = false;  // kept in the local store, to be sent later
  std::string Trouble;  // then: why the server could not take it
  SendResult Earlier;   // runs kept back before, sent along with this one
};

// Throws StoreError when the run could be kept nowhere: an SQLite store
// that failed, or a server and then the local store.
KeptRun KeepRun(const StoreTarget& target, const RunRecord& run, const StoreTarget& local = LocalStore());

// Sends the runs kept back for the server `target`. Nothing to do, and no
// local file made, when the local store does not exist.
SendResult SendUnsent(const StoreTarget& target, const StoreTarget& local = LocalStore());

}  // namespace brevanto::store
