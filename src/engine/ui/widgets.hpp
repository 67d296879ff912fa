#pragma once

// Everything a screen needs to build and drive widgets.
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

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

}  // namespace engine
