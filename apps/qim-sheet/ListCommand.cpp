// list <document> [--csv]: the sheet register: each sheet's code, name,
// number and scale as its frame holds them, and under it its viewports with their codes, the views' names and scales
// and whether their titles are shown; an aligned table or CSV.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "Commands.h"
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
#include "kest/StringUtil.h"

namespace qimsheet {

namespace {

using Row = std::vector<std::wstring>;

// A sheet's row fills the first four columns, a viewport's the last four.
const Row kHeader = {L"sheet code",    L"sheet number", L"sheet name", L"sheet scale",
                     L"viewport code", L"view name",    L"scale",      L"title shown"};

// The element's parameter of the built-in definition, or null.
kest::OwnerPtr<kest::IParameter> ParameterOf(const kest::IElement* element,
                                             const kest::IParameterDefinition* definition) {
    const kest::IElementParameters* parameters = element ? element->GetElementParameters() : nullptr;
    if (!parameters || !definition) return nullptr;
    return parameters->GetParameterByUid(definition->GetUid());
}

std::wstring Scale(double scale) {
    if (scale <= 0) return L"";
    const double ratio = 1.0 / scale;
    char text[32];
    if (std::fabs(ratio - std::round(ratio)) < 1e-6)
        std::snprintf(text, sizeof text, "1:%.0f", std::round(ratio));
    else
        std::snprintf(text, sizeof text, "1:%.4g", ratio);
    return kest::FromUtf8(text);
}

Row ViewportRow(const kest::IDocument* document, const kest::IDrawingViewport* viewport) {
    const kest::IElement* element = viewport->GetOwnerElement();
    const auto code = ParameterOf(element, GetParamDef_ViewportCodeBuiltInParameter());
    const auto shown = ParameterOf(element, GetParamDef_ViewportTitleVisibleBuiltInParameter());
    const auto* view = kest::ObjectCast<kest::IModelView>(document->GetElement(viewport->GetModelViewId()));
    return {L"",
            L"",
            L"",
            L"",
            code ? code->GetValueAsString() : viewport->GetCode(),
            view ? view->GetName() : L"",
            view ? Scale(view->GetViewScale()) : L"",
            shown ? (shown->GetValueAsBool() ? L"yes" : L"no") : L""};
}

// Code, number, name and scale of the sheet, from its frame; a sheet without
// frame shows only its name.
Row SheetRow(kest::IDocument* document, const kest::IDrawingLayout& sheet) {
    const kest::IInstance* frame = FindFrame(document, sheet.GetOwnerElement()->GetElementId());
    const qim::IDrawingLayoutFrame* data = frame ? qim::IDrawingLayoutFrame::Get(frame) : nullptr;
    if (!data) return {L"", L"", sheet.GetName(), L"", L"", L"", L"", L""};
    return {data->GetLayoutCode(), FrameNumber(frame), sheet.GetName(), data->GetLayoutScale(), L"", L"", L"", L""};
}

// The sheets' rows, each followed by its viewports' rows.
std::vector<Row> Register(kest::IDocument* document) {
    std::vector<Row> rows;
    kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(document, nullptr);
    if (!sheets) return rows;
    for (const kest::IDrawingLayout* sheet : sheets->GetAllDrawingLayouts()) {
        const Row sheetRow = SheetRow(document, *sheet);
        rows.push_back(sheetRow);
        for (const kest::IDrawingViewport* viewport : sheet->GetViewports()) {
            Row row = ViewportRow(document, viewport);
            std::copy(sheetRow.begin(), sheetRow.begin() + 4, row.begin());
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

// Sheets flush left with code, name, number and scale; their viewports indented under them.
void PrintTable(const std::vector<Row>& rows) {
    std::vector<Row> shown = {{L"code", L"number", L"sheet / view", L"scale", L"title shown"}};
    for (const Row& row : rows) {
        if (row[4].empty() && row[5].empty())
            shown.push_back({row[0], row[1], row[2], row[3], L""});
        else
            shown.push_back({L"  " + row[4], L"", L"  " + row[5], row[6], row[7]});
    }
    // Stored names reach a terminal: no control characters.
    for (Row& row : shown)
        for (std::wstring& field : row) field = kest::FromUtf8(kest::StringUtil::TerminalText(kest::ToUtf8(field)));
    std::vector<size_t> widths(5, 0);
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
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(arguments[0]);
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
