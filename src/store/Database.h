#pragma once
// One connection to a results database, SQLite or PostgreSQL, behind one
// face. Statements carry $1, $2, ... placeholders and every value is bound,
// never written into the SQL: SQLite reads "$1" as a named parameter and
// PostgreSQL as a positional one, so the same SQL text serves both.
// A connection belongs to one thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace brevanto::store {

// A store that could not be opened, read or written; the message names the
// store (a URL with its password masked) and the database's reason.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A bound value; std::monostate is SQL's NULL.
using Value = std::variant<std::monostate, int64_t, double, std::string, bool>;

// One row of a result. SQLite hands back typed values, PostgreSQL text; the
// readers below take either.
class Row {
 public:
  explicit Row(std::vector<Value> fields) : fields_(std::move(fields)) {}

  bool IsNull(size_t column) const;
  std::string Text(size_t column) const;  // "" for NULL
  int64_t Int(size_t column) const;       // 0 for NULL
  std::optional<double> Real(size_t column) const;
  std::optional<bool> Flag(size_t column) const;

 private:
  std::vector<Value> fields_;
};

struct Statement {
  std::string Sql;
  std::vector<Value> Params;
};

class Database {
 public:
  virtual ~Database() = default;

  // One statement and the rows it gives.
  virtual std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params = {}) = 0;
  // One statement that gives no rows; returns how many rows it changed.
  virtual int64_t Execute(const std::string& sql, const std::vector<Value>& params = {}) = 0;

  // The statements as one transaction, all or none; returns how many rows
  // each changed. PostgreSQL gets them in one go (a pipeline), so a server
  // far away costs one round trip, not one per statement.
  virtual std::vector<int64_t> ExecuteAtomically(const std::vector<Statement>& statements);

  // A transaction that will write. SQLite takes its write lock at once, so
  // that two writers queue on the busy timeout instead of one failing when
  // it would upgrade a read lock.
  virtual void BeginWrite() = 0;
  void Begin() { Execute("BEGIN"); }
  void Commit() { Execute("COMMIT"); }
  void Rollback() { Execute("ROLLBACK"); }

  // Held until the transaction ends: only one connection at a time creates
  // or upgrades the tables (PostgreSQL's CREATE TABLE IF NOT EXISTS is not
  // safe against another one running at the same moment).
  virtual void LockSchema() = 0;
};

// Rolls back unless committed, so an error half way leaves nothing behind.
class Transaction {
 public:
  enum Kind { Read, Write };
  Transaction(Database& db, Kind kind);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();

 private:
  Database& db_;
  bool open_ = true;
};

// The SQLite file at `path`, made on first use, with the folders leading to
// it (0700, as the user's data folders are). A busy file is waited for.
std::unique_ptr<Database> OpenSqlite(const std::string& path);

// A PostgreSQL server. `url` is passed to libpq as it is (its password,
// PGPASSWORD or ~/.pgpass as libpq finds them); `shown` names it in
// messages. A server that does not answer is given up after 10 s unless the
// URL sets connect_timeout.
std::unique_ptr<Database> OpenPostgres(const std::string& url, const std::string& shown);

// "($1, $2, $3), ($4, $5, $6)" for `rows` rows of `columns` values from $first
// on: the placeholders of one INSERT of many rows.
std::string Placeholders(size_t rows, size_t columns, size_t first = 1);

}  // namespace brevanto::store
