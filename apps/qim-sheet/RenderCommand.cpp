// render <document> [<folder>] [--jobs N]: opens (and upgrades) a document and draws
// every sheet to <folder>/<sheet name>.svg (default: "sheets" beside the document),
// on N threads (default 1).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "Commands.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/SheetDrawings.h"

namespace qimsheet {

namespace {

namespace fs = std::filesystem;

struct Picture {
    std::string FileName;
    std::string Svg;
};

}  // namespace

std::string SafeFileName(const std::string& name) {
    std::string out;
    for (char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool unsafe = byte < 0x20 || byte == 0x7F || std::string("/\\:*?\"<>|").find(ch) != std::string::npos;
        out += unsafe ? '_' : ch;
    }
    // No hidden files and no "." or "..": leading dots become underscores.
    for (char& ch : out) {
        if (ch != '.') break;
        ch = '_';
    }
    return out.empty() ? "_" : out;
}

// Takes "--jobs N" out of the arguments; false for a missing or bad N.
bool TakeJobs(Arguments& arguments, unsigned& jobs) {
    auto it = std::find(arguments.begin(), arguments.end(), "--jobs");
    if (it == arguments.end()) return true;
    if (it + 1 == arguments.end()) return false;
    const std::string& count = *(it + 1);
    if (count.empty() || count.size() > 3 || count.find_first_not_of("0123456789") != std::string::npos) return false;
    jobs = static_cast<unsigned>(std::stoul(count));
    arguments.erase(it, it + 2);
    return jobs >= 1;
}

int RunRender(const Arguments& given) {
    Arguments arguments = given;
    unsigned jobs = 1;
    if (!TakeJobs(arguments, jobs) || arguments.empty() || arguments.size() > 2) {
        std::cerr << "usage: qim-sheet render <document> [<folder>] [--jobs N]\n";
        return 2;
    }
    const std::string& file = arguments[0];
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(file);
    if (!opened.Succeeded) {
        std::cerr << "qim-sheet render: " << kest::ToUtf8(opened.Error) << "\n";
        return 1;
    }
    const fs::path folder = arguments.size() == 2 ? fs::path(arguments[1]) : fs::path(file).parent_path() / "sheets";
    kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(opened.Document.get(), nullptr);
    const std::vector<kest::IDrawingLayout*> all =
        sheets ? sheets->GetAllDrawingLayouts() : std::vector<kest::IDrawingLayout*>{};
    std::vector<std::string> drawn = kest::DrawSheets({all.begin(), all.end()}, jobs);
    std::vector<Picture> pictures;
    std::set<std::string> taken;
    for (size_t i = 0; i < all.size(); ++i) {
        const kest::IDrawingLayout* sheet = all[i];
        std::string name = SafeFileName(kest::ToUtf8(sheet->GetName()));
        for (int n = 2; taken.count(name); ++n)
            name = SafeFileName(kest::ToUtf8(sheet->GetName())) + "-" + std::to_string(n);
        taken.insert(name);
        pictures.push_back({name + ".svg", std::move(drawn[i])});
    }
    // Everything is drawn before the first file is written.
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::cerr << "qim-sheet render: cannot create " << folder.string() << ": " << error.message() << "\n";
        return 1;
    }
    for (const Picture& picture : pictures) {
        const fs::path path = folder / picture.FileName;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << picture.Svg;
        out.close();
        if (!out) {
            std::cerr << "qim-sheet render: cannot write " << path.string() << "\n";
            return 1;
        }
        std::cout << "wrote " << path.string() << "\n";
    }
    std::cout << pictures.size() << " sheets of " << file << " drawn in " << folder.string() << "\n";
    return 0;
}

}  // namespace qimsheet
