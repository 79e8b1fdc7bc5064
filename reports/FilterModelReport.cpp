/*
 * Words the filter-model result for printed output and merges it into an existing report JSON.
 * headline() gathers the figures, and lines() adds what the preset holds plus one line per
 * verdict. addTo() parses the report text, sets a model object under test_signal, and serialises
 * the whole report again. A model whose structure is none is treated as refused. Its filters then
 * appear only in the headline's words, and its JSON filter lists are empty.
 */
#include "reports/FilterModelReport.h"

#include <cmath>

namespace Service
{
namespace
{
// Each section becomes {type, hz}, and any type other than lowPass is written as "highpass".
juce::var filters(const Service::FilterChain& chain)
{
    juce::Array<juce::var> list;
    for (const auto& s : chain)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty("type", s.type == Service::FilterSectionType::lowPass ? "lowpass" : "highpass");
        o->setProperty("hz", s.hz);
        list.add(juce::var(o));
    }
    return list;
}

// JSON has no NaN or infinity, so a split margin that does not apply becomes null.
juce::var finiteOrNull(double v) { return std::isfinite(v) ? juce::var(v) : juce::var(); }
} // namespace

juce::String FilterModelReport::latencyUnsureLine()
{
    return "The marker's quarters disagree on the latency, as filters spread the sweep's delay: the steps are aligned "
           "at its whole-marker estimate, and the filter model fits its own";
}

juce::String FilterModelReport::headline(const Service::FilterModelResult& model)
{
    const auto& p = model.parameters;
    juce::String figures = "latency " + juce::String(p.latency, 2) + " samples, residual " + juce::String(model.residualDb, 1)
                           + " dB, noise floor " + juce::String(model.floorDb, 1) + " dB";
    // The split margin is left out of the text when it is not finite, as addTo() writes null for
    // it.
    if (std::isfinite(model.splitMarginDb))
        figures += ", split margin " + juce::String(model.splitMarginDb, 1) + " dB";
    if (model.structure == Service::FilterStructure::none)
        return "Filter model: none explains the device (the best: " + juce::String(model.filterWords()) + "; " + figures
               + ")";
    return "Filter model: " + juce::String(model.filterWords()) + " (" + figures + ")";
}

juce::StringArray FilterModelReport::lines(const Service::FilterModelResult& model)
{
    juce::StringArray out;
    // What the preset holds depends on the structure. For none it is the 0 dBFS 997 Hz step's
    // curve. For staticCurve it is the curve itself. Otherwise it is the curve between the
    // filters.
    if (model.structure == Service::FilterStructure::none)
        out.add(headline(model) + "; the preset is the 0 dBFS 997 Hz step's curve");
    else
        out.add(headline(model) + "; the preset is the curve "
                + (model.structure == Service::FilterStructure::staticCurve ? "itself" : "between the filters"));
    for (const auto& verdict : model.verdicts)
        out.add("Verdict: " + juce::String(verdict));
    return out;
}

juce::String FilterModelReport::addTo(const juce::String& report, const Service::FilterModelResult& model)
{
    // If the text is not an object or has no test_signal object, getDynamicObject() is null and
    // the report comes back unchanged.
    auto parsed = juce::JSON::parse(report);
    auto* section = parsed["test_signal"].getDynamicObject();
    if (section == nullptr)
        return report;
    const bool accepted = model.structure != Service::FilterStructure::none;
    juce::Array<juce::var> verdicts;
    for (const auto& verdict : model.verdicts)
        verdicts.add(juce::String(verdict));
    auto* o = new juce::DynamicObject();
    o->setProperty("structure", Service::FilterModelResult::name(model.structure));
    // A refused model's filters are the best it found, not a description of the device: left out.
    o->setProperty("input_filter", accepted ? filters(model.parameters.input) : juce::var(juce::Array<juce::var>()));
    o->setProperty("output_filter", accepted ? filters(model.parameters.output) : juce::var(juce::Array<juce::var>()));
    // The latency and figures are written even for a refused model; only its filters are emptied.
    o->setProperty("latency", model.parameters.latency);
    o->setProperty("residual_db", model.residualDb);
    o->setProperty("floor_db", model.floorDb);
    o->setProperty("static_residual_db", model.staticResidualDb);
    o->setProperty("between_harmonics_db", model.betweenDb);
    o->setProperty("repeat_db", model.repeatDb);
    o->setProperty("split_margin_db", finiteOrNull(model.splitMarginDb));
    o->setProperty("position_determined", model.positionDetermined);
    o->setProperty("evaluations", model.evaluations);
    o->setProperty("verdicts", verdicts);
    // setProperty replaces any model object already present, so adding twice keeps the last one.
    section->setProperty("model", juce::var(o));
    // The whole report is re-serialised with the six-place limit used by
    // DiagnosticsReport::json(), followed by a newline.
    return juce::JSON::toString(parsed, false, 6) + "\n";
}
} // namespace Service
