// make-old-documents <folder>: writes the old documents the upgrade tests
// use, one per document upgrader and one with all four, so that
// `qim-sheet open` and `qim-sheet render` can be tried on them.
#include <filesystem>
#include <iostream>

#include "OldDocuments.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-old-documents <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    using upgradetest::Age;
    for (Age age :
         {Age::FrameImplementUid, Age::TitleTypeData, Age::TitleTextStyles, Age::TitleTextGraphicsStyles, Age::All}) {
        const std::string path = (folder / upgradetest::FileName(age)).string();
        std::filesystem::remove(path, ec);
        upgradetest::SheetDocument ids = upgradetest::BuildSheetDocument();
        std::string error;
        if (!upgradetest::WriteOldDocument(ids.Document.get(), ids, path, age, error)) {
            std::cerr << path << ": " << error << "\n";
            return 1;
        }
        std::cout << "wrote " << path << "\n";
    }
    return 0;
}
