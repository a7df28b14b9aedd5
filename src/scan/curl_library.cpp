// libcurl opened on the first fetch rather than at start-up: the curl functions the fetch
// calls, each handing its call on to the library loaded then. A verb that never fetches
// thus never loads libcurl, nor the TLS, compression and name-service libraries under it.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

#include "scan/shared_library.h"

namespace {

// Every curl function the program calls; a new call needs its line here.
#define SHUHAI_CURL_FUNCTIONS(F)                                                                                       \
    F(curl_global_init)                                                                                                \
    F(curl_easy_init)                                                                                                  \
    F(curl_easy_cleanup)                                                                                               \
    F(curl_easy_perform)                                                                                               \
    F(curl_easy_setopt)                                                                                                \
    F(curl_easy_getinfo)                                                                                               \
    F(curl_easy_strerror)                                                                                              \
    F(curl_free)                                                                                                       \
    F(curl_share_init)                                                                                                 \
    F(curl_share_cleanup)                                                                                              \
    F(curl_share_setopt)                                                                                               \
    F(curl_slist_append)                                                                                               \
    F(curl_slist_free_all)                                                                                             \
    F(curl_url)                                                                                                        \
    F(curl_url_cleanup)                                                                                                \
    F(curl_url_get)                                                                                                    \
    F(curl_url_set)

// Defines libcurl's functions under their own names, so that callers use the ordinary curl header
// while the library is opened at run time. Each function asks Curl() for the table of loaded
// functions and passes its arguments on, or returns a failure of its own result type when there is
// no table. One list of names feeds both the table and the loader, which keeps them in step. The
// functions with a variable argument must first read it with its exact type, since C++ cannot hand
// a "..." on as it came.
SHUHAI_LIBRARY_TABLE(CurlFunctions, SHUHAI_CURL_FUNCTIONS);

// The library's functions, or nullptr when libcurl cannot be opened; then every call
// fails as libcurl's own calls fail without memory.
SHUHAI_LIBRARY_LOADER(Curl, CurlFunctions, "libcurl.so.4", SHUHAI_CURL_FUNCTIONS, [](void*) { return true; })

} // namespace

// A library that cannot be opened shows up here as an ordinary curl error code, so callers need no
// separate check for it.
CURLcode curl_global_init(long flags)
{
    const CurlFunctions* curl = Curl();
    return curl ? curl->curl_global_init(flags) : CURLE_FAILED_INIT;
}

// Null is also what libcurl returns when it cannot make a handle, so a caller's usual null test
// covers both cases.
CURL* curl_easy_init()
{
    const CurlFunctions* curl = Curl();
    return curl ? curl->curl_easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* handle)
{
    // Without the library no handle can have come from curl_easy_init(), so there is nothing to
    // release.
    if (const CurlFunctions* curl = Curl())
        curl->curl_easy_cleanup(handle);
}

CURLcode curl_easy_perform(CURL* handle)
{
    const CurlFunctions* curl = Curl();
    return curl ? curl->curl_easy_perform(handle) : CURLE_FAILED_INIT;
}

// The value after the option is read as the type the option's number range gives it,
// as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    const CurlFunctions* curl = Curl();
    // Leaves before va_start, so no va_end is owed on this path.
    if (!curl)
        return CURLE_FAILED_INIT;
    va_list value;
    va_start(value, option);
    CURLcode code;
    // The tests must go upwards, as each takes what lies below its bound: CURLOPT_TIMEOUT (13) is
    // read as long, CURLOPT_URL (10002) as a data pointer, CURLOPT_WRITEFUNCTION (20011) as a
    // function pointer and CURLOPT_INFILESIZE_LARGE (30115) as curl_off_t. Callers must pass
    // exactly that type; a plain int for a long option would be undefined behaviour.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        code = curl->curl_easy_setopt(handle, option, va_arg(value, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        code = curl->curl_easy_setopt(handle, option, va_arg(value, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        code = curl->curl_easy_setopt(handle, option, va_arg(value, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        code = curl->curl_easy_setopt(handle, option, va_arg(value, curl_off_t));
    else
        code = curl->curl_easy_setopt(handle, option, va_arg(value, void*));
    // The result waits in `code` so that every branch passes through this va_end before returning.
    va_end(value);
    return code;
}

// Every piece of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    const CurlFunctions* curl = Curl();
    if (!curl)
        return CURLE_FAILED_INIT;
    va_list value;
    va_start(value, info);
    // Whether the caller gave a long*, a char** or another data pointer, only the address is
    // passed on; libcurl picks the type to write from `info`.
    const CURLcode code = curl->curl_easy_getinfo(handle, info, va_arg(value, void*));
    va_end(value);
    return code;
}

const char* curl_easy_strerror(CURLcode code)
{
    const CurlFunctions* curl = Curl();
    // Without the library every code gets this fixed text, CURLE_OK included. The caller must not
    // free it, as with libcurl's own strings.
    return curl ? curl->curl_easy_strerror(code) : "libcurl cannot be loaded";
}

// Memory that libcurl handed out must go back through libcurl's own release function, not through
// free() or delete.
void curl_free(void* pointer)
{
    if (const CurlFunctions* curl = Curl())
        curl->curl_free(pointer);
}

CURLSH* curl_share_init()
{
    const CurlFunctions* curl = Curl();
    return curl ? curl->curl_share_init() : nullptr;
}

CURLSHcode curl_share_cleanup(CURLSH* share)
{
    const CurlFunctions* curl = Curl();
    // The share functions have a result type of their own, without a CURLE_FAILED_INIT; this code
    // stands for the missing library here and in curl_share_setopt().
    return curl ? curl->curl_share_cleanup(share) : CURLSHE_NOT_BUILT_IN;
}

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...)
{
    const CurlFunctions* curl = Curl();
    if (!curl)
        return CURLSHE_NOT_BUILT_IN;
    va_list value;
    va_start(value, option);
    CURLSHcode code;
    // Share options are numbered without type ranges, so the type is chosen by name. A new option
    // whose value is not a data pointer needs a case of its own, or the default would read it
    // wrongly.
    switch (option) {
    case CURLSHOPT_SHARE:
    case CURLSHOPT_UNSHARE:
        // The value is a curl_lock_data constant, which is passed through "..." as an int.
        code = curl->curl_share_setopt(share, option, va_arg(value, int));
        break;
    case CURLSHOPT_LOCKFUNC:
    case CURLSHOPT_UNLOCKFUNC:
        code = curl->curl_share_setopt(share, option, va_arg(value, void (*)()));
        break;
    default:
        code = curl->curl_share_setopt(share, option, va_arg(value, void*));
        break;
    }
    va_end(value);
    return code;
}

// Null means failure and leaves the old list as it was, so a caller should keep its old pointer
// until the result is known to be good.
curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    const CurlFunctions* curl = Curl();
    return curl ? curl->curl_slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    // A list can only have been built by curl_slist_append(), which gives null without the
    // library, so skipping the call leaks nothing.
    if (const CurlFunctions* curl = Curl())
        curl->curl_slist_free_all(list);
}

// Null stands for failure, as in libcurl itself; the other URL functions need a handle made here.
CURLU* curl_url()
{
    const CurlFunctions* curl = Curl();
    return curl ? curl->curl_url() : nullptr;
}

void curl_url_cleanup(CURLU* url)
{
    if (const CurlFunctions* curl = Curl())
        curl->curl_url_cleanup(url);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** text, unsigned int flags)
{
    const CurlFunctions* curl = Curl();
    // Without the library `*text` is not written, so the caller must look at the result before
    // reading it. Text received on success is released with curl_free().
    return curl ? curl->curl_url_get(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags)
{
    const CurlFunctions* curl = Curl();
    // The URL functions too have their own result type, so the missing library is reported as lack
    // of memory, a failure their callers can already meet.
    return curl ? curl->curl_url_set(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}
