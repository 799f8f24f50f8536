#pragma once
// Classes and functions the module exports; everything else stays hidden.
#define QIM_DRAWING_LAYOUT_EXPORT __attribute__((visibility("default")))
