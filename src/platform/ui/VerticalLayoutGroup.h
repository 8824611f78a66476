// Stacks the UI children of an object from the top of its rect downwards, in hierarchy order, with a gap
// between them. Menus and lists whose entries come and go use it instead of fixed positions.
// Scene data places it; UiRect::rect() asks it where a child goes while it is enabled, so nothing is
// moved behind anyone's back; switched off, it hands each child its last place.
#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/UiRect.h"

namespace engine {

class VerticalLayoutGroup : public Component {
public:
    float spacing = 0;  // [px] between consecutive children, may be negative to overlap

    void describe(FieldVisitor& v) override { v.field("spacing", spacing); }

    // While the group is enabled, each child with a UiRect keeps its own horizontal placement and
    // height, but its top edge sits at the parent's top minus the heights and spacings of the children
    // before it. Children switched off (activeSelf false) take no room.
    PixelRect placeChild(const GameObject& child, const UiRect& childRect, const PixelRect& parent) const;

    // Switching the group off leaves every child where the group put it: the placement is written into
    // the child's anchored position, so a later change (an entry shown or hidden) no longer moves the others.
    void onSwitchingOff() override;
};

}  // namespace engine
