// The frame every dialog of the editor sits in: it covers its host, paints nothing and takes every click, so nothing
// below reacts while the dialog is open; it keeps the card centred at the card's own size, follows the host's size,
// and reports a press beside the card, which each dialog treats as its way out.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class DialogOverlay : public juce::Component
{
public:
    // A press on the overlay beside the card (presses on the card stay with the card).
    std::function<void()> onPressBeside;

    // Centres the card at its size, or at sizeWhileUnsized while it has none.
    void centreCard();

    void resized() override;
    void parentSizeChanged() override;
    // Every size the card gives itself is centred at once.
    void childBoundsChanged(juce::Component* child) override;
    void mouseDown(const juce::MouseEvent& e) override;

protected:
    // The card is a member of the derived dialog's overlay, so it is handed over once it exists.
    void holdCard(juce::Component& cardToHold, juce::Point<int> sizeWhileUnsized);

private:
    juce::Component* card = nullptr;
    juce::Point<int> fallbackSize;
};

// A frame holding one card of type Card.
template <typename Card>
class DialogOverlayOf : public DialogOverlay
{
public:
    explicit DialogOverlayOf(juce::Point<int> sizeWhileUnsized) { holdCard(dialog, sizeWhileUnsized); }

    Card& getDialog() noexcept { return dialog; }

private:
    Card dialog;
};
