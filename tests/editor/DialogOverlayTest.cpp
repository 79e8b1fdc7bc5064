// The one frame every dialog of the editor sits in: the card centred at its size, the host's size followed, a press
// beside the card reported and presses on the card left to it; and the three dialogs sit in it.
#include "editor/ArtistNameDialog.h"
#include "editor/DialogOverlay.h"
#include "editor/ReplaceFileDialog.h"
#include "editor/UpdateCheckDialog.h"
#include "widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;

// A frame around a plain card, the smallest dialog there is.
struct PlainOverlay : DialogOverlayOf<juce::Component>
{
    PlainOverlay() : DialogOverlayOf({ 300, 100 }) {}
};

TEST(DialogOverlay, CentresTheCardAtItsSizeOrTheFallbackAndFollowsEachNewCardSize)
{
    struct Case
    {
        int width, height;
        R expected;
    };
    for (const auto& c : { Case { 200, 80, R(250, 235, 200, 80) }, Case { 0, 80, R(200, 225, 300, 100) },
                           Case { 200, 0, R(200, 225, 300, 100) } })
    {
        PlainOverlay overlay;
        overlay.getDialog().setSize(c.width, c.height);
        overlay.setBounds(0, 0, 700, 550);
        EXPECT_EQ(overlay.getDialog().getBounds(), c.expected) << c.width << " x " << c.height;
    }

    PlainOverlay overlay;
    overlay.setBounds(0, 0, 700, 550);
    overlay.getDialog().setSize(400, 300); // a card that grows while shown stays centred
    EXPECT_EQ(overlay.getDialog().getBounds(), R(150, 125, 400, 300));
}

TEST(DialogOverlay, CoversItsHostAsTheHostIsResized)
{
    juce::Component host;
    host.setBounds(0, 0, 700, 550);
    PlainOverlay overlay;
    host.addAndMakeVisible(overlay);
    overlay.setBounds(host.getLocalBounds());
    host.setSize(900, 600);
    EXPECT_EQ(overlay.getBounds(), R(0, 0, 900, 600));
    EXPECT_EQ(overlay.getDialog().getBounds(), R(300, 250, 300, 100));
}

TEST(DialogOverlay, APressBesideTheCardIsReportedAndOneOnTheCardIsNot)
{
    PlainOverlay overlay;
    overlay.setBounds(0, 0, 700, 550);
    overlay.setVisible(true);
    bool self = false, children = false;
    overlay.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);

    int presses = 0;
    overlay.onPressBeside = [&presses] { ++presses; };
    overlay.mouseDown(widget_test::mouseAt(overlay, { 10.0f, 10.0f }));
    EXPECT_EQ(presses, 1);
    overlay.mouseDown(widget_test::mouseAt(overlay, overlay.getDialog().getBounds().getCentre().toFloat()));
    EXPECT_EQ(presses, 1) << "a press on the card stays with the card";
}

TEST(DialogOverlay, EachDialogSitsInTheFrameAndAPressBesideItIsItsWayOut)
{
    int cancels = 0;
    ArtistNameDialogOverlay artist;
    artist.getDialog().onCancel = [&cancels] { ++cancels; };
    ReplaceFileOverlay replace;
    replace.getDialog().setFile(juce::File("/tmp/curve.tfunc"));
    replace.getDialog().onCancel = [&cancels] { ++cancels; };
    UpdateCheckOverlay update;
    update.getDialog().onClose = [&cancels] { ++cancels; };

    int expected = 0;
    for (DialogOverlay* frame : { (DialogOverlay*) &artist, (DialogOverlay*) &replace, (DialogOverlay*) &update })
    {
        frame->setBounds(0, 0, 700, 550);
        frame->mouseDown(widget_test::mouseAt(*frame, { 2.0f, 2.0f }));
        EXPECT_EQ(cancels, ++expected);
    }
}
} // namespace
