#pragma once

#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <vector>

class SecretStore;
class wxConfigBase;

// The user's proxy for downloads, kept under the settings group "Proxy". The
// password is held in the clear only in memory; on disk it lives in the
// secret store, and "Proxy/Password" holds an empty text. Every user works on
// a copy of its own.
class ProxyConfig {
public:
    // Authentication methods in libcurl's encoding: basic or digest.
    static constexpr int kDefaultAuthMethods = 3;
    static constexpr int kDefaultPort = 8080;

    ProxyConfig() = default;

    void Reset();

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    const wxString& GetServer() const { return server_; }
    // "host:port" also takes the port when the part after the first ":" is a
    // whole number no larger than 65535; otherwise the port stays.
    void SetServer(const wxString& text);
    int GetPort() const { return port_; }
    // 0, a negative value and one above 65535 store the default port.
    void SetPort(int port);
    const wxString& GetUserName() const { return userName_; }
    void SetUserName(const wxString& name) { userName_ = name; }
    const wxString& GetPassword() const { return password_; }
    void SetPassword(const wxString& password) { password_ = password; }
    int GetAuthMethods() const { return authMethods_; }
    void SetAuthMethods(int methods) { authMethods_ = methods; }

    // The port the proxy dialog's field holds: 0 for an empty field (the
    // default port), nothing for a text that is no whole number up to 65535
    // (the field filters typed keys, not pasted text).
    static std::optional<int> ReadPortText(const wxString& text);

    // "server:port", also with an empty server.
    wxString GetServerAndPort() const;

    // False at the first missing key; server, port and user name read before
    // it keep their values, the rest of the record stays. A password found
    // only in the legacy form is moved into the secret store, and the legacy
    // text is emptied once the secret store has kept it.
    bool Load(wxConfigBase& config, SecretStore& secrets);
    // Writes the keys in a fixed order and stops at the first failed write;
    // the password goes to the secret store, never into the file.
    bool Save(wxConfigBase& config, SecretStore& secrets) const;

    // Reads a password that earlier versions stored as upper-case hex digits
    // of its RC4 cipher under a key built into the program; a trailing odd
    // digit is ignored and the password ends at the first zero byte.
    static wxString DecodePassword(const wxString& legacy);
    static std::vector<std::uint8_t> CipherPassword(const std::vector<std::uint8_t>& bytes);

private:
    bool enabled_ = false;
    wxString server_;
    int port_ = kDefaultPort;
    wxString userName_;
    wxString password_;
    int authMethods_ = kDefaultAuthMethods;
};
