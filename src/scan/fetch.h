// Page fetch over HTTP: one client for the run, injectable so that parsers, the window
// and the tests all run the same code with or without a network.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scan/list_failure.h"

namespace shuhai {

enum class FetchStatus { Ok, Failed, Cancelled };

struct FetchResult {
    FetchStatus status = FetchStatus::Failed;
    long httpStatus = 0; // the final answer's status, 0 when none came
    std::string body; // the body's bytes, unchanged
    std::string contentType; // the answer's Content-Type, empty when it has none
    std::string error; // why it failed, for the command line and logs
    ListFailure failure; // the kind of failure; HttpClient sets it on every failed fetch
    long retryAfterSeconds = 0; // the answer's Retry-After, 0 when it has none
    std::string warning; // for the user, whether or not the fetch went well

    bool ok() const { return status == FetchStatus::Ok; }
    // `failure`, or for a failed fetch that has no kind (a fake, a storage error) its
    // `error` as FailureKind::Other.
    ListFailure Why() const;
};

// Set from any thread to stop a fetch that is under way.
using CancelFlag = std::atomic<bool>;

enum class HttpMethod { Get, Post };

using RequestHeaders = std::vector<std::pair<std::string, std::string>>;

// What one fetch asks for; the defaults are a plain GET with the fixed headers.
struct FetchRequest {
    std::string url;
    HttpMethod method = HttpMethod::Get;
    std::string body; // a POST's body
    std::string contentType; // a POST's Content-Type
    // Headers besides the fixed ones (or in their place, by name), sent to the address's
    // own host only: a redirect to another host goes without them.
    RequestHeaders headers;
    // Cookies as lines of a Netscape cookie file. Each goes only to the hosts its domain
    // names, so a redirect to another host goes without it; the client keeps them for
    // the run as it keeps the ones the sites set.
    std::string cookies;
    bool compressed = false; // ask for gzip, deflate, brotli or zstd and unpack the answer
    std::string caFile; // trust the authorities of this PEM file for HTTPS instead of the system's
};

class PageFetcher {
public:
    virtual ~PageFetcher() = default;
    virtual FetchResult Fetch(const FetchRequest& request, const CancelFlag* cancel = nullptr) = 0;
    // A plain GET of `url`.
    FetchResult Fetch(const std::string& url, const CancelFlag* cancel = nullptr)
    {
        FetchRequest request;
        request.url = url;
        return Fetch(request, cancel);
    }
};

struct HttpOptions {
    // The page-file download goes through the system's network settings (proxy
    // variables); the window's client talks to the sites directly.
    bool useSystemProxy = false;
    long connectTimeoutSeconds = 15;
    long stallTimeoutSeconds = 30; // a transfer that delivers nothing this long fails
    long totalTimeoutSeconds = 120; // no page may take longer than this in all
    long maxRedirects = 10;
    size_t maxBodyBytes = size_t { 64 } << 20;
};

// libcurl client. Every transfer of one client shares its in-memory cookie store, so
// cookies go back to the site that set them and die with the client. It follows
// redirects itself, so that a request's own headers never reach another host. HTTPS
// always verifies the server. Fetch may be called from several threads at once.
class HttpClient final : public PageFetcher {
public:
    explicit HttpClient(HttpOptions options = {});
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    using PageFetcher::Fetch;
    FetchResult Fetch(const FetchRequest& request, const CancelFlag* cancel = nullptr) override;

private:
    struct Shared;
    void LoadCookies(void* curl, const std::string& cookies);
    void SetTransferOptions(void* curl, const FetchRequest& request) const;
    HttpOptions options_;
    std::unique_ptr<Shared> shared_;
};

// The request headers every page fetch sends.
inline constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
inline constexpr char kAccept[] = "text/html, */*";
// What a request that asks for a compressed answer accepts.
inline constexpr char kAcceptEncodings[] = "gzip, deflate, br, zstd";

} // namespace shuhai
