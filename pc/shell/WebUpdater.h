#pragma once

#include "ProxyConfig.h"

#include <wx/string.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class SecretStore;
class wxConfigBase;
class wxWindow;
class wxXmlNode;

// One entry of an update feed. The first entry of a feed is the latest.
class AppCastItem {
public:
    bool Parse(const wxXmlNode& item);
    bool IsValid() const { return !title.empty() && !packageUrl.empty(); }
    void Clear() { *this = AppCastItem(); }

    wxString title;
    wxString releaseNotesLink;
    wxString packageUrl;
    wxString pubDate;
    wxString version;
    wxString shortVersion;
    wxString md5;
    wxString localReleaseNotesFile;
    wxString localPackageFile;
};

// What the user sees of a download on the GUI thread; the application
// supplies it, so this library needs no dialog of its own.
class DownloadProgressView {
public:
    virtual ~DownloadProgressView() = default;
    // A negative percentage means the size is not known yet.
    virtual void SetProgress(double percent) = 0;
    // Lets the view, and only the view, handle its pending input.
    virtual void Yield() = 0;
};

// Reads update feeds and downloads feeds, release notes and packages into the
// user's private cache folder, over https only and through the user's proxy
// when that is enabled. One thread uses an updater; several updaters may run
// at once and share the cache.
class WebUpdater {
public:
    // Makes the progress view of a download; onCancel aborts the transfer.
    using ProgressViewFactory = std::function<std::unique_ptr<DownloadProgressView>(
        wxWindow* parent, const wxString& title, std::function<void()> onCancel)>;
    static void SetProgressViewFactory(ProgressViewFactory factory);

    explicit WebUpdater(wxWindow* parent);
    // Proxy settings from elsewhere than the program's settings store.
    WebUpdater(wxWindow* parent, wxConfigBase& config, SecretStore& secrets);
    WebUpdater(const WebUpdater&) = delete;
    WebUpdater& operator=(const WebUpdater&) = delete;

    // Fills items from a feed file; false leaves them as they were when the
    // file is no feed, else tells the validity of the last item read.
    static bool ParseAppCast(const wxString& file, std::vector<AppCastItem>& items);

    // Downloads url into the cache folder under localName, or the url's own
    // name when that is empty; on success localName holds the full path. A
    // failure leaves no file and gives libcurl's code, or -1 for a local
    // problem, with a text.
    bool Download(const wxString& url, wxString& localName, int& code, wxString& error, bool showProgress,
                  const wxString& title);

    bool GetLatestVersion(const wxString& feedUrl, wxString& version);
    bool DownloadUpdateInfo(const wxString& feedUrl);
    bool LoadCachedAppCast(const wxString& feedUrl);
    bool DownloadUpdate();
    bool IsPackageDownloaded() const;
    void DeletePackage();
    void ClearCache();
    bool VerifyMd5() const;
    bool IsProxyConfigured() const;
    void Cancel() { cancel_ = true; }
    // A flag of the owner's that aborts every transfer of this updater at its
    // next progress report, for as long as it is set.
    void SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }

    bool HasUpdate() const { return !items_.empty() && items_.front().IsValid(); }
    const AppCastItem& GetLatestItem() const;
    wxString GetTitle() const { return GetLatestItem().title; }
    wxString GetVersion() const { return GetLatestItem().version; }
    wxString GetReleaseNotesFile() const { return GetLatestItem().localReleaseNotesFile; }
    wxString GetPackageFile() const { return GetLatestItem().localPackageFile; }

    bool quiet = false;

    // 32 upper-case hex digits, or empty when the file cannot be read whole.
    static wxString FileMd5(const wxString& file);
    // $XDG_CACHE_HOME/TPX/updater, made private to the user; empty when it
    // cannot be made so.
    static wxString GetCacheFolder();
    // The decoded last path segment; empty when that is no safe file name.
    static wxString FileNameFromUrl(const wxString& url);
    // Guards every change of the cache folder's files in the process.
    static std::mutex& CacheMutex();

private:
    // The libcurl callbacks of one transfer.
    struct Attempt;
    bool Aborted() const;
    void ReloadProxy();
    int Transfer(const wxString& url, int fd, int authMethod, long& proxyCode);
    void ShowError(const wxString& format, int code, const wxString& error) const;
    wxString CachedPath(const wxString& url) const;
    AppCastItem& Latest() { return items_.front(); }

    wxWindow* parent_;
    wxConfigBase* config_;
    SecretStore* secrets_;
    ProxyConfig proxy_;
    std::atomic<bool> cancel_ = false;
    const std::atomic<bool>* stop_ = nullptr;
    std::unique_ptr<DownloadProgressView> progress_;
    wxString localFeedFile_;
    std::vector<AppCastItem> items_;
};
