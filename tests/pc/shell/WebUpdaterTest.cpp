/*
 * Runs the updater over real HTTPS against a Python server and proxy on the loopback interface,
 * started anew for every fixture. A test writes what is offered into the server's folder, lets
 * WebUpdater or CheckForUpdates fetch it, and then looks at the results: return codes, files in
 * the cache folder, the proxy's log and the saved settings. Environment variables steer the cache,
 * the certificate authority and the configuration folder, so they have to be set before a transfer
 * starts. The update check tests build on the same fixture and add feeds of a given version.
 */
#include "pc/shell/WebUpdater.h"
#include "pc/shell/SecretStore.h"
#include "pc/shell/UpdateCheck.h"

#include "tests/support/Files.h"
#include "tests/support/Paths.h"
#include "tests/support/ScopeGuards.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/init.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using KdTest::ReadFile;
using KdTest::ScopedEnvironment;
using KdTest::TempFolder;

// What a tool we did not write says of a file.
std::string Md5sum(const fs::path& file) {
    const std::string command = "md5sum '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 33> digest{};
    // md5sum prints the digest as 32 hexadecimal digits followed by the file name, so reading
    // stops after the digits.
    const size_t read = fread(digest.data(), 1, 32, pipe);
    pclose(pipe);
    return std::string(digest.data(), read);
}

// The loopback https server and proxy of update_server.py; it ends when its
// standard input closes.
class UpdateServer {
public:
    // Two pipes join the child to this process: one feeds its standard input and serves as its
    // life line, the other carries back the two port numbers. The constructor returns once the
    // ports were read, so Url and ProxyPort can be used right away.
    explicit UpdateServer(const fs::path& folder) {
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], 0);
            dup2(output[1], 1);
            // If the child kept the writing end of its own input, it would never see that input
            // close, and the destructor would wait forever.
            close(input[1]);
            close(output[0]);
            const std::string script = KdTest::SourcePath("tests/pc/shell/update_server.py");
            execl(KD_PYTHON, KD_PYTHON, script.c_str(), folder.c_str(), "proxyuser", "secret", nullptr);
            // Reached when the program could not be started. _exit skips the exit handlers and
            // buffers copied from the parent, which would otherwise run or be written twice.
            _exit(127);
        }
        close(input[0]);
        // With the parent's copy of the writing end closed, a child that dies early ends the read
        // below instead of leaving it waiting.
        close(output[1]);
        stdin_ = input[1];
        FILE* ports = fdopen(output[0], "r");
        // Blocks until the server has printed both ports, the HTTPS one first. Anything else gives
        // 0 for both.
        if (fscanf(ports, "%d %d", &httpsPort_, &proxyPort_) != 2)
            httpsPort_ = proxyPort_ = 0;
        // Closes the descriptor output[0] as well, which fdopen took over.
        fclose(ports);
    }
    ~UpdateServer() {
        // The input has to close first, since that is what ends the server; waiting before it
        // would hang. The wait then collects the child, so none is left behind as a zombie.
        close(stdin_);
        waitpid(pid_, nullptr, 0);
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    wxString Url(const std::string& path) const {
        return wxString::Format("https://127.0.0.1:%d/%s", httpsPort_, path);
    }
    int ProxyPort() const { return proxyPort_; }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int httpsPort_ = 0;
    int proxyPort_ = 0;
};

// The item ahead of the language element must be skipped, and the blanks around texts and
// attributes trimmed, so FeedEdgeCases expects two items, the first titled "Version 6170". The
// older item carries the higher number 9999, which tells a reader that takes the first item from
// one that takes the highest version. OfferFeed fills in the three names between percent signs.
const char* const kFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Updates</title>
    <item><title>Too early</title><enclosure url="https://127.0.0.1/early.bin"/></item>
    <language>en</language>
    <item>
      <title>  Version 6170  </title>
      <sparkle:releaseNotesLink> %NOTES% </sparkle:releaseNotesLink>
      <pubDate> Mon, 01 Jun 2026 10:00:00 +0000 </pubDate>
      <enclosure url=" %PACKAGE% " sparkle:version=" 6170 "
                 sparkle:shortVersionString="6.1.70" sparkle:md5="%MD5%"/>
    </item>
    <item><title>Older</title><enclosure url="https://127.0.0.1/old.bin" sparkle:version="9999"/></item>
  </channel>
</rss>
)";

// Reports failures in its results only, as the update check does.
struct QuietUpdater : WebUpdater {
    QuietUpdater(wxConfigBase& config, SecretStore& secrets) : WebUpdater(nullptr, config, secrets) {
        quiet = true;
    }
};

class WebUpdaterTest : public ::testing::Test {
protected:
    // The initialisers use folder_ and server_, which are declared ahead of the variables and the
    // settings and so exist by then.
    WebUpdaterTest()
        : cache_("XDG_CACHE_HOME", folder_.Path("cache").c_str()),
          caBundle_("CURL_CA_BUNDLE", (server_.Path("ca.pem")).c_str()),
          config_(wxEmptyString, wxEmptyString, folder_.Path("settings.conf").string(), wxEmptyString,
                  wxCONFIG_USE_LOCAL_FILE),
          secrets_(true) {
        fs::create_directories(server_.Path("files"));
    }

    // Writes a file that the server offers under /files/.
    void Offer(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a request can ask for it. Offering a name again replaces its content.
        std::ofstream(server_.Path("files") / name, std::ios::binary) << bytes;
    }

    // The digest goes into the feed as given, so tests can offer an empty or wrong one. The
    // package is the same 100000 bytes on every call, so a digest taken after one call fits the
    // feed of the next.
    void OfferFeed(const std::string& md5) const {
        std::string feed = kFeed;
        const auto replace = [&feed](const std::string& key, const std::string& value) {
            // Replaces the first occurrence, which is enough as each name stands once in the feed.
            // A name that is not there would make replace throw.
            feed.replace(feed.find(key), key.size(), value);
        };
        replace("%NOTES%", http_.Url("files/notes.html").utf8_string());
        replace("%PACKAGE%", http_.Url("files/package.bin").utf8_string());
        replace("%MD5%", md5);
        Offer("feed.xml", feed);
        Offer("notes.html", "<html><body>New things</body></html>");
        Offer("package.bin", std::string(100000, 'p'));
    }

    // The methods are curl's bits: 1 is Basic, 2 is Digest. The proxy is saved to the settings and
    // the secret store that the updater refers to, and a test may call this again between two
    // downloads of one updater.
    void UseProxy(int port, const wxString& user, const wxString& password, int methods) {
        ProxyConfig proxy;
        proxy.Reset();
        proxy.SetEnabled(true);
        proxy.SetServer("127.0.0.1");
        proxy.SetPort(port);
        proxy.SetUserName(user);
        proxy.SetPassword(password);
        proxy.SetAuthMethods(methods);
        ASSERT_TRUE(proxy.Save(config_, secrets_));
    }

    // The log grows over the whole test, so a later check has to count the lines of earlier
    // downloads too. If nothing went through the proxy and there is no log, the list is empty.
    std::vector<std::string> ProxyLog() const {
        std::vector<std::string> lines;
        std::ifstream in(server_.Path("proxy.log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Spelled out here instead of asked of the updater, so that a change of place shows up as a
    // failure.
    fs::path CacheFolder() const { return folder_.Path("cache") / "TPX" / "updater"; }

    // Files of the cache, temporary ones included.
    std::vector<std::string> CacheFiles() const {
        std::vector<std::string> names;
        std::error_code ignored;
        // With an error code given, a folder that does not exist yields no entries instead of an
        // exception, so "no cache folder" and "empty cache folder" look the same.
        for (const auto& entry : fs::directory_iterator(CacheFolder(), ignored))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared first so that the toolkit is up before the settings object is made and goes down
    // after it is gone.
    wxInitializer initializer_;
    TempFolder folder_;
    TempFolder server_;
    ScopedEnvironment cache_;
    ScopedEnvironment caBundle_;
    // Curl takes a proxy from these variables, so one set in the tester's session would draw the
    // requests away from the loopback server.
    ScopedEnvironment noHttpsProxy_{"https_proxy", nullptr};
    ScopedEnvironment noHttpProxy_{"http_proxy", nullptr};
    wxFileConfig config_;
    MemorySecretStore secrets_;
    // Declared last: the server starts when its folder and the environment are ready, and it is
    // stopped before that folder is destroyed.
    UpdateServer http_{server_.Path()};
};

TEST_F(WebUpdaterTest, FeedEdgeCases) {
    const TempFolder folder;
    std::vector<AppCastItem> items;
    OfferFeed("abc");
    ASSERT_TRUE(WebUpdater::ParseAppCast(wxString((server_.Path("files") / "feed.xml").string()), items));
    // An assertion, as the lines below index into the list.
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].title, "Version 6170");
    EXPECT_EQ(items[0].version, "6170");
    EXPECT_EQ(items[0].pubDate, "Mon, 01 Jun 2026 10:00:00 +0000");
    EXPECT_EQ(items[0].packageUrl, http_.Url("files/package.bin"));
    EXPECT_EQ(items[1].version, "9999");

    // The count tells a list that was emptied from one that was left alone, as every case starts
    // with seven items. Text that is no feed leaves the 7; a feed whose sole item comes before the
    // language element gives 0. An item without an enclosure still counts, hence 2 in the second
    // case.
    struct Case {
        const char* text;
        bool result;
        size_t count;
    };
    const Case cases[] = {
        {"<rss><channel><item><title>a</title><enclosure url='u'/></item><language/></channel></rss>", false,
         0},
        {"<rss><channel><language/><item><title>a</title></item><item><title>b</title><enclosure url='u'/>"
         "</item></channel></rss>",
         true, 2},
        {"<feed/>", false, 7},
        {"not xml", false, 7},
    };
    for (const Case& c : cases) {
        std::vector<AppCastItem> list(7);
        EXPECT_EQ(WebUpdater::ParseAppCast(folder.Write("f.xml", c.text), list), c.result) << c.text;
        EXPECT_EQ(list.size(), c.count) << c.text;
    }
}

TEST_F(WebUpdaterTest, FileNamesFromAddresses) {
    // The query and the fragment are dropped before the name is taken.
    EXPECT_EQ(WebUpdater::FileNameFromUrl("https://h/a/setup.exe?x=1#top"), "setup.exe");
    EXPECT_EQ(WebUpdater::FileNameFromUrl("https://h/a/my%20file.bin"), "my file.bin");
    // These are judged after decoding: "..%2Fevil" becomes "../evil" and "%2E%2E" becomes "..",
    // either of which would lead out of the cache folder. An empty name, a single dot and a NUL
    // byte give no file name either.
    for (const char* url :
         {"https://h/a/..%2Fevil", "https://h/a/", "https://h/%2E%2E", "https://h/.", "https://h/a%00b"})
        EXPECT_EQ(WebUpdater::FileNameFromUrl(url), "") << url;
}

TEST_F(WebUpdaterTest, DownloadsInfoAndPackageAndChecksTheDigest) {
    // The first call is there to write the package, so that md5sum has a file to read; the second
    // puts the digest into the feed.
    OfferFeed("");
    const std::string digest = Md5sum(server_.Path("files") / "package.bin");
    OfferFeed(digest);
    {
        QuietUpdater updater(config_, secrets_);
        wxString version;
        // Asking for the version alone gives the first item's number and must leave nothing in the
        // cache, which is checked before the real download fills it.
        ASSERT_TRUE(updater.GetLatestVersion(http_.Url("files/feed.xml"), version));
        EXPECT_EQ(version, "6170");
        EXPECT_TRUE(CacheFiles().empty());

        // The order matters: the feed and its notes come first, as the feed names the package that
        // DownloadUpdate fetches.
        ASSERT_TRUE(updater.DownloadUpdateInfo(http_.Url("files/feed.xml")));
        EXPECT_EQ(ReadFile(updater.GetReleaseNotesFile().utf8_string()),
                  ReadFile(server_.Path("files") / "notes.html"));
        ASSERT_TRUE(updater.DownloadUpdate());
        EXPECT_EQ(updater.GetPackageFile(), wxString((CacheFolder() / "package.bin").string()));
        // Lowered since md5sum prints small letters, so the test does not depend on the case that
        // FileMd5 uses.
        EXPECT_EQ(WebUpdater::FileMd5(updater.GetPackageFile()).Lower(), digest);
        EXPECT_TRUE(updater.VerifyMd5());
    }
    struct stat info {};
    ASSERT_EQ(stat(CacheFolder().c_str(), &info), 0);
    // The mask leaves the permission bits without the file type. The list after it shows that the
    // files outlive the updater that fetched them and that no temporary one remains.
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"feed.xml", "notes.html", "package.bin"}));

    // A new updater that has downloaded nothing itself: the feed in the cache must be enough for
    // it to find the package and its digest.
    QuietUpdater cached(config_, secrets_);
    ASSERT_TRUE(cached.LoadCachedAppCast(http_.Url("files/feed.xml")));
    EXPECT_TRUE(cached.IsPackageDownloaded());
    EXPECT_TRUE(cached.VerifyMd5());
    cached.ClearCache();
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(WebUpdaterTest, DigestCaseMissingAndWrong) {
    OfferFeed("");
    const std::string digest = Md5sum(server_.Path("files") / "package.bin");
    struct Case {
        std::string md5;
        bool passes;
    };
    // Capital letters are accepted. A feed without a digest does not pass, nor does a well-formed
    // wrong one or one that is no digest at all.
    const Case cases[] = {{digest, true},
                          {wxString(digest).Upper().utf8_string(), true},
                          {"", false},
                          {std::string(32, '0'), false},
                          {"xyz", false}};
    for (const Case& c : cases) {
        OfferFeed(c.md5);
        QuietUpdater updater(config_, secrets_);
        ASSERT_TRUE(updater.DownloadUpdateInfo(http_.Url("files/feed.xml")));
        // The download succeeds even with a wrong digest; the mismatch shows up in VerifyMd5,
        // which the caller has to ask before using the package.
        ASSERT_TRUE(updater.DownloadUpdate());
        EXPECT_EQ(updater.VerifyMd5(), c.passes) << c.md5;
        // Removes the package so that the next digest is checked on a fresh download.
        updater.DeletePackage();
        EXPECT_FALSE(updater.IsPackageDownloaded());
    }
}

TEST_F(WebUpdaterTest, FailuresLeaveNoFile) {
    Offer("package.bin", "data");
    struct Case {
        std::string url;
        int code;
    };
    // Positive codes are curl's: 22 for an HTTP error status, 1 for a protocol that is not
    // allowed, such as plain http, and 7 when no connection can be made, as nothing is expected to
    // listen on port 1. The last address decodes to "../package.bin", which gives no file name, so
    // the updater answers with its own -1.
    const Case cases[] = {
        {http_.Url("files/missing.bin").utf8_string(), 22},
        {"http://127.0.0.1:1/files/package.bin", 1},
        {http_.Url("to-http").utf8_string(), 1},
        {"https://127.0.0.1:1/package.bin", 7},
        {http_.Url("files/..%2Fpackage.bin").utf8_string(), -1},
    };
    QuietUpdater updater(config_, secrets_);
    for (const Case& c : cases) {
        wxString local;
        int code = 0;
        wxString error;
        EXPECT_FALSE(updater.Download(c.url, local, code, error, false, "")) << c.url;
        EXPECT_EQ(code, c.code) << c.url << ": " << error;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(local.empty());
        EXPECT_TRUE(CacheFiles().empty()) << c.url;
    }
    // Without our test authority the server is not trusted.
    ScopedEnvironment noCa("CURL_CA_BUNDLE", nullptr);
    wxString local;
    int code = 0;
    wxString error;
    // The updater was made while the variable still named the test authority, so it has to look at
    // the environment for each transfer to fail here.
    EXPECT_FALSE(updater.Download(http_.Url("files/package.bin"), local, code, error, false, ""));
    // Curl's 60 means that the server's certificate could not be verified.
    EXPECT_EQ(code, 60) << error;
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(WebUpdaterTest, UnwritableOrForeignCacheGivesMinusOne) {
    Offer("package.bin", "data");
    fs::create_directories(folder_.Path("cache") / "TPX");
    // The cache folder is a symbolic link to a folder that exists, so it has to be refused for
    // what it is, not for being absent.
    fs::create_directory_symlink(folder_.Path(), CacheFolder());
    QuietUpdater updater(config_, secrets_);
    wxString local;
    int code = 0;
    wxString error;
    EXPECT_FALSE(updater.Download(http_.Url("files/package.bin"), local, code, error, false, ""));
    // Not a curl code: the download fails on the cache folder, although the server does offer the
    // file.
    EXPECT_EQ(code, -1);
    wxString version;
    EXPECT_FALSE(updater.GetLatestVersion(http_.Url("files/package.bin"), version));
}

TEST_F(WebUpdaterTest, ProxyAuthenticationIsRetriedAndTheWorkingMethodKept) {
    Offer("package.bin", "through the proxy");
    // Starts with Digest, which this proxy does not offer, to force a change of method.
    UseProxy(http_.ProxyPort(), "proxyuser", "secret", 2);
    QuietUpdater updater(config_, secrets_);
    wxString local;
    int code = 0;
    wxString error;
    ASSERT_TRUE(updater.Download(http_.Url("files/package.bin"), local, code, error, false, "")) << error;
    EXPECT_EQ(ReadFile(local.utf8_string()), "through the proxy");
    // Digest alone cannot answer a Basic challenge; Basic, the next method, can.
    EXPECT_EQ(ProxyLog(), (std::vector<std::string>{"-", "Basic"}));
    // A second settings object reads the file afresh, so the checks see what was saved and not
    // what config_ holds in memory.
    wxFileConfig reread(wxEmptyString, wxEmptyString, folder_.Path("settings.conf").string(), wxEmptyString,
                        wxCONFIG_USE_LOCAL_FILE);
    ProxyConfig stored;
    ASSERT_TRUE(stored.Load(reread, secrets_));
    // The Digest bit 2 was replaced by the Basic bit 1, so the next download can start with the
    // method that worked.
    EXPECT_EQ(stored.GetAuthMethods(), 1);
    EXPECT_EQ(stored.GetPassword(), "secret");
    // The default "x" would come back if the key were absent; the empty string shows that the key
    // is there without the password, which Load took from the secret store.
    EXPECT_EQ(reread.Read("Proxy/Password", "x"), "");
}

TEST_F(WebUpdaterTest, OnlyAProxyAnswerOf407IsRetried) {
    Offer("package.bin", "data");
    UseProxy(http_.ProxyPort(), "proxyuser", "secret", 1);
    QuietUpdater updater(config_, secrets_);
    wxString local;
    int code = 0;
    wxString error;
    EXPECT_FALSE(updater.Download(http_.Url("files/missing.bin"), local, code, error, false, ""));
    EXPECT_EQ(code, 22);
    // The proxy let the request through and the error came from the server behind it, so another
    // method would not help and one request is all there is.
    EXPECT_EQ(ProxyLog().size(), 1U);

    UseProxy(http_.ProxyPort(), "proxyuser", "wrong", 1);
    EXPECT_FALSE(updater.Download(http_.Url("files/package.bin"), local, code, error, false, ""));
    EXPECT_NE(code, 0);
    // The 1 is the line left by the download before; the rest are the attempts with the wrong
    // password, at least nine of them.
    EXPECT_GE(ProxyLog().size(), 1U + 9U);
    EXPECT_TRUE(CacheFiles().empty());

    UseProxy(1, "proxyuser", "secret", 1);
    EXPECT_FALSE(updater.Download(http_.Url("files/package.bin"), local, code, error, false, ""));
    // Without a listener on port 1 there is no 407 to answer, so the connection error comes
    // straight back, and the proxy still counts as configured.
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(updater.IsProxyConfigured());
}

// Records what a download shows and cancels it part way, as a click would.
class CancellingView : public DownloadProgressView {
public:
    // The vector is the test's and is held by reference, so that the reports can be read after the
    // view is gone.
    CancellingView(std::function<void()> cancel, std::vector<double>& seen)
        : cancel_(std::move(cancel)), seen_(seen) {}
    void SetProgress(double percent) override { seen_.push_back(percent); }
    void Yield() override {
        // Cancels when exactly twenty reports have come in, so the transfer is well under way by
        // then.
        if (seen_.size() == 20)
            cancel_();
    }

private:
    std::function<void()> cancel_;
    std::vector<double>& seen_;
};

TEST_F(WebUpdaterTest, CancelEndsWithCode42AndNoFileAndIsNotRetried) {
    // Going through the proxy makes a retry visible, as it would add a line to the log.
    UseProxy(http_.ProxyPort(), "proxyuser", "secret", 1);
    std::vector<double> seen;
    // The factory is set for the class and not for one updater. The updater's cancel function is
    // handed on to the view, which calls it from Yield.
    WebUpdater::SetProgressViewFactory([&seen](wxWindow*, const wxString&, std::function<void()> cancel) {
        return std::make_unique<CancellingView>(std::move(cancel), seen);
    });
    QuietUpdater updater(config_, secrets_);
    wxString local;
    int code = 0;
    wxString error;
    EXPECT_FALSE(updater.Download(http_.Url("slow/package.bin"), local, code, error, true, ""));
    // The factory refers to a local of this test, so it has to be taken back before the test ends.
    WebUpdater::SetProgressViewFactory({});
    EXPECT_EQ(code, 42);
    EXPECT_GE(seen.size(), 20U);
    // A report is either exactly -1 or a value from 0 up to, but not including, 1: a cancelled
    // transfer must never claim to be complete.
    for (const double percent : seen)
        EXPECT_TRUE(percent == -1.0 || (percent >= 0.0 && percent < 1.0)) << percent;
    EXPECT_EQ(ProxyLog().size(), 1U);
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(WebUpdaterTest, AStopFlagAbortsATransferOfAnotherThread) {
    // Atomic since the worker's transfer reads it while this thread sets it. It is declared ahead
    // of the updater, which holds its address, and so outlives it.
    std::atomic<bool> stop = false;
    QuietUpdater updater(config_, secrets_);
    updater.SetStopFlag(&stop);
    int code = 0;
    std::thread worker([&] {
        wxString local;
        wxString error;
        updater.Download(http_.Url("slow/package.bin"), local, code, error, false, "");
    });
    // Gives the transfer time to begin, so that the flag interrupts it instead of preventing it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    worker.join();
    // Read after the join, so the worker's write to the plain int is complete. The code is the
    // same 42 that a cancelled view gives.
    EXPECT_EQ(code, 42);
}

} // namespace

class UpdateCheckTest : public WebUpdaterTest {
protected:
    // A feed of one version with its release notes.
    void OfferVersion(const std::string& feed, const std::string& version) const {
        // The notes are named after the feed, "soft.xml" giving "soft.xml.html", so two feeds do
        // not overwrite each other's notes in the cache.
        const std::string notes = feed + ".html";
        Offer(notes, "notes of " + version);
        // The language element stands ahead of the item, as items before it are skipped. The
        // package the feed names is never written, so a check must get by without it.
        Offer(feed, "<rss><channel><language>en</language><item><title>V " + version +
                        "</title><sparkle:releaseNotesLink>" + http_.Url("files/" + notes).utf8_string() +
                        "</sparkle:releaseNotesLink><enclosure url='" +
                        http_.Url("files/" + feed + ".bin").utf8_string() + "' sparkle:version='" + version +
                        "'/></item></channel></rss>");
    }

    // An empty feed name becomes an empty address, which leaves that feed out of the check. The
    // build to compare with is 6169.
    UpdateFound Check(const std::string& softwareFeed, const std::string& firmwareFeed) const {
        const std::atomic<bool> stop = false;
        const auto address = [this](const std::string& feed) {
            return feed.empty() ? wxString() : http_.Url("files/" + feed);
        };
        return CheckForUpdates(address(softwareFeed), address(firmwareFeed), "6169", stop);
    }

    // CheckForUpdates is given no settings object, so the configuration folder is moved to keep
    // the tester's own settings out of the result.
    ScopedEnvironment settings_{"XDG_CONFIG_HOME", folder_.Path("config").c_str()};
};

TEST_F(UpdateCheckTest, SoftwareNewerThanTheBuildOnly) {
    // The build is 6169: 6170 is newer, 6169 is equal and so nothing new, and 6.170 is no whole
    // number and never counts as newer.
    const struct {
        const char* version;
        UpdateFound found;
    } cases[] = {
        {"6170", UpdateFound::software}, {"6169", UpdateFound::nothing}, {"6.170", UpdateFound::nothing}};
    for (const auto& c : cases) {
        OfferVersion("soft.xml", c.version);
        EXPECT_EQ(Check("soft.xml", ""), c.found) << c.version;
    }
    // The feed and its notes stay in the cache after the check; the package was not fetched.
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"soft.xml", "soft.xml.html"}));
}

TEST_F(UpdateCheckTest, FirmwareNewerThanTheCachedFeedOnce) {
    OfferVersion("firm.xml", "12");
    // With no feed in the cache there is nothing to compare with, so the first check reports
    // nothing and stores version 12 as the base for the next.
    EXPECT_EQ(Check("", "firm.xml"), UpdateFound::nothing);
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"firm.xml", "firm.xml.html"}));
    OfferVersion("firm.xml", "13");
    EXPECT_EQ(Check("", "firm.xml"), UpdateFound::firmware);
    EXPECT_EQ(ReadFile(CacheFolder() / "firm.xml.html"), "notes of 13");
    // The check before replaced the cached 12 by 13, so the same feed is no longer news and the
    // user is told once.
    EXPECT_EQ(Check("", "firm.xml"), UpdateFound::nothing);

    OfferVersion("firm.xml", "14");
    OfferVersion("soft.xml", "6170");
    // Both feeds have something newer here, 14 over 13 and 6170 over 6169, and the firmware takes
    // precedence in the single result.
    EXPECT_EQ(Check("soft.xml", "firm.xml"), UpdateFound::firmware);
}

TEST_F(UpdateCheckTest, NothingWithoutAServerOrAddress) {
    const std::atomic<bool> stop = false;
    // Nothing is expected to listen on port 1, so both feeds fail to load; that counts as no
    // update and leaves no file behind.
    EXPECT_EQ(CheckForUpdates("https://127.0.0.1:1/a.xml", "https://127.0.0.1:1/b.xml", "6169", stop),
              UpdateFound::nothing);
    EXPECT_EQ(CheckForUpdates("", "", "6169", stop), UpdateFound::nothing);
    EXPECT_TRUE(CacheFiles().empty());
}

TEST(VersionNumbers, WholeDecimalNumbersOnly) {
    int number = 0;
    EXPECT_TRUE(ParseVersionNumber("6170", number));
    EXPECT_EQ(number, 6170);
    // The whole text has to be decimal digits: a leading blank, a trailing letter, dots and a
    // hexadecimal prefix are refused, and so is 99999999999, which has digits alone but does not
    // fit an int.
    for (const char* text : {"", "6.170", "2.2.1", " 12", "12a", "99999999999", "0x10"})
        EXPECT_FALSE(ParseVersionNumber(text, number)) << text;
}
