#pragma once
// The shape of what the subcommands say on the command line: every error
// names its command, a wrong command line shows the usage, counts read as
// English does.
#include <cstddef>
#include <iostream>
#include <string>

namespace qimsheet {

// Standard error after "qim-sheet <command>: ", the start of every error of a command.
inline std::ostream& Error(const std::string& command) { return std::cerr << "qim-sheet " << command << ": "; }

// An argument that asks for an option: a '-' and more ("-" alone names standard input or output).
inline bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// Refuses a wrong command line: the problem, then the command's usage; the exit code 2.
inline int WrongCommandLine(const std::string& command, const std::string& problem, const std::string& usage) {
    Error(command) << problem << "\n";
    std::cerr << "usage: qim-sheet " << command << (usage.empty() ? "" : " ") << usage << "\n";
    return 2;
}

// "1 sheet", "3 sheets": the noun in the plural unless there is exactly one.
inline std::string Count(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace qimsheet
