#pragma once

#include "kit/DynamicColor.h"

// The colours of danger, success, warning and information; each read builds a fresh value.
namespace orrindel::kit::StatusColor {

// The fill of solid destructive buttons.
inline DynamicColor danger() {
    return {0xC62828, 0xCE4646};
}
// Destructive text and strokes, the danger badge and the error banner.
inline DynamicColor dangerText() {
    return {0xC62828, 0xFF6B60};
}
inline DynamicColor success() {
    return {0x1E7B34, 0x5FD47A};
}
inline DynamicColor warning() {
    return {0x8A5300, 0xFFC266};
}
inline DynamicColor info() {
    return {0x1D5FD6, 0x6EA0FF};
}

} // namespace orrindel::kit::StatusColor
