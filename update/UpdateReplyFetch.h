// One GET of a short text reply from a server the plug-in does not control, through libcurl. Bounded in size and
// time, and cancellable from another thread: a cancel ends the fetch within milliseconds whatever the server does.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

class UpdateReplyFetch
{
public:
    enum class Status
    {
        ok,           // a reply arrived (whatever its HTTP status); body holds it
        noConnection, // no reply: unreachable, refused, too many redirects, refused redirect or out of time
        tooLarge,     // the reply passed kMaxReplyBytes and was abandoned
        cancelled
    };

    struct Result
    {
        juce::String body;
        Status status = Status::noConnection;
    };

    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;
    static constexpr long kMaxRedirects = 5;
    static constexpr std::chrono::milliseconds kDefaultTimeLimit { 20000 };

    UpdateReplyFetch();
    ~UpdateReplyFetch();

    // Blocks until the reply is in, the time limit has passed or cancel() is called. Only http and https addresses
    // are fetched, and redirects are followed only to the scheme the address starts with. An https server must
    // prove itself with a certificate from trustedAuthorities (a PEM file), or from the system's store when none.
    Result get(const juce::URL& address, std::chrono::milliseconds timeLimit = kDefaultTimeLimit,
               const juce::File& trustedAuthorities = {});

    // Any thread, any time, also before get(): that fetch and every later one end as cancelled.
    void cancel() noexcept;

private:
    struct MultiHandle;
    std::unique_ptr<MultiHandle> multi;
    std::atomic<bool> cancelled { false };

    JUCE_DECLARE_NON_COPYABLE(UpdateReplyFetch)
};
