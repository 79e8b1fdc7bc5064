#include "editor/DialogOverlay.h"

void DialogOverlay::holdCard(juce::Component& cardToHold, juce::Point<int> sizeWhileUnsized)
{
    card = &cardToHold;
    fallbackSize = sizeWhileUnsized;
    setInterceptsMouseClicks(true, true);
    addAndMakeVisible(cardToHold);
}

void DialogOverlay::centreCard()
{
    if (card == nullptr)
        return;
    const bool sized = card->getWidth() > 0 && card->getHeight() > 0;
    card->setBounds(getLocalBounds().withSizeKeepingCentre(sized ? card->getWidth() : fallbackSize.x,
                                                           sized ? card->getHeight() : fallbackSize.y));
}

void DialogOverlay::resized()
{
    centreCard();
}

void DialogOverlay::parentSizeChanged()
{
    // Keeps covering the host when it is resized while the dialog is open.
    if (auto* host = getParentComponent())
        setBounds(host->getLocalBounds());
}

void DialogOverlay::childBoundsChanged(juce::Component* child)
{
    if (child == card)
        centreCard(); // a no-op once centred, so the move it makes ends here
}

void DialogOverlay::mouseDown(const juce::MouseEvent& e)
{
    if (card != nullptr && ! card->getBounds().contains(e.getEventRelativeTo(this).getPosition()) && onPressBeside)
        onPressBeside();
}
