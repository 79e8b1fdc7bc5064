#include "support/LocalTlsServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support
{
namespace
{
// Starts the command in `folder`, its output (both streams) appended to the folder's log.
pid_t spawnIn(const juce::File& folder, std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const auto directory = folder.getFullPathName().toStdString();
    const auto log = folder.getChildFile("server.log").getFullPathName().toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

bool runIn(const juce::File& folder, std::vector<std::string> words)
{
    const pid_t pid = spawnIn(folder, std::move(words));
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

LocalTlsServer::LocalTlsServer(const std::string& path, const std::string& response)
{
    // s_server looks a request's path up below its working folder.
    const auto& root = folder.get();
    const auto file = root.getChildFile(juce::String(path).trimCharactersAtStart("/"));
    file.getParentDirectory().createDirectory();
    file.replaceWithData(response.data(), response.size());

    // An elliptic-curve key takes milliseconds to make, an RSA key up to a second.
    if (! runIn(root, { "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1" }))
        return;
    root.getChildFile("server.log").deleteFile();

    // Port 0: the system picks a free one, which s_server reports as "ACCEPT 127.0.0.1:<port>". Under `timeout`,
    // so that a test program that dies before its destructor runs leaves no server behind for long; timeout passes
    // the destructor's SIGTERM on to s_server.
    server = spawnIn(root, { "timeout", "60", "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", "cert.pem",
                             "-key", "key.pem", "-HTTP" });
    if (server <= 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (listeningPort == 0 && std::chrono::steady_clock::now() < deadline)
    {
        const juce::String text = log();
        if (text.contains("ACCEPT 127.0.0.1:"))
            listeningPort = text.fromFirstOccurrenceOf("ACCEPT 127.0.0.1:", false, false).getIntValue();
        else if (int status = 0; waitpid(server, &status, WNOHANG) == server)
            server = -1; // it ended without listening; the log says why
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (server <= 0)
            return;
    }
}

LocalTlsServer::~LocalTlsServer()
{
    // Only the process this object started (timeout, which ends its s_server with it).
    if (server > 0)
    {
        kill(server, SIGTERM);
        int status = 0;
        waitpid(server, &status, 0);
    }
}

std::string LocalTlsServer::address(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(listeningPort) + path;
}

std::string LocalTlsServer::log() const
{
    return folder.get().getChildFile("server.log").loadFileAsString().toStdString();
}

int LocalTlsServer::responsesServed() const
{
    int count = 0;
    for (const auto& line : juce::StringArray::fromLines(juce::String(log())))
        count += line.startsWith("FILE:") ? 1 : 0;
    return count;
}
} // namespace test_support
