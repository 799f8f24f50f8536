// publish <document>... --out <folder> [--format svg|pdf|dxf] [--jobs N]: the
// sheets of many documents drawn at once, each document in its own folder
// under <folder>; a bar shows progress on a terminal, a line per document
// elsewhere; a table sums up. Exit 1 when any document failed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <thread>

#include "CommandLine.h"
#include "Commands.h"
#include "Publish.h"
#include "SheetPictures.h"
#include "kest/StringUtil.h"

namespace qimsheet {

namespace {

const char* const kUsage = "<document>... --out <folder> [--format svg|pdf|dxf] [--jobs N]";
constexpr int kMaxJobs = 256;

int DefaultJobs() { return static_cast<int>(std::max(1U, std::thread::hardware_concurrency())); }

// The option's value: "--name value" or "--name=value"; false when it has none.
bool OptionValue(const Arguments& arguments, size_t& i, const std::string& name, std::string& value) {
    const std::string& argument = arguments[i];
    if (argument.rfind(name + "=", 0) == 0) {
        value = argument.substr(name.size() + 1);
        return true;
    }
    if (argument != name || i + 1 == arguments.size()) return false;
    value = arguments[++i];
    return true;
}

// The request the command line makes; 0, or the exit code of a wrong line.
int ReadPublishLine(const Arguments& arguments, PublishRequest& request) {
    request.Jobs = DefaultJobs();
    std::string jobs;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::string name = argument.substr(0, argument.find('='));
        if (name == "--out" || name == "--format" || name == "--jobs") {
            std::string value;
            if (!OptionValue(arguments, i, name, value))
                return WrongCommandLine("publish", name + " needs a value", kUsage);
            (name == "--out" ? request.Out : name == "--format" ? request.Format : jobs) = value;
        } else if (IsOption(argument)) {
            return WrongCommandLine("publish", "unknown option \"" + argument + "\"", kUsage);
        } else {
            request.Files.push_back(argument);
        }
    }
    if (request.Files.empty()) return WrongCommandLine("publish", "no document given", kUsage);
    if (request.Out.empty()) return WrongCommandLine("publish", "no --out folder given", kUsage);
    if (request.Format != "pdf" && !IsSheetPictureFormat(request.Format))
        return WrongCommandLine("publish", "unknown format \"" + request.Format + "\" (svg, pdf or dxf)", kUsage);
    if (!jobs.empty()) {
        char* end = nullptr;
        const long n = std::strtol(jobs.c_str(), &end, 10);
        if (*end != '\0' || n < 1 || n > kMaxJobs)
            return WrongCommandLine("publish", "--jobs takes a number from 1 to " + std::to_string(kMaxJobs), kUsage);
        request.Jobs = static_cast<int>(n);
    }
    return 0;
}

std::string Shown(const std::string& text) { return kest::StringUtil::TerminalText(text); }

std::string Seconds(double seconds) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(seconds < 10 ? 2 : 1) << seconds << " s";
    return out.str();
}

// A bar redrawn in place on a terminal; a line per document elsewhere.
void ShowProgress(const PublishedDocument& document, size_t done, size_t total, bool terminal) {
    if (!document.Succeeded) {
        if (terminal) std::cout << "\r\033[K";
        Error("publish") << Shown(document.Error) << "\n";
    }
    if (!terminal) {
        if (document.Succeeded)
            std::cout << "[" << done << "/" << total << "] " << Shown(document.File) << ": "
                      << Count(static_cast<size_t>(document.Files), "file") << " in " << Shown(document.Folder) << "\n";
        else
            std::cout << "[" << done << "/" << total << "] " << Shown(document.File) << ": failed\n";
        return;
    }
    constexpr size_t kWidth = 30;
    const size_t filled = total ? done * kWidth / total : kWidth;
    std::cout << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done << "/" << total
              << " documents" << std::flush;
    if (done == total) std::cout << "\n";
}

void PrintSummary(const std::vector<PublishedDocument>& results, const PublishRequest& request, double seconds) {
    size_t width = 8;
    for (const PublishedDocument& r : results) width = std::max(width, Shown(r.File).size());
    std::cout << std::left << std::setw(static_cast<int>(width)) << "document"
              << "  " << std::right << std::setw(6) << " files"
              << "  " << std::setw(12) << "bytes"
              << "  " << std::setw(8) << "time"
              << "  result\n";
    size_t files = 0, failed = 0;
    for (const PublishedDocument& r : results) {
        std::cout << std::left << std::setw(static_cast<int>(width)) << Shown(r.File) << "  " << std::right
                  << std::setw(6) << r.Files << "  " << std::setw(12) << r.Bytes << "  " << std::setw(8)
                  << Seconds(r.Seconds) << "  " << (r.Succeeded ? "ok" : "failed") << "\n";
        files += static_cast<size_t>(r.Files);
        failed += r.Succeeded ? 0 : 1;
    }
    std::cout << Count(results.size(), "document") << ", " << Count(files, "file") << " drawn as " << request.Format
              << " in " << Shown(request.Out) << " in " << Seconds(seconds) << " with "
              << Count(static_cast<size_t>(request.Jobs), "job");
    std::cout << (failed ? "; " + std::to_string(failed) + " failed" : std::string()) << "\n";
}

}  // namespace

int RunPublish(const Arguments& arguments) {
    PublishRequest request;
    if (const int wrong = ReadPublishLine(arguments, request)) return wrong;
    const bool terminal = ::isatty(STDOUT_FILENO) != 0;
    const size_t total = request.Files.size();
    request.Progress = [&](const PublishedDocument& document, size_t done) {
        ShowProgress(document, done, total, terminal);
    };
    const auto start = std::chrono::steady_clock::now();
    const std::vector<PublishedDocument> results = Publish(request);
    PrintSummary(results, request, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (const PublishedDocument& r : results)
        if (!r.Succeeded) return 1;
    return 0;
}

}  // namespace qimsheet
