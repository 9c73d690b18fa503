#include "store/StoreTarget.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace brevanto::store {

namespace {

constexpr std::string_view SqlitePrefix = "sqlite:";
constexpr std::string_view Mask = "***";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsPostgresUrl(std::string_view text) {
  return StartsWith(text, "postgresql://") || StartsWith(text, "postgres://");
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

// Where a URL's parts lie: the user part's password, and each query
// parameter.
struct UrlParts {
  size_t PasswordStart = std::string::npos, PasswordEnd = 0;  // without the ':' and '@'
  struct Param {
    size_t Start, End;  // the whole "key=value"
    bool IsPassword;
  };
  std::vector<Param> Params;
};

UrlParts Parts(const std::string& url) {
  UrlParts parts;
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return parts;
  const size_t authority = scheme + 3;
  // As libpq reads it: the user part ends at the first '@' before any '/'.
  // A password with an unescaped '@' is masked up to the last one, so no
  // piece of it shows.
  const size_t slash = std::min(url.find('/', authority), url.size());
  const size_t at = url.find('@', authority);
  size_t afterUser = authority;
  if (at < slash) {
    const size_t lastAt = url.rfind('@', slash - 1);
    const size_t colon = url.find(':', authority);
    if (colon < at) {
      parts.PasswordStart = colon + 1;
      parts.PasswordEnd = lastAt;
    }
    afterUser = lastAt + 1;
  }
  const size_t query = url.find('?', afterUser);
  if (query == std::string::npos) return parts;
  for (size_t start = query + 1; start <= url.size();) {
    const size_t end = std::min(url.find('&', start), url.size());
    const std::string_view param(url.data() + start, end - start);
    parts.Params.push_back({start, end, StartsWith(param, "password=")});
    start = end + 1;
  }
  return parts;
}

// The URL with each password given to `replace`; "" drops it.
std::string WithPasswords(const std::string& url, bool keepAsMask) {
  const UrlParts parts = Parts(url);
  std::string out;
  size_t from = 0;
  if (parts.PasswordStart != std::string::npos) {
    // "user:secret@" becomes "user:***@" or "user@".
    out += url.substr(0, keepAsMask ? parts.PasswordStart : parts.PasswordStart - 1);
    if (keepAsMask) out += Mask;
    from = parts.PasswordEnd;
  }
  for (const UrlParts::Param& p : parts.Params) {
    if (!p.IsPassword) continue;
    if (keepAsMask) {
      out += url.substr(from, p.Start + 9 - from);
      out += Mask;
      from = p.End;
    } else {
      // "?password=x&a=b" becomes "?a=b"; "?a=b&password=x" becomes "?a=b".
      const bool last = p.End >= url.size();
      out += url.substr(from, (last ? p.Start - 1 : p.Start) - from);
      from = last ? p.End : p.End + 1;
    }
  }
  out += url.substr(from);
  return out;
}

std::string NormalScheme(const std::string& url) {
  return StartsWith(url, "postgres://") ? "postgresql://" + url.substr(11) : url;
}

}  // namespace

std::string DefaultStorePath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string base = data && data[0] == '/' ? std::string(data) : HomeFolder() + "/.local/share";
  return base + "/brevanto/results.sqlite";
}

StoreTarget LocalStore() {
  const std::string path = DefaultStorePath();
  return {StoreKind::Sqlite, path, path, path};
}

StoreTarget ParseStoreTarget(const std::string& text) {
  if (IsPostgresUrl(text)) {
    // libpq reads the URL here, so a malformed one is refused before a
    // measurement is spent on it.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
    if (!options) {
      // libpq may quote the part it could not read, which may be the password.
      const std::string why = HoldsPassword(text) || !error ? "libpq can not read it" : error;
      PQfreemem(error);
      throw std::invalid_argument("not a PostgreSQL URL: " +
                                  std::string(why.substr(0, why.find_last_not_of('\n') + 1)));
    }
    PQconninfoFree(options);
    return {StoreKind::Postgres, text, MaskedUrl(text), UrlWithoutPassword(NormalScheme(text))};
  }
  std::string path = StartsWith(text, SqlitePrefix) ? text.substr(SqlitePrefix.size()) : text;
  // "sqlite:///var/lib/x.sqlite", as a URL writes an absolute path.
  if (StartsWith(path, "///")) path.erase(0, 2);
  if (path.find("://") != std::string::npos) {
    throw std::invalid_argument("not a store: give postgresql://USER@HOST:PORT/DB or an SQLite file's path");
  }
  if (path.empty()) throw std::invalid_argument("no SQLite file named");
  return {StoreKind::Sqlite, path, path, path};
}

StoreTarget ChooseStore(const std::string& given, const char* fromEnvironment) {
  if (!given.empty()) return ParseStoreTarget(given);
  if (fromEnvironment && *fromEnvironment) return ParseStoreTarget(fromEnvironment);
  return LocalStore();
}

std::string MaskedUrl(const std::string& url) { return WithPasswords(url, true); }
std::string UrlWithoutPassword(const std::string& url) { return WithPasswords(url, false); }

bool HoldsPassword(const std::string& url) {
  const UrlParts parts = Parts(url);
  if (parts.PasswordStart != std::string::npos) return true;
  for (const UrlParts::Param& p : parts.Params) {
    if (p.IsPassword) return true;
  }
  return false;
}

}  // namespace brevanto::store
