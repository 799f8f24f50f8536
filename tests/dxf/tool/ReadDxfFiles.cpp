// read-dxf-files <file or folder>...: reads every DXF file named or found
// under the folders and says, one line each, what it opened or why it was
// refused; then how many opened. Exit 0 when every file was read or refused
// with a reason, 2 for a wrong command line.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

#include "DxfReader.h"

namespace {

namespace fs = std::filesystem;

bool IsDxf(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    return extension == ".dxf";
}

// A named argument that isn't a folder is passed on whatever its extension, even if it doesn't
// exist, so the reader gets to say why it is refused. The extension filter applies just to what is
// found under folders.
std::vector<std::string> FilesOf(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        std::error_code error;
        if (!fs::is_directory(argument, error)) {
            files.push_back(argument);
            continue;
        }
        // With the error code, a folder that can't be opened gives an end iterator, so it adds no
        // files.
        for (const auto& entry : fs::recursive_directory_iterator(argument, error))
            if (entry.is_regular_file() && IsDxf(entry.path())) files.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes two runs comparable. Duplicates stay, so a
    // file given twice is counted twice.
    std::sort(files.begin(), files.end());
    return files;
}

void Report(const std::string& file, const qimdxf::DxfReadResult& result) {
    if (!result.Succeeded) {
        // The file isn't printed here because the reader's error already begins with its path.
        std::cout << "refused " << result.Error << "\n";
        return;
    }
    const qimdxf::DxfDrawing& drawing = result.Drawing;
    // Entities inside blocks are summed apart; the counts by kind further down cover the loose
    // ones.
    size_t inBlocks = 0;
    for (const qimdxf::DxfBlock& block : drawing.Blocks) inBlocks += block.Entities.Count();
    const qimdxf::DxfEntities& e = drawing.Entities;
    std::cout << "opened " << file << ": " << drawing.Version << ", " << drawing.Layers.size() << " layers, "
              << drawing.Blocks.size() << " blocks (" << inBlocks << " entities); lines " << e.Lines.size() << " arcs "
              << e.Arcs.size() << " polylines " << e.Polylines.size() << " texts " << e.Texts.size() << " inserts "
              << e.Inserts.size();
    if (!result.Skipped.empty()) {
        std::cout << "; not read:";
        // One skipped spline prints as "; not read: SPLINE 1", with kinds in the map's sorted
        // order.
        for (const auto& [type, count] : result.Skipped) std::cout << " " << type << " " << count;
    }
    std::cout << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::cerr << "usage: read-dxf-files <file or folder>...\n";
        return 2;
    }
    const std::vector<std::string> files = FilesOf(arguments);
    size_t opened = 0;
    for (const std::string& file : files) {
        const qimdxf::DxfReadResult result = qimdxf::DxfReader::Read(file);
        Report(file, result);
        opened += result.Succeeded ? 1 : 0;
    }
    std::cout << files.size() << " DXF files: " << opened << " opened, " << files.size() - opened << " refused\n";
    // Refusals don't change the exit code; they show in the output.
    return 0;
}
