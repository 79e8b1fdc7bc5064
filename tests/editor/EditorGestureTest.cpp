// What a host learns when the user changes a latency box: one drag, or one typed value, is one gesture (begin,
// values, end, in that order) and one undo step.
#include "EditorFixture.h"

#include "widgets/WidgetTestSupport.h"

namespace
{
// Records the calls a host's component handler receives for one parameter.
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    int index = -1;
    juce::StringArray calls;

    void parameterValueChanged(int parameterIndex, float) override
    {
        if (parameterIndex == index)
            calls.add("value");
    }
    void parameterGestureChanged(int parameterIndex, bool starting) override
    {
        if (parameterIndex == index)
            calls.add(starting ? "begin" : "end");
    }

    // "begin value value ... end" collapsed to "begin values end".
    juce::String shape() const
    {
        juce::StringArray collapsed;
        for (const auto& call : calls)
            if (call != "value" || collapsed.isEmpty() || collapsed[collapsed.size() - 1] != "values")
                collapsed.add(call == "value" ? "values" : call);
        return collapsed.joinIntoString(" ");
    }
};

class EditorGestureTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        parameter = processor->parameters.getParameter(ParameterIds::latencyX);
        recorder.index = parameter->getParameterIndex();
        parameter->addListener(&recorder);
    }

    void TearDown() override
    {
        parameter->removeListener(&recorder);
        EditorFixture::TearDown();
    }

    float latencyX() const { return processor->parameters.getRawParameterValue(ParameterIds::latencyX)->load(); }

    // Lets the parameter state reach its value tree, where the undo manager records it.
    static void settle() { pumpMessagesFor(std::chrono::milliseconds(120)); }

    juce::RangedAudioParameter* parameter = nullptr;
    GestureRecorder recorder;
};

TEST_F(EditorGestureTest, ADragIsOneGestureAndOneUndoStep)
{
    auto& ed = openEditor();
    settle();
    auto& box = ed.getControlStrip().getLatencyXBox();
    box.mouseDown(widget_test::mouseAt(box, { 20.0f, 30.0f }, widget_test::leftButton()));
    for (float y = 28.0f; y >= 0.0f; y -= 4.0f)
        box.mouseDrag(widget_test::mouseAt(box, { 20.0f, y }, widget_test::leftButton(), 1, true));
    box.mouseUp(widget_test::mouseAt(box, { 20.0f, 0.0f }, {}, 1, true));
    settle();

    EXPECT_EQ(recorder.shape(), "begin values end") << recorder.calls.joinIntoString(" ");
    EXPECT_GT(latencyX(), 0.0f);

    processor->undoManager.undo();
    settle();
    EXPECT_EQ(latencyX(), 0.0f) << "one undo step takes the whole drag back";
}

TEST_F(EditorGestureTest, ATypedValueIsOneGestureAndOneUndoStep)
{
    setPlain(ParameterIds::latencyX, 1.5f);
    auto& ed = openEditor();
    settle();
    recorder.calls.clear();
    processor->undoManager.beginNewTransaction();

    auto& box = ed.getControlStrip().getLatencyXBox();
    box.startTextEditing();
    ASSERT_NE(box.getEditor(), nullptr);
    box.getEditor()->setText("12.25", juce::sendNotificationSync);
    box.getEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle();

    EXPECT_EQ(recorder.calls.joinIntoString(" "), "begin value end");
    EXPECT_FLOAT_EQ(latencyX(), 12.25f);

    processor->undoManager.undo();
    settle();
    EXPECT_FLOAT_EQ(latencyX(), 1.5f);

    // Typing the value the box already holds changes nothing and tells the host nothing.
    recorder.calls.clear();
    box.startTextEditing();
    box.getEditor()->setText("1.50", juce::sendNotificationSync);
    box.getEditor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    EXPECT_TRUE(recorder.calls.isEmpty()) << recorder.calls.joinIntoString(" ");
}
} // namespace
