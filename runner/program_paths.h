#pragma once

// Where the program's files are, found from the program's own path (not
// the working directory, which a shortcut or another folder sets at will).
// Qt-free: the Windows entry uses it before any Qt object exists.

#include <string>
#include <vector>

namespace runner {

// The directory holding the running program ("" when it cannot be told).
std::string programDirectory();

struct ProgramLayout {
    std::string data;     // <program dir>/data
    std::string library;  // <data>/app.so
    std::string assets;   // <data>/assets
};
ProgramLayout layoutBeside(const std::string& programDir);

// argv without the program name.
std::vector<std::string> argumentsAfterProgram(int argc, char** argv);

}  // namespace runner
