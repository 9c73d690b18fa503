#pragma once
// Helpers of the command-line tests: a scratch folder, running a command in
// this process, file readers and an environment variable set for one test.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <QSettings>

#include "FileBytes.h"
#include "TempDir.h"
#include "cli/CommandLine.h"

namespace brevanto::test {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_.empty()) {
      unsetenv(name_);
    } else {
      setenv(name_, old_.c_str(), 1);
    }
  }

 private:
  const char* name_;
  std::string old_;
};

// Stored settings for one test, as the program would have left them; gone
// again afterwards, so no other test starts from them.
class StoredSettings {
 public:
  StoredSettings(const std::vector<std::pair<QString, QVariant>>& values) {
    QSettings settings("Mireldon", "Brevanto");
    for (const auto& [name, value] : values) settings.setValue(name, value);
    settings.sync();
    file_ = settings.fileName().toStdString();
  }
  ~StoredSettings() {
    QSettings settings("Mireldon", "Brevanto");
    settings.clear();
  }
  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;

  const std::string& File() const { return file_; }

 private:
  std::string file_;
};

struct CliResult {
  int Status = -1;
  std::string Out, Err;
};

inline CliResult RunCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  CliResult r;
  r.Status = RunCommandLine(args, out, err);
  r.Out = out.str();
  r.Err = err.str();
  return r;
}

// Lines without their CR LF ends.
inline std::vector<std::string> CsvLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

inline std::vector<std::string> Fields(const std::string& line, char separator = ',') {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
  return fields;
}

}  // namespace brevanto::test
