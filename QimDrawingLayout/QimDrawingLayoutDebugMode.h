#pragma once

namespace qim {

// The developer switch "CloseViewPortAutoSize": while it is on, new
// viewports are created without automatic sizing. Made known to the host
// while the module loads and withdrawn when it unloads.
void CreateCloseViewPortAutoSizeDebugMode();
void DestroyCloseViewPortAutoSizeDebugMode();
// False while the mode does not exist.
bool IsCloseViewPortAutoSizeOn();

}  // namespace qim
