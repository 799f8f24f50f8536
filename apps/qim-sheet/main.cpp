// qim-sheet: the host application that builds drawing sheets with the
// QimDrawingLayout module.
#include <iostream>

#include "Commands.h"

namespace qimsheet {

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> s_commands = {
        {"demo", "build a document with the module and show what it holds", &RunDemo},
        {"registry", "list the classes, parameter definitions, debug modes and upgraders the module registered",
         &RunRegistry},
        {"open", "open <file> [--save]: open a document, upgrade it, report, and save it back on request", &RunOpen},
    };
    return s_commands;
}

}  // namespace qimsheet

namespace {
void Usage() {
    std::cout << "usage: qim-sheet <command> [arguments]\n";
    for (const auto& c : qimsheet::AllCommands()) std::cout << "  " << c.Name << "\t" << c.Summary << "\n";
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage();
        return 2;
    }
    const std::string name = argv[1];
    const qimsheet::Arguments arguments(argv + 2, argv + argc);
    for (const auto& c : qimsheet::AllCommands())
        if (name == c.Name) return c.Run(arguments);
    Usage();
    return 2;
}
