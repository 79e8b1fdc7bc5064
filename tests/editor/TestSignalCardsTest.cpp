// The test signal's progress and report cards: where they sit in the plot, that every text fits at every editor size
// and display scale, the bar's filled share, the picture's largest deviation, and real clicks on Cancel and Close.
// The renders are saved for review.
#include "editor/ControlStrip.h"
#include "editor/TestSignalProgressCard.h"
#include "editor/TestSignalReportCard.h"

#include "design/DesignTokens.h"
#include "estimation/TestSignal.h"
#include "estimation/TestSignalAnalysis.h"
#include "estimation/TestSignalLocation.h"
#include "estimation/TransferFunctionCaptureService.h"
#include "support/DesktopWindows.h"
#include "support/PeerClick.h"
#include "support/ReviewImages.h"
#include "widgets/WidgetTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
using Service::TestSignal;
using namespace widget_test;

// Sample rate of the generated test signal, of the locator and analyser calls, and of the WAV
// files written for the child process.
constexpr double kRate = 48000.0;
constexpr std::size_t kLead = 1000;
// Delay given to the wet signal in analyseThrough. reportFor's fixed latency line states the same
// 3 samples.
constexpr std::size_t kLatency = 3;
// Sub-folder for every PNG that saveReviewPng writes from these tests.
constexpr const char* kReviewFolder = "test-signal-cards";

// A recording of the test signal through a device, the wet signal kLatency samples late, analysed as the tool does.
// A device that returns nothing (one that is not installed) gives an analysis that failed without an error.
std::shared_ptr<const Service::TestSignalAnalysis> analyseThrough(
    const std::function<std::vector<float>(const std::vector<float>&)>& device)
{
    // Generated once per test run and shared by every call, so each device sees the same dry
    // samples.
    static const auto signal = TestSignal::generate(TestSignal::layout(kRate));
    // The buffer is lead plus signal plus 4800 trailing zeros (0.1 s at 48 kHz). The tail leaves
    // room for the device's decay and for the kLatency shift without cutting the signal.
    std::vector<float> dry(kLead + signal.size() + 4800, 0.0f);
    std::copy(signal.begin(), signal.end(), dry.begin() + kLead);
    const auto output = device(dry);
    // Any length mismatch returns a default analysis. This includes the empty vector throughLv2
    // gives when the process or plug-in fails. The SC4 test reads "not successful and no error" as
    // "not installed" and skips.
    if (output.size() != dry.size())
        return std::make_shared<Service::TestSignalAnalysis>(); // no device: not analysed, and no error either
    std::vector<float> wet(dry.size(), 0.0f);
    // Delays the device output by kLatency: wet[n + 3] = output[n]. The last 3 output samples are
    // dropped so wet keeps dry's length, and wet's first 3 samples stay zero.
    std::copy(output.begin(), output.end() - kLatency, wet.begin() + kLatency);
    // The location found from both buffers is what the analyser measures against, so a wrong delay
    // here shows up as a wrong latency or analysis.
    const auto location = Service::TestSignalLocator::locate(dry, wet, kRate);
    auto analysis = std::make_shared<Service::TestSignalAnalysis>(Service::TestSignalAnalyser::analyse(
        location, dry, wet, Service::TransferFunctionCaptureService::kStrategyMean, 50));
    return analysis;
}

// Memoryless and the same curve at every level, so its analysis is expected to be static. For
// example, an input of 0.5 gives tanh(1.5), about 0.905.
std::vector<float> saturator(const std::vector<float>& in)
{
    std::vector<float> out(in.size());
    for (std::size_t n = 0; n < in.size(); ++n)
        out[n] = (float) std::tanh(3.0 * in[n]);
    return out;
}

// A 100 ms envelope sets a gain that falls by 3 dB as the level rises by 24 dB, in front of tanh(3x): the quiet
// steps' curves lie visibly off the 0 dBFS one.
std::vector<float> compander(const std::vector<float>& in)
{
    std::vector<float> out(in.size());
    // One-pole smoothing coefficient for a 100 ms time constant: 1 - exp(-1 / 4800), about 2.08e-4
    // per sample.
    const double coefficient = 1.0 - std::exp(-1.0 / (0.1 * kRate));
    // 2/pi, about 0.637, is the mean absolute value of a full-scale sine. The envelope settles
    // near it for a 0 dBFS sine, which makes the gain 1 there.
    const double fullScale = 2.0 / std::acos(-1.0);
    // Starting at full scale means the first samples get unity gain instead of the boost a
    // near-zero envelope would give.
    double envelope = fullScale;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        // Tracks the rectified input, so the gain follows the level of each step with about 100 ms
        // lag.
        envelope += coefficient * (std::fabs(in[n]) - envelope);
        // Gain is (envelope / fullScale)^(-1/8), that is -3 dB per +24 dB of level. A -24 dBFS
        // sine gets about +3 dB (x1.41). The 1e-3 floor caps the gain in silence at about x2.24.
        out[n] = (float) std::tanh(3.0 * in[n] * std::pow(std::max(envelope, 1e-3) / fullScale, -3.0 / 24.0));
    }
    return out;
}

// The test signal through a Debian LV2 effect run by lv2apply (both channels the same, the left one kept): a device
// nobody here wrote. Empty when lv2apply or the plug-in is not there.
std::vector<float> throughLv2(const std::vector<float>& dry, const juce::String& uri, const juce::StringArray& controls)
{
    // Both temporary files are removed when they go out of scope at the end of the function, after
    // the output has been read.
    const juce::TemporaryFile in(".wav"), out(".wav");
    {
        // The same dry samples go in both channels, so whichever channel the effect processes sees
        // the test signal.
        juce::AudioBuffer<float> buffer(2, (int) dry.size());
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom(c, 0, dry.data(), (int) dry.size());
        // The unique_ptr owns the stream until a writer exists, so a failed createWriterFor still
        // deletes it.
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(in.getFile());
        std::unique_ptr<juce::AudioFormatWriter> writer(
            juce::WavAudioFormat().createWriterFor(stream.get(), kRate, 2, 32, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release();
        // The surrounding block ends the writer's life right after this write, so the file is
        // flushed and closed before the child process opens it.
        writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
    }
    // Argument order: input and output files first, then the control name and value pairs, then
    // the plug-in URI last.
    juce::StringArray command { "lv2apply", "-i", in.getFile().getFullPathName(), "-o", out.getFile().getFullPathName() };
    command.addArray(controls);
    command.add(uri);
    juce::ChildProcess process;
    // A failed start, a run longer than 60 s or a non-zero exit code all give an empty result,
    // which analyseThrough treats as no device.
    if (! process.start(command) || ! process.waitForProcessToFinish(60000) || process.getExitCode() != 0)
        return {};
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(out.getFile()));
    // The output must have exactly dry's length so analyseThrough's size check accepts it.
    if (reader == nullptr || reader->lengthInSamples != (juce::int64) dry.size())
        return {};
    juce::AudioBuffer<float> result(2, (int) dry.size());
    // Reads both channels of the output file into the two-channel buffer, starting at the file's
    // first sample.
    reader->read(&result, 0, (int) dry.size(), 0, true, true);
    // Only the left channel is returned, as a vector of dry's length.
    return { result.getReadPointer(0), result.getReadPointer(0) + dry.size() };
}

// Function-local static: the saturator analysis is computed on first use and shared by every later
// test through this reference.
const std::shared_ptr<const Service::TestSignalAnalysis>& staticAnalysis()
{
    static const auto analysis = analyseThrough(saturator);
    return analysis;
}

// Same as staticAnalysis, for the level-dependent compander. Several tests assert it succeeded and
// is level dependent before using it.
const std::shared_ptr<const Service::TestSignalAnalysis>& levelDependentAnalysis()
{
    static const auto analysis = analyseThrough(compander);
    return analysis;
}

// Copies the analysis's verdict strings, in order, into the StringArray form the report view and
// the text checks compare against.
juce::StringArray verdictsOf(const Service::TestSignalAnalysis& analysis)
{
    juce::StringArray verdicts;
    for (const auto& v : analysis.verdicts)
        verdicts.add(juce::String(v));
    return verdicts;
}

// The latency line is fixed text whose 3 samples match kLatency. The analysis pointer is shared,
// not copied, so the card draws the same curves the verdicts describe.
TestSignalReportView reportFor(const std::shared_ptr<const Service::TestSignalAnalysis>& analysis, const char* title)
{
    return { title, "Latency from the marker: 3.000 samples (Y late, used as latency X), uncertainty 0.002 samples",
             verdictsOf(*analysis), analysis };
}

// A report whose filter model was found with filters, in the tool's words: the line, its verdict and the button.
TestSignalReportView withFilterModel(TestSignalReportView view)
{
    // Setting the model line, a model verdict and the button text makes the card show all three. A
    // non-empty curveButtonText is what the layout test ties to the button being visible.
    view.modelLine = "Filter model: before the curve: high-pass 720 Hz, low-pass 5.0 kHz; after it: low-pass 3.0 kHz "
                     "(latency 3.00 samples, residual -62.3 dB, noise floor -66.1 dB, split margin 14.2 dB)";
    view.modelVerdicts.add("A static curve between filters explains the device (before the curve: high-pass 720 Hz, "
                           "low-pass 5.0 kHz; after it: low-pass 3.0 kHz), with a residual of -62.3 dB against a noise "
                           "floor of -66.1 dB; the preset is the curve between them.");
    view.curveButtonText = "Use Core Curve";
    return view;
}

// The editors the cards are tried in (logical pixels) and the plot's area in each: all but the strip.
struct EditorSize
{
    const char* name;
    int width, height;
    // The plot starts at the editor's top-left corner and leaves ControlStrip::kHeight at the
    // bottom for the strip. For 600x400, the plot is 600 wide and 400 minus the strip height tall.
    juce::Rectangle<int> plotArea() const { return { 0, 0, width, height - ControlStrip::kHeight }; }
};
// A small and a tall editor. Only the second has a height of at least 1000, which the layout test
// uses to demand the full picture.
constexpr EditorSize kEditorSizes[] = { { "600x400", 600, 400 }, { "1600x2000", 1600, 2000 } };
// Snapshot scales: each render is also checked at twice the pixel density.
constexpr float kDisplayScales[] = { 1.0f, 2.0f };

// The plot's colour under the card, as the frozen or live plot shows it around the card.
struct PlotBackdrop : juce::Component
{
    // Fills with semantic colour token 5. FollowTheTheme compares the picture's plot corner
    // against the same token.
    void paint(juce::Graphics& g) override { g.fillAll(DesignTokens::Semantic::color()[5]); }
};

// Each text laid out again in its box, in its font: it needs no more than the box, every line stays inside the box's
// width, and the box lies inside the card and clear of the buttons.
void expectTextsFit(const juce::Component& card, const std::vector<dialog_card::ShownText>& texts,
                    const std::vector<juce::Rectangle<int>>& buttons, const juce::String& where)
{
    // The allowed area for texts is the card's bounds inset on every side by thickness token 1.
    const auto inside = card.getLocalBounds().toFloat().reduced(DesignTokens::Semantic::thickness()[1]);
    for (const auto& t : texts)
    {
        // Labels every failure with the size, case and scale, plus the text's first 40 characters.
        SCOPED_TRACE((where + ": \"" + t.text.substring(0, 40) + "\"").toStdString());
        EXPECT_FALSE(t.bounds.isEmpty());
        EXPECT_TRUE(inside.contains(t.bounds)) << t.bounds.toString() << " in " << inside.toString();
        // Lays the text out again at the box's width. The half-pixel tolerances below allow for
        // rounding between float layout and the box.
        const auto layout = dialog_card::layoutText(t.text, t.font, t.bounds.getWidth(), juce::Colours::white);
        EXPECT_LE(layout.getHeight(), t.bounds.getHeight() + 0.5f);
        for (int i = 0; i < layout.getNumLines(); ++i)
        {
            // Each line's horizontal extent must start at or after 0 and end at or before the box
            // width. This catches words wider than the box that wrapping cannot break.
            const auto range = layout.getLine(i).getLineBoundsX();
            EXPECT_GE(range.getStart(), -0.5f);
            EXPECT_LE(range.getEnd(), t.bounds.getWidth() + 0.5f) << "line " << i;
        }
        for (const auto& b : buttons)
            EXPECT_FALSE(t.bounds.intersects(b.toFloat())) << "overlaps a button at " << b.toString();
    }
    // Checks each pair of texts once; for n texts that is n(n-1)/2 pairs, and none may overlap.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(texts[i].bounds.intersects(texts[j].bounds)) << where << ": texts " << i << " and " << j;
}

// The card where boundsWithin puts it: inside the plot by the margin, centred along the top.
void expectPlacedInPlot(juce::Rectangle<int> card, juce::Rectangle<int> plot, const juce::String& where)
{
    // The card must fit the plot inset by kPlotMargin on every side.
    const auto room = plot.reduced(dialog_card::kPlotMargin);
    EXPECT_TRUE(room.contains(card)) << where << ": " << card.toString() << " in " << room.toString();
    // The card sits at the top of that inset area.
    EXPECT_EQ(card.getY(), room.getY()) << where;
    // The centres may differ by one pixel, which allows for an odd leftover width that cannot be
    // split evenly.
    EXPECT_LE(std::abs(card.getCentreX() - plot.getCentreX()), 1) << where;
    EXPECT_GT(card.getWidth(), 0) << where;
}

// The card over a plot of the editor's plot size, snapshotted at a display scale.
juce::Image renderInPlot(juce::Component& card, juce::Rectangle<int> plotArea, float scale)
{
    // The card's bounds are in the plot area's coordinates; the backdrop's own start at its corner.
    const auto placed = card.getBounds();
    // The backdrop's origin is the plot's corner, so the card is moved by minus that corner. For
    // example, a card at (17, 17) over a plot at (5, 5) sits at (12, 12) inside the backdrop.
    PlotBackdrop plot;
    plot.setBounds(plotArea);
    plot.addAndMakeVisible(card);
    card.setBounds(placed - plotArea.getPosition());
    // The image is scale times the plot's size in pixels, and includes the card as a child of the
    // backdrop.
    auto image = plot.createComponentSnapshot(plot.getLocalBounds(), true, scale);
    // The card is detached and its bounds restored, so it keeps no parent pointer to the local
    // backdrop and the caller's geometry is unchanged.
    plot.removeChildComponent(&card);
    card.setBounds(placed);
    return image;
}

// Zero decimal places, so scales 1 and 2 read "x1" and "x2" in traces and file names.
juce::String scaleName(float scale) { return "x" + juce::String(scale, 0); }

// The table pins the rounding: seconds round up to whole seconds (17.2 reads 18). Once rounding
// reaches 60 the text switches to minutes (59.5 reads "1 min 0 s"; 94.5 becomes 95, "1 min 35 s").
// Negative or NaN means unknown.
TEST(TestSignalProgressCard, TimeLeftReadsInWholeSecondsOrSaysWhenItWillBeKnown)
{
    struct Case
    {
        double seconds;
        const char* expected;
    };
    const Case cases[] = {
        { 17.2, "18 s left" },
        { 18.0, "18 s left" },
        { 0.0, "0 s left" },
        { 59.0, "59 s left" },
        { 59.5, "1 min 0 s left" },
        { 60.0, "1 min 0 s left" },
        { 94.5, "1 min 35 s left" },
        { -1.0, "Time left: after the first step" },
        { std::numeric_limits<double>::quiet_NaN(), "Time left: after the first step" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestSignalProgressCard::timeLeftText(c.seconds), c.expected) << c.seconds;
}

TEST(TestSignalProgressCard, LiesInThePlotAndEveryTextFitsAtEverySizeAndScale)
{
    // Resets the theme so a hue or contrast left by another test cannot change colours or layout
    // here.
    ThemeOverrides::instance().restoreDefaults();
    struct Progress
    {
        const char* name;
        const char* step;
        double fraction, secondsLeft;
    };
    // The -1 seconds on the marker case gives the "after the first step" text. The long step text
    // exercises wrapping inside the card.
    const Progress progresses[] = {
        { "marker", "Marker sweep", 0.05, -1.0 },
        { "step4", "Step 4 of 9: 997 Hz at -6 dBFS", 0.45, 18.0 },
        // A longer line than the owner gives: it wraps inside the card instead of running out of it.
        { "long", "Step 9 of 9: 997 Hz at 0 dBFS again, to see whether the device has drifted since the first step",
          0.95, 2.0 },
    };
    for (const auto& size : kEditorSizes)
        for (const auto& p : progresses)
            for (const float scale : kDisplayScales)
            {
                // Label for traces and for the review file name.
                const auto where = juce::String(size.name) + " " + p.name + " " + scaleName(scale);
                TestSignalProgressCard card;
                card.setProgress(p.step, p.fraction, p.secondsLeft);
                const auto plot = size.plotArea();
                card.setBounds(card.boundsWithin(plot));
                expectPlacedInPlot(card.getBounds(), plot, where);
                // Only the Cancel button is an obstacle for the progress card's texts.
                expectTextsFit(card, card.getShownTexts(), { card.getCancelButton().getBounds() }, where);
                EXPECT_TRUE(card.getLocalBounds().contains(card.getCancelButton().getBounds())) << where;
                // The step text is shown unchanged as the card's first text.
                EXPECT_EQ(card.getShownTexts().front().text, p.step);
                const auto image = renderInPlot(card, plot, scale);
                // Spaces become hyphens in the file name, e.g. "progress-600x400-marker-x1".
                test_support::saveReviewPng(image, kReviewFolder, "progress-" + where.replace(" ", "-"));
            }
}

TEST(TestSignalProgressCard, TheBarsFilledShareFollowsTheFraction)
{
    ThemeOverrides::instance().restoreDefaults();
    // Semantic colour token 7 is the colour the filled part of the bar must match.
    const auto fill = DesignTokens::Semantic::color()[7];
    for (const float scale : kDisplayScales)
        for (const double fraction : { 0.0, 0.1, 0.37, 0.5, 0.82, 1.0 })
        {
            TestSignalProgressCard card;
            card.setProgress("Step 2 of 9: 997 Hz at -18 dBFS", fraction, 20.0);
            // All fractions use the same 700x432 plot, so only the fraction and the scale vary.
            card.setBounds(card.boundsWithin({ 0, 0, 700, 432 }));
            const auto image = card.createComponentSnapshot(card.getLocalBounds(), true, scale);
            // The bar's bounds are in card coordinates. Multiplying by scale addresses the scaled
            // snapshot's pixels.
            const auto bar = card.getBarBounds() * scale;
            // Counts along the bar's middle row, away from any rounded top and bottom edges.
            const int row = juce::roundToInt(bar.getCentreY());
            int filled = 0;
            // A pixel counts as filled if it is within 24 of the fill colour. Edge pixels blended
            // with the track may fall either way.
            for (int x = (int) bar.getX(); x < (int) bar.getRight(); ++x)
                if (colourNear(image.getPixelAt(x, row), fill, 24))
                    ++filled;
            // The filled share must match within 2.5 pixels. For a bar 600 pixels wide at scale 2,
            // that is about 0.004 of the fraction.
            EXPECT_NEAR(filled / bar.getWidth(), fraction, 2.5 / bar.getWidth())
                << "fraction " << fraction << " at " << scaleName(scale);
        }
}

TEST(TestSignalProgressCard, FractionsOutsideTheRangeAreClampedAndRepeatsRepaintNothing)
{
    TestSignalProgressCard card;
    card.setBounds(card.boundsWithin({ 0, 0, 700, 432 }));
    // Fractions are clamped: 1.7 reads 1.0, -0.2 reads 0.0, and NaN reads 0.0.
    card.setProgress("Step 1 of 9: 997 Hz at -24 dBFS", 1.7, 30.0);
    EXPECT_EQ(card.getFraction(), 1.0);
    card.setProgress("Step 1 of 9: 997 Hz at -24 dBFS", -0.2, 30.0);
    EXPECT_EQ(card.getFraction(), 0.0);
    card.setProgress("Step 1 of 9: 997 Hz at -24 dBFS", std::numeric_limits<double>::quiet_NaN(), 30.0);
    EXPECT_EQ(card.getFraction(), 0.0);

    // The probe counts only repaints requested after this point.
    RepaintProbe probe(card);
    // A fraction of 0.0 equals the clamped NaN before it, and 29.6 s rounds up to the same "30 s
    // left". Nothing shown changes, so no repaint may be requested.
    card.setProgress("Step 1 of 9: 997 Hz at -24 dBFS", 0.0, 29.6); // still "30 s left"
    EXPECT_EQ(probe.repaints(), 0);
    // A change of 0.01 in the fraction alone must repaint.
    card.setProgress("Step 1 of 9: 997 Hz at -24 dBFS", 0.01, 29.6);
    EXPECT_GT(probe.repaints(), 0);
}

TEST(TestSignalCurvesView, TheMarkedDeviationIsTheLargestOfAnyStepWhereItLies)
{
    // The compander analysis is used because a static device would have no level step deviating
    // from the reference.
    const auto& analysis = *levelDependentAnalysis();
    ASSERT_TRUE(analysis.success) << analysis.error;
    ASSERT_TRUE(analysis.levelDependent);
    // The result carries the step index, the distance in dB and the input x where the gap is
    // largest. Nullopt would mean no mark.
    const auto deviation = TestSignalCurvesView::largestDeviation(analysis);
    ASSERT_TRUE(deviation.has_value());
    const auto& reference = analysis.reference();

    // The size is the analysis's own figure for that step, and no other step lies further off.
    const auto& marked = analysis.steps[deviation->step];
    // The marked size must be exactly the analyser's distance for that step, using the analysis's
    // own jump and band settings.
    EXPECT_DOUBLE_EQ(deviation->db, Service::TestSignalAnalyser::distanceDb(marked, reference, analysis.jumps,
                                                                           analysis.jumpBand));
    // The reference and repeat steps are skipped: one is the reference itself and the other is
    // measured as drift. Every remaining step's invariance must not exceed the mark.
    for (std::size_t s = 0; s < analysis.steps.size(); ++s)
        if (s != TestSignal::kReferenceStep && s != TestSignal::kRepeatStep)
        {
            EXPECT_LE(analysis.steps[s].invarianceDb, deviation->db) << "step " << s + 1;
        }
    EXPECT_LE(analysis.driftDb, deviation->db);
    // The furthest step must have a lower index than the reference step.
    EXPECT_LT(deviation->step, TestSignal::kReferenceStep) << "a level step departs furthest";

    // The place: no input the comparison reaches shows a larger gap between the two curves.
    const double gap = std::fabs(marked.at(deviation->x) - reference.at(deviation->x));
    // Reach is kSharedRange times the smaller of the two peak inputs, the input range both curves
    // cover. The marked x must lie inside it.
    const double reach = Service::TestSignalAnalyser::kSharedRange * std::min(marked.peakX, reference.peakX);
    EXPECT_LE(std::fabs(deviation->x), reach + 1e-12);
    // Samples 1001 inputs from -reach to +reach (i = 0, 500 and 1000 give -reach, 0 and +reach).
    // The 2% slack lets this grid land on a slightly larger gap than the marked x.
    for (int i = 0; i <= 1000; ++i)
    {
        const double x = reach * (2.0 * i / 1000.0 - 1.0);
        EXPECT_LE(std::fabs(marked.at(x) - reference.at(x)), gap * 1.02 + 1e-9) << "x " << x;
    }
    // One decimal place: -26.94 reads "-26.9 dB".
    EXPECT_EQ(TestSignalCurvesView::deviationLabel(-26.94), "-26.9 dB");
}

TEST(TestSignalCurvesView, DrawsTheMarkOnTheDeviatingCurveInItsPanel)
{
    ThemeOverrides::instance().restoreDefaults();
    // Semantic colour token 8 is the ink the ring around the marked point must be drawn in.
    const auto ink = DesignTokens::Semantic::color()[8];
    TestSignalCurvesView view;
    view.setAnalysis(levelDependentAnalysis());
    ASSERT_TRUE(view.hasCurves());
    // The height is the view's preferred height for a width of 520.
    view.setSize(520, TestSignalCurvesView::preferredHeight(520));
    const auto point = view.getMarkedPoint();
    ASSERT_TRUE(point.has_value());
    // The mark lies in the level panel, and the two panels do not overlap, so the check of the
    // frequency panel below is meaningful.
    EXPECT_TRUE(view.getLevelPlot().contains(*point));
    EXPECT_FALSE(view.getLevelPlot().intersects(view.getFrequencyPlot()));

    const auto image = snapshot(view);
    // The ring around the point is drawn in the headings' ink; far from it (the frequency panel) there is none of
    // it but for the heading and key text.
    const auto ring = juce::Rectangle<float>(14.0f, 14.0f).withCentre(*point).toNearestInt();
    // The 14x14 square centred on the mark must hold more than 6 pixels within 40 of the ink.
    EXPECT_GT(countPixels(image.getClippedImage(ring), ink, 40), 6);
    // The frequency panel is inset by 3 pixels to leave out its border, and must then have no ink
    // at all.
    EXPECT_EQ(countPixels(image.getClippedImage(view.getFrequencyPlot().reduced(3.0f).toNearestInt()), ink, 40), 0);

    // A null analysis and a failed one with an error both leave the view without curves or a mark.
    TestSignalCurvesView empty;
    empty.setAnalysis(nullptr);
    EXPECT_FALSE(empty.hasCurves());
    EXPECT_FALSE(empty.getMarkedPoint().has_value());
    auto failed = std::make_shared<Service::TestSignalAnalysis>();
    failed->error = "no marker";
    empty.setAnalysis(failed);
    EXPECT_FALSE(empty.hasCurves());
}

TEST(TestSignalReportCard, LiesInThePlotAndEveryVerdictIsShownWholeAtEverySizeAndScale)
{
    ThemeOverrides::instance().restoreDefaults();
    // Preconditions: the saturator analysis must have succeeded and been found static, and the
    // compander analysis must have succeeded.
    ASSERT_TRUE(staticAnalysis()->success) << staticAnalysis()->error;
    ASSERT_TRUE(staticAnalysis()->isStatic);
    ASSERT_TRUE(levelDependentAnalysis()->success);

    // Long verdicts in the tool's words, more than a real recording gives at once: the card must still show them all.
    auto crowded = reportFor(levelDependentAnalysis(), "Test signal: the device is not static");
    // Three added verdicts make the crowded case, on top of the compander's own verdicts.
    crowded.verdicts.add("At the marker's latency of 3.00 samples the rising and falling curves of the 997 Hz tone still "
                         "differ by 4 % of the output range: the device has memory (hysteresis, or filtering that no "
                         "delay removes), so no single curve describes it.");
    crowded.verdicts.add("The curve depends on frequency: at 101 and 4999 Hz it lies up to -21.3 dB of the output range "
                         "from the 997 Hz curve, the mark of filtering before or after the shaper; the preset is right "
                         "only near 997 Hz.");
    crowded.verdicts.add("The device drifts: the first and last 0 dBFS 997 Hz curves lie -30.2 dB of the output range "
                         "apart; let it settle and record again.");
    // More still: two verdicts on the recording itself in front, as the analysis puts them. At the smallest editor
    // these need the card's tighter spacing and type.
    auto overfull = crowded;
    // Inserted at positions 0 and 1, so the two recording verdicts come first and the crowded
    // verdicts follow in their order.
    overfull.verdicts.insert(0, "The output reaches full scale in 312 places: the recording is clipped, so the curve "
                                "near full scale shows the recorder, not the device; record again with less gain.");
    overfull.verdicts.insert(1, "X and Y hold nearly the same signal: the sidechain may carry the device's output as "
                                "well; check the routing of both inputs and record again.");
    struct Report
    {
        const char* name;
        TestSignalReportView view;
        // Only for cases marked true must the picture be visible even in the 600x400 editor.
        bool pictureEverywhere; // few enough texts that even the smallest editor keeps the picture
    };
    // The no-analysis case has a null analysis and an empty latency line, so the expected texts
    // omit that line. The fitting case shows a model line with no model verdicts and no button.
    // The lambdas are called at once to build modified views inside the initializer.
    const Report reports[] = {
        { "static", reportFor(staticAnalysis(), "Test signal: static"), true },
        { "level-dependent", reportFor(levelDependentAnalysis(), "Test signal: the curve depends on level"), true },
        { "crowded", crowded, false },
        { "overfull", overfull, false },
        { "no-analysis", { "Test signal: not analysed", "", { "The recording stops before the last step." }, nullptr },
          false },
        { "fitting", [] {
              auto v = reportFor(levelDependentAnalysis(), "Test signal: the curve depends on frequency");
              v.modelLine = "Fitting the filter model...";
              return v;
          }(), false },
        { "filters", withFilterModel(reportFor(levelDependentAnalysis(), "Test signal: the curve depends on frequency")),
          false },
        { "filters-plain", [] {
              auto v = withFilterModel(reportFor(staticAnalysis(), "Test signal: the curve depends on frequency"));
              v.curveButtonText = "Use Plain Curve";
              return v;
          }(), false },
        { "crowded-filters", withFilterModel(crowded), false },
    };
    for (const auto& size : kEditorSizes)
        for (const auto& r : reports)
            for (const float scale : kDisplayScales)
            {
                const auto where = juce::String(size.name) + " " + r.name + " " + scaleName(scale);
                TestSignalReportCard card;
                card.setReport(r.view);
                const auto plot = size.plotArea();
                card.setBounds(card.boundsWithin(plot));
                expectPlacedInPlot(card.getBounds(), plot, where);

                // The expected order is: title, latency line if any, verdicts, model line if any,
                // then model verdicts. The StringArray comparison checks count and order, so no
                // text may be dropped, shortened or moved.
                const auto texts = card.getShownTexts();
                juce::StringArray shown;
                for (const auto& t : texts)
                    shown.add(t.text);
                juce::StringArray expected { r.view.title };
                if (r.view.latencyLine.isNotEmpty())
                    expected.add(r.view.latencyLine);
                expected.addArray(r.view.verdicts);
                if (r.view.modelLine.isNotEmpty())
                    expected.add(r.view.modelLine);
                expected.addArray(r.view.modelVerdicts);
                EXPECT_EQ(shown, expected) << where;

                // The close button is always an obstacle for the texts. The curve button and the
                // picture are added only when visible.
                std::vector<juce::Rectangle<int>> occupied { card.getCloseButton().getBounds() };
                auto& curveButton = card.getCurveButton();
                // The button is visible exactly when the view gives it text.
                EXPECT_EQ(curveButton.isVisible(), r.view.curveButtonText.isNotEmpty()) << where;
                if (curveButton.isVisible())
                {
                    occupied.push_back(curveButton.getBounds());
                    EXPECT_EQ(curveButton.getText(), r.view.curveButtonText) << where;
                    EXPECT_TRUE(card.getLocalBounds().contains(curveButton.getBounds())) << where;
                    EXPECT_FALSE(curveButton.getBounds().intersects(card.getCloseButton().getBounds())) << where;
                    // Under the model's texts, which it answers.
                    EXPECT_GE((float) curveButton.getY(), texts.back().bounds.getBottom()) << where;
                    // Its text fits the area the button draws it in.
                    const auto& style = curveButton.getStyle();
                    // Measures the text the button draws, upper-cased when its style says so,
                    // against the area it draws the text in.
                    EXPECT_LE(style.font.getStringWidthFloat(style.upperCase ? r.view.curveButtonText.toUpperCase()
                                                                             : r.view.curveButtonText),
                              curveButton.getTextArea().getWidth())
                        << where;
                }
                auto& curves = card.getCurvesView();
                // A hidden picture takes no space, so it is not an obstacle.
                if (curves.isVisible())
                    occupied.push_back(curves.getBounds());
                expectTextsFit(card, texts, occupied, where);
                EXPECT_TRUE(card.getLocalBounds().contains(card.getCloseButton().getBounds())) << where;
                if (curves.isVisible())
                {
                    // A visible picture must not overlap a visible curve button.
                    EXPECT_FALSE(curves.getBounds().intersects(curveButton.getBounds()) && curveButton.isVisible()) << where;
                    EXPECT_TRUE(card.getLocalBounds().contains(curves.getBounds())) << where;
                    // When shown, the picture is never below its minimum height.
                    EXPECT_GE(curves.getHeight(), TestSignalCurvesView::kMinHeight) << where;
                }
                if (r.pictureEverywhere)
                {
                    EXPECT_TRUE(curves.isVisible()) << where;
                }
                // A large editor has room for the whole picture whenever there is an analysis to draw.
                if (size.height >= 1000)
                {
                    // In the 1600x2000 editor, the picture shows whenever the view has an
                    // analysis, at the full preferred height for its width.
                    EXPECT_EQ(curves.isVisible(), r.view.analysis != nullptr) << where;
                    if (curves.isVisible())
                    {
                        EXPECT_EQ(curves.getHeight(), TestSignalCurvesView::preferredHeight(curves.getWidth())) << where;
                    }
                }

                // Each size, case and scale is rendered over the plot colour and saved, e.g.
                // "report-600x400-static-x2".
                const auto image = renderInPlot(card, plot, scale);
                test_support::saveReviewPng(image, kReviewFolder, "report-" + where.replace(" ", "-"));
            }
}

TEST(TestSignalReportCard, InASmallPlotThePictureGivesWayBeforeAnyText)
{
    auto view = reportFor(levelDependentAnalysis(), "Test signal: the curve depends on level");
    TestSignalReportCard card;
    card.setReport(view);
    // A 900x800 plot is assumed roomy enough for the whole picture, which the assertion below
    // checks.
    const auto roomy = card.boundsWithin({ 0, 0, 900, 800 });
    card.setBounds(roomy);
    ASSERT_TRUE(card.getCurvesView().isVisible());
    const int pictureHeight = card.getCurvesView().getHeight();
    // Everything in the card that is not the picture: texts, buttons and spacing.
    const int textsHeight = roomy.getHeight() - pictureHeight;

    // A plot a little too short for the whole picture: it shrinks; shorter still: it goes; the texts stay.
    card.setBounds(card.boundsWithin({ 0, 0, 900, roomy.getHeight() + 2 * dialog_card::kPlotMargin - 40 }));
    // The plot is roomy height + 2 margins - 40, so after the margin is removed there is 40 pixels
    // less room than the roomy card took. The picture alone must absorb all 40 pixels.
    ASSERT_TRUE(card.getCurvesView().isVisible());
    EXPECT_EQ(card.getCurvesView().getHeight(), pictureHeight - 40);
    // Here even the plot, before margins, is shorter than the texts plus half the picture's
    // minimum height, so the picture must be hidden.
    card.setBounds(card.boundsWithin({ 0, 0, 900, textsHeight + TestSignalCurvesView::kMinHeight / 2 }));
    EXPECT_FALSE(card.getCurvesView().isVisible());
    // Title, latency line and every verdict remain: the verdict count plus 2.
    EXPECT_EQ(card.getShownTexts().size(), (size_t) view.verdicts.size() + 2);
    expectTextsFit(card, card.getShownTexts(), { card.getCloseButton().getBounds() }, "no picture");
}

TEST(TestSignalCards, APlotWithNoRoomGivesAnEmptyCardAndNothingBreaks)
{
    TestSignalProgressCard progress;
    progress.setProgress("Step 1 of 9: 997 Hz at -24 dBFS", 0.5, 20.0);
    TestSignalReportCard report;
    report.setReport(reportFor(levelDependentAnalysis(), "Test signal: the curve depends on level"));
    // An empty plot, one smaller than the margins, and a narrow tall one offset from the origin.
    // The same two cards are laid out again for each.
    for (const auto plot : { juce::Rectangle<int>(), juce::Rectangle<int>(0, 0, 20, 20), juce::Rectangle<int>(5, 5, 40, 300) })
    {
        for (auto* card : std::initializer_list<juce::Component*> { &progress, &report })
        {
            const auto bounds = card == &progress ? progress.boundsWithin(plot) : report.boundsWithin(plot);
            // A card that gets any bounds must fit inside the plot's margins. Empty bounds are
            // also accepted.
            EXPECT_TRUE(bounds.isEmpty() || plot.reduced(dialog_card::kPlotMargin).contains(bounds)) << plot.toString();
            EXPECT_GE(bounds.getWidth(), 0);
            EXPECT_GE(bounds.getHeight(), 0);
            card->setBounds(bounds);
            // Only non-empty cards are painted, to check that painting at these tiny sizes runs.
            if (! bounds.isEmpty())
                snapshot(*card);
        }
    }
}

// The figure the mark shows is the one the verdict gives: the largest level distance is the verdict's "up to".
void expectMarkAgreesWithTheVerdict(const Service::TestSignalAnalysis& analysis)
{
    // Only level steps are compared, so the assertion below rejects a mark on any other step.
    const auto deviation = TestSignalCurvesView::largestDeviation(analysis);
    ASSERT_TRUE(deviation.has_value());
    ASSERT_LT(deviation->step, TestSignal::kReferenceStep) << "a level step departs furthest";
    // Formatted with one decimal, e.g. "up to -21.3 dB", the form the verdict's text is searched
    // for.
    const auto figure = "up to " + juce::String(deviation->db, 1) + " dB";
    const auto verdicts = verdictsOf(analysis);
    EXPECT_TRUE(std::any_of(verdicts.begin(), verdicts.end(), [&](const juce::String& v) { return v.contains(figure); }))
        << figure << " in " << verdicts.joinIntoString(" | ");
}

TEST(TestSignalReportCard, TheMarkedFigureIsTheVerdictsForASyntheticAndADebianCompressor)
{
    // The compander analysis is the synthetic case.
    expectMarkAgreesWithTheVerdict(*levelDependentAnalysis());

    // SWH's SC4 compressor: 4:1 above -20 dB with 10 ms attack and 100 ms release, run by lv2apply.
    const auto compressor = analyseThrough([](const std::vector<float>& dry) {
        // The plug-in's threshold, ratio, attack and release controls are passed as "-c name
        // value" triples before the URI.
        return throughLv2(dry, "http://plugin.org.uk/swh-plugins/sc4",
                          { "-c", "threshold", "-20", "-c", "ratio", "4", "-c", "attack", "10", "-c", "release", "100" });
    });
    // This combination is what analyseThrough returns when the device output is empty, so it means
    // the tool or plug-in is not installed rather than a failed analysis.
    if (! compressor->success && compressor->error.empty())
        GTEST_SKIP() << "lv2apply or SWH's SC4 is not installed";
    ASSERT_TRUE(compressor->success) << compressor->error;
    EXPECT_TRUE(compressor->levelDependent);
    expectMarkAgreesWithTheVerdict(*compressor);

    TestSignalReportCard card;
    card.setReport(reportFor(compressor, "Test signal: SC4 compressor"));
    // In the smallest editor, all texts of the real recording fit and none is dropped: verdicts
    // plus title and latency line.
    const EditorSize smallest = kEditorSizes[0];
    card.setBounds(card.boundsWithin(smallest.plotArea()));
    expectTextsFit(card, card.getShownTexts(), { card.getCloseButton().getBounds() }, "SC4");
    EXPECT_EQ(card.getShownTexts().size(), compressor->verdicts.size() + 2);
    test_support::saveReviewPng(renderInPlot(card, smallest.plotArea(), 2.0f), kReviewFolder, "report-sc4-600x400-x2");
    // A second render in a 900x900 plot shows the same report with more room.
    card.setBounds(card.boundsWithin({ 0, 0, 900, 900 }));
    test_support::saveReviewPng(renderInPlot(card, { 0, 0, 900, 900 }, 1.0f), kReviewFolder, "report-sc4-900x900");
}

using test_support::clickThroughPeer;

TEST(TestSignalCards, AClickOnCancelOrCloseCallsItsCallbackAndAClickBesideDoesNot)
{
    // Real clicks need windows on a desktop, so the test skips without one.
    if (! test_support::desktopWindowsAvailable())
        GTEST_SKIP() << "needs the virtual display of the test run";
    // The backdrop itself becomes the top-level window the cards are clicked in.
    PlotBackdrop window;
    window.setBounds(0, 0, 700, 432);
    TestSignalProgressCard progress;
    progress.setProgress("Step 4 of 9: 997 Hz at -6 dBFS", 0.45, 18.0);
    TestSignalReportCard report;
    report.setReport(reportFor(levelDependentAnalysis(), "Test signal: the curve depends on level"));
    int cancels = 0, closes = 0;
    progress.onCancel = [&cancels] { ++cancels; };
    report.onClose = [&closes] { ++closes; };
    window.addToDesktop(0);
    window.setVisible(true);
    // Lets the message loop create and show the window's peer before any click is sent.
    pumpMessagesFor(std::chrono::milliseconds(200));

    for (auto* card : std::initializer_list<juce::Component*> { &progress, &report })
    {
        window.addAndMakeVisible(*card);
        card->setBounds(card == &progress ? progress.boundsWithin(window.getLocalBounds())
                                          : report.boundsWithin(window.getLocalBounds()));
        // The casts give both branches of the conditional the common Component& type.
        juce::Component& button = card == &progress ? (juce::Component&) progress.getCancelButton()
                                                    : (juce::Component&) report.getCloseButton();
        // The button's bounds are in the card's coordinates and are converted into the window's
        // for the click.
        const auto centre = window.getLocalArea(card, button.getBounds()).getCentre();
        // Beside the button, on the card, then on the button.
        const int before = cancels + closes;
        // 8 pixels in from the card's top-left corner: on the card but off its button, so no
        // callback may run.
        clickThroughPeer(window, window.getLocalArea(card, card->getLocalBounds()).getTopLeft() + juce::Point<int>(8, 8));
        EXPECT_EQ(cancels + closes, before);
        clickThroughPeer(window, centre);
        EXPECT_EQ(cancels + closes, before + 1);
        // The card is removed so the next card is the only child when it is clicked.
        window.removeChildComponent(card);
    }
    // Each card's callback ran exactly once, so neither click went to the other card.
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(closes, 1);
    window.removeFromDesktop();
}

TEST(TestSignalCards, AClickOnTheCurveButtonCallsItsCallbackAndCloseDoesNot)
{
    if (! test_support::desktopWindowsAvailable())
        GTEST_SKIP() << "needs the virtual display of the test run";
    PlotBackdrop window;
    // The smallest editor's plot size, where the curve button must still be reachable.
    window.setBounds(0, 0, 600, 400 - ControlStrip::kHeight); // the smallest editor's plot
    TestSignalReportCard report;
    report.setReport(withFilterModel(reportFor(levelDependentAnalysis(), "Test signal: the curve depends on frequency")));
    int swaps = 0, closes = 0;
    report.onCurveButton = [&swaps] { ++swaps; };
    report.onClose = [&closes] { ++closes; };
    window.addToDesktop(0);
    window.setVisible(true);
    window.addAndMakeVisible(report);
    report.setBounds(report.boundsWithin(window.getLocalBounds()));
    pumpMessagesFor(std::chrono::milliseconds(200));
    ASSERT_TRUE(report.getCurveButton().isVisible());

    const auto button = window.getLocalArea(&report, report.getCurveButton().getBounds());
    // 6 pixels right of and 3 below the button's bottom-right corner: outside the button, so it
    // must not swap.
    clickThroughPeer(window, button.getBottomRight() + juce::Point<int>(6, 3)); // beside it
    EXPECT_EQ(swaps, 0);
    clickThroughPeer(window, button.getCentre());
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(closes, 0);
    // Close runs only its own callback; the swap count stays at 1.
    clickThroughPeer(window, window.getLocalArea(&report, report.getCloseButton().getBounds()).getCentre());
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(closes, 1);
    window.removeChildComponent(&report);
    window.removeFromDesktop();
}

TEST(TestSignalCards, FollowTheTheme)
{
    ThemeOverrides::instance().restoreDefaults();
    TestSignalProgressCard card;
    // A fraction of 1.0 fills the bar, so its centre pixel is fill colour.
    card.setProgress("Step 4 of 9: 997 Hz at -6 dBFS", 1.0, 1.0);
    card.setBounds(card.boundsWithin({ 0, 0, 700, 432 }));
    const auto barCentre = card.getBarBounds().getCentre().toInt();
    const auto before = snapshot(card).getPixelAt(barCentre.x, barCentre.y);
    // Within 6 of token 7 under the default theme.
    EXPECT_TRUE(colourNear(before, DesignTokens::Semantic::color()[7], 6));

    auto& theme = ThemeOverrides::instance();
    // Shifts the hue by 0.4 and wraps it to [0, 1): 0.8 becomes 0.2.
    theme.primaryHue = std::fmod(theme.primaryHue + 0.4f, 1.0f);
    theme.bumpGeneration();
    // The card is refreshed after the theme's generation changes. The bar must then take the new
    // token 7 and differ from before.
    card.refreshStyles();
    const auto after = snapshot(card).getPixelAt(barCentre.x, barCentre.y);
    EXPECT_TRUE(colourNear(after, DesignTokens::Semantic::color()[7], 6));
    EXPECT_FALSE(colourNear(after, before, 6));
    // The Cancel button keeps the same role style after the hue change.
    EXPECT_TRUE(card.getCancelButton().getStyle() == ui_core::TextButtonRoles::NeutralDark());

    // The report in high contrast with the changed hue: its surface and its picture's plot follow, and the render is
    // kept for review next to the default one.
    theme.contrastMode = 3;
    // The contrast mode changes on top of the shifted hue before the report is built and
    // refreshed.
    theme.bumpGeneration();
    TestSignalReportCard report;
    report.setReport(reportFor(levelDependentAnalysis(), "Test signal: the curve depends on level"));
    // 632 pixels of height so that the picture is shown, as asserted below.
    const juce::Rectangle<int> plot { 0, 0, 700, 632 };
    report.setBounds(report.boundsWithin(plot));
    report.refreshStyles();
    // Scale 1, so pixel coordinates equal the report's own coordinates.
    const auto image = report.createComponentSnapshot(report.getLocalBounds(), true, 1.0f);
    test_support::saveReviewPng(renderInPlot(report, plot, 2.0f), kReviewFolder, "report-high-contrast-hue");
    const auto& colours = DesignTokens::Semantic::color();
    // A pixel 6 in from the right edge at half height must be within 3 of token 1.
    EXPECT_TRUE(colourNear(image.getPixelAt(report.getWidth() - 6, report.getHeight() / 2), colours[1], 3));
    const auto& curves = report.getCurvesView();
    ASSERT_TRUE(curves.isVisible());
    // The level plot's corner plus 4 pixels is in the curves view's coordinates; adding the view's
    // position gives report coordinates.
    const auto plotCorner = (curves.getLevelPlot().getTopLeft() + juce::Point<float>(4.0f, 4.0f)).toInt() + curves.getPosition();
    EXPECT_TRUE(colourNear(image.getPixelAt(plotCorner.x, plotCorner.y), colours[5], 3));
    EXPECT_TRUE(report.getCloseButton().getStyle() == ui_core::TextButtonRoles::NeutralDark());
    // Restores the defaults so no later test inherits the changed hue or contrast mode.
    ThemeOverrides::instance().restoreDefaults();
}

// The pictures in docs/: each card at display scale 2 over a plain plot-coloured background.
TEST(TestSignalCards, RendersForTheReadme)
{
    // Fixed theme, plot and scale, so the saved images depend only on the cards.
    ThemeOverrides::instance().restoreDefaults();
    constexpr float kScale = 2.0f;
    // A 700x500 editor minus the control strip.
    const juce::Rectangle<int> plot { 0, 0, 700, 500 - ControlStrip::kHeight };

    TestSignalProgressCard progress;
    progress.setProgress("Step 4 of 9: 997 Hz at -6 dBFS", 0.45, 18.0);
    const auto progressBounds = progress.boundsWithin(plot);
    progress.setBounds(progressBounds);
    // The backdrop is the card's bounds grown by the margin, so the image shows the card with a
    // margin-wide border of plot colour.
    const auto progressImage = renderInPlot(progress, progressBounds.expanded(dialog_card::kPlotMargin), kScale);
    test_support::saveReviewPng(progressImage, kReviewFolder, "test-signal-progress");

    TestSignalReportCard report;
    report.setReport(reportFor(levelDependentAnalysis(), "Test signal: the curve depends on level"));
    // A plot 1000 tall gives the report room for its whole picture.
    const auto reportBounds = report.boundsWithin({ 0, 0, 700, 1000 });
    report.setBounds(reportBounds);
    const auto reportImage = renderInPlot(report, reportBounds.expanded(dialog_card::kPlotMargin), kScale);
    test_support::saveReviewPng(reportImage, kReviewFolder, "test-signal-report");
    // At scale 2 the image is twice the card width plus two margins.
    EXPECT_EQ(progressImage.getWidth(), (progressBounds.getWidth() + 2 * dialog_card::kPlotMargin) * 2);
    EXPECT_TRUE(report.getCurvesView().isVisible());
}
} // namespace
