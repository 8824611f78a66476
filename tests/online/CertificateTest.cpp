// libcurl checks https servers against the store it is told of: the platform's own by default (the
// desktop's bundle here; on Android the system's folder, which a build for a phone must name because
// its libcurl has no default). Served by a local https server with certificates this test makes.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/web/CurlWeb.h"
#include "support/TempDir.h"

namespace onlinetest {
namespace {

using namespace std::chrono_literals;

// Runs an openssl command in the folder; false when it fails (the output goes to openssl.log).
bool openssl(const testing_support::TempDir& dir, const std::string& args) {
    const std::string command = "cd '" + dir.path() + "' && openssl " + args + " >>openssl.log 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string firstLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A made-up authority, a server certificate it signed for 127.0.0.1, and a self-signed certificate for
// the same address that no authority vouches for.
struct Certificates {
    testing_support::TempDir dir;
    bool made = false;
    Certificates() {
        made = openssl(dir, "req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 -subj '/CN=Torus Arena test CA'") &&
               openssl(dir, "req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj '/CN=127.0.0.1'") &&
               (std::ofstream(dir.file("san.ext")) << "subjectAltName=IP:127.0.0.1\n").good() &&
               openssl(dir, "x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 2 -extfile san.ext") &&
               openssl(dir, "req -x509 -newkey rsa:2048 -nodes -keyout stranger.key -out stranger.crt -days 2 -subj '/CN=127.0.0.1' "
                            "-addext subjectAltName=IP:127.0.0.1") &&
               openssl(dir, "x509 -in ca.crt -noout -subject_hash -out ca.hash") ;
        if (!made) return;
        // The authority as Android keeps its own: a folder of certificates named by subject hash.
        std::filesystem::create_directories(dir.file("cacerts"));
        std::filesystem::copy_file(dir.file("ca.crt"), dir.file("cacerts/" + firstLine(dir.file("ca.hash")) + ".0"));
    }
};

class HttpsServer {
public:
    HttpsServer(const std::string& cert, const std::string& key) : server_(cert.c_str(), key.c_str()) {
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("over https", "text/plain"); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~HttpsServer() {
        server_.stop();
        thread_.join();
    }
    bool valid() const { return server_.is_valid(); }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/text"; }

private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = 0;
};

std::string fetch(const engine::CertificateStore& store, const std::string& url) {
    engine::WebConfig config;
    config.connectTimeoutMs = 5000;
    config.totalTimeoutMs = 10000;
    config.certificates = store;
    engine::CurlWeb web(config);
    auto text = web.download(url);
    while (web.inFlight() > 0) {
        web.drain();
        std::this_thread::sleep_for(2ms);
    }
    web.drain();
    EXPECT_TRUE(text->finished);
    return text->body;
}

TEST(Certificates, TheDefaultIsThePlatformsOwnStore) {
    EXPECT_EQ(engine::WebConfig{}.certificates, engine::platformCertificates());
    EXPECT_EQ(engine::CurlWeb().certificates(), engine::platformCertificates());
#ifdef __ANDROID__
    EXPECT_EQ(engine::platformCertificates(), engine::androidCertificates());
#else
    // Debian's bundle (the ca-certificates package), the file libcurl is pointed at.
    ASSERT_TRUE(std::filesystem::is_regular_file("/etc/ssl/certs/ca-certificates.crt"));
    EXPECT_EQ(engine::platformCertificates().file, "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(engine::platformCertificates().folder, "");
#endif
    EXPECT_EQ(engine::androidCertificates().folder, "/system/etc/security/cacerts");
    EXPECT_EQ(engine::androidCertificates().file, "");
}

TEST(Certificates, AServerIsTakenOnlyWhenTheStoreVouchesForIt) {
    Certificates certs;
    ASSERT_TRUE(certs.made) << "openssl failed; see " << certs.dir.file("openssl.log");
    HttpsServer known(certs.dir.file("server.crt"), certs.dir.file("server.key"));
    HttpsServer stranger(certs.dir.file("stranger.crt"), certs.dir.file("stranger.key"));
    ASSERT_TRUE(known.valid() && stranger.valid());

    // Told of the authority as a bundle file, or as a folder laid out as Android's: taken.
    EXPECT_EQ(fetch({certs.dir.file("ca.crt"), ""}, known.url()), "over https");
    EXPECT_EQ(fetch({"", certs.dir.file("cacerts")}, known.url()), "over https");
    // The platform's store has never heard of the test's authority, nor of the self-signed server.
    EXPECT_EQ(fetch(engine::platformCertificates(), known.url()), "");
    EXPECT_EQ(fetch(engine::platformCertificates(), stranger.url()), "");
    // A server no authority of the store vouches for is refused whatever its name says.
    EXPECT_EQ(fetch({certs.dir.file("ca.crt"), ""}, stranger.url()), "");
    EXPECT_EQ(fetch({"", certs.dir.file("cacerts")}, stranger.url()), "");
}

}  // namespace
}  // namespace onlinetest
