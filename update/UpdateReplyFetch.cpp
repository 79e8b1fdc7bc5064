#include "update/UpdateReplyFetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <string>

namespace
{
// The longest single wait; curl shortens it whenever one of its own timers is due sooner.
constexpr std::chrono::milliseconds kLongestPoll { 1000 };

void initialiseLibcurlOnce()
{
    // Thread-safe in the libcurl this is built against (7.84 and later); JUCE's own calls may meet it.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    juce::ignoreUnused(initialised);
}

struct Transfer
{
    std::string bytes;
    bool overflowed = false;
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (transfer.bytes.size() + n > UpdateReplyFetch::kMaxReplyBytes)
    {
        transfer.overflowed = true;
        return 0; // anything but n aborts the transfer
    }
    transfer.bytes.append(data, n);
    return n;
}

// The reply as text. Bytes that are not UTF-8 become U+FFFD rather than reaching JUCE's UTF-8 reader, which
// asserts on them and may step past the end of a broken sequence.
juce::String decode(const std::string& bytes)
{
    if (juce::CharPointer_UTF8::isValidString(bytes.data(), (int) bytes.size()))
        return juce::String::fromUTF8(bytes.data(), (int) bytes.size());
    juce::String text;
    text.preallocateBytes(bytes.size());
    for (const unsigned char c : bytes)
        text += c < 0x80 ? (juce::juce_wchar) c : (juce::juce_wchar) 0xfffd;
    return text;
}

struct EasyHandle
{
    CURL* handle = curl_easy_init();
    ~EasyHandle()
    {
        if (handle != nullptr)
            curl_easy_cleanup(handle);
    }
};

bool configure(CURL* easy, const juce::String& address, const juce::String& scheme, Transfer& transfer,
               std::chrono::milliseconds timeLimit, const juce::File& trustedAuthorities)
{
    const auto ok = [](CURLcode code) { return code == CURLE_OK; };
    if (trustedAuthorities != juce::File()
        && ! ok(curl_easy_setopt(easy, CURLOPT_CAINFO, trustedAuthorities.getFullPathName().toRawUTF8())))
        return false;
    return ok(curl_easy_setopt(easy, CURLOPT_URL, address.toRawUTF8()))
        && ok(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L))
        // The starting scheme only, for the first request and every redirect: https never falls back to http,
        // and no redirect reaches file:// or any other protocol.
        && ok(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, scheme.toRawUTF8()))
        && ok(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, scheme.toRawUTF8()))
        && ok(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L))
        && ok(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, UpdateReplyFetch::kMaxRedirects))
        // Refuses a declared length over the limit before any of the body arrives; collect() catches the rest.
        && ok(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) UpdateReplyFetch::kMaxReplyBytes))
        && ok(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect))
        && ok(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer))
        && ok(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L))
        && ok(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, (long) timeLimit.count()))
        // A cancel during a name lookup does not wait for the resolver thread to finish.
        && ok(curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L));
}
} // namespace

struct UpdateReplyFetch::MultiHandle
{
    CURLM* handle = curl_multi_init();
    ~MultiHandle()
    {
        if (handle != nullptr)
            curl_multi_cleanup(handle);
    }
};

UpdateReplyFetch::UpdateReplyFetch()
{
    initialiseLibcurlOnce();
    multi = std::make_unique<MultiHandle>();
}

UpdateReplyFetch::~UpdateReplyFetch() = default;

void UpdateReplyFetch::cancel() noexcept
{
    cancelled.store(true);
    if (multi->handle != nullptr)
        curl_multi_wakeup(multi->handle); // also wakes the next poll when none is waiting yet
}

UpdateReplyFetch::Result UpdateReplyFetch::get(const juce::URL& address, std::chrono::milliseconds timeLimit,
                                               const juce::File& trustedAuthorities)
{
    using Clock = std::chrono::steady_clock;
    if (cancelled.load())
        return { {}, Status::cancelled };

    const auto text = address.toString(true);
    const auto scheme = text.upToFirstOccurrenceOf(":", false, false).toLowerCase();
    EasyHandle easy;
    Transfer transfer;
    if ((scheme != "http" && scheme != "https") || easy.handle == nullptr || multi->handle == nullptr
        || ! configure(easy.handle, text, scheme, transfer, timeLimit, trustedAuthorities)
        || curl_multi_add_handle(multi->handle, easy.handle) != CURLM_OK)
        return { {}, Status::noConnection };

    const auto deadline = Clock::now() + timeLimit;
    bool finished = false, wasCancelled = false;
    CURLcode outcome = CURLE_OPERATION_TIMEDOUT;
    for (;;)
    {
        if (cancelled.load())
        {
            wasCancelled = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi->handle, &running) != CURLM_OK)
            break;
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi->handle, &queued))
            if (message->msg == CURLMSG_DONE)
            {
                outcome = message->data.result;
                finished = true;
            }
        if (finished || running == 0)
            break;
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining.count() <= 0)
            break;
        curl_multi_poll(multi->handle, nullptr, 0, (int) std::min(remaining, kLongestPoll).count(), nullptr);
    }
    curl_multi_remove_handle(multi->handle, easy.handle);

    if (wasCancelled)
        return { {}, Status::cancelled };
    if (finished && outcome == CURLE_OK)
        return { decode(transfer.bytes), Status::ok };
    if (outcome == CURLE_FILESIZE_EXCEEDED || transfer.overflowed)
        return { {}, Status::tooLarge };
    return { {}, Status::noConnection };
}
