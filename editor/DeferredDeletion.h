// Takes a component out of its parent at once and deletes it from a later message, so that a dialog or menu closed by
// its own button is never destroyed inside that button's callback.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

template <typename ComponentType>
void detachAndDeleteLater(std::unique_ptr<ComponentType>& owned)
{
    if (owned == nullptr)
        return;
    if (auto* parent = owned->getParentComponent())
        parent->removeChildComponent(owned.get());
    owned->setVisible(false);
    // The posted call owns it; if nothing can be posted any more, it goes with the call at once.
    std::shared_ptr<ComponentType> pending(owned.release());
    juce::MessageManager::callAsync([pending] {});
}
