// build <set.toml> [-o <document>]: the sheet set a description file gives,
// built into a new document or brought into an existing one.
#include <filesystem>
#include <iostream>

#include "CommandLine.h"
#include "Commands.h"
#include "SetBuilder.h"
#include "SetDescription.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"

namespace qimsheet {

namespace {

namespace fs = std::filesystem;

const char* const kUsage = "<set.toml> [-o <document>]";

struct BuildArguments {
    std::string Description;
    std::string Output;
};

// The arguments, or the exit code of a wrong command line.
int ParseArguments(const Arguments& arguments, BuildArguments& parsed) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-o") {
            if (i + 1 == arguments.size()) return WrongCommandLine("build", "-o needs a document file", kUsage);
            parsed.Output = arguments[++i];
        } else if (IsOption(argument)) {
            return WrongCommandLine("build", "unknown option \"" + argument + "\"", kUsage);
        } else if (parsed.Description.empty()) {
            parsed.Description = argument;
        } else {
            return WrongCommandLine("build", "unexpected argument \"" + argument + "\"", kUsage);
        }
    }
    if (parsed.Description.empty()) return WrongCommandLine("build", "no description file", kUsage);
    if (parsed.Output.empty()) parsed.Output = fs::path(parsed.Description).replace_extension(".qimdoc").string();
    return 0;
}

void PrintReport(const BuildReport& report) {
    for (const std::string& line : report.Created) std::cout << line << "\n";
    for (const std::string& line : report.Updated) std::cout << "updated " << line << "\n";
}

}  // namespace

int RunBuild(const Arguments& arguments) {
    BuildArguments parsed;
    if (const int wrong = ParseArguments(arguments, parsed)) return wrong;
    const DescriptionResult description = ReadSetDescriptionFile(parsed.Description);
    if (!description.Succeeded) {
        Error("build") << description.Error << "\n";
        return 1;
    }
    std::error_code error;
    const bool existing = fs::exists(parsed.Output, error);
    kest::DocumentFileResult opened;
    if (existing) {
        opened = kest::DocumentFile::Open(parsed.Output);
        if (!opened.Succeeded) {
            Error("build") << kest::ToUtf8(opened.Error) << "\n";
            return 1;
        }
    } else {
        const std::wstring name = description.Description.Project.Name;
        opened.Document = kest::IDocument::Create(name.empty() ? fs::path(parsed.Output).stem().wstring() : name);
    }
    kest::IDocument* document = opened.Document.get();
    BuildReport report;
    // Built whole in memory first: a refusal leaves the file as it was.
    if (!BuildSet(document, description.Description, report)) {
        Error("build") << report.Error << "; " << parsed.Output << (existing ? " is unchanged" : " was not written")
                       << "\n";
        return 1;
    }
    PrintReport(report);
    if (existing && document->GetChangedElementIds().empty() && document->GetDeletedElementIds().empty()) {
        std::cout << "nothing to change: " << parsed.Output << " already holds the set\n";
        return 0;
    }
    // One transaction: a failed save leaves the file as it was.
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(document, parsed.Output);
    if (!saved.Succeeded) {
        Error("build") << kest::ToUtf8(saved.Error) << "\n";
        return 1;
    }
    std::cout << (existing ? "updated " : "built ") << parsed.Output << ": "
              << Count(static_cast<std::size_t>(report.Sheets), "sheet") << ", "
              << Count(static_cast<std::size_t>(report.Viewports), "viewport") << ", "
              << Count(report.Updated.size(), "value") << " changed\n";
    return 0;
}

}  // namespace qimsheet
