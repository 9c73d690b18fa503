#pragma once
// What the main window asks of the desktop: a folder dialog, opening a folder
// or a document with the user's viewer, and starting a helper program. The
// window implements it with Qt; tests record the calls.

#include <optional>
#include <string>
#include <vector>

namespace brevanto {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Lets the user pick a folder, starting at `start`; nothing when cancelled.
  virtual std::optional<std::string> BrowseForFolder(const std::string& title, const std::string& start) = 0;
  // Opens a folder in the file manager or a document in its viewer; false
  // when the desktop has no program for it, so the user can be told the path.
  virtual bool OpenWithViewer(const std::string& path) = 0;
  // Full path of an installed program found on PATH, or empty.
  virtual std::string FindProgram(const std::string& name) = 0;
  // Starts a program detached, with an argument list (never through a shell).
  virtual void StartProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

}  // namespace brevanto
