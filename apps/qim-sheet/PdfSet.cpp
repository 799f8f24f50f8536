/*
 * Puts a document's sheets in the order of their frame numbers and draws them into one PDF.
 * SheetsInNumberOrder reads each sheet's number once, then sorts with a comparison that treats
 * runs of digits as numbers. DrawPdfSet walks the sheets in that order with a single painter,
 * which must be finished last to yield the PDF or the reason for failure.
 */
#include "PdfSet.h"

#include <algorithm>

#include "FrameBlock.h"
#include "PdfPainter.h"
#include "SheetWalker.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"
#include "kest/GenericElement.h"
#include "kest/StringUtil.h"

namespace qimsheet {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The run of digits at `at` without its leading zeros; `at` moves past it.
std::wstring DigitRun(const std::wstring& text, size_t& at) {
    while (at < text.size() && text[at] == L'0') ++at;
    // Starts after the zeros: "007" gives "7", and "000" gives an empty run, which sorts before
    // every other number.
    const size_t start = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return text.substr(start, at - start);
}

// Runs of digits compare by value, everything else character by character.
bool NumberBefore(const std::wstring& a, const std::wstring& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (!IsDigit(a[i]) || !IsDigit(b[j])) {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i, ++j;
            continue;
        }
        // Both runs are consumed together, so equal numbers such as "01" and "1" let the
        // comparison go on behind them.
        const std::wstring va = DigitRun(a, i), vb = DigitRun(b, j);
        // Without leading zeros the longer run is the larger number, so "2" comes before "10" with
        // no conversion that could overflow.
        if (va.size() != vb.size()) return va.size() < vb.size();
        if (va != vb) return va < vb;
    }
    // One text has run out: the one with less left comes first, "A1" before "A1-2". "01" and "1"
    // tie, and the stable sort keeps their order.
    return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<const kest::IDrawingLayout*> SheetsInNumberOrder(kest::IDocument* document) {
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(document, nullptr);
    if (!manager) return {};
    struct Numbered {
        const kest::IDrawingLayout* Sheet;
        std::wstring Number;
    };
    const std::vector<kest::IDrawingLayout*> all = manager->GetAllDrawingLayouts();
    std::vector<Numbered> sheets;
    sheets.reserve(all.size());
    for (const kest::IDrawingLayout* sheet : all) {
        const kest::IElement* owner = sheet->GetOwnerElement();
        const kest::IInstance* frame = owner ? FindFrame(document, owner->GetElementId()) : nullptr;
        // A sheet without an owner element or a frame gets an empty number, which the sort below
        // puts last.
        sheets.push_back({sheet, frame ? FrameNumber(frame) : std::wstring()});
    }
    std::stable_sort(sheets.begin(), sheets.end(), [](const Numbered& a, const Numbered& b) {
        // True only for a numbered sheet against an unnumbered one; two unnumbered sheets tie and
        // so stay in creation order.
        if (a.Number.empty() || b.Number.empty()) return !a.Number.empty() && b.Number.empty();
        return NumberBefore(a.Number, b.Number);
    });
    std::vector<const kest::IDrawingLayout*> ordered;
    ordered.reserve(sheets.size());
    for (const Numbered& numbered : sheets) ordered.push_back(numbered.Sheet);
    return ordered;
}

bool DrawPdfSet(kest::IDocument* document, const std::string& title, std::string& pdf, std::string& reason) {
    qimdraw::PdfPainter painter(title);
    int index = 0;
    for (const kest::IDrawingLayout* sheet : SheetsInNumberOrder(document))
        if (qimdraw::WalkSheet(*sheet, index, painter)) ++index;
    return painter.Finish(pdf, reason);
}

}  // namespace qimsheet
