// qim-sheet: the host application that builds drawing sheets with the
// QimDrawingLayout module.
#include <sqlite3.h>

#include <algorithm>
#include <iostream>

#include "CommandLine.h"
#include "Commands.h"

namespace qimsheet {

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> s_commands = {
        {"demo", "build a document with the module and show what it holds", &RunDemo},
        {"registry", "list the classes, parameter definitions, debug modes and upgraders the module registered",
         &RunRegistry},
        {"open", "open <file> [--save]: open a document, upgrade it, report, and save it back on request", &RunOpen},
        {"params",
         "params <file> <element>: list the element's parameters as the property panel shows them; <element> is an "
         "element id, a sheet (A1), its frame (A1/frame), a viewport (A1/2), its title (A1/2/title) or the title's "
         "type (A1/2/title/type)",
         &RunParams},
        {"set", "set <file> <element> <parameter> <value>: edit a parameter through the panel and save", &RunSet},
        {"render",
         "render <document> [<folder>] [--format svg|pdf|dxf] [--jobs N]: draw every sheet as an SVG or DXF file, or "
         "the set "
         "as one PDF of a page per sheet, on N threads",
         &RunRender},
        {"publish",
         "publish <document>... --out <folder> [--format svg|pdf|dxf] [--jobs N]: draw the sheets of many documents "
         "at once, each document in its own folder",
         &RunPublish},
        {"list", "list <document> [--csv]: the sheet register with the element ids, as a table or CSV", &RunList},
        {"serve", "serve <document> [--port N] [--host H]: edit the sheets in a browser at the printed address",
         &RunServe},
        {"build",
         "build <set.toml> [-o <document>]: build the sheet set a description file gives, or bring a document up to it",
         &RunBuild},
        {"add-sheet", "add-sheet <document> <name> [--paper A1] [--orientation landscape]: a new sheet with its frame",
         &RunAddSheet},
        {"place", "place <document> <sheet> <view> --kind plan --scale 1:100 --size w,h [--at x,y]: a view on a sheet",
         &RunPlace},
        {"move", "move <document> <viewport or title element id> <dx>,<dy>: move a viewport or a title", &RunMove},
        {"delete", "delete <document> <viewport element id>: delete a viewport and its title", &RunDelete},
        {"renumber", "renumber <document>: number the sheets 1/n to n/n in their order", &RunRenumber},
        {"title-block",
         "title-block <document> <template.dxf>|--none [--sheet <name>]: draw the title blocks from an office's DXF "
         "template, or the own block again",
         &RunTitleBlock},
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
int Finish(int code, const std::string& command) {
    std::cout.flush();
    if (std::cout) return code;
    std::cerr << "qim-sheet" << (command.empty() ? "" : " " + command) << ": cannot write the output\n";
    return code ? code : 1;
}

bool AsksForHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

}  // namespace

int main(int argc, char** argv) {
    // SQLite counts its memory under one lock for the whole process, which
    // documents opened on several threads (publish) would all wait on; this
    // program never asks for the count. Set before SQLite starts.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    if (argc < 2) {
        Usage(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (AsksForHelp(name) || name == "help") {
        Usage(std::cout);
        return Finish(0, "");
    }
    if (name == "--version") {
        std::cout << "qim-sheet " << QIM_SHEET_VERSION << "\n";
        return Finish(0, "");
    }
    const qimsheet::Command* command = FindCommand(name);
    if (!command) {
        std::cerr << "qim-sheet: unknown " << (qimsheet::IsOption(name) ? "option" : "command") << " \"" << name
                  << "\"\n";
        Usage(std::cerr);
        return 2;
    }
    const qimsheet::Arguments arguments(argv + 2, argv + argc);
    // Asked anywhere on the line, so that a wrong command line can still ask.
    if (std::any_of(arguments.begin(), arguments.end(), AsksForHelp)) {
        std::cout << "qim-sheet " << command->Name << ": " << command->Summary << "\n";
        return Finish(0, command->Name);
    }
    return Finish(command->Run(arguments), command->Name);
}
