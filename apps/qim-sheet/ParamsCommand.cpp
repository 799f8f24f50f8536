// params <file> <element>: the property panel of one element.
// set <file> <element> <parameter> <value>: an edit through the panel,
// then the document is regenerated and saved; a refused edit leaves the file as it was.
// The element is an id or a reference a drafter knows (ElementReference.h).
#include <iostream>

#include "Commands.h"
#include "ElementReference.h"
#include "FrameBlock.h"
#include "PanelPresentations.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/Element.h"
#include "kest/GenericElement.h"
#include "kest/ParameterPanel.h"
#include "kest/StringUtil.h"

namespace qimsheet {

namespace {

// The opened document and the element, or an error on stderr.
kest::IElement* OpenElement(const char* command, const std::string& file, const std::string& reference,
                            kest::DocumentFileResult& opened) {
    opened = kest::DocumentFile::Open(file);
    if (!opened.Succeeded) {
        std::cerr << "qim-sheet " << command << ": " << kest::ToUtf8(opened.Error) << "\n";
        return nullptr;
    }
    std::string problem;
    kest::IElement* element = FindByReference(opened.Document.get(), reference, problem);
    if (!element) std::cerr << "qim-sheet " << command << ": " << file << " " << problem << "\n";
    return element;
}

// "element 16", and the reference it was named by when that was not its id.
std::string Named(const kest::IElement& element, const std::string& reference) {
    const std::string id = std::to_string(element.GetElementId().AsInt64());
    return id == reference ? "element " + id : reference + " (element " + id + ")";
}
// Stored names and values reach a terminal: no control characters.
std::string Shown(const std::wstring& text) { return kest::StringUtil::TerminalText(kest::ToUtf8(text)); }

void PrintEntry(const kest::ParameterPanelEntry& entry) {
    std::cout << "  " << Shown(entry.ShownName) << "\t" << entry.DefinitionUid.GetName() << "\t["
              << Shown(entry.GroupName) << "]\t= " << Shown(entry.ValueText) << "\t"
              << (entry.IsVisible ? "visible" : "hidden") << ", " << (entry.IsModifiable ? "modifiable" : "read-only")
              << "\n";
}

}  // namespace

int RunParams(const Arguments& arguments) {
    if (arguments.size() != 2) {
        std::cerr << "usage: qim-sheet params <file> <element>\n  " << kReferenceHelp << "\n";
        return 2;
    }
    kest::DocumentFileResult opened;
    kest::IElement* element = OpenElement("params", arguments[0], arguments[1], opened);
    if (!element) return 1;
    const std::vector<kest::ParameterPanelEntry> entries =
        kest::ParameterPanel(element, &ModulePresentations()).GetEntries();
    std::cout << Named(*element, arguments[1]) << ": " << entries.size()
              << (entries.size() == 1 ? " parameter\n" : " parameters\n");
    for (const auto& entry : entries) PrintEntry(entry);
    return 0;
}

int RunSet(const Arguments& arguments) {
    if (arguments.size() != 4) {
        std::cerr << "usage: qim-sheet set <file> <element> <parameter> <value>\n  " << kReferenceHelp << "\n";
        return 2;
    }
    const std::string& file = arguments[0];
    kest::DocumentFileResult opened;
    kest::IElement* element = OpenElement("set", file, arguments[1], opened);
    if (!element) return 1;
    kest::ParameterPanel panel(element, &ModulePresentations());
    kest::ParameterPanelEntry entry;
    if (!panel.FindEntry(kest::FromUtf8(arguments[2]), entry)) {
        std::cerr << "qim-sheet set: " << Named(*element, arguments[1]) << " has no parameter \""
                  << kest::StringUtil::TerminalText(arguments[2]) << "\"; " << file << " is unchanged\n";
        return 1;
    }
    if (!kest::StringUtil::IsValidUtf8(arguments[3])) {
        std::cerr << "qim-sheet set: the value is not valid UTF-8 text; " << file << " is unchanged\n";
        return 1;
    }
    const kest::ParameterEditResult edited = panel.Edit(entry.ParameterId, kest::FromUtf8(arguments[3]));
    if (!edited.Succeeded) {
        std::cerr << "qim-sheet set: " << kest::ToUtf8(edited.Message) << "; " << file << " is unchanged\n";
        return 1;
    }
    // A frame's title block shows its values: drawn again after an edit.
    DrawTitleBlock(kest::ObjectCast<kest::IInstance>(element));
    opened.Document->Regenerate();
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(opened.Document.get(), file);
    if (!saved.Succeeded) {
        std::cerr << "qim-sheet set: " << kest::ToUtf8(saved.Error) << "\n";
        return 1;
    }
    panel.FindEntry(entry.ShownName, entry);
    std::cout << "set " << kest::ToUtf8(entry.ShownName) << " of " << Named(*element, arguments[1]) << " to "
              << kest::ToUtf8(entry.ValueText) << "; saved " << file << "\n";
    return 0;
}

}  // namespace qimsheet
