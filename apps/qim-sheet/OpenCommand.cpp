// open <file> [--save]: opens a document, runs its upgraders, reports what it
// upgraded and what it could not read, and saves it back on request.
#include <iostream>

#include "CommandLine.h"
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
    // An unread object does not make the command fail: it is only listed here, and RunOpen goes on
    // to the save if one was asked for.
    for (const auto& u : report.UnreadObjects)
        std::cout << "could not read element " << u.Element.AsInt64() << " " << u.Slot << ": class " << u.ClassIdText
                  << " (" << u.ClassName << ") is not registered; kept as stored\n";
}

const char* const kUsage = "<file> [--save]";

// The refusal of a wrong command line, or 0 when it is right.
int CheckArguments(const Arguments& arguments) {
    // Options are checked before the count, so "a.qim --fast" is refused for the unknown option
    // and not as a second file.
    for (const std::string& argument : arguments)
        if (IsOption(argument) && argument != "--save")
            return WrongCommandLine("open", "unknown option \"" + argument + "\"", kUsage);
    // The file has to come first: "--save a.qim" is refused here as having no file, although one
    // follows.
    if (arguments.empty() || arguments[0] == "--save") return WrongCommandLine("open", "no file given", kUsage);
    if (arguments.size() > 2) return WrongCommandLine("open", "too many arguments", kUsage);
    // Two arguments are right only as a file and then --save; "a.qim b.qim" ends here.
    if (arguments.size() == 2 && arguments[1] != "--save")
        return WrongCommandLine("open", "one file at a time", kUsage);
    return 0;
}
}  // namespace

int RunOpen(const Arguments& arguments) {
    // The refusal is a nonzero exit code and is passed on as it is, before any file is touched.
    if (const int refused = CheckArguments(arguments)) return refused;
    // CheckArguments has let through only a file, or a file followed by --save, so the count alone
    // tells whether to save.
    const bool save = arguments.size() == 2;
    kest::DocumentFileResult opened = kest::DocumentFile::Open(arguments[0]);
    if (!opened.Succeeded) {
        Error("open") << kest::ToUtf8(opened.Error) << "\n";
        return 1;
    }
    std::cout << "opened " << arguments[0] << ": " << Count(opened.Document->GetAllElements().size(), "element")
              << "\n";
    // Printed before the save, so the user sees what was upgraded or left unread even when saving
    // then fails.
    PrintReport(opened.Report);
    // Without --save the upgraded document is dropped with `opened`, and this command writes
    // nothing back.
    if (!save) return 0;
    // The save goes to the path the document was read from, so the upgraded form takes the place
    // of the old one.
    kest::DocumentFileResult saved = kest::DocumentFile::Save(opened.Document.get(), arguments[0]);
    if (!saved.Succeeded) {
        Error("open") << kest::ToUtf8(saved.Error) << "\n";
        return 1;
    }
    std::cout << "saved " << arguments[0] << ": "
              << Count(static_cast<std::size_t>(saved.Report.ElementsWritten), "element") << " written\n";
    return 0;
}

}  // namespace qimsheet
