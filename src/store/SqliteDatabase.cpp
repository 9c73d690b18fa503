// The SQLite side of Database: libsqlite3's own API, statements prepared
// once and kept for the connection's life.

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "store/Database.h"

namespace brevanto::store {

namespace {

// Four stations writing at once each hold the lock for milliseconds; a
// file still busy after this is held by something that has stopped.
constexpr int BusyTimeoutMs = 30000;
constexpr std::chrono::milliseconds WalRetryWait{5};

// The folders leading to `file`, each one that is missing made 0700.
void MakeFolders(const std::filesystem::path& file) {
  std::filesystem::path folder;
  for (const auto& part : file.parent_path()) {
    folder /= part;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      throw StoreError("can not make the folder " + folder.string() + ": " + std::strerror(errno));
    }
  }
}

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(const std::string& path) : path_(path) {
    MakeFolders(path);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("can not open the store " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    try {
      UseWriteAheadLog();
      Execute("PRAGMA foreign_keys = ON", {});
    } catch (...) {
      Close();
      throw;
    }
  }
  ~SqliteDatabase() override { Close(); }

  std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params) override {
    sqlite3_stmt* stmt = Prepared(sql, params);
    std::vector<Row> rows;
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
      const int columns = sqlite3_column_count(stmt);
      std::vector<Value> fields;
      fields.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) fields.push_back(Column(stmt, c));
      rows.emplace_back(std::move(fields));
    }
    Finish(stmt, step);
    return rows;
  }

  int64_t Execute(const std::string& sql, const std::vector<Value>& params) override {
    sqlite3_stmt* stmt = Prepared(sql, params);
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    Finish(stmt, step);
    return sqlite3_changes64(db_);
  }

  void BeginWrite() override { Execute("BEGIN IMMEDIATE", {}); }
  // The write lock that BeginWrite took already keeps everyone else out.
  void LockSchema() override {}

 private:
  // Write-ahead logging: readers do not hold up a writer, nor it them.
  // Switching a new file to it takes the file whole. Stations that open a
  // new file at once each ask holding a read lock, and SQLite answers all
  // but one busy at once instead of waiting into a deadlock: they ask
  // again, in turn, until the switch is made or the busy timeout has passed.
  void UseWriteAheadLog() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    for (;;) {
      const int code = sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
      if (code == SQLITE_OK) return;
      if ((code & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= until) Fail();
      std::this_thread::sleep_for(WalRetryWait);
    }
  }

  void Close() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
  }

  [[noreturn]] void Fail() const { throw StoreError("the store " + path_ + ": " + sqlite3_errmsg(db_)); }

  sqlite3_stmt* Prepared(const std::string& sql, const std::vector<Value>& params) {
    sqlite3_stmt*& stmt = statements_[sql];
    if (!stmt) {
      if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                             nullptr) != SQLITE_OK) {
        statements_.erase(sql);
        Fail();
      }
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (size_t i = 0; i < params.size(); ++i) {
      const int index = sqlite3_bind_parameter_index(stmt, ("$" + std::to_string(i + 1)).c_str());
      if (index == 0) throw StoreError("the statement has no parameter $" + std::to_string(i + 1) + ": " + sql);
      if (Bind(stmt, index, params[i]) != SQLITE_OK) Fail();
    }
    return stmt;
  }

  static int Bind(sqlite3_stmt* stmt, int index, const Value& v) {
    if (const auto* i = std::get_if<int64_t>(&v)) return sqlite3_bind_int64(stmt, index, *i);
    if (const auto* d = std::get_if<double>(&v)) return sqlite3_bind_double(stmt, index, *d);
    if (const auto* b = std::get_if<bool>(&v)) return sqlite3_bind_int(stmt, index, *b ? 1 : 0);
    if (const auto* s = std::get_if<std::string>(&v)) {
      return sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    return sqlite3_bind_null(stmt, index);
  }

  static Value Column(sqlite3_stmt* stmt, int c) {
    switch (sqlite3_column_type(stmt, c)) {
      case SQLITE_INTEGER:
        return static_cast<int64_t>(sqlite3_column_int64(stmt, c));
      case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, c);
      case SQLITE_NULL:
        return std::monostate{};
      default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
      }
    }
  }

  void Finish(sqlite3_stmt* stmt, int step) {
    const std::string why = step == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    // Reset at once: a statement left half read would hold its read lock.
    sqlite3_reset(stmt);
    if (step != SQLITE_DONE) throw StoreError("the store " + path_ + ": " + why);
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path) { return std::make_unique<SqliteDatabase>(path); }

}  // namespace brevanto::store
