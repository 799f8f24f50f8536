// render <document> [<folder>] [--format svg|pdf|dxf] [--jobs N]: opens (and
// upgrades) a document and draws every sheet to <folder>/<sheet name>.svg or
// .dxf (default: "sheets" beside the document; SVG on N threads), or the
// whole set, a page per sheet, to <folder>/<document name>.pdf.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>

#include "CommandLine.h"
#include "Commands.h"
#include "PdfSet.h"
#include "SheetPictures.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/SheetDrawings.h"
#include "kest/StringUtil.h"

namespace qimsheet {

namespace {

namespace fs = std::filesystem;

}  // namespace

bool WritePictureFiles(const std::string& folder, const std::vector<PictureFile>& pictures, const char* prefix) {
    std::string error;
    if (!WritePictureFilesQuietly(folder, pictures, error)) {
        std::cerr << prefix << error << "\n";
        return false;
    }
    for (const PictureFile& picture : pictures)
        std::cout << "wrote " << (fs::path(folder) / picture.FileName).string() << "\n";
    return true;
}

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

namespace {

// "N" of --jobs N: 1 to 999.
bool ReadJobs(const std::string& count, unsigned& jobs) {
    if (count.empty() || count.size() > 3 || count.find_first_not_of("0123456789") != std::string::npos) return false;
    jobs = static_cast<unsigned>(std::stoul(count));
    return jobs >= 1;
}

// The positional arguments, the format ("svg" unless --format gives one) and
// the threads to draw on; 0, or the exit code of a wrong line.
int ReadRenderLine(const Arguments& arguments, Arguments& positional, std::string& format, unsigned& jobs) {
    const char* const usage = "<document> [<folder>] [--format svg|pdf|dxf] [--jobs N]";
    format = "svg";
    jobs = 1;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--jobs") {
            if (i + 1 == arguments.size() || !ReadJobs(arguments[++i], jobs))
                return WrongCommandLine("render", "--jobs needs a number from 1 to 999", usage);
            continue;
        }
        if (argument.rfind("--format=", 0) == 0) {
            format = argument.substr(9);
        } else if (argument == "--format") {
            if (i + 1 == arguments.size()) return WrongCommandLine("render", "--format needs a value", usage);
            format = arguments[++i];
        } else if (IsOption(argument)) {
            return WrongCommandLine("render", "unknown option \"" + argument + "\"", usage);
        } else {
            positional.push_back(argument);
        }
    }
    if (format != "pdf" && !IsSheetPictureFormat(format))
        return WrongCommandLine("render", "unknown format \"" + format + "\" (svg, pdf or dxf)", usage);
    if (positional.empty()) return WrongCommandLine("render", "no document given", usage);
    if (positional.size() > 2) return WrongCommandLine("render", "too many arguments", usage);
    return 0;
}

int RenderPdf(kest::IDocument* document, const std::string& file, const fs::path& folder) {
    const std::string title = fs::path(file).stem().string();
    std::string pdf, reason;
    if (!DrawPdfSet(document, title, pdf, reason)) {
        Error("render") << file << ": " << reason << "; nothing was written\n";
        return 1;
    }
    if (!WritePictureFiles(folder.string(), {{SafeFileName(title) + ".pdf", pdf}}, "qim-sheet render: ")) return 1;
    std::cout << "the sheet set of " << file << " drawn in " << (folder / (SafeFileName(title) + ".pdf")).string()
              << "\n";
    return 0;
}

}  // namespace

int RunRender(const Arguments& commandLine) {
    Arguments arguments;
    std::string format;
    unsigned jobs = 1;
    if (const int wrong = ReadRenderLine(commandLine, arguments, format, jobs)) return wrong;
    const std::string& file = arguments[0];
    const kest::DocumentFileResult opened =
        kest::DocumentFile::Open(file, kest::DocumentFile::ReadAhead::ForLargeFiles);
    if (!opened.Succeeded) {
        Error("render") << kest::ToUtf8(opened.Error) << "\n";
        return 1;
    }
    const fs::path folder = arguments.size() == 2 ? fs::path(arguments[1]) : fs::path(file).parent_path() / "sheets";
    if (format == "pdf") return RenderPdf(opened.Document.get(), file, folder);
    std::vector<PictureFile> pictures;
    std::string reason;
    // Without its own view a sheet has nothing to draw: no empty picture stands for it.
    if (!DrawSheetPictures(opened.Document.get(), format, pictures, reason, {}, jobs)) {
        Error("render") << file << ": " << reason << "; nothing was written\n";
        return 1;
    }
    // Everything is drawn before the first file is written.
    if (!WritePictureFiles(folder.string(), pictures, "qim-sheet render: ")) return 1;
    std::cout << Count(pictures.size(), "sheet") << " of " << file << " drawn in " << folder.string() << "\n";
    return 0;
}

}  // namespace qimsheet
