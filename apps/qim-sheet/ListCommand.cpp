// list <document> [--csv]: the sheet register: each sheet's code, name,
// number and scale as its frame holds them, and under it its viewports with their codes, the views' names and scales
// and whether their titles are shown; with the element ids of each sheet, frame, viewport and title, for params
// and set; an aligned table or CSV.
#include <algorithm>
#include <iostream>

#include "Commands.h"
#include "ElementReference.h"
#include "FrameBlock.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutFrame.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"
#include "kest/ElementParameters.h"
#include "kest/GraphicsText.h"
#include "kest/ModelView.h"
#include "kest/Parameter.h"
#include "kest/ParameterPresentation.h"
#include "kest/StringUtil.h"

namespace qimsheet {

namespace {

using Row = std::vector<std::wstring>;

// A sheet's row fills the first four columns and the two ids after them,
// a viewport's the four columns after the sheet's and the last two ids.
const Row kHeader = {L"sheet code", L"sheet number", L"sheet name", L"sheet scale", L"viewport code", L"view name",
                     L"scale",      L"title shown",  L"sheet id",   L"frame id",    L"viewport id",   L"title id"};
constexpr size_t kSheetIds = 8;
constexpr size_t kViewportIds = 10;

std::wstring IdText(const kest::IElement* element) {
    return element ? std::to_wstring(element->GetElementId().AsInt64()) : L"";
}

// The element's parameter of the built-in definition, or null.
kest::OwnerPtr<kest::IParameter> ParameterOf(const kest::IElement* element,
                                             const kest::IParameterDefinition* definition) {
    const kest::IElementParameters* parameters = element ? element->GetElementParameters() : nullptr;
    if (!parameters || !definition) return nullptr;
    return parameters->GetParameterByUid(definition->GetUid());
}

using Titles = std::unordered_map<int64_t, kest::IElement*>;

Row ViewportRow(kest::IDocument* document, const Titles& titles, const kest::IDrawingViewport* viewport) {
    const kest::IElement* element = viewport->GetOwnerElement();
    const auto shown = ParameterOf(element, GetParamDef_ViewportTitleVisibleBuiltInParameter());
    const auto* view = kest::ObjectCast<kest::IModelView>(document->GetElement(viewport->GetModelViewId()));
    Row row(kHeader.size());
    row[4] = ViewportCode(*viewport);
    row[5] = view ? view->GetName() : L"";
    row[6] = view ? kest::ParameterPresentation::FormatScale(view->GetViewScale()) : L"";
    row[7] = shown ? (shown->GetValueAsBool() ? L"yes" : L"no") : L"";
    row[kViewportIds] = IdText(element);
    if (auto title = element ? titles.find(element->GetElementId().AsInt64()) : titles.end(); title != titles.end())
        row[kViewportIds + 1] = IdText(title->second);
    return row;
}

// Code, number, name and scale of the sheet, from its frame; a sheet without
// frame shows only its name.
Row SheetRow(kest::IDocument* document, const kest::IDrawingLayout& sheet) {
    const kest::IInstance* frame = FindFrame(document, sheet.GetOwnerElement()->GetElementId());
    const qim::IDrawingLayoutFrame* data = frame ? qim::IDrawingLayoutFrame::Get(frame) : nullptr;
    Row row(kHeader.size());
    row[2] = sheet.GetName();
    row[kSheetIds] = IdText(sheet.GetOwnerElement());
    if (!data) return row;
    row[0] = data->GetLayoutCode();
    row[1] = FrameNumber(frame);
    row[3] = data->GetLayoutScale();
    row[kSheetIds + 1] = IdText(frame);
    return row;
}

// The sheets' rows, each followed by its viewports' rows.
std::vector<Row> Register(kest::IDocument* document) {
    std::vector<Row> rows;
    kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(document, nullptr);
    if (!sheets) return rows;
    const Titles titles = TitlesByViewport(document);
    for (const kest::IDrawingLayout* sheet : sheets->GetAllDrawingLayouts()) {
        const Row sheetRow = SheetRow(document, *sheet);
        rows.push_back(sheetRow);
        for (const kest::IDrawingViewport* viewport : sheet->GetViewports()) {
            Row row = ViewportRow(document, titles, viewport);
            std::copy(sheetRow.begin(), sheetRow.begin() + 4, row.begin());
            std::copy(sheetRow.begin() + kSheetIds, sheetRow.begin() + kViewportIds, row.begin() + kSheetIds);
            rows.push_back(row);
        }
    }
    return rows;
}

// A field as RFC 4180 wants it: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::wstring& text) {
    const std::string utf8 = kest::ToUtf8(text);
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
    std::string out = "\"";
    for (char ch : utf8) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
}

void PrintCsv(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) std::cout << (i ? "," : "") << CsvField(row[i]);
        std::cout << "\r\n";
    }
}

// Columns a terminal gives the text: two for a wide character.
size_t Columns(const std::wstring& text) {
    size_t columns = 0;
    for (wchar_t ch : text) columns += kest::TextMetric::IsWideCharacter(ch) ? 2 : 1;
    return columns;
}

// Sheets flush left with code, name, number, scale and the ids of the sheet
// and its frame; their viewports indented under them with theirs and their titles'.
void PrintTable(const std::vector<Row>& rows) {
    std::vector<Row> shown = {
        {L"code", L"number", L"sheet / view", L"scale", L"title shown", L"element", L"frame / title"}};
    for (const Row& row : rows) {
        if (row[kViewportIds].empty())
            shown.push_back({row[0], row[1], row[2], row[3], L"", row[kSheetIds], row[kSheetIds + 1]});
        else
            shown.push_back(
                {L"  " + row[4], L"", L"  " + row[5], row[6], row[7], row[kViewportIds], row[kViewportIds + 1]});
    }
    // Stored names reach a terminal: no control characters.
    for (Row& row : shown)
        for (std::wstring& field : row) field = kest::FromUtf8(kest::StringUtil::TerminalText(kest::ToUtf8(field)));
    std::vector<size_t> widths(shown[0].size(), 0);
    for (const Row& row : shown)
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Columns(row[i]));
    for (const Row& row : shown) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            line += kest::ToUtf8(row[i]);
            if (i + 1 < row.size()) line += std::string(widths[i] - Columns(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::cout << line << "\n";
    }
}

}  // namespace

int RunList(const Arguments& arguments) {
    const bool csv = arguments.size() == 2 && arguments[1] == "--csv";
    if (arguments.empty() || arguments.size() > 2 || (arguments.size() == 2 && !csv)) {
        std::cerr << "usage: qim-sheet list <document> [--csv]\n";
        return 2;
    }
    const kest::DocumentFileResult opened =
        kest::DocumentFile::Open(arguments[0], kest::DocumentFile::ReadAhead::ForLargeFiles);
    if (!opened.Succeeded) {
        std::cerr << "qim-sheet list: " << kest::ToUtf8(opened.Error) << "\n";
        return 1;
    }
    std::vector<Row> rows = Register(opened.Document.get());
    if (!csv) {
        PrintTable(rows);
        return 0;
    }
    rows.insert(rows.begin(), kHeader);
    PrintCsv(rows);
    return 0;
}

}  // namespace qimsheet
