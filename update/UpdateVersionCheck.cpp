/*
 * Turns a version reply into the texts of the update dialog. A whole fetch first goes through its
 * status: a reply that was too large is unusable, and no reply or a cancel means no connection. A
 * body that did arrive is checked for nesting depth before JUCE's JSON parser sees it. Its
 * "version" field is then read, and only if it holds text does the running version matter. Version
 * parts are compared as digit strings, so numbers of any length compare without overflow.
 */
#include "update/UpdateVersionCheck.h"

namespace
{
// showsChanges stays false, so the dialog's change list is left as it was.
UpdateCheckOutcome noConnection()
{
    UpdateCheckOutcome outcome;
    outcome.kind = UpdateCheckOutcome::Kind::noConnection;
    outcome.title = "Update Check";
    outcome.message = "Unable to check for updates.\nPlease check your internet connection.";
    return outcome;
}

UpdateCheckOutcome unusableReply()
{
    UpdateCheckOutcome outcome;
    outcome.kind = UpdateCheckOutcome::Kind::unusableReply;
    outcome.title = "Update Check";
    outcome.message = "Unable to parse update information from server.";
    return outcome;
}

// Booleans, null, objects and arrays are left out, so only text and numbers are shown or compared.
bool isScalar(const juce::var& value)
{
    return value.isString() || value.isInt() || value.isInt64() || value.isDouble();
}

// The part's leading digits without leading zeros, so that numbers of any length compare exactly ("" is 0).
juce::String leadingNumber(const juce::String& part)
{
    // For example "007beta" gives "7". "000" and "abc" both give "", which compareNumbers treats
    // as equal to any other empty part.
    return part.initialSectionContainingOnly("0123456789").trimCharactersAtStart("0");
}

// Both numbers come without leading zeros, so a longer string is the larger number. For example
// "10" against "9" is 1 by length alone. Equal lengths compare digit by digit as text.
int compareNumbers(const juce::String& a, const juce::String& b)
{
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Deepest nesting of arrays and objects, ignoring brackets inside strings; stops counting past the limit.
int nestingDepth(const juce::String& text, int limit)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    // Counting stops once deepest passes the limit, which is all that the caller's greater-than
    // test needs.
    for (auto p = text.getCharPointer(); ! p.isEmpty() && deepest <= limit; ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = juce::jmax(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}
} // namespace

int UpdateVersionCheck::compareVersions(const juce::String& a, const juce::String& b)
{
    // Out-of-range indexes give an empty string, which reads as 0. So "1.0" equals "1", and "1.2"
    // against "1.10" gives -1 at the second part, because "2" is shorter than "10".
    const auto partsA = juce::StringArray::fromTokens(a, ".", "");
    const auto partsB = juce::StringArray::fromTokens(b, ".", "");
    const int count = juce::jmax(partsA.size(), partsB.size());
    for (int i = 0; i < count; ++i)
        if (const int order = compareNumbers(leadingNumber(partsA[i]), leadingNumber(partsB[i])); order != 0)
            return order;
    return 0;
}

juce::String UpdateVersionCheck::latestVersionIn(const juce::var& reply)
{
    // A failed parse, an array or a bare value all yield empty, which evaluate reports as an
    // unusable reply.
    if (reply.getDynamicObject() == nullptr)
        return {};
    const auto& version = reply["version"];
    return isScalar(version) ? version.toString() : juce::String();
}

juce::StringArray UpdateVersionCheck::changesIn(const juce::var& reply)
{
    juce::StringArray lines;
    if (reply.getDynamicObject() != nullptr)
        if (const auto* changes = reply["changes"].getArray())
            for (const auto& change : *changes)
                if (isScalar(change)) // objects would show as "Object 0x..." and arrays as "[Array]"
                    lines.add(change.toString());
    return lines;
}

UpdateCheckOutcome UpdateVersionCheck::evaluate(const juce::String& reply, const juce::String& currentVersion)
{
    if (reply.isEmpty())
        return noConnection();
    // The depth is checked before parsing, so a reply with 33 nested arrays is rejected without
    // ever reaching the recursive reader.
    if (nestingDepth(reply, kMaxJsonDepth) > kMaxJsonDepth)
        return unusableReply();

    const auto parsed = juce::JSON::parse(reply);
    const auto latest = latestVersionIn(parsed);
    if (latest.isEmpty())
        return unusableReply();

    UpdateCheckOutcome outcome;
    // The "dev-" test comes first, so a development build is never compared; its prefix would
    // otherwise read as version 0.
    if (currentVersion.startsWith("dev-"))
    {
        outcome.kind = UpdateCheckOutcome::Kind::developmentBuild;
        outcome.title = "Development Build";
        outcome.message = "You are running a development build.\n\nLatest release: v" + latest;
        outcome.showsChanges = true;
        outcome.changes = changesIn(parsed);
    }
    else if (compareVersions(currentVersion, latest) < 0)
    {
        outcome.kind = UpdateCheckOutcome::Kind::updateAvailable;
        outcome.title = "Update Available";
        outcome.message = "A new version is available: v" + latest + "\nYou have: v" + currentVersion;
        outcome.showsChanges = true;
        outcome.changes = changesIn(parsed);
    }
    else
    {
        outcome.kind = UpdateCheckOutcome::Kind::upToDate;
        outcome.title = "You're Up to Date";
        outcome.message = "You are running the latest version. (v" + currentVersion + ")";
    }
    return outcome;
}

UpdateCheckOutcome UpdateVersionCheck::evaluate(const UpdateReplyFetch::Result& reply,
                                                const juce::String& currentVersion)
{
    // A reply that was too large did arrive, so it counts as unusable rather than as no
    // connection.
    switch (reply.status)
    {
        case UpdateReplyFetch::Status::ok: return evaluate(reply.body, currentVersion);
        case UpdateReplyFetch::Status::tooLarge: return unusableReply();
        case UpdateReplyFetch::Status::noConnection:
        case UpdateReplyFetch::Status::cancelled: break;
    }
    return noConnection();
}
