/*
 * Keeps one kest::DebugMode in a function-local static that creation fills, the query reads and
 * destruction empties. Creation comes first, and a query before it or after destruction finds an
 * empty pointer.
 */
#include "QimDrawingLayoutDebugMode.h"

#include "kest/DebugMode.h"
#include "kest/OwnerPtr.h"

namespace qim {

namespace {
// Handed out by reference so that callers can reset it; being local to the function, it is
// constructed on first use, even during module loading.
kest::OwnerPtr<kest::DebugMode>& CloseViewPortAutoSize() {
    static kest::OwnerPtr<kest::DebugMode> s_mode;
    return s_mode;
}
}  // namespace

void CreateCloseViewPortAutoSizeDebugMode() {
    // A second call keeps the existing mode and its current on/off state.
    if (CloseViewPortAutoSize()) return;
    CloseViewPortAutoSize().reset(new kest::DebugMode(L"CloseViewPortAutoSize", L"关闭视口根据不可裁剪对象自动调整大小",
                                                      kest::DebugModeGroup::EnDebugModeGroupType::DMGT_DrawingLayout,
                                                      L"qim", L"2026-12-22", L"开启此mode,视口范围将不会自动调整大小"));
}

void DestroyCloseViewPortAutoSizeDebugMode() { CloseViewPortAutoSize().reset(); }

bool IsCloseViewPortAutoSizeOn() { return CloseViewPortAutoSize() && CloseViewPortAutoSize()->IsOn(); }

}  // namespace qim
