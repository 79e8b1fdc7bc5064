#include "UpdateServerRedirect.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
constexpr const char* kMakerServer = "https://www.korvath-instruments.com/";

std::atomic<int> localPort { 0 };
std::atomic<int> rewritten { 0 };
std::mutex addressMutex;
std::string localAddress; // kept alive for libcurl, which copies it anyway

using SetOption = CURLcode (*)(CURL*, CURLoption, ...);

SetOption libcurlSetOption()
{
    // The plug-in loads libcurl into its own (local) scope, so it is found by name, not by RTLD_NEXT alone.
    static SetOption real = [] {
        auto found = reinterpret_cast<SetOption>(dlsym(RTLD_NEXT, "curl_easy_setopt"));
        if (found == nullptr)
            if (void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD))
                found = reinterpret_cast<SetOption>(dlsym(library, "curl_easy_setopt"));
        return found;
    }();
    return real;
}
} // namespace

namespace update_server_redirect
{
void redirectTo(int port) { localPort.store(port); }
int redirectedRequests() { return rewritten.load(); }
} // namespace update_server_redirect

// Every option value libcurl takes (long, pointer, curl_off_t, function pointer) travels in one 64-bit register on
// this platform, so the value is passed on as a pointer-sized integer unchanged.
extern "C" CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    va_list arguments;
    va_start(arguments, option);
    void* value = va_arg(arguments, void*);
    va_end(arguments);

    auto real = libcurlSetOption();
    if (real == nullptr)
        return CURLE_FAILED_INIT;

    const int port = localPort.load();
    if (port != 0 && value != nullptr)
    {
        const auto* text = static_cast<const char*>(value);
        if (option == CURLOPT_URL && std::strncmp(text, kMakerServer, std::strlen(kMakerServer)) == 0)
        {
            const std::lock_guard<std::mutex> lock(addressMutex);
            localAddress = "http://127.0.0.1:" + std::to_string(port) + "/" + (text + std::strlen(kMakerServer));
            rewritten.fetch_add(1);
            return real(handle, option, localAddress.c_str());
        }
        if ((option == CURLOPT_PROTOCOLS_STR || option == CURLOPT_REDIR_PROTOCOLS_STR) && std::strcmp(text, "https") == 0)
            return real(handle, option, "http");
    }
    return real(handle, option, value);
}
