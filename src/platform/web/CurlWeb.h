// The real web client: downloads run on one worker thread (libcurl's multi interface, so a slow server
// holds up nobody else), and their results are handed to the game thread by the engine system's drain.
// Only http and https are followed, also across redirects; bodies are capped while they arrive.
// Made by the program (or a test) before the engine, added as a system and installed with installWeb.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Engine.h"
#include "platform/web/Web.h"

namespace engine {

// Where https servers' certificates are checked against: a bundle of authorities in one file
// (CURLOPT_CAINFO) and/or a folder of them under their hashed names (CURLOPT_CAPATH). Both empty:
// libcurl's built-in default, which a build for a phone does not have.
struct CertificateStore {
    std::string file;
    std::string folder;
    friend bool operator==(const CertificateStore&, const CertificateStore&) = default;
};
// The system's own store on the platform the game was built for: Android's folder of the system's
// authorities, or the desktop's bundle (Debian's, or where other systems keep theirs).
CertificateStore platformCertificates();
// Android's: /system/etc/security/cacerts, one certificate a file under its OpenSSL hash.
CertificateStore androidCertificates();

struct WebConfig {
    long connectTimeoutMs = 5000;    // [ms] to reach the server, > 0
    long totalTimeoutMs = 15000;     // [ms] for the whole request, redirects included, > 0
    size_t maxBodyBytes = 64 * 1024; // [bytes] a longer body fails the download; > 0
    long maxRedirects = 5;           // a longer chain fails the download; >= 0
    CertificateStore certificates = platformCertificates();
};

class CurlWeb final : public Web, public EngineSystem {
public:
    explicit CurlWeb(WebConfig config = {});
    ~CurlWeb() override;
    CurlWeb(const CurlWeb&) = delete;
    CurlWeb& operator=(const CurlWeb&) = delete;

    std::shared_ptr<const WebText> download(const std::string& url) override;
    // Through SDL_OpenURL: the system's browser or store app (xdg-open on a Linux desktop, an intent
    // on Android), the address handed on as one argument, never through a shell.
    bool openUrl(const std::string& url) override;
    const CertificateStore& certificates() const { return config_.certificates; }

    // The drain: finished downloads reach their WebText here, at the start of the frame's input step.
    void input(Scene& scene) override;
    // Hands over whatever has finished; what input() does, for a test without a scene.
    void drain();

    // For runs that must be a function of their inputs (headless runs, recordings): every download's
    // result reaches the game exactly `frames` frames after the frame that started it, in the order
    // the downloads were started; a drain whose frame has come waits for the network to answer (the
    // timeouts bound the wait). Without it (a negative count, the default) results arrive when the
    // network answers, which is what a live player wants. Set before the first download.
    void deliverAfterFrames(int64_t frames) { deliverAfter_ = frames; }
    // The same drain at a given frame (engine::Clock::frame); input() passes the engine's.
    void drainAt(int64_t frame);

    // [s] game-thread time of the last drain and the longest one so far.
    double lastDrainSeconds() const { return lastDrain_; }
    double maxDrainSeconds() const { return maxDrain_; }
    // Downloads started and not yet handed over.
    size_t inFlight() const;

private:
    struct Request {
        std::string url;
        std::shared_ptr<WebText> text;
    };
    struct Done {
        std::shared_ptr<WebText> text;
        std::string body;
    };
    // A download of a run with fixed delivery, kept from its start to its frame (game thread only).
    struct Ticket {
        std::shared_ptr<WebText> text;
        int64_t dueFrame = 0;
        bool answered = false;
        std::string body;
    };
    // Moves what the worker finished onto the tickets; called with mutex_ held.
    void collectAnswersLocked();
    void run();

    WebConfig config_;
    mutable std::mutex mutex_;
    std::vector<Request> pending_;  // waiting for the worker
    std::vector<Done> done_;        // waiting for the drain
    std::vector<Done> handing_;     // the drain's own list, kept to reuse its storage
    std::condition_variable answered_;  // the worker has put something on done_
    int64_t deliverAfter_ = -1;
    std::vector<Ticket> tickets_;   // fixed delivery: downloads not yet handed over, in start order
    size_t inFlight_ = 0;
    bool stop_ = false;
    void* multi_ = nullptr;         // the worker's CURLM, woken for new requests and for stopping
    std::thread worker_;
    double lastDrain_ = 0;
    double maxDrain_ = 0;
};

}  // namespace engine
