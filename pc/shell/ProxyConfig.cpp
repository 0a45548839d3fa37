#include "pc/shell/ProxyConfig.h"

#include "pc/shell/Rc4.h"
#include "pc/shell/SecretStore.h"

#include <wx/config.h>

#include <string_view>

namespace {

constexpr const char* kServerKey = "Proxy/Server";
constexpr const char* kPortKey = "Proxy/ServerPort";
constexpr const char* kUserKey = "Proxy/UserName";
constexpr const char* kPasswordKey = "Proxy/Password";
constexpr const char* kAuthKey = "Proxy/AuthMethods";
constexpr const char* kEnabledKey = "Proxy/Enabled";
constexpr int kMaxPort = 65535;

// Earlier versions enciphered the stored password under this key. Being part
// of the program it protects nothing; it is kept only to read such passwords.
constexpr std::string_view kLegacyKey = "Kv7mQz2Lw9bTn";

int HexDigit(wxUniChar c) {
    const int code = static_cast<int>(c.GetValue());
    if (code >= '0' && code <= '9')
        return code - '0';
    if (code >= 'A' && code <= 'F')
        return code - 'A' + 10;
    if (code >= 'a' && code <= 'f')
        return code - 'a' + 10;
    // Earlier versions wrote hex digits only; anything else reads as 0.
    return 0;
}

} // namespace

void ProxyConfig::Reset() { *this = ProxyConfig{}; }

void ProxyConfig::SetServer(const wxString& text) {
    const int colon = text.Find(':');
    if (colon == wxNOT_FOUND) {
        server_ = text;
        return;
    }
    server_ = text.Left(colon);
    const wxString portText = text.Mid(colon + 1);
    if (const auto port = ReadPortText(portText); !portText.empty() && port)
        SetPort(*port);
}

std::optional<int> ProxyConfig::ReadPortText(const wxString& text) {
    if (text.empty())
        return 0;
    unsigned long port = 0;
    if (text.find_first_not_of("0123456789") != wxString::npos || !text.ToULong(&port) || port > kMaxPort)
        return std::nullopt;
    return static_cast<int>(port);
}

void ProxyConfig::SetPort(int port) { port_ = port > 0 && port <= kMaxPort ? port : kDefaultPort; }

wxString ProxyConfig::GetServerAndPort() const {
    return server_ + wxString::Format(":%u", static_cast<unsigned>(port_));
}

bool ProxyConfig::Load(wxConfigBase& config, SecretStore& secrets) {
    long port = 0;
    if (!config.Read(kServerKey, &server_) || !config.Read(kPortKey, &port))
        return false;
    SetPort(port >= 0 && port <= kMaxPort ? static_cast<int>(port) : 0);
    wxString legacy;
    long authMethods = 0;
    long enabled = 0;
    if (!config.Read(kUserKey, &userName_) || !config.Read(kPasswordKey, &legacy) ||
        !config.Read(kAuthKey, &authMethods) || !config.Read(kEnabledKey, &enabled))
        return false;
    authMethods_ = static_cast<int>(authMethods);
    enabled_ = enabled != 0;
    if (auto stored = secrets.Lookup(kPasswordKey)) {
        password_ = *stored;
    } else if (!legacy.empty()) {
        password_ = DecodePassword(legacy);
        // Without a lasting secret store the legacy text is the only copy
        // that survives the session, so it stays.
        if (secrets.Store(kPasswordKey, password_) && config.Write(kPasswordKey, wxString()))
            config.Flush();
    } else {
        password_.clear();
    }
    return true;
}

bool ProxyConfig::Save(wxConfigBase& config, SecretStore& secrets) const {
    bool written = config.Write(kServerKey, server_) && config.Write(kPortKey, port_) &&
                   config.Write(kUserKey, userName_);
    if (written) {
        // Kept for the session at least when no lasting store answers; the
        // file never holds it.
        secrets.Store(kPasswordKey, password_);
        written = config.Write(kPasswordKey, wxString()) && config.Write(kAuthKey, authMethods_) &&
                  config.Write(kEnabledKey, enabled_ ? 1 : 0);
    }
    return config.Flush() && written;
}

wxString ProxyConfig::DecodePassword(const wxString& legacy) {
    std::vector<std::uint8_t> bytes;
    for (size_t i = 0; i + 1 < legacy.length(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(HexDigit(legacy[i]) * 16 + HexDigit(legacy[i + 1])));
    wxString password;
    for (const std::uint8_t byte : CipherPassword(bytes)) {
        if (byte == 0)
            break;
        password += wxUniChar(byte);
    }
    return password;
}

std::vector<std::uint8_t> ProxyConfig::CipherPassword(const std::vector<std::uint8_t>& bytes) {
    const auto* key = reinterpret_cast<const std::uint8_t*>(kLegacyKey.data());
    return Rc4(std::span(key, kLegacyKey.size()), bytes);
}
