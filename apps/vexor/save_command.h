#pragma once

#include <ostream>
#include <string>

namespace vexor::app {

/// `vexor save dump FILE`: the record as one JSON object, members in stream order; on an unreadable file one line
/// saying why on `err`, and exit code 1.
int RunSaveDump(const std::string& path, std::ostream& out, std::ostream& err);

/// `vexor save new [--force] FILE`: writes a new player's record. An existing file is kept (exit code 1, one line
/// says so) unless `force`, which replaces it atomically.
int RunSaveNew(const std::string& path, bool force, std::ostream& out, std::ostream& err);

}  // namespace vexor::app
