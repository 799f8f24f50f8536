// render <document> [<folder>] [--format svg|pdf|dxf] [--jobs N]: opens (and
// upgrades) a document and draws every sheet to <folder>/<sheet name>.svg or
// .dxf (default: "sheets" beside the document; SVG on N threads), or the
// whole set, a page per sheet, to <folder>/<document name>.pdf.
// Each picture is written whole to a new file in the folder, then renamed
// over the name: an existing file or symbolic link there is replaced, never
// written through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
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

// A new file beside `path` that no other program has (O_EXCL; a link at the
// name is not followed), or -1 with errno.
int CreateNewFile(const fs::path& path, fs::path& created) {
    // One generator per thread: publish writes from several.
    thread_local std::mt19937_64 s_random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = path.parent_path() /
                  ("." + path.filename().string() + "." + std::to_string(s_random() % 1000000000) + ".tmp");
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes `text` to a new file beside `path` (in `written`); false with the reason.
bool WriteNewFile(const fs::path& path, const std::string& text, fs::path& written, std::string& reason) {
    const int fd = CreateNewFile(path, written);
    if (fd < 0) {
        reason = std::strerror(errno);
        written.clear();
        return false;
    }
    const char* at = text.data();
    size_t left = text.size();
    int error = 0;
    while (left > 0 && error == 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = n < 0 ? errno : EIO;
        at += n > 0 ? n : 0;
        left -= n > 0 ? static_cast<size_t>(n) : 0;
    }
    // A full disk may show only at the sync or the close.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) reason = std::strerror(error);
    return error == 0;
}

void RemoveWritten(std::vector<fs::path>& written) {
    for (const fs::path& path : written)
        if (!path.empty()) ::unlink(path.c_str());
    written.clear();
}

// The folder, made when missing; a symbolic link is refused, so that a link
// planted beside a document cannot send its pictures elsewhere.
bool PrepareFolder(const fs::path& folder, std::string& reason) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(folder, error))) {
        reason = folder.string() + " is a symbolic link (to " + fs::read_symlink(folder, error).string() +
                 "); name the folder itself";
        return false;
    }
    fs::create_directories(folder, error);
    if (error) {
        reason = "cannot create " + folder.string() + ": " + error.message();
        return false;
    }
    return true;
}

}  // namespace

// Every picture is written before the first is renamed into place, so that a
// full disk or a write error leaves the folder as it was.
bool WritePictureFilesQuietly(const std::string& folderName, const std::vector<PictureFile>& pictures,
                              std::string& error) {
    const fs::path folder(folderName);
    if (!PrepareFolder(folder, error)) return false;
    std::vector<fs::path> written(pictures.size());
    std::string reason;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const fs::path path = folder / pictures[i].FileName;
        if (WriteNewFile(path, pictures[i].Svg, written[i], reason)) continue;
        error = "cannot write " + path.string() + ": " + reason;
        RemoveWritten(written);
        return false;
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        const fs::path path = folder / pictures[i].FileName;
        if (::rename(written[i].c_str(), path.c_str()) != 0) {
            error = "cannot write " + path.string() + ": " + std::strerror(errno);
            RemoveWritten(written);
            return false;
        }
        written[i].clear();
    }
    return true;
}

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
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(file);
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
