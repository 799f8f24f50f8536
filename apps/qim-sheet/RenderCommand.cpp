// render <document> [<folder>]: opens (and upgrades) a document and draws
// every sheet to <folder>/<sheet name>.svg (default: "sheets" beside the document).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "CommandLine.h"
#include "Commands.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/SvgDrawing.h"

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

int RunRender(const Arguments& arguments) {
    const char* const usage = "<document> [<folder>]";
    for (const std::string& argument : arguments)
        if (IsOption(argument)) return WrongCommandLine("render", "unknown option \"" + argument + "\"", usage);
    if (arguments.empty()) return WrongCommandLine("render", "no document given", usage);
    if (arguments.size() > 2) return WrongCommandLine("render", "too many arguments", usage);
    const std::string& file = arguments[0];
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(file);
    if (!opened.Succeeded) {
        Error("render") << kest::ToUtf8(opened.Error) << "\n";
        return 1;
    }
    const fs::path folder = arguments.size() == 2 ? fs::path(arguments[1]) : fs::path(file).parent_path() / "sheets";
    kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(opened.Document.get(), nullptr);
    std::vector<Picture> pictures;
    std::set<std::string> taken;
    for (const kest::IDrawingLayout* sheet :
         sheets ? sheets->GetAllDrawingLayouts() : std::vector<kest::IDrawingLayout*>{}) {
        std::string name = SafeFileName(kest::ToUtf8(sheet->GetName()));
        for (int n = 2; taken.count(name); ++n)
            name = SafeFileName(kest::ToUtf8(sheet->GetName())) + "-" + std::to_string(n);
        taken.insert(name);
        pictures.push_back({name + ".svg", kest::SvgDrawing::DrawSheet(sheet)});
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
    std::cout << Count(pictures.size(), "sheet") << " of " << file << " drawn in " << folder.string() << "\n";
    return 0;
}

}  // namespace qimsheet
