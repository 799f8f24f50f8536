#pragma once
// The subcommands of qim-sheet, one source file each.
#include <string>
#include <vector>

namespace qimsheet {

using Arguments = std::vector<std::string>;

struct Command {
    const char* Name;
    const char* Summary;
    int (*Run)(const Arguments& arguments);
};

int RunDemo(const Arguments& arguments);
int RunOpen(const Arguments& arguments);

// Every subcommand, in the order the usage text lists them.
const std::vector<Command>& AllCommands();

}  // namespace qimsheet
