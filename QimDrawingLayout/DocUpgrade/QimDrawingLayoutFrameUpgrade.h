#pragma once

namespace qim {

// Gives every frame instance of the document the frame's implementation uid.
// `document` is a kest::IDocument; called by the host only.
void DocUpgradeDrawingLayoutFrameForImplementUid(void* document);

}  // namespace qim
