#include "PdfSet.h"

#include <algorithm>
#include <utility>

#include "FrameBlock.h"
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
        const std::wstring va = DigitRun(a, i), vb = DigitRun(b, j);
        if (va.size() != vb.size()) return va.size() < vb.size();
        if (va != vb) return va < vb;
    }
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
        sheets.push_back({sheet, frame ? FrameNumber(frame) : std::wstring()});
    }
    std::stable_sort(sheets.begin(), sheets.end(), [](const Numbered& a, const Numbered& b) {
        if (a.Number.empty() || b.Number.empty()) return !a.Number.empty() && b.Number.empty();
        return NumberBefore(a.Number, b.Number);
    });
    std::vector<const kest::IDrawingLayout*> ordered;
    ordered.reserve(sheets.size());
    for (const Numbered& numbered : sheets) ordered.push_back(numbered.Sheet);
    return ordered;
}

PdfSetDrawing::PdfSetDrawing(kest::IDocument* document, const std::string& title)
    : m_sheets(SheetsInNumberOrder(document)), m_recorded(m_sheets.size()), m_ready(m_sheets.size()), m_writer(title) {}

void PdfSetDrawing::Draw(size_t page) {
    if (page >= m_sheets.size()) return;
    qimdraw::PdfPageRecorder recorder;
    qimdraw::WalkSheet(*m_sheets[page], static_cast<int>(page), recorder);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_recorded[page] = recorder.Take();
    m_ready[page] = true;
    // One thread emits at a time; the others go back to drawing.
    if (m_emitting) return;
    m_emitting = true;
    while (m_next < m_sheets.size() && m_ready[m_next]) {
        const qimdraw::PdfPage next = std::move(m_recorded[m_next]);
        lock.unlock();
        m_writer.Add(next);
        lock.lock();
        ++m_next;
    }
    m_emitting = false;
}

bool PdfSetDrawing::Finish(std::string& pdf, std::string& reason) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_writer.Finish(pdf, reason);
}

bool DrawPdfSet(kest::IDocument* document, const std::string& title, std::string& pdf, std::string& reason) {
    PdfSetDrawing set(document, title);
    for (size_t page = 0; page < set.Pages(); ++page) set.Draw(page);
    return set.Finish(pdf, reason);
}

}  // namespace qimsheet
