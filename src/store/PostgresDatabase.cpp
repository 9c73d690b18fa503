// The PostgreSQL side of Database: libpq, every value sent as text beside
// the statement (PQexecParams), never inside it.

#include <libpq-fe.h>

#include <charconv>
#include <cmath>

#include "store/Database.h"

namespace brevanto::store {

namespace {

// libpq's messages end in a line break and may run over several lines.
std::string OneLine(const char* message) {
  std::string text;
  bool blank = false;
  for (const char* c = message; c && *c; ++c) {
    const bool space = *c == '\n' || *c == '\t' || *c == ' ';
    if (space) {
      blank = !text.empty();
      continue;
    }
    if (blank) text += ' ';
    blank = false;
    text += *c;
  }
  return text;
}

std::string DoubleText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, v);
  return std::string(text, written.ptr);
}

// The text form a bound value is sent in; nullopt for NULL.
std::optional<std::string> ParamText(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return DoubleText(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  return std::nullopt;
}

void IgnoreNotice(void*, const char*) {}

// Bound values as libpq takes them: text, or a null pointer for NULL.
class Params {
 public:
  explicit Params(const std::vector<Value>& params) {
    texts_.reserve(params.size());
    for (const Value& v : params) texts_.push_back(ParamText(v));
    for (const auto& t : texts_) values_.push_back(t ? t->c_str() : nullptr);
  }
  int Count() const { return static_cast<int>(values_.size()); }
  const char* const* Values() const { return values_.data(); }

 private:
  std::vector<std::optional<std::string>> texts_;
  std::vector<const char*> values_;
};

class PostgresDatabase final : public Database {
 public:
  PostgresDatabase(const std::string& url, const std::string& shown) : shown_(shown) {
    // In order: the defaults, then the URL, whose own settings override
    // them, then what this code relies on (it sends UTF-8). A server that
    // stops acknowledging what was sent is given up after 30 s; a lock held
    // by a station that hangs holds this one up for 60 s at most.
    const char* keys[] = {"connect_timeout", "tcp_user_timeout", "options", "dbname",
                          "client_encoding", "application_name", nullptr};
    const char* values[] = {"10", "30000", "-c statement_timeout=60000", url.c_str(), "UTF8", "brevanto", nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      const std::string why = conn_ ? OneLine(PQerrorMessage(conn_)) : "out of memory";
      PQfinish(conn_);
      throw StoreError("can not reach the store " + shown_ + ": " + why);
    }
    // Notices ("relation already exists, skipping") are not the user's business.
    PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
  }
  ~PostgresDatabase() override { PQfinish(conn_); }

  std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params) override {
    PGresult* result = Run(sql, params);
    std::vector<Row> rows;
    const int count = PQntuples(result), columns = PQnfields(result);
    rows.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
      std::vector<Value> fields;
      fields.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result, r, c)) {
          fields.emplace_back(std::monostate{});
        } else {
          fields.emplace_back(std::string(PQgetvalue(result, r, c), static_cast<size_t>(PQgetlength(result, r, c))));
        }
      }
      rows.emplace_back(std::move(fields));
    }
    PQclear(result);
    return rows;
  }

  int64_t Execute(const std::string& sql, const std::vector<Value>& params) override {
    PGresult* result = Run(sql, params);
    const int64_t count = ChangedRows(result);
    PQclear(result);
    return count;
  }

  // Statements up to a pipeline's sync run as one implicit transaction: an
  // error anywhere undoes them all.
  std::vector<int64_t> ExecuteAtomically(const std::vector<Statement>& statements) override {
    if (PQenterPipelineMode(conn_) != 1) return Database::ExecuteAtomically(statements);
    std::string why;
    size_t sent = 0;
    for (const Statement& s : statements) {
      const Params params(s.Params);
      if (PQsendQueryParams(conn_, s.Sql.c_str(), params.Count(), nullptr, params.Values(), nullptr, nullptr, 0) != 1) {
        why = OneLine(PQerrorMessage(conn_));
        break;
      }
      ++sent;
    }
    if (PQpipelineSync(conn_) != 1 && why.empty()) why = OneLine(PQerrorMessage(conn_));
    std::vector<int64_t> changed;
    // Each statement's results end with a null; a statement after a failed
    // one is reported as aborted.
    for (size_t i = 0; i < sent; ++i) {
      while (PGresult* result = PQgetResult(conn_)) {
        if (PQresultStatus(result) == PGRES_COMMAND_OK) {
          changed.push_back(ChangedRows(result));
        } else if (PQresultStatus(result) == PGRES_FATAL_ERROR && why.empty()) {
          why = OneLine(PQresultErrorMessage(result));
        }
        PQclear(result);
      }
    }
    // The sync's own result, then out of the pipeline.
    while (PGresult* result = PQgetResult(conn_)) {
      const bool sync = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
      PQclear(result);
      if (sync) break;
    }
    if (PQexitPipelineMode(conn_) != 1 && why.empty()) why = OneLine(PQerrorMessage(conn_));
    if (!why.empty() || changed.size() != statements.size()) {
      throw StoreError("the store " + shown_ + ": " + (why.empty() ? "a statement gave no answer" : why));
    }
    return changed;
  }

  void BeginWrite() override { Execute("BEGIN", {}); }
  // Any fixed number does, as long as every Brevanto takes the same one.
  void LockSchema() override { Query("SELECT pg_advisory_xact_lock(2600000026)", {}); }

 private:
  static int64_t ChangedRows(PGresult* result) {
    const char* changed = PQcmdTuples(result);
    int64_t count = 0;
    std::from_chars(changed, changed + std::char_traits<char>::length(changed), count);
    return count;
  }

  PGresult* Run(const std::string& sql, const std::vector<Value>& params) {
    const Params texts(params);
    PGresult* result = PQexecParams(conn_, sql.c_str(), texts.Count(), nullptr, texts.Values(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    const std::string why = OneLine(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
    PQclear(result);
    throw StoreError("the store " + shown_ + ": " + why);
  }

  std::string shown_;
  PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& url, const std::string& shown) {
  return std::make_unique<PostgresDatabase>(url, shown);
}

}  // namespace brevanto::store
