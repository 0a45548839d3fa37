#pragma once

#include <wx/string.h>

#include <map>
#include <mutex>
#include <optional>

// Where the program keeps secrets such as the proxy password: bound to the
// user, never in the settings file. A secret is named by its settings key
// ("Proxy/Password").
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // True when the secret is kept across restarts. An empty secret removes
    // the entry.
    virtual bool Store(const wxString& key, const wxString& secret) = 0;
    // Empty when the store holds no such secret or cannot be reached.
    virtual std::optional<wxString> Lookup(const wxString& key) = 0;

    // The desktop's Secret Service, falling back to this process's memory
    // while no Secret Service answers.
    static SecretStore& Default();
};

// Secrets in memory, shared by every thread that holds the store; written
// nowhere, gone when the store is.
class MemorySecretStore : public SecretStore {
public:
    // Whether Store reports the secrets as kept across restarts: a stand-in
    // for a real store in tests says yes.
    explicit MemorySecretStore(bool persistent) : persistent_(persistent) {}

    bool Store(const wxString& key, const wxString& secret) override;
    std::optional<wxString> Lookup(const wxString& key) override;

private:
    const bool persistent_;
    std::mutex mutex_;
    std::map<wxString, wxString> secrets_;
};

// The freedesktop Secret Service through libsecret, under a schema of our own
// whose attributes name the application and the key.
class SecretServiceStore : public SecretStore {
public:
    bool Store(const wxString& key, const wxString& secret) override;
    std::optional<wxString> Lookup(const wxString& key) override;
};

// A persistent store first; what it cannot keep lives in the session store
// until the program ends. A secret kept in the session shadows an older one
// of the persistent store.
class FallbackSecretStore : public SecretStore {
public:
    FallbackSecretStore(SecretStore& persistent, SecretStore& session)
        : persistent_(persistent), session_(session) {}

    bool Store(const wxString& key, const wxString& secret) override;
    std::optional<wxString> Lookup(const wxString& key) override;

private:
    SecretStore& persistent_;
    SecretStore& session_;
};
