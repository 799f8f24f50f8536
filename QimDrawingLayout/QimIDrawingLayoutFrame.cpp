/*
 * Gives access to a sheet frame through its interface, with DrawingLayoutFrame as the concrete
 * class behind it. Get takes the frame out of an instance's external data, while Create and
 * GetImplementationUid hand over to the concrete class.
 */
#include "QimDebugWarn.h"
#include "QimDrawingLayoutFrame.h"
#include "kest/Element.h"

namespace qim {

namespace {
// Get finds a frame only under this exact key.
const std::wstring kExternalDataKey = L"QvEntityExternalDataId";
}

const char* IDrawingLayoutFrame::ClassType() {
    // Kept in a static, so the lookup runs once and later calls return the same pointer.
    static const char* const s_kind = kest::UniqueString::Find("qim::IDrawingLayoutFrame", true)->c_str();
    return s_kind;
}

void* IDrawingLayoutFrame::QueryObject(const char* kind) const {
    return KEST_QUERY_SELF_THEN(IDrawingLayoutFrame, IDrawingEntity, kind);
}

IDrawingLayoutFrame::~IDrawingLayoutFrame() = default;

const IDrawingLayoutFrame* IDrawingLayoutFrame::Get(const kest::IInstance* instance) {
    QIM_CHECK_RETURN(instance, L"pInstance为空", nullptr);
    // A missing component or entry warns, so callers should first make sure that the instance is
    // meant to be a frame.
    const kest::IExternalDataComponent* externalData = instance->GetExternalDataComponent();
    QIM_CHECK_RETURN(externalData, L"pExternalDataComp为空", nullptr);
    const kest::IExternalData* data = externalData->GetExternalData(kExternalDataKey);
    QIM_CHECK_RETURN(data, L"pData为空", nullptr);
    // Data of another class under the key: not a frame, silently.
    const auto* frame = kest::ObjectCast<DrawingLayoutFrame>(data);
    return frame ? static_cast<const IDrawingLayoutFrame*>(frame) : nullptr;
}

IDrawingLayoutFrame* IDrawingLayoutFrame::Create(const DrawingLayoutFrameInput* input) {
    DrawingLayoutFrame* frame = DrawingLayoutFrame::Create(input);
    return frame ? static_cast<IDrawingLayoutFrame*>(frame) : nullptr;
}

kest::UniIdentity IDrawingLayoutFrame::GetImplementationUid() { return DrawingLayoutFrame::GetImplementationUid(); }

}  // namespace qim
