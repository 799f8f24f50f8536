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
        {"params", "params <file> <element id>: list the element's parameters as the property panel shows them",
         &RunParams},
        {"set", "set <file> <element id> <parameter> <value>: edit a parameter through the panel and save", &RunSet},
        {"render", "render <document> [<folder>] [--jobs N]: draw every sheet as an SVG file, on N threads",
         &RunRender},
        {"list", "list <document> [--csv]: the sheet register, as a table or CSV", &RunList},
    };
    return s_commands;
}

}  // namespace qimsheet

namespace {

void Usage(std::ostream& out) {
    out << "usage: qim-sheet <command> [arguments]\n"
        << "       qim-sheet --help | --version\n";
    for (const auto& c : qimsheet::AllCommands()) out << "  " << c.Name << "\t" << c.Summary << "\n";
}

const qimsheet::Command* FindCommand(const std::string& name) {
    for (const auto& c : qimsheet::AllCommands())
        if (name == c.Name) return &c;
    return nullptr;
}

// The command's exit code, or 1 when its output could not be written.
int Finish(int code) {
    std::cout.flush();
    if (std::cout) return code;
    std::cerr << "qim-sheet: cannot write the output\n";
    return code ? code : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        Usage(std::cout);
        return Finish(0);
    }
    if (name == "--version") {
        std::cout << "qim-sheet " << QIM_SHEET_VERSION << "\n";
        return Finish(0);
    }
    const qimsheet::Command* command = FindCommand(name);
    if (!command) {
        std::cerr << "qim-sheet: unknown command \"" << name << "\"\n";
        Usage(std::cerr);
        return 2;
    }
    const qimsheet::Arguments arguments(argv + 2, argv + argc);
    if (arguments == qimsheet::Arguments{"--help"}) {
        std::cout << "qim-sheet " << command->Name << ": " << command->Summary << "\n";
        return Finish(0);
    }
    return Finish(command->Run(arguments));
}
