/*
 * Downloads an update feed, its release notes and the package over https into a private cache
 * folder, and checks the package against the digest in the feed. Network access goes through
 * Download, which picks the file name, repeats Transfer with other proxy login methods when needed
 * and commits the finished file. DownloadUpdateInfo or LoadCachedAppCast must fill items_ first;
 * DownloadUpdate, VerifyMd5 and DeletePackage then work on its first item. A process-wide mutex
 * guards the cached files while they are committed, parsed or removed, but not during a transfer.
 */
#include "WebUpdater.h"
#include "pc/shell/UserMessage.h"

#include "SecretStore.h"
#include "SettingsStore.h"

#include "common/AtomicFile.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/xml/xml.h>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;

// One factory shared by every updater in the process, created at first use. While it is empty,
// Download runs without a progress view.
WebUpdater::ProgressViewFactory& Factory() {
    static WebUpdater::ProgressViewFactory factory;
    return factory;
}

wxString Trimmed(wxString text) { return text.Trim(true).Trim(false); }

// The name is appended to the cache folder's path, so a separator or a dot name would lead out of
// that folder. A NUL would cut the path short where it is passed on as a C string.
bool IsSafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// An MD5 digest has 16 bytes, hence exactly 32 hex digits in either case.
bool IsHexDigest(const wxString& text) {
    return text.length() == 32 && text.find_first_not_of("0123456789abcdefABCDEF") == wxString::npos;
}

// True only when a file was really removed; a missing file gives false. The mutex is not
// recursive, so a caller that already holds CacheMutex must not come here.
bool RemoveCached(const wxString& path) {
    if (path.empty())
        return false;
    std::lock_guard lock(WebUpdater::CacheMutex());
    return std::remove(path.utf8_str()) == 0;
}

bool FileExists(const wxString& path) {
    std::error_code ignored;
    return !path.empty() && fs::is_regular_file(fs::path(path.utf8_string()), ignored);
}

} // namespace

// What the libcurl callbacks get as their user pointer. It lives on the stack of Transfer, which
// is long enough because the callbacks run inside curl_easy_perform.
struct WebUpdater::Attempt {
    WebUpdater* updater;
    int fd;

    static size_t WriteData(char* data, size_t size, size_t count, void* user) {
        const auto* attempt = static_cast<Attempt*>(user);
        if (attempt == nullptr || attempt->fd < 0)
            return 0;
        size_t done = 0;
        const size_t bytes = size * count;
        // One write may take only part of the data, so the rest is offered again. After a failure
        // the returned count is smaller than what libcurl handed over, which makes it end the
        // transfer with an error.
        while (done < bytes) {
            const ssize_t written = write(attempt->fd, data + done, bytes - done);
            if (written <= 0)
                break;
            done += static_cast<size_t>(written);
        }
        return done;
    }

    static int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto* attempt = static_cast<Attempt*>(user);
        if (attempt == nullptr || attempt->updater == nullptr)
            return 1;
        WebUpdater& updater = *attempt->updater;
        // The view gets a percentage, 25 for 50 of 200 bytes, or -1 while the total is unknown.
        if (updater.progress_) {
            // libcurl reports a total of 0 until the server has told the size.
            updater.progress_->SetProgress(
                total > 0 ? static_cast<double>(now) * 100.0 / static_cast<double>(total) : -1.0);
            updater.progress_->Yield();
        }
        // Read after the view has run, so that a cancel raised there counts in this same call. Any
        // result but 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK.
        return updater.Aborted() ? 1 : 0;
    }
};

void WebUpdater::SetProgressViewFactory(ProgressViewFactory factory) { Factory() = std::move(factory); }

WebUpdater::WebUpdater(wxWindow* parent) : parent_(parent), config_(nullptr), secrets_(nullptr) {
    proxy_.Reset();
}

// Proxy settings come from the given objects instead of the shared stores. Only their addresses
// are kept, so both must outlive the updater.
WebUpdater::WebUpdater(wxWindow* parent, wxConfigBase& config, SecretStore& secrets)
    : parent_(parent), config_(&config), secrets_(&secrets) {
    proxy_.Reset();
}

// One mutex for the whole process, since separate updaters work on the same cache files. It is
// held for short file work only, so a slow transfer in one thread does not hold up the others.
std::mutex& WebUpdater::CacheMutex() {
    static std::mutex mutex;
    return mutex;
}

// Fields whose element is missing keep their earlier value, and a repeated element overwrites the
// one before. Names are compared with their "sparkle:" prefix as it is written in the feed.
bool AppCastItem::Parse(const wxXmlNode& item) {
    for (const wxXmlNode* child = item.GetChildren(); child != nullptr; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString& name = child->GetName();
        if (name == "title") {
            title = Trimmed(child->GetNodeContent());
        } else if (name == "sparkle:releaseNotesLink") {
            releaseNotesLink = Trimmed(child->GetNodeContent());
        } else if (name == "enclosure") {
            packageUrl = Trimmed(child->GetAttribute("url", wxString()));
            version = Trimmed(child->GetAttribute("sparkle:version", wxString()));
            shortVersion = Trimmed(child->GetAttribute("sparkle:shortVersionString", wxString()));
            md5 = Trimmed(child->GetAttribute("sparkle:md5", wxString()));
        } else if (name == "pubDate") {
            pubDate = Trimmed(child->GetNodeContent());
        }
    }
    return IsValid();
}

bool WebUpdater::ParseAppCast(const wxString& file, std::vector<AppCastItem>& items) {
    // Keeps the XML parser's complaints about a damaged feed from reaching the user through the
    // wxWidgets log.
    wxLogNull quietXml;
    wxXmlDocument document;
    if (!document.Load(file, "UTF-8") || document.GetRoot() == nullptr ||
        document.GetRoot()->GetName() != "rss")
        return false;
    // Cleared only after the document has proved to be an rss file; an unreadable one leaves the
    // caller's items as they were.
    items.clear();
    bool valid = false;
    for (const wxXmlNode* channel = document.GetRoot()->GetChildren(); channel != nullptr;
         channel = channel->GetNext()) {
        if (channel->GetType() != wxXML_ELEMENT_NODE || channel->GetName() != "channel")
            continue;
        // An item counts only after a language element in the same channel, so the order of the
        // elements in the feed matters.
        bool languageSeen = false;
        for (const wxXmlNode* node = channel->GetChildren(); node != nullptr; node = node->GetNext()) {
            if (node->GetType() != wxXML_ELEMENT_NODE)
                continue;
            if (node->GetName() == "language") {
                languageSeen = true;
            } else if (node->GetName() == "item" && languageSeen) {
                AppCastItem item;
                valid = item.Parse(*node);
                items.push_back(item);
            }
        }
    }
    return valid;
}

wxString WebUpdater::GetCacheFolder() {
    fs::path base;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative path is ignored, as it would depend on the current directory.
    if (xdg != nullptr && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || !fs::path(home).is_absolute())
            return {};
        base = fs::path(home) / ".cache";
    }
    const fs::path app = base / "TPX";
    const fs::path folder = app / "updater";
    std::error_code error;
    // The error needs no check of its own: without the parent folder the mkdir below fails with
    // something other than EEXIST.
    fs::create_directories(app, error);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Downloads land here before they are started or copied: only a real
    // folder of this user, closed to everybody else, will do.
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return {};
    // The mask covers the rights of group and others: mode 0755 leaves 055 and is narrowed to
    // 0700, while 0700 leaves 0 and is kept.
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
        return {};
    return wxString::FromUTF8(fs::absolute(folder, error).lexically_normal().string());
}

// Gives the last part of the address's path, decoded, or an empty string when it cannot serve as a
// file name. The path "/fw/update%201.bin" gives "update 1.bin"; a path that ends in "/" gives
// nothing. The query is not part of the path and so never reaches the name.
wxString WebUpdater::FileNameFromUrl(const wxString& url) {
    CURLU* parsed = curl_url();
    std::string segment;
    char* path = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.utf8_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PATH, &path, 0) == CURLUE_OK) {
        const std::string text(path);
        // Split before decoding: "a%2Fb" stays one segment, becomes "a/b" and is then turned down
        // by IsSafeName.
        segment = text.substr(text.rfind('/') + 1);
    }
    curl_free(path);
    curl_url_cleanup(parsed);
    int length = 0;
    char* decoded = curl_easy_unescape(nullptr, segment.c_str(), static_cast<int>(segment.size()), &length);
    std::string name = decoded != nullptr ? std::string(decoded, static_cast<size_t>(length)) : std::string();
    curl_free(decoded);
    return IsSafeName(name) ? wxString::FromUTF8(name) : wxString();
}

// The place where Download puts this address when the caller names no file, whether or not the
// file exists. LoadCachedAppCast relies on the two agreeing.
wxString WebUpdater::CachedPath(const wxString& url) const {
    const wxString folder = GetCacheFolder();
    const wxString name = FileNameFromUrl(url);
    return folder.empty() || name.empty() ? wxString() : folder + "/" + name;
}

// cancel_ belongs to one download and is reset by the next; the caller's stop flag stays in force
// across downloads.
bool WebUpdater::Aborted() const { return cancel_ || (stop_ != nullptr && *stop_); }

void WebUpdater::ReloadProxy() {
    proxy_.Reset();
    if (config_ != nullptr) {
        proxy_.Load(*config_, *secrets_);
        return;
    }
    proxy_.Load(SettingsStore::GetInstance().Config(), SecretStore::Default());
}

// Makes a single attempt with one proxy login method, writes the body to fd and returns the
// libcurl result. proxyCode receives the HTTP status by which Download recognises a proxy that
// refused the login.
int WebUpdater::Transfer(const wxString& url, int fd, int authMethod, long& proxyCode) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle)
        return CURLE_FAILED_INIT;
    CURL* curl = handle.get();
    Attempt attempt{this, fd};
    const std::string address = url.utf8_string();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Attempt::WriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &attempt);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "libcurl-agent/1.0");
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Attempt::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &attempt);
    // Without this, the server's error page for a status such as 404 would be stored as if it were
    // the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals, which matters when transfers run outside the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // What we download is started or copied to a device: https only, also
    // after a redirect, with the server's certificate and name checked.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The library does not read this variable by itself; that is a habit of the curl command-line
    // tool.
    const char* caBundle = std::getenv("CURL_CA_BUNDLE");
    if (caBundle != nullptr && *caBundle != '\0')
        curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle);
    // Never the system's proxy: ours, or none at all.
    const bool proxyOn = proxy_.IsEnabled() && !proxy_.GetServer().empty();
    const std::string proxy = proxyOn ? proxy_.GetServerAndPort().utf8_string() : std::string();
    // An empty string switches proxies off. Leaving the option unset would let libcurl take one
    // from the environment variables.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    const std::string user = proxy_.GetUserName().utf8_string();
    const std::string password = proxy_.GetPassword().utf8_string();
    if (proxyOn && !proxy_.GetUserName().empty() && !proxy_.GetPassword().empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<unsigned long>(authMethod));
    }
    const CURLcode result = curl_easy_perform(curl);
    long connectCode = 0;
    long responseCode = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
    // An https address is reached through a proxy by a CONNECT request, so the proxy's 407 shows
    // up in the connect code and not in the response code.
    proxyCode = connectCode == 407 ? connectCode : responseCode;
    return result;
}

// On entry localName may name the file to use in the cache folder; on return it is the full path,
// or empty after a failure. code is -1 for trouble with the name, folder or file, else the libcurl
// result, with its text in error.
bool WebUpdater::Download(const wxString& url, wxString& localName, int& code, wxString& error,
                          bool showProgress, const wxString& title) {
    code = 0;
    error.clear();
    ReloadProxy();
    const wxString name = localName.empty() ? FileNameFromUrl(url) : localName;
    localName.clear();
    const wxString folder = GetCacheFolder();
    if (!IsSafeName(name.utf8_string())) {
        code = -1;
        error = "No safe file name in the address!\n\n" + url;
        return false;
    }
    if (folder.empty()) {
        code = -1;
        error =
            "Failed to open/create local file!\n\nThe cache folder is missing or not private to this user.";
        return false;
    }
    const wxString target = folder + "/" + name;

    // Reset before the view exists: an old cancel must not end this download, and a new one must
    // not be lost.
    cancel_ = false;
    if (showProgress && !progress_ && Factory())
        progress_ = Factory()(parent_, title, [this] { Cancel(); });

    // A stored 0 would offer the proxy no method at all, so 1 stands in for it.
    int method = proxy_.GetAuthMethods() != 0 ? proxy_.GetAuthMethods() : 1;
    // Bit masks of libcurl's login methods, tried in ascending order after the stored one; 3 is
    // basic (1) together with digest (2). With 8 stored and a proxy that first accepts 2, the
    // attempts are 8, 1, 2, and 2 is saved below.
    std::set<int> remaining{1, 2, 3, 4, 5, 8, 9, 16};
    const bool proxyOn = proxy_.IsEnabled() && !proxy_.GetServer().empty();
    int result = 0;
    std::optional<AtomicFile> file;
    for (;;) {
        // Each attempt starts from an empty file of its own, so nothing of a
        // failed attempt ends up in the result.
        file.emplace(fs::path(target.utf8_string()));
        if (!file->IsOpen()) {
            // No libcurl result is negative, so -1 can mark a local file that did not open.
            result = -1;
            break;
        }
        long proxyCode = 0;
        result = Transfer(url, ::fileno(file->Stream()), method, proxyCode);
        if (result == CURLE_OK)
            break;
        file.reset();
        // Only a proxy that asks for other credentials is worth asking again.
        if (!proxyOn || proxyCode != 407 || result == CURLE_ABORTED_BY_CALLBACK || remaining.empty())
            break;
        method = *remaining.begin();
        remaining.erase(remaining.begin());
    }
    // The view goes away before the caller can show an error box.
    if (showProgress)
        progress_.reset();

    if (result == -1) {
        code = -1;
        error = "Failed to open/create local file!\n\n" + target;
        return false;
    }
    if (result != CURLE_OK) {
        code = result;
        error = wxString::FromUTF8(curl_easy_strerror(static_cast<CURLcode>(result)));
        return false;
    }
    {
        std::lock_guard lock(CacheMutex());
        if (!file->Commit()) {
            code = -1;
            error = "Failed to open/create local file!\n\n" + target;
            return false;
        }
    }
    // Set only after the commit, so a path handed out belongs to a complete file.
    localName = target;
    if (method != proxy_.GetAuthMethods()) {
        proxy_.SetAuthMethods(method);
        if (config_ != nullptr)
            proxy_.Save(*config_, *secrets_);
        else
            proxy_.Save(SettingsStore::GetInstance().Config(), SecretStore::Default());
    }
    return true;
}

// The format must take the code as argument 1 and the text as argument 2; the numbered places let
// a translation swap them.
void WebUpdater::ShowError(const wxString& format, int code, const wxString& error) const {
    App::ShowMessage(wxString::Format(format, code, error), wxOK | wxICON_ERROR);
}

// Success can come with an empty version, when the feed parsed but its first item is not valid, so
// callers must look at the text too.
bool WebUpdater::GetLatestVersion(const wxString& feedUrl, wxString& version) {
    version.clear();
    const wxString name = FileNameFromUrl(feedUrl);
    // A name of its own keeps the cached feed untouched, which CheckFirmware still needs for its
    // comparison. Without a usable name it stays empty and Download reports the failure.
    wxString local = name.empty() ? wxString() : name + ".tmp";
    int code = 0;
    wxString error;
    if (!Download(feedUrl, local, code, error, false, wxString())) {
        if (!quiet) {
            wxString format = _("Failed to check for updates. (code %1$d: %2$s)");
            if (IsProxyConfigured())
                format += "\n\n" + _("Please check your proxy settings.");
            ShowError(format, code, error);
        }
        return false;
    }
    std::vector<AppCastItem> items;
    bool parsed = false;
    {
        std::lock_guard lock(CacheMutex());
        parsed = ParseAppCast(local, items);
        // RemoveCached would lock the mutex already held here and hang.
        std::remove(local.utf8_str());
    }
    if (!parsed)
        return false;
    if (items.empty() || !items.front().IsValid())
        return true;
    version = items.front().version;
    return !version.empty();
}

bool WebUpdater::DownloadUpdateInfo(const wxString& feedUrl) {
    wxString feed;
    int code = 0;
    wxString error;
    if (!Download(feedUrl, feed, code, error, false, wxString())) {
        if (!quiet)
            ShowError(_("Failed to download update information. (code %1$d: %2$s)"), code, error);
        return false;
    }
    bool parsed = false;
    {
        std::lock_guard lock(CacheMutex());
        parsed = ParseAppCast(feed, items_);
    }
    // A feed that parsed without offering an update is still a success, so callers ask HasUpdate
    // as well.
    if (!parsed || !HasUpdate())
        return parsed;
    localFeedFile_ = feed;
    wxString notes;
    if (!Download(Latest().releaseNotesLink, notes, code, error, false, wxString())) {
        if (!quiet)
            ShowError(_("Failed to download release notes. (code %1$d: %2$s)"), code, error);
        return false;
    }
    Latest().localReleaseNotesFile = notes;
    return true;
}

// Restores the state of an earlier DownloadUpdateInfo without network traffic. The release notes
// must be there, the package need not be.
bool WebUpdater::LoadCachedAppCast(const wxString& feedUrl) {
    const wxString feed = CachedPath(feedUrl);
    if (!FileExists(feed))
        return false;
    bool parsed = false;
    {
        std::lock_guard lock(CacheMutex());
        parsed = ParseAppCast(feed, items_);
    }
    if (!parsed || !HasUpdate())
        return parsed;
    // Set before the notes are looked for, so that ClearCache can remove the feed even when they
    // are missing.
    localFeedFile_ = feed;
    const wxString notes = CachedPath(Latest().releaseNotesLink);
    if (!FileExists(notes)) {
        items_.clear();
        return false;
    }
    Latest().localReleaseNotesFile = notes;
    const wxString package = CachedPath(Latest().packageUrl);
    if (FileExists(package))
        Latest().localPackageFile = package;
    return true;
}

// Fetches the package but does not check it; that is left to VerifyMd5. Errors are shown even when
// quiet is set.
bool WebUpdater::DownloadUpdate() {
    if (!HasUpdate())
        return false;
    wxString package;
    int code = 0;
    wxString error;
    if (!Download(Latest().packageUrl, package, code, error, true, wxString())) {
        ShowError(_("Failed to download update. (code %1$d: %2$s)"), code, error);
        return false;
    }
    Latest().localPackageFile = package;
    return true;
}

// The shared empty item lets callers read fields without asking first. A reference to a real item
// ends with the next change of items_, such as ClearCache.
const AppCastItem& WebUpdater::GetLatestItem() const {
    static const AppCastItem empty;
    return HasUpdate() ? items_.front() : empty;
}

bool WebUpdater::IsPackageDownloaded() const {
    // Looks at the disk each time, so a package deleted by somebody else no longer counts.
    return HasUpdate() && FileExists(items_.front().localPackageFile);
}

void WebUpdater::DeletePackage() {
    if (!HasUpdate())
        return;
    RemoveCached(Latest().localPackageFile);
    Latest().localPackageFile.clear();
}

void WebUpdater::ClearCache() {
    // The paths are stored in the items, so the files must go before the list is emptied.
    if (!items_.empty()) {
        RemoveCached(items_.front().localPackageFile);
        RemoveCached(items_.front().localReleaseNotesFile);
    }
    items_.clear();
    // The path is kept when the feed could not be removed and still exists, so a later call can
    // try again.
    if (RemoveCached(localFeedFile_) || !FileExists(localFeedFile_))
        localFeedFile_.clear();
}

wxString WebUpdater::FileMd5(const wxString& file) {
    std::ifstream in(file.utf8_string(), std::ios::binary);
    if (!in)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        return {};
    char block[8192];
    // The last block is usually short: for 10000 bytes the first read fills 8192, and the second
    // fails but leaves 1808, which still have to be hashed.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        EVP_DigestUpdate(context.get(), block, static_cast<size_t>(in.gcount()));
        if (!in)
            break;
    }
    // A read that failed part way would give the digest of a shorter file.
    if (in.bad() || !in.eof())
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    wxString text;
    for (unsigned int i = 0; i < length; ++i)
        text += wxString::Format("%02X", digest[i]);
    return text;
}

bool WebUpdater::VerifyMd5() const {
    if (!IsPackageDownloaded())
        return false;
    // The package is handed to the desktop or copied to the device: without a
    // digest to check it against it does not pass.
    const wxString expected = GetLatestItem().md5;
    if (!IsHexDigest(expected))
        return false;
    // FileMd5 writes capitals and the feed may use either case. A file that cannot be read gives
    // an empty text, which never equals 32 digits.
    return FileMd5(GetLatestItem().localPackageFile).Lower() == expected.Lower();
}

// Decides whether GetLatestVersion adds its proxy hint. A stored server counts even while the
// proxy is switched off.
bool WebUpdater::IsProxyConfigured() const {
    if (!proxy_.GetServer().empty())
        return true;
    for (const char* name : {"https_proxy", "http_proxy"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}
