/*
 * Checks the proxy settings from the cipher up: RC4 key streams, decoding of the old hex password
 * form, the port and server rules, then loading and saving. Python serves as a second RC4
 * implementation, so the decoder is not merely tested against its own cipher. The load and save
 * tests share a fixture with a settings file in a temporary folder and pass in an in-memory secret
 * store, which shows where the password ends up. Several of them read the file's raw text, because
 * the values in memory would not show what was written.
 */
#include "pc/shell/ProxyConfig.h"
#include "pc/shell/Rc4.h"
#include "pc/shell/SecretStore.h"
#include "pc/shell/SettingsStore.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using KdTest::TempFolder;

// Takes two digits at a time, so "0102" gives the bytes 1 and 2; an odd last digit is dropped and
// an empty string gives no bytes. Digits that are not hex make std::stoi throw.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the command through the shell and returns its standard output without trailing line ends.
// The exit status is not looked at: a script that fails to start or prints nothing gives an empty
// string, which callers have to check.
std::string RunPython(const std::string& arguments) {
    const std::string command = std::string(KD_PYTHON) + " " + arguments;
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        output += buffer;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// The legacy form of a password as an independent RC4 in Python writes it.
std::string PythonLegacyForm(const std::string& password) {
    // The single quotes keep blanks and "!" inside one shell argument, so the password itself must
    // not contain a single quote.
    return RunPython(KdTest::SourcePath("tests/pc/shell/legacy_proxy_password.py") + " '" + password + "'");
}

// The RC4 key stream: the cipher of zero bytes. Key streams of RFC 6229.
TEST(Rc4, MatchesPublishedKeyStreams) {
    struct Case {
        std::string key;
        size_t offset;
        std::string stream;
    };
    const Case cases[] = {
        {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
        {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
        {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
        {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
        {"01020304050607", 0, "293f02d47f37c9b633f2af5285feb46b"},
        {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        {"0102030405060708090a0b0c0d0e0f10", 4080, "ff38265c1642c1abe8d3c2fe5e572bf8"},
    };
    for (const Case& c : cases) {
        // RC4 XORs its key stream with the input, so zeros return the stream itself. The cipher
        // has to run from the start to reach an offset: for 4096 it makes 4112 bytes, of which the
        // last 16 are compared.
        const std::vector<std::uint8_t> zeros(c.offset + 16, 0);
        const std::vector<std::uint8_t> stream = Rc4(FromHex(c.key), zeros);
        const std::vector<std::uint8_t> expected = FromHex(c.stream);
        EXPECT_EQ(std::vector<std::uint8_t>(stream.begin() + static_cast<long>(c.offset), stream.end()),
                  expected)
            << c.key << " at " << c.offset;
    }
}

TEST(ProxyConfigLegacy, DecodesWhatAnIndependentRc4Enciphered) {
    for (const std::string password : {"s3cret!", "a", "pass word with blanks 0123456789"}) {
        const std::string legacy = PythonLegacyForm(password);
        // Each byte becomes two hex digits, so "s3cret!" gives 14. The assertion ends the test
        // here if Python printed nothing, before the decoder is blamed for it.
        ASSERT_EQ(legacy.size(), 2 * password.size()) << "python failed for " << password;
        EXPECT_EQ(ProxyConfig::DecodePassword(legacy), wxString(password));
        // A trailing odd digit is ignored.
        EXPECT_EQ(ProxyConfig::DecodePassword(legacy + "7"), wxString(password));
    }
    EXPECT_EQ(ProxyConfig::DecodePassword(""), "");
    // A single digit forms no pair, so it decodes like empty text.
    EXPECT_EQ(ProxyConfig::DecodePassword("A"), "");
}

// RC4 is its own inverse, so enciphering these four bytes gives a text that decodes to the same
// four, and only the rule for the zero byte can shorten the result to "ab".
TEST(ProxyConfigLegacy, PasswordEndsAtTheFirstZeroByte) {
    const std::vector<std::uint8_t> plain = {'a', 'b', 0, 'c'};
    std::string legacy;
    // Two digits per byte, with a leading zero where needed: a byte 0x0A written as "A" would
    // shift every pair after it.
    for (const std::uint8_t byte : ProxyConfig::CipherPassword(plain))
        legacy += wxString::Format("%02X", byte).ToStdString();
    EXPECT_EQ(ProxyConfig::DecodePassword(legacy), "ab");
}

TEST(ProxyConfigFields, PortAndServerRules) {
    struct Case {
        const char* server;
        int portBefore;
        const char* expectedServer;
        int expectedPort;
    };
    // A port in the server text replaces the earlier one only if it reads as a number up to 65535;
    // otherwise the earlier port stays, though the host is still cut at the first colon. Zero does
    // read as a port and becomes the default, so ":0" gives 8080 while ":70000" leaves 3128.
    const Case cases[] = {
        {"proxy.local", 3128, "proxy.local", 3128},       {"proxy.local:8888", 3128, "proxy.local", 8888},
        {"proxy.local:http", 3128, "proxy.local", 3128},  {"proxy.local:", 3128, "proxy.local", 3128},
        {"proxy.local:70000", 3128, "proxy.local", 3128}, {"proxy.local:0", 3128, "proxy.local", 8080},
        {"proxy.local:80:81", 3128, "proxy.local", 3128}, {":1080", 3128, "", 1080},
    };
    for (const Case& c : cases) {
        ProxyConfig config;
        // The port is set first because SetServer may keep it or replace it, and the table tells
        // the two apart.
        config.SetPort(c.portBefore);
        config.SetServer(c.server);
        EXPECT_EQ(config.GetServer(), c.expectedServer) << c.server;
        EXPECT_EQ(config.GetPort(), c.expectedPort) << c.server;
    }
    ProxyConfig config;
    for (const int port : {0, -1, 65536, 70000}) {
        // Starting from 3128 shows that an out-of-range port resets the field to 8080 rather than
        // leaving the last value in place.
        config.SetPort(3128);
        config.SetPort(port);
        EXPECT_EQ(config.GetPort(), 8080) << port;
    }
    config.SetPort(65535);
    EXPECT_EQ(config.GetPort(), 65535);
    EXPECT_EQ(config.GetServerAndPort(), ":65535");
    config.SetServer("10.0.0.1");
    EXPECT_EQ(config.GetServerAndPort(), "10.0.0.1:65535");
}

TEST(ProxyConfigFields, PortFieldText) {
    // An empty optional means the text is refused. Empty text is accepted as 0, which SetPort
    // turns into the default 8080. Leading zeros are accepted, signs and blanks are not.
    struct Case {
        const char* text;
        std::optional<int> port;
    };
    // Pasted text reaches the field unfiltered, so OK sees any of these.
    const Case cases[] = {{"", 0},       {"0", 0},      {"3128", 3128},      {"65535", 65535},
                          {"65536", {}}, {"70000", {}}, {"99999999999", {}}, {"8o8o", {}},
                          {"-1", {}},    {" 80", {}},   {"+80", {}},         {"00080", 80}};
    for (const Case& c : cases)
        EXPECT_EQ(ProxyConfig::ReadPortText(c.text), c.port) << c.text;
}

// Records the order of writes and fails the write of one key. wxFileConfig
// writes numbers as text, so every write passes DoWriteString.
class FailingConfig : public wxFileConfig {
public:
    FailingConfig(const wxString& file, const wxString& failingKey)
        : wxFileConfig(wxEmptyString, wxEmptyString, file, wxEmptyString, wxCONFIG_USE_LOCAL_FILE),
          failingKey_(failingKey) {}
    std::vector<wxString> written;

protected:
    bool DoWriteString(const wxString& key, const wxString& value) override {
        // The key is recorded before the outcome is decided, so the failing key appears in the
        // list too, while its value never reaches the base class.
        return Record(key) && wxFileConfig::DoWriteString(key, value);
    }

private:
    bool Record(const wxString& key) {
        written.push_back(key);
        return key != failingKey_;
    }
    wxString failingKey_;
};

// Gives each test its own folder and settings store. Tests change the file through Config() and
// may open a second store on File() to see what really reached the disk.
class ProxyConfigStore : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test uses store_ while
        // it is still null.
        ASSERT_TRUE(initializer_.IsOk());
        store_ = std::make_unique<SettingsStore>(File());
    }
    std::filesystem::path File() const { return folder_.Path() / "TPX" / "settings.conf"; }
    wxConfigBase& Config() { return store_->Config(); }
    void WriteKeys(const std::vector<std::pair<wxString, wxString>>& keys) {
        for (const auto& [key, value] : keys)
            Config().Write(key, value);
        // The flush puts the keys on disk, where the tests that read the file as text look for
        // them.
        Config().Flush();
    }
    // A complete set of keys, in the order Save writes them. Tests rely on the positions: index 1
    // is the port, and the last entry is the enabled flag.
    std::vector<std::pair<wxString, wxString>> AllKeys(const wxString& password) {
        return {{"Proxy/Server", "proxy.local"}, {"Proxy/ServerPort", "3128"}, {"Proxy/UserName", "anna"},
                {"Proxy/Password", password},    {"Proxy/AuthMethods", "8"},   {"Proxy/Enabled", "1"}};
    }

    // Members are destroyed in reverse order, so the store goes first, then its folder, and the
    // toolkit shuts down last. Keep this order.
    wxInitializer initializer_;
    TempFolder folder_;
    std::unique_ptr<SettingsStore> store_;
};

TEST_F(ProxyConfigStore, FirstStartKeepsTheDefaults) {
    // The argument says whether the store counts as lasting; with false it still holds values, but
    // Store reports failure.
    MemorySecretStore secrets(true);
    ProxyConfig config;
    EXPECT_FALSE(config.Load(Config(), secrets));
    EXPECT_FALSE(config.IsEnabled());
    EXPECT_EQ(config.GetServer(), "");
    EXPECT_EQ(config.GetUserName(), "");
    EXPECT_EQ(config.GetPassword(), "");
    EXPECT_EQ(config.GetPort(), 8080);
    EXPECT_EQ(config.GetAuthMethods(), 3);
}

TEST_F(ProxyConfigStore, PartialLoadKeepsWhatWasReadBeforeTheMissingKey) {
    // Everything but "Proxy/Enabled": the first three fields are read, the
    // password, methods and flag stay.
    auto keys = AllKeys("");
    keys.pop_back();
    WriteKeys(keys);
    MemorySecretStore secrets(true);
    // The secret is there to be found, so the empty password below shows that Load gave up before
    // taking it over.
    secrets.Store("Proxy/Password", "stored");
    ProxyConfig config;
    EXPECT_FALSE(config.Load(Config(), secrets));
    EXPECT_EQ(config.GetServer(), "proxy.local");
    EXPECT_EQ(config.GetPort(), 3128);
    EXPECT_EQ(config.GetUserName(), "anna");
    EXPECT_EQ(config.GetPassword(), "");
    EXPECT_EQ(config.GetAuthMethods(), 3);
    EXPECT_FALSE(config.IsEnabled());
}

TEST_F(ProxyConfigStore, StoredPortAboveTheLimitLoadsAsDefault) {
    auto keys = AllKeys("");
    keys[1].second = "70000";
    WriteKeys(keys);
    MemorySecretStore secrets(true);
    ProxyConfig config;
    EXPECT_TRUE(config.Load(Config(), secrets));
    EXPECT_EQ(config.GetPort(), 8080);
}

TEST_F(ProxyConfigStore, SaveKeepsThePasswordOutOfTheFileAndLoadsItBack) {
    MemorySecretStore secrets(true);
    ProxyConfig config;
    config.SetServer("proxy.local:3128");
    config.SetUserName("anna");
    config.SetPassword("Geheim-42");
    config.SetAuthMethods(8);
    config.SetEnabled(true);
    ASSERT_TRUE(config.Save(Config(), secrets));

    const std::string text = ReadText(File());
    EXPECT_EQ(text.find("Geheim"), std::string::npos) << text;
    // The key is still written, with nothing after the equals sign, because Load treats a missing
    // key as an incomplete set.
    EXPECT_NE(text.find("Password=\n"), std::string::npos) << text;
    EXPECT_EQ(secrets.Lookup("Proxy/Password"), wxString("Geheim-42"));

    // A second store reads the file afresh, so the values cannot come from what the first one
    // holds in memory.
    SettingsStore reopened(File());
    ProxyConfig loaded;
    ASSERT_TRUE(loaded.Load(reopened.Config(), secrets));
    EXPECT_EQ(loaded.GetServerAndPort(), "proxy.local:3128");
    EXPECT_EQ(loaded.GetUserName(), "anna");
    EXPECT_EQ(loaded.GetPassword(), "Geheim-42");
    EXPECT_EQ(loaded.GetAuthMethods(), 8);
    EXPECT_TRUE(loaded.IsEnabled());
}

TEST_F(ProxyConfigStore, SaveWritesInOrderAndStopsAtTheFirstFailure) {
    const wxString order[] = {"Proxy/Server",   "Proxy/ServerPort",  "Proxy/UserName",
                              "Proxy/Password", "Proxy/AuthMethods", "Proxy/Enabled"};
    for (size_t failing = 0; failing < std::size(order); ++failing) {
        FailingConfig failingConfig(wxString::FromUTF8(folder_.Path("failing.conf").string()),
                                    order[failing]);
        // A fresh secret store per round, or a password saved in an earlier round would hide one
        // that was not stored in this one.
        MemorySecretStore secrets(true);
        ProxyConfig config;
        config.SetPassword("pw");
        EXPECT_FALSE(config.Save(failingConfig, secrets)) << order[failing];
        // The failing key is the last one tried: with failing at 2 the list holds server, port and
        // user name, and nothing after them.
        const std::vector<wxString> expected(order, order + failing + 1);
        EXPECT_EQ(failingConfig.written, expected);
        // The password reaches the secret store right before its key.
        EXPECT_EQ(secrets.Lookup("Proxy/Password").has_value(), failing >= 3) << order[failing];
    }
}

// Load does the move by itself: no Save is called, yet the old text is gone from the file
// afterwards.
TEST_F(ProxyConfigStore, LegacyPasswordMovesIntoTheSecretStoreAtOnce) {
    const std::string legacy = PythonLegacyForm("old-pass");
    ASSERT_FALSE(legacy.empty());
    WriteKeys(AllKeys(legacy));
    MemorySecretStore secrets(true);
    ProxyConfig config;
    ASSERT_TRUE(config.Load(Config(), secrets));
    EXPECT_EQ(config.GetPassword(), "old-pass");
    EXPECT_EQ(secrets.Lookup("Proxy/Password"), wxString("old-pass"));
    const std::string text = ReadText(File());
    EXPECT_EQ(text.find(legacy), std::string::npos) << text;
    EXPECT_NE(text.find("Password=\n"), std::string::npos) << text;
}

// When the secret store does not last, the text in the file is the only copy that survives the
// process, so Load leaves it there and still uses the password.
TEST_F(ProxyConfigStore, LegacyPasswordStaysWithoutALastingSecretStore) {
    const std::string legacy = PythonLegacyForm("old-pass");
    ASSERT_FALSE(legacy.empty());
    WriteKeys(AllKeys(legacy));
    MemorySecretStore session(false);
    ProxyConfig config;
    ASSERT_TRUE(config.Load(Config(), session));
    EXPECT_EQ(config.GetPassword(), "old-pass");
    EXPECT_EQ(session.Lookup("Proxy/Password"), wxString("old-pass"));
    EXPECT_NE(ReadText(File()).find("Password=" + legacy), std::string::npos);
}

TEST_F(ProxyConfigStore, SecretStorePasswordWinsOverALegacyText) {
    WriteKeys(AllKeys(PythonLegacyForm("old-pass")));
    MemorySecretStore secrets(true);
    secrets.Store("Proxy/Password", "new-pass");
    ProxyConfig config;
    ASSERT_TRUE(config.Load(Config(), secrets));
    EXPECT_EQ(config.GetPassword(), "new-pass");
}

TEST(FallbackSecretStore, KeepsForTheSessionWhatThePersistentStoreRefuses) {
    MemorySecretStore refusing(false);
    MemorySecretStore session(false);
    FallbackSecretStore store(refusing, session);
    // False tells the caller that the password will not outlast the session, even though the
    // lookup below finds it.
    EXPECT_FALSE(store.Store("Proxy/Password", "pw"));
    EXPECT_EQ(store.Lookup("Proxy/Password"), wxString("pw"));

    MemorySecretStore lasting(true);
    FallbackSecretStore second(lasting, session);
    EXPECT_TRUE(second.Store("Proxy/Password", "newer"));
    // The session store still held "pw" from the first part; a successful lasting write removes
    // that copy, so no outdated password is left behind.
    EXPECT_EQ(session.Lookup("Proxy/Password"), std::nullopt);
    EXPECT_EQ(second.Lookup("Proxy/Password"), wxString("newer"));
    // Storing an empty password removes the entry, so the lookup gives no value rather than an
    // empty one.
    EXPECT_TRUE(second.Store("Proxy/Password", ""));
    EXPECT_EQ(second.Lookup("Proxy/Password"), std::nullopt);
}

} // namespace
