// The editing commands a drafter needs without the C++ API: add a sheet,
// place a view on a sheet, move a viewport or a title, delete a viewport
// (its title goes with it), renumber the sheets. Each opens the document,
// makes its change through the module and the host, regenerates, saves, and
// says what it changed; a refused command saves nothing.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>

#include "CommandLine.h"
#include "Commands.h"
#include "FrameBlock.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "SetBuilder.h"
#include "SetDescription.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementTransformation.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"

namespace qimsheet {

namespace {

// The command's words after the document, and its options with their values.
struct EditLine {
    std::vector<std::string> Words;
    std::map<std::string, std::string> Options;
};

// False (after the usage) for an unknown option or one without its value.
bool ParseLine(const char* command, const Arguments& arguments, const std::vector<std::string>& options,
               const std::string& usage, EditLine& line, int& exit) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!IsOption(argument)) {
            line.Words.push_back(argument);
            continue;
        }
        if (std::find(options.begin(), options.end(), argument) == options.end() || i + 1 == arguments.size()) {
            exit = WrongCommandLine(command, "unknown option or one without its value \"" + argument + "\"", usage);
            return false;
        }
        line.Options[argument] = arguments[++i];
    }
    return true;
}

bool ParseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

// "x,y"
bool ParsePair(const std::string& text, double& a, double& b) {
    const size_t comma = text.find(',');
    return comma != std::string::npos && ParseNumber(text.substr(0, comma), a) &&
           ParseNumber(text.substr(comma + 1), b);
}

bool ParseId(const std::string& text, kest::ElementId& id) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < 0) return false;
    id = kest::ElementId(value);
    return true;
}

kest::OwnerPtr<kest::IDocument> Open(const char* command, const std::string& file) {
    kest::DocumentFileResult opened = kest::DocumentFile::Open(file);
    if (!opened.Succeeded) Error(command) << kest::ToUtf8(opened.Error) << "\n";
    return std::move(opened.Document);
}

// Regenerates and saves; the exit code.
int Save(const char* command, kest::IDocument* document, const std::string& file) {
    document->Regenerate();
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(document, file);
    if (!saved.Succeeded) {
        Error(command) << kest::ToUtf8(saved.Error) << "\n";
        return 1;
    }
    std::cout << "saved " << file << "\n";
    return 0;
}

int Refuse(const char* command, const std::string& why, const std::string& file) {
    Error(command) << why << "; " << file << " is unchanged\n";
    return 1;
}

std::vector<kest::IDrawingLayout*> Sheets(kest::IDocument* document) {
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(document, nullptr);
    return manager ? manager->GetAllDrawingLayouts() : std::vector<kest::IDrawingLayout*>{};
}

kest::IDrawingViewport* ViewportOf(kest::IElement* element) {
    auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
    return generic ? kest::ObjectCast<kest::IDrawingViewport>(generic->GetExternalObject()) : nullptr;
}

qim::ViewportTitle* TitleOf(kest::IElement* element) {
    auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
    return generic ? kest::ObjectCast<qim::ViewportTitle>(generic->GetExternalObject()) : nullptr;
}

void PrintCreated(const BuildReport& report) {
    for (const std::string& line : report.Created) std::cout << line << "\n";
}

}  // namespace

int RunAddSheet(const Arguments& arguments) {
    const char* command = "add-sheet";
    const std::string usage = "<document> <sheet name> [--paper A0..A4, A2+1/4] [--orientation landscape|portrait]";
    EditLine line;
    int exit = 0;
    if (!ParseLine(command, arguments, {"--paper", "--orientation"}, usage, line, exit)) return exit;
    if (line.Words.size() != 2) return WrongCommandLine(command, "a document and a sheet name are needed", usage);
    const std::string& file = line.Words[0];
    SheetPlan sheet;
    sheet.Name = kest::FromUtf8(line.Words[1]);
    const std::string paper = line.Options.count("--paper") ? line.Options["--paper"] : "A1";
    const std::string orientation = line.Options.count("--orientation") ? line.Options["--orientation"] : "landscape";
    if (!ParsePaper(paper, orientation, sheet.Paper))
        return WrongCommandLine(command, "the paper is A0 to A4 or lengthened as A2+1/4, landscape or portrait", usage);
    kest::OwnerPtr<kest::IDocument> document = Open(command, file);
    if (!document) return 1;
    // The new sheet is the last: numbered after the others.
    const std::vector<kest::IDrawingLayout*> sheets = Sheets(document.get());
    const std::wstring number = std::to_wstring(sheets.size() + 1) + L"/" + std::to_wstring(sheets.size() + 1);
    BuildReport report;
    if (!AddSheet(document.get(), sheet, number, report)) return Refuse(command, report.Error, file);
    PrintCreated(report);
    if (!sheets.empty())
        std::cout << "the other sheets are still numbered of " << sheets.size() << ": qim-sheet renumber " << file
                  << " numbers them all\n";
    return Save(command, document.get(), file);
}

int RunPlace(const Arguments& arguments) {
    const char* command = "place";
    const std::string usage =
        "<document> <sheet name> <view name> --kind plan|section|elevation|detail --scale 1:<n> --size <w>,<h> "
        "[--at <x>,<y>] [--title-type <name>]";
    EditLine line;
    int exit = 0;
    if (!ParseLine(command, arguments, {"--kind", "--scale", "--size", "--at", "--title-type"}, usage, line, exit))
        return exit;
    if (line.Words.size() != 3)
        return WrongCommandLine(command, "a document, a sheet and a view name are needed", usage);
    ViewPlan view;
    view.Name = kest::FromUtf8(line.Words[2]);
    view.TitleType = kest::FromUtf8(line.Options["--title-type"]);
    if (!ParseKind(line.Options["--kind"], view.Kind))
        return WrongCommandLine(command, "--kind is plan, section, elevation or detail", usage);
    if (!ParseScale(line.Options["--scale"], view.ScaleDenominator))
        return WrongCommandLine(command, "--scale is a scale such as 1:100", usage);
    if (!ParsePair(line.Options["--size"], view.Width, view.Height) || !(view.Width > 0) || !(view.Height > 0))
        return WrongCommandLine(command, "--size is the model extent in millimetres, such as 24000,15000", usage);
    view.Placed = line.Options.count("--at") != 0;
    if (view.Placed && !ParsePair(line.Options["--at"], view.X, view.Y))
        return WrongCommandLine(command, "--at is the viewport's lower-left corner on the sheet, such as 20,30", usage);
    const std::string& file = line.Words[0];
    kest::OwnerPtr<kest::IDocument> document = Open(command, file);
    if (!document) return 1;
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(document.get(), nullptr);
    kest::IDrawingLayout* sheet = manager ? manager->GetDrawingLayout(kest::FromUtf8(line.Words[1])) : nullptr;
    if (!sheet) return Refuse(command, "no sheet is named \"" + line.Words[1] + "\"", file);
    if (!view.Placed) {
        // Right of what the sheet holds, level with its lowest viewport.
        view.X = 20.0;
        view.Y = 30.0;
        for (const kest::IDrawingViewport* other : sheet->GetViewports()) {
            double width = 0.0, height = 0.0;
            other->GetWidthAndHeight(width, height);
            view.X = std::max(view.X, other->GetLeftDownPoint().X() + width + 20.0);
        }
    }
    BuildReport report;
    if (!AddView(document.get(), *sheet, view, report) || !SetSheetScale(document.get(), *sheet))
        return Refuse(command, report.Error.empty() ? "the sheet's frame cannot show its scale" : report.Error, file);
    PrintCreated(report);
    return Save(command, document.get(), file);
}

int RunMove(const Arguments& arguments) {
    const char* command = "move";
    const std::string usage = "<document> <viewport or title element id> <dx>,<dy>";
    if (arguments.size() != 3 || IsOption(arguments[0]))
        return WrongCommandLine(command, "three arguments are needed", usage);
    kest::ElementId id;
    double dx = 0.0, dy = 0.0;
    if (!ParseId(arguments[1], id))
        return WrongCommandLine(command, "\"" + arguments[1] + "\" is not an element id", usage);
    if (!ParsePair(arguments[2], dx, dy))
        return WrongCommandLine(command, "the move is <dx>,<dy> in millimetres", usage);
    kest::OwnerPtr<kest::IDocument> document = Open(command, arguments[0]);
    if (!document) return 1;
    kest::IElement* element = document->GetElement(id);
    if (kest::IDrawingViewport* viewport = ViewportOf(element)) {
        const kest::Vector3d to = viewport->GetLeftDownPoint() + kest::Vector3d(dx, dy, 0);
        viewport->MoveTo(to);
        std::cout << "moved viewport element " << arguments[1] << " to (" << to.X() << ", " << to.Y()
                  << "); its title follows\n";
    } else if (TitleOf(element)) {
        // Through the title's transformation: it keeps its new offset from the viewport.
        if (!kest::MoveElement(element, kest::Vector3d(dx, dy, 0)))
            return Refuse(command, "the title refused the move", arguments[0]);
        std::cout << "moved title element " << arguments[1] << " by (" << dx << ", " << dy << ")\n";
    } else {
        return Refuse(command, "element " + arguments[1] + " is neither a viewport nor a title", arguments[0]);
    }
    return Save(command, document.get(), arguments[0]);
}

int RunDelete(const Arguments& arguments) {
    const char* command = "delete";
    const std::string usage = "<document> <viewport element id>";
    kest::ElementId id;
    if (arguments.size() != 2 || IsOption(arguments[0]))
        return WrongCommandLine(command, "two arguments are needed", usage);
    if (!ParseId(arguments[1], id))
        return WrongCommandLine(command, "\"" + arguments[1] + "\" is not an element id", usage);
    kest::OwnerPtr<kest::IDocument> document = Open(command, arguments[0]);
    if (!document) return 1;
    const kest::IDrawingViewport* viewport = ViewportOf(document->GetElement(id));
    if (!viewport) return Refuse(command, "element " + arguments[1] + " is no viewport", arguments[0]);
    const kest::ElementId sheetId = viewport->GetDrawingLayoutId();
    const qim::ViewportTitle* title = qim::DrawingLayoutUtils::GetViewportAssociatedTitle(document.get(), id);
    const std::string titleText =
        title ? ", and its title element " + std::to_string(title->GetOwnerElementId().AsInt64()) : "";
    // The title has the viewport as strong parent: it goes with it.
    if (!document->DeleteElement(id)) return Refuse(command, "the host refused to delete the viewport", arguments[0]);
    for (const kest::IDrawingLayout* sheet : Sheets(document.get()))
        if (sheet->GetOwnerElement()->GetElementId() == sheetId) SetSheetScale(document.get(), *sheet);
    std::cout << "deleted viewport element " << arguments[1] << titleText << "\n";
    return Save(command, document.get(), arguments[0]);
}

int RunRenumber(const Arguments& arguments) {
    const char* command = "renumber";
    if (arguments.size() != 1 || IsOption(arguments[0]))
        return WrongCommandLine(command, "the document is needed, and only it", "<document>");
    kest::OwnerPtr<kest::IDocument> document = Open(command, arguments[0]);
    if (!document) return 1;
    const std::vector<kest::IDrawingLayout*> sheets = Sheets(document.get());
    size_t changed = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        kest::IInstance* frame = FindFrame(document.get(), sheets[i]->GetOwnerElement()->GetElementId());
        if (!frame) continue;
        const std::wstring number = std::to_wstring(i + 1) + L"/" + std::to_wstring(sheets.size());
        if (FrameNumber(frame) == number) continue;
        if (!SetFrameNumber(frame, number) || !DrawTitleBlock(frame))
            return Refuse(command, "the frame of " + kest::ToUtf8(sheets[i]->GetName()) + " refused its number",
                          arguments[0]);
        std::cout << "sheet " << kest::ToUtf8(sheets[i]->GetName()) << ": number " << kest::ToUtf8(number) << "\n";
        ++changed;
    }
    if (changed == 0) {
        std::cout << "the sheets are numbered already: " << arguments[0] << " is unchanged\n";
        return 0;
    }
    return Save(command, document.get(), arguments[0]);
}

}  // namespace qimsheet
