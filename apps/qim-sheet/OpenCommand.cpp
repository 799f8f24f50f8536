// open <file> [--save]: opens a document, runs its upgraders, reports what it
// upgraded and what it could not read, and saves it back on request.
#include <iostream>

#include "Commands.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"

namespace qimsheet {

namespace {
void PrintReport(const kest::DocumentFileReport& report) {
    for (const auto& u : report.UpgradedObjects)
        std::cout << "upgraded element " << u.Element.AsInt64() << " " << u.Slot << " (" << u.ClassName
                  << ") from layout " << u.FromVersion << " to " << u.ToVersion << "\n";
    for (const auto& name : report.UpgradersRun) std::cout << "ran document upgrader " << kest::ToUtf8(name) << "\n";
    for (const auto& problem : report.UpgraderProblems)
        std::cout << "document upgrader " << kest::ToUtf8(problem) << "\n";
    for (const auto& u : report.UnreadObjects)
        std::cout << "could not read element " << u.Element.AsInt64() << " " << u.Slot << ": class " << u.ClassIdText
                  << " (" << u.ClassName << ") is not registered; kept as stored\n";
}
}  // namespace

int RunOpen(const Arguments& arguments) {
    const bool save = arguments.size() == 2 && arguments[1] == "--save";
    if (arguments.empty() || arguments.size() > 2 || (arguments.size() == 2 && !save)) {
        std::cerr << "usage: qim-sheet open <file> [--save]\n";
        return 2;
    }
    kest::DocumentFileResult opened = kest::DocumentFile::Open(arguments[0]);
    if (!opened.Succeeded) {
        std::cerr << kest::ToUtf8(opened.Error) << "\n";
        return 1;
    }
    std::cout << "opened " << arguments[0] << ": " << opened.Document->GetAllElements().size() << " elements\n";
    PrintReport(opened.Report);
    if (!save) return 0;
    kest::DocumentFileResult saved = kest::DocumentFile::Save(opened.Document.get(), arguments[0]);
    if (!saved.Succeeded) {
        std::cerr << kest::ToUtf8(saved.Error) << "\n";
        return 1;
    }
    std::cout << "saved " << arguments[0] << ": " << saved.Report.ElementsWritten << " elements written\n";
    return 0;
}

}  // namespace qimsheet
