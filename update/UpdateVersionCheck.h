// What the update dialog says about a version reply: parses the server's record, compares it with the running
// version and picks the texts. Pure logic; the dialog and the editor apply the outcome.
#pragma once

#include "update/UpdateReplyFetch.h"

#include <juce_core/juce_core.h>

struct UpdateCheckOutcome
{
    enum class Kind
    {
        noConnection,
        unusableReply,
        developmentBuild,
        updateAvailable,
        upToDate
    };

    Kind kind = Kind::noConnection;
    juce::String title;
    juce::String message;
    // Whether the dialog's change list becomes `changes`; otherwise the list is left as it was.
    bool showsChanges = false;
    juce::StringArray changes;
};

struct UpdateVersionCheck
{
    // Replies nested deeper than this are unusable: JUCE's JSON reader recurses once per level.
    static constexpr int kMaxJsonDepth = 32;

    // The outcome of a reply body, an empty body meaning that nothing arrived.
    static UpdateCheckOutcome evaluate(const juce::String& reply, const juce::String& currentVersion);

    // The same for a whole fetch: a reply that was too large is unusable, no reply is no connection.
    static UpdateCheckOutcome evaluate(const UpdateReplyFetch::Result& reply, const juce::String& currentVersion);

    // Compares dotted versions part by part, each part read as the decimal number its leading digits make (none
    // gives 0; a missing part is 0). Negative when a is older than b, 0 when equal, positive when newer.
    static int compareVersions(const juce::String& a, const juce::String& b);

    // The reply's "version" when it is a non-empty JSON string or number inside an object, else empty.
    static juce::String latestVersionIn(const juce::var& reply);

    // The reply's "changes" array, one line per string or number element; empty when absent or not an array.
    static juce::StringArray changesIn(const juce::var& reply);
};
