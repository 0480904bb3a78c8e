#pragma once

#include <ostream>
#include <string>

namespace vexor::app {

struct ContentBuildCommandOptions {
    std::string source = "content";
    std::string out;
};

/// `vexor content build [--source DIR] --out DIR`: builds the content folder's catalogue into DIR. Prints a summary
/// on `out`; on faults prints each on `err`, one line per fault, writes nothing and answers 1.
int RunContentBuild(const ContentBuildCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vexor::app
