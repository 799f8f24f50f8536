/*
 * Puts an opened document through what a user of sheets and panels does: draws each sheet to SVG
 * and parses the picture, gathers the texts of a sheet's row, looks up panel entries by name and
 * makes edits the fuzz input chooses. A broken expectation goes to Expect or Fault, which abort
 * with a message. The edits take their choices from one InputReader, front to back, so the number
 * and order of the reads are part of the input's meaning: one more or one fewer shifts every later
 * choice, and stored inputs then replay as other edits.
 */
#include "SheetUse.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "DocumentFileFuzz.h"
#include "FrameBlock.h"
#include "FuzzInput.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutFrame.h"
#include "kest/Diagnostics.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"
#include "kest/ElementParameters.h"
#include "kest/ElementTransformation.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/OwnerCast.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"
#include "kest/ParameterPanel.h"
#include "kest/SvgDrawing.h"

namespace qimfuzz {

namespace {

// Without a manager the list is empty, so drawing and listing such a document do nothing.
std::vector<kest::IDrawingLayout*> Sheets(kest::IDocument* document) {
    kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(document, nullptr);
    return sheets ? sheets->GetAllDrawingLayouts() : std::vector<kest::IDrawingLayout*>{};
}

// The text's line `line`, counted from 1, cut at 200 bytes.
std::string Line(const std::string& text, int line) {
    size_t at = 0;
    for (int i = 1; i < line; ++i) {
        at = text.find('\n', at);
        if (at == std::string::npos) return {};
        ++at;
    }
    const size_t end = text.find('\n', at);
    // The last line may have no break after it, and then runs to the end of the text. The cut
    // counts bytes and may split a UTF-8 character, which Escaped can take, as it works byte by
    // byte.
    return text.substr(at, std::min<size_t>(end == std::string::npos ? text.size() - at : end - at, 200));
}

// Bytes outside printable ASCII as \xNN, so that a message shows what the parser choked on.
std::string Escaped(const std::string& text) {
    std::string out;
    // The bytes must be unsigned: as a negative char, 0xe5 would be widened to ffffffe5 and no
    // longer fit the two digits.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            continue;
        }
        // Room for the backslash, the x, two digits and the closing null.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out;
}

// Empty for a well-formed picture, else the parser's complaint.
std::wstring XmlError(const std::string& svg) {
    // libxml2 keeps its last error from parse to parse; cleared here, the complaint read below can
    // only belong to this picture.
    xmlResetLastError();
    // Nothing is fetched from the network, libxml2 prints nothing itself, and its built-in size
    // limits are lifted so that a large sheet is not taken for a malformed one.
    xmlDocPtr parsed = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "sheet.svg", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    // xmlFreeDoc accepts null. Afterwards the pointer is only compared with null, never followed.
    xmlFreeDoc(parsed);
    if (parsed) return {};
    const xmlError* error = xmlGetLastError();
    if (!error || !error->message) return L"not well-formed";
    return kest::FromUtf8("line " + std::to_string(error->line) + ": " + error->message + " in " +
                          Escaped(Line(svg, error->line)));
}

// Any missing link, be it the element, its parameters, the definition or the parameter itself,
// gives an empty text, so callers can pass on what they looked up without checking it.
std::wstring ParameterText(const kest::IElement* element, const kest::IParameterDefinition* definition) {
    const kest::IElementParameters* parameters = element ? element->GetElementParameters() : nullptr;
    if (!parameters || !definition) return {};
    const kest::OwnerPtr<kest::IParameter> parameter = parameters->GetParameterByUid(definition->GetUid());
    return parameter ? parameter->GetValueAsString() : std::wstring();
}

// The elements in id order, so that an input picks the same one on every run.
std::vector<kest::IElement*> ElementsInOrder(kest::IDocument* document) {
    std::vector<kest::IElement*> elements = document->GetAllElements();
    std::sort(elements.begin(), elements.end(), [](const kest::IElement* a, const kest::IElement* b) {
        return a->GetElementId().AsInt64() < b->GetElementId().AsInt64();
    });
    return elements;
}

// A snapshot of the panel as texts, taken before and after an edit and compared. The "(fixed)"
// mark makes an entry that merely stops or starts being modifiable count as a change too. The
// panel is built anew at each call, so that it shows the element as it is now.
std::vector<std::wstring> ValueTexts(kest::IElement* element) {
    std::vector<std::wstring> texts;
    for (const kest::ParameterPanelEntry& entry : kest::ParameterPanel(element).GetEntries())
        texts.push_back(entry.ShownName + L"=" + entry.ValueText + (entry.IsModifiable ? L"" : L" (fixed)"));
    return texts;
}

// The text of an edit: the value shown changed a little, a number at an edge
// of what parses, a name, raw bytes of the input, or a long text.
std::wstring EditText(const kest::ParameterPanelEntry& entry, InputReader& in) {
    const wchar_t* texts[] = {L"",
                              L"0",
                              L"-1",
                              L"1e308",
                              L"-1e-320",
                              L"nan",
                              L"inf",
                              L"9223372036854775805",
                              L"-9223372036854775808",
                              L"18446744073709551616",
                              L"true",
                              L"是",
                              L"1:100",
                              L"0x10",
                              L" 12 ",
                              L"视口标题",
                              L"建施-01",
                              L"<&\"'>",
                              L"a\x1b[2Jb\a"};
    // One byte makes two choices: the remainder by 6 picks the kind of text, and the quotient
    // picks from the table in the default case. For 47 the remainder is 5 and the quotient 7,
    // which gives "9223372036854775805".
    const uint8_t pick = in.Byte();
    switch (pick % 6) {
        case 0: return entry.ValueText;
        case 1: return entry.ValueText + static_cast<wchar_t>(L'0' + in.Byte() % 10);
        // The first half, rounded down: "100" becomes "1", and a text of one character becomes
        // empty.
        case 2: return entry.ValueText.substr(0, entry.ValueText.size() / 2);
        // Asks for 0 to 23 bytes and gets fewer when the input ends first; they need not be valid
        // UTF-8.
        case 3: return kest::FromUtf8(in.Bytes(in.Byte() % 24));
        // From 1 to 65536 copies, in powers of two, of one character: a Chinese one, a plain
        // letter or the DEL control character.
        case 4: return std::wstring(size_t{1} << (in.Byte() % 17), L"图a\x7f"[in.Byte() % 3]);
        default: return texts[(pick / 6) % std::size(texts)];
    }
}

// A title's position type is stored before the title is placed again, and a
// title without viewport then refuses (a known fault); other refusals must write nothing.
bool WritesBeforeRefusing(const kest::ParameterPanelEntry& entry) {
    return entry.DefinitionUid == GetParamDef_ViewportTitlePositionTypeBuiltInParameter()->GetUid();
}

// The edit, its refusal, and the panel's rows it changed.
std::wstring Change(const kest::ParameterPanelEntry& entry, const std::wstring& text,
                    const kest::ParameterEditResult& edited, const std::vector<std::wstring>& before,
                    const std::vector<std::wstring>& after) {
    std::wstring out = entry.ShownName + L" := \"" + text + L"\", refused: " + edited.Message;
    // Rows are paired by position, up to the longer list. With two rows before and three after,
    // the third prints as "(none) -> ..."; a row inserted in the middle makes the ones behind it
    // show as changed as well.
    for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        const std::wstring was = i < before.size() ? before[i] : L"(none)";
        const std::wstring is = i < after.size() ? after[i] : L"(none)";
        if (was != is) out += L"\n  " + was + L" -> " + is;
    }
    return out;
}

// What `set` does after an edit the panel took: regenerate and redraw a frame's title block.
void AfterEdit(kest::IDocument* document, kest::IElement* element) {
    document->Regenerate();
    // The block is redrawn after the regeneration, and only for an instance; for other elements
    // the regeneration is all.
    if (auto* instance = kest::ObjectCast<kest::IInstance>(element)) qimsheet::DrawTitleBlock(instance);
}

void MoveElement(kest::IDocument* document, kest::IElement* element, InputReader& in) {
    // No move, ordinary steps, and values that strain the arithmetic: one huge, one not a number.
    // A byte of 8 picks 8 % 6 = 2, which is -25.5.
    const double steps[] = {0.0, 1.0, -25.5, 1e6, -1e300, std::numeric_limits<double>::quiet_NaN()};
    const double dx = steps[in.Byte() % std::size(steps)];
    const double dy = steps[in.Byte() % std::size(steps)];
    kest::MoveElement(element, {dx, dy, 0});
    document->Regenerate();
}

}  // namespace

void DrawSheets(kest::IDocument* document) {
    for (const kest::IDrawingLayout* sheet : Sheets(document)) {
        const std::string svg = kest::SvgDrawing::DrawSheet(sheet);
        // An empty picture is passed over, not reported; only what was drawn has to parse.
        if (svg.empty()) continue;
        const std::wstring error = XmlError(svg);
        Expect(error.empty(), "a sheet's picture is not well-formed XML", sheet->GetName() + L": " + error);
    }
}

// The row is built mainly for the reading it takes: the frame, the viewports' parameters and the
// views are all asked for their texts, which a damaged document must survive. Of the result only
// the beginning is checked.
void ListSheets(kest::IDocument* document) {
    for (const kest::IDrawingLayout* sheet : Sheets(document)) {
        const kest::IElement* owner = sheet->GetOwnerElement();
        // Fault does not return, so `owner` can be used below without another check.
        if (!owner) Fault("a sheet has no element", sheet->GetName());
        std::wstring row = sheet->GetName();
        if (kest::IInstance* frame = qimsheet::FindFrame(document, owner->GetElementId())) {
            if (const qim::IDrawingLayoutFrame* data = qim::IDrawingLayoutFrame::Get(frame))
                row += data->GetLayoutCode() + data->GetLayoutScale();
            row += qimsheet::FrameNumber(frame);
        }
        for (const kest::IDrawingViewport* viewport : sheet->GetViewports()) {
            const kest::IElement* element = viewport->GetOwnerElement();
            row += ParameterText(element, GetParamDef_ViewportCodeBuiltInParameter()) + viewport->GetCode();
            row += ParameterText(element, GetParamDef_ViewportTitleVisibleBuiltInParameter());
            // The id may name no element, or one that is not a view; the cast then gives null and
            // the view's name and scale are left out of the row.
            const auto* view = kest::ObjectCast<kest::IModelView>(document->GetElement(viewport->GetModelViewId()));
            if (view) row += view->GetName() + std::to_wstring(view->GetViewScale());
        }
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the row begins with the sheet's name.
        Expect(row.rfind(sheet->GetName(), 0) == 0, "a sheet's row lost its name", sheet->GetName());
    }
}

// Checks that each entry with a shown name can be found by it, as Edit-by-name users rely on. It
// does not compare what was found, so two entries sharing a name both pass.
void ReadPanels(kest::IDocument* document) {
    for (kest::IElement* element : ElementsInOrder(document)) {
        const kest::ParameterPanel panel(element);
        for (const kest::ParameterPanelEntry& entry : panel.GetEntries()) {
            if (entry.ShownName.empty()) continue;
            kest::ParameterPanelEntry found;
            Expect(panel.FindEntry(entry.ShownName, found), "a panel entry is not found by its shown name",
                   entry.ShownName);
        }
    }
}

void EditPanels(kest::IDocument* document, InputReader& in) {
    // From 1 to 4 edits: a byte of 7 gives 1 + 3. On an exhausted input the byte reads as zero and
    // asks for one edit, but the loop's test for the end then lets none run.
    const int edits = 1 + in.Byte() % 4;
    for (int i = 0; i < edits && !in.AtEnd(); ++i) {
        // Listed again in each round, because an earlier edit or move may have added or removed
        // elements and left old pointers dangling.
        const std::vector<kest::IElement*> elements = ElementsInOrder(document);
        if (elements.empty()) return;
        // Two bytes, so that elements past the 256th can be picked too.
        kest::IElement* element = elements[in.Word() % elements.size()];
        // 32 of the 256 byte values move the element instead of editing it, and the move uses up
        // one of the rounds.
        if (in.Byte() % 8 == 0) {
            MoveElement(document, element, in);
            continue;
        }
        kest::ParameterPanel panel(element);
        // A copy, held for the whole round: `entry` refers into it and is still read after the
        // edit, when the panel may have changed.
        const std::vector<kest::ParameterPanelEntry> entries = panel.GetEntries();
        if (entries.empty()) continue;
        const kest::ParameterPanelEntry& entry = entries[in.Byte() % entries.size()];
        // Has to be taken before the edit, as the only record of what a refusal must leave
        // untouched.
        const std::vector<std::wstring> before = ValueTexts(element);
        const std::wstring text = EditText(entry, in);
        const kest::ParameterEditResult edited = panel.Edit(entry.ParameterId, text);
        // An edit that was taken may change other rows as well, so the snapshots are compared only
        // after a refusal.
        if (edited.Succeeded) {
            AfterEdit(document, element);
            continue;
        }
        Expect(!edited.Message.empty(), "a refused edit does not say why", entry.ShownName + L"=" + text);
        // Nothing is regenerated between the refusal and this snapshot, so a difference comes from
        // the refused edit itself.
        const std::vector<std::wstring> after = ValueTexts(element);
        if (after != before && !WritesBeforeRefusing(entry))
            Fault("a refused edit changed the panel", Change(entry, text, edited, before, after));
    }
}

}  // namespace qimfuzz
