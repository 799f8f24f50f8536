// params <file> <element id>: the property panel of one element.
// set <file> <element id> <parameter> <value>: an edit through the panel,
// then the document is regenerated and saved; a refused edit leaves the file as it was.
#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "Commands.h"
#include "FrameBlock.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/Element.h"
#include "kest/GenericElement.h"
#include "kest/ParameterPanel.h"
#include "kest/StringUtil.h"

namespace qimsheet {

namespace {

bool ParseElementId(const std::string& text, kest::ElementId& id) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    id = kest::ElementId(value);
    return true;
}

// The opened document and the element, or an error on stderr.
kest::IElement* OpenElement(const char* command, const std::string& file, const std::string& idText,
                            kest::DocumentFileResult& opened) {
    kest::ElementId id;
    if (!ParseElementId(idText, id)) {
        std::cerr << "qim-sheet " << command << ": \"" << idText << "\" is not an element id\n";
        return nullptr;
    }
    opened = kest::DocumentFile::Open(file);
    if (!opened.Succeeded) {
        std::cerr << "qim-sheet " << command << ": " << kest::ToUtf8(opened.Error) << "\n";
        return nullptr;
    }
    kest::IElement* element = opened.Document->GetElement(id);
    if (!element) std::cerr << "qim-sheet " << command << ": " << file << " has no element " << idText << "\n";
    return element;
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
        std::cerr << "usage: qim-sheet params <file> <element id>\n";
        return 2;
    }
    kest::DocumentFileResult opened;
    kest::IElement* element = OpenElement("params", arguments[0], arguments[1], opened);
    if (!element) return 1;
    const std::vector<kest::ParameterPanelEntry> entries = kest::ParameterPanel(element).GetEntries();
    std::cout << "element " << arguments[1] << ": " << entries.size() << " parameters\n";
    for (const auto& entry : entries) PrintEntry(entry);
    return 0;
}

int RunSet(const Arguments& arguments) {
    if (arguments.size() != 4) {
        std::cerr << "usage: qim-sheet set <file> <element id> <parameter> <value>\n";
        return 2;
    }
    kest::DocumentFileResult opened;
    kest::IElement* element = OpenElement("set", arguments[0], arguments[1], opened);
    if (!element) return 1;
    kest::ParameterPanel panel(element);
    kest::ParameterPanelEntry entry;
    if (!panel.FindEntry(kest::FromUtf8(arguments[2]), entry)) {
        std::cerr << "qim-sheet set: " << arguments[0] << ": element " << arguments[1] << " has no parameter \""
                  << kest::StringUtil::TerminalText(arguments[2]) << "\"\n";
        return 1;
    }
    if (!kest::StringUtil::IsValidUtf8(arguments[3])) {
        std::cerr << "qim-sheet set: the value is not valid UTF-8 text; " << arguments[0] << " is unchanged\n";
        return 1;
    }
    const kest::ParameterEditResult edited = panel.Edit(entry.ParameterId, kest::FromUtf8(arguments[3]));
    if (!edited.Succeeded) {
        std::cerr << "qim-sheet set: " << kest::ToUtf8(edited.Message) << "; " << arguments[0] << " is unchanged\n";
        return 1;
    }
    // A frame's title block shows its values: drawn again after an edit.
    DrawTitleBlock(kest::ObjectCast<kest::IInstance>(element));
    opened.Document->Regenerate();
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(opened.Document.get(), arguments[0]);
    if (!saved.Succeeded) {
        std::cerr << "qim-sheet set: " << kest::ToUtf8(saved.Error) << "\n";
        return 1;
    }
    kest::ParameterPanel(element).FindEntry(entry.ShownName, entry);
    std::cout << "set " << kest::ToUtf8(entry.ShownName) << " of element " << arguments[1] << " to "
              << kest::ToUtf8(entry.ValueText) << "; saved " << arguments[0] << "\n";
    return 0;
}

}  // namespace qimsheet
