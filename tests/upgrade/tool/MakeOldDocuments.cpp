// make-old-documents <folder>: writes the old documents the upgrade tests
// use, one per document upgrader and one with all four, so that
// `qim-sheet open` and `qim-sheet render` can be tried on them.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "OldDocuments.h"

namespace {

const char* const kUsage = "usage: make-old-documents <folder>\n";

int WrongCommandLine(const std::string& problem) {
    std::cerr << "make-old-documents: " << problem << "\n" << kUsage;
    return 2;
}

int WriteAll(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::cerr << "make-old-documents: cannot create " << folder.string() << ": " << ec.message() << "\n";
        return 1;
    }
    using upgradetest::Age;
    for (Age age :
         {Age::FrameImplementUid, Age::TitleTypeData, Age::TitleTextStyles, Age::TitleTextGraphicsStyles, Age::All}) {
        const std::string path = (folder / upgradetest::FileName(age)).string();
        std::filesystem::remove(path, ec);
        upgradetest::SheetDocument ids = upgradetest::BuildSheetDocument();
        std::string error;
        if (!upgradetest::WriteOldDocument(ids.Document.get(), ids, path, age, error)) {
            std::cerr << "make-old-documents: " << path << ": " << error << "\n";
            return 1;
        }
        std::cout << "wrote " << path << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument != "--help" && argument != "-h") continue;
        std::cout << kUsage << "writes one old document per document upgrader and one that needs all four\n";
        return 0;
    }
    // A folder is never taken for an option: "--frob" must not become a folder.
    for (const std::string& argument : arguments)
        if (argument.size() > 1 && argument[0] == '-') return WrongCommandLine("unknown option \"" + argument + "\"");
    if (arguments.empty()) return WrongCommandLine("no folder given");
    if (arguments.size() > 1) return WrongCommandLine("one folder at a time");
    return WriteAll(arguments.front());
}
