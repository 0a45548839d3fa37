/*
 * Keeps secrets in the desktop's Secret Service through blocking libsecret calls, or in a
 * mutex-guarded map, and joins the two behind one interface. Storing tries the service first and
 * puts the secret in the map only when that fails, while looking up asks the map first. An empty
 * secret is a removal in both.
 */
#include "pc/shell/SecretStore.h"

#include <libsecret/secret.h>

#include <memory>

namespace {

constexpr const char* kApplication = "KD700PCSW";

const SecretSchema& Schema() {
    // Changing the name or an attribute would leave secrets already stored unfindable, as
    // libsecret matches the schema name too when no flag says otherwise. The entry with the null
    // name ends the attribute list.
    static const SecretSchema schema = {"org.tpx.KD700PCSW.Setting",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

} // namespace

SecretStore& SecretStore::Default() {
    static SecretServiceStore service;
    static MemorySecretStore session(false);
    // It holds references to the two stores above, so it is made after them and, as statics go in
    // reverse order, destroyed before them.
    static FallbackSecretStore store(service, session);
    return store;
}

bool MemorySecretStore::Store(const wxString& key, const wxString& secret) {
    std::lock_guard lock(mutex_);
    if (secret.empty())
        secrets_.erase(key);
    else
        secrets_[key] = secret;
    return persistent_;
}

std::optional<wxString> MemorySecretStore::Lookup(const wxString& key) {
    std::lock_guard lock(mutex_);
    const auto found = secrets_.find(key);
    if (found == secrets_.end())
        return std::nullopt;
    return found->second;
}

bool SecretServiceStore::Store(const wxString& key, const wxString& secret) {
    const wxScopedCharBuffer keyText = key.utf8_str();
    GError* raw = nullptr;
    gboolean done = FALSE;
    if (secret.empty()) {
        secret_password_clear_sync(&Schema(), nullptr, &raw, "application", kApplication, "key",
                                   keyText.data(), nullptr);
        // The clear call returns FALSE also when there was nothing to remove, so only an error
        // counts as failure and removing an absent key succeeds.
        done = raw == nullptr;
    } else {
        const wxString label = wxString(kApplication) + " " + key;
        done = secret_password_store_sync(&Schema(), SECRET_COLLECTION_DEFAULT, label.utf8_str().data(),
                                          secret.utf8_str().data(), nullptr, &raw, "application",
                                          kApplication, "key", keyText.data(), nullptr);
    }
    const ErrorPtr error(raw);
    return done && error == nullptr;
}

std::optional<wxString> SecretServiceStore::Lookup(const wxString& key) {
    GError* raw = nullptr;
    gchar* found = secret_password_lookup_sync(&Schema(), nullptr, &raw, "application", kApplication, "key",
                                               key.utf8_str().data(), nullptr);
    const ErrorPtr error(raw);
    if (found == nullptr)
        return std::nullopt;
    wxString secret = wxString::FromUTF8(found);
    // The wxString has its own copy by now; libsecret's free function also wipes the buffer, which
    // g_free would not.
    secret_password_free(found);
    return secret;
}

bool FallbackSecretStore::Store(const wxString& key, const wxString& secret) {
    if (persistent_.Store(key, secret)) {
        // Lookup asks the session first, so a copy left there by an earlier failed store would
        // hide the value just kept.
        session_.Store(key, wxString());
        return true;
    }
    session_.Store(key, secret);
    return false;
}

std::optional<wxString> FallbackSecretStore::Lookup(const wxString& key) {
    if (auto secret = session_.Lookup(key))
        return secret;
    return persistent_.Lookup(key);
}
