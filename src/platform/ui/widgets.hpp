#pragma once

// Everything a screen needs to build and drive widgets.
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/rich_text.hpp"
#include "platform/ui/scroll_rect.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"

namespace ad {

class ComponentRegistry;

/// Registers the template types "Canvas", "RectTransform", "Text", "Image", "Button" and "ScrollRect".
/// Fields (all optional; every type also takes "enabled"):
///   Canvas         sortOrder
///   RectTransform  anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta   ([x, y])
///   Text           text, fontSize, color, horizontalAlign (left|center|right),
///                  verticalAlign (top|middle|bottom), bold, richText
///   Image          sprite (a name, looked up when first drawn), color, raycastTarget
///   Button         interactable, normalColor, disabledColor, targetGraphic (object path),
///                  onClick ([{"target": object path, "action": name}, …])
///   ScrollRect     content (object path), horizontal, vertical, inertia, decelerationRate (0..1)
void registerUiComponents(ComponentRegistry& registry);

}  // namespace ad
