/*
 * Reads the fields of a result row and runs statements as a unit. Row keeps each field as a
 * variant and converts it on request between the forms the database backends hand back.
 * Transaction begins when it is constructed and rolls back in its destructor unless Commit has
 * returned. ExecuteAtomically puts a list of statements inside one write transaction. Placeholders
 * numbers the parameters of multi-row statements.
 */
#include "store/Database.h"

#include <charconv>
#include <cmath>

namespace brevanto::store {

namespace {

// Accepts only text that from_chars consumes wholly, so "12abc", " 12" and "" give nothing.
template <typename T>
std::optional<T> Parsed(const std::string& text) {
  T v{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

}  // namespace

bool Row::IsNull(size_t column) const { return std::holds_alternative<std::monostate>(fields_.at(column)); }

std::string Row::Text(size_t column) const {
  const Value& v = fields_.at(column);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  // std::to_string writes six decimals: 0.5 becomes "0.500000".
  if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  return "";
}

int64_t Row::Int(size_t column) const {
  const Value& v = fields_.at(column);
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  // Text that is not wholly an integer reads as 0, the same as a real 0.
  if (const auto* s = std::get_if<std::string>(&v)) return Parsed<int64_t>(*s).value_or(0);
  // A finite double is truncated toward zero (3.9 gives 3); NaN and infinities give 0.
  if (const auto* d = std::get_if<double>(&v)) return std::isfinite(*d) ? static_cast<int64_t>(*d) : 0;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return 0;
}

std::optional<double> Row::Real(size_t column) const {
  const Value& v = fields_.at(column);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  // PostgreSQL writes a double with the fewest digits that read back the
  // same value, which from_chars reads exactly.
  if (const auto* s = std::get_if<std::string>(&v)) return Parsed<double>(*s);
  return std::nullopt;
}

std::optional<bool> Row::Flag(size_t column) const {
  const Value& v = fields_.at(column);
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (const auto* i = std::get_if<int64_t>(&v)) return *i != 0;  // SQLite keeps 0 and 1
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (*s == "t" || *s == "true" || *s == "1") return true;  // PostgreSQL's boolean as text
    if (*s == "f" || *s == "false" || *s == "0") return false;
  }
  return std::nullopt;
}

// Each statement's count comes back in order. If any Execute throws, Commit is never reached, and
// the destructor rolls back every statement before it.
std::vector<int64_t> Database::ExecuteAtomically(const std::vector<Statement>& statements) {
  Transaction t(*this, Transaction::Write);
  std::vector<int64_t> changed;
  for (const Statement& s : statements) changed.push_back(Execute(s.Sql, s.Params));
  t.Commit();
  return changed;
}

Transaction::Transaction(Database& db, Kind kind) : db_(db) {
  if (kind == Write) {
    db_.BeginWrite();
  } else {
    db_.Begin();
  }
}

// Only StoreError is swallowed here, so a destructor that runs during unwinding does not throw a
// second exception.
Transaction::~Transaction() {
  if (!open_) return;
  try {
    db_.Rollback();
  } catch (const StoreError&) {
    // A connection that broke has rolled back on its own.
  }
}

void Transaction::Commit() {
  // A COMMIT that fails (a busy SQLite file) leaves the transaction open, to
  // be rolled back.
  db_.Commit();
  // This is reached only when db_.Commit() returned without throwing.
  open_ = false;
}

// Placeholders(2, 3, 1) gives "($1, $2, $3), ($4, $5, $6)". A larger `first` continues after
// parameters used earlier in the statement, and zero rows give "".
std::string Placeholders(size_t rows, size_t columns, size_t first) {
  std::string text;
  size_t n = first;
  for (size_t r = 0; r < rows; ++r) {
    text += r == 0 ? "(" : ", (";
    for (size_t c = 0; c < columns; ++c) text += (c == 0 ? "$" : ", $") + std::to_string(n++);
    text += ")";
  }
  return text;
}

}  // namespace brevanto::store
