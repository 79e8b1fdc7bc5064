// Marks the component that modal layers (such as the artist name dialog) attach to: the nearest such ancestor.
#pragma once

namespace ui_core
{
class OverlayHost
{
public:
    virtual ~OverlayHost() = default;
};
} // namespace ui_core
