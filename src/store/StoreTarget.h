#pragma once
// Where runs are kept: an SQLite file (by default the user's own, made on
// first use) or a PostgreSQL server that a line of stations shares. A
// password in a URL is never shown: messages name the store by `Shown`.

#include <optional>
#include <string>

namespace brevanto::store {

enum class StoreKind { Sqlite, Postgres };

struct StoreTarget {
  StoreKind Kind = StoreKind::Sqlite;
  // The SQLite file's path, or the URL as given, its password included:
  // for opening the store, never for printing.
  std::string Address;
  // The path, or the URL with its password masked: for messages.
  std::string Shown;
  // The URL without its password, which names the server in the local list
  // of runs still to be sent to it; the path for an SQLite file.
  std::string Key;
};

// $XDG_DATA_HOME/brevanto/results.sqlite, where XDG_DATA_HOME defaults to
// ~/.local/share (and is ignored unless it is an absolute path).
std::string DefaultStorePath();
StoreTarget LocalStore();

// "postgresql://user@host:port/db" (or "postgres://..."), "sqlite:PATH" or
// a path. Throws std::invalid_argument saying why a text is neither; the
// reason never repeats a password.
StoreTarget ParseStoreTarget(const std::string& text);

// The store a command uses: the one given ("" for the default), else the
// BREVANTO_STORE environment variable's (`fromEnvironment`), else the local
// SQLite file.
StoreTarget ChooseStore(const std::string& given, const char* fromEnvironment);

// The URL with its password (in the user part or as ?password=) replaced by
// "***"; anything else unchanged.
std::string MaskedUrl(const std::string& url);
// The URL with its password left out.
std::string UrlWithoutPassword(const std::string& url);
bool HoldsPassword(const std::string& url);

}  // namespace brevanto::store
