// Who a fetch says it is and how it logs in: the user's headers go out with every request, while cookies,
// credential headers and an HTTP login reach the start origin alone, whoever redirects where.

#include "net/fetcher.h"
#include "tests/net/net_test_util.h"
#include "tests/support/loopback_site.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <openssl/evp.h>
#include <string>
#include <vector>

namespace vortaxel::net {
namespace {

using test::LoopbackSite;
using test::RecordedRequest;
using testing::QuickOptions;

constexpr const char* kUser = "editor";
constexpr const char* kPassword = "pa55-w0rd";
constexpr const char* kRealm = "staging";
constexpr const char* kNonce = "5f0c1a7e";

std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        constexpr const char* kDigits = "0123456789abcdef";
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

/// The fields of a "Digest a=b, c="d"" header value.
std::map<std::string, std::string> DigestFields(std::string value) {
    std::map<std::string, std::string> fields;
    value = value.substr(value.find(' ') + 1);
    std::size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && (value[at] == ' ' || value[at] == ',')) {
            ++at;
        }
        const std::size_t equals = value.find('=', at);
        if (equals == std::string::npos) {
            break;
        }
        const std::string name = value.substr(at, equals - at);
        std::size_t end = equals + 1;
        std::string field;
        if (end < value.size() && value[end] == '"') {
            const std::size_t close = value.find('"', end + 1);
            field = value.substr(end + 1, close - end - 1);
            end = close + 1;
        } else {
            const std::size_t comma = value.find(',', end);
            field = value.substr(end, comma == std::string::npos ? std::string::npos : comma - end);
            end = comma == std::string::npos ? value.size() : comma;
        }
        fields[name] = field;
        at = end;
    }
    return fields;
}

/// Whether a request's Authorization answers the login in `scheme`, as a server checks it.
bool LoggedIn(const httplib::Request& request, const std::string& scheme) {
    const std::string authorization = request.get_header_value("Authorization");
    if (scheme == "Basic") {
        // "editor:pa55-w0rd"
        return authorization == "Basic ZWRpdG9yOnBhNTUtdzByZA==";
    }
    if (!authorization.starts_with("Digest ")) {
        return false;
    }
    auto fields = DigestFields(authorization);
    const std::string ha1 = Md5Hex(std::string(kUser) + ":" + kRealm + ":" + kPassword);
    const std::string ha2 = Md5Hex(request.method + ":" + fields["uri"]);
    return fields["username"] == kUser && fields["nonce"] == kNonce &&
           fields["response"] == Md5Hex(ha1 + ":" + kNonce + ":" + fields["nc"] + ":" + fields["cnonce"] + ":" +
                                        fields["qop"] + ":" + ha2);
}

/// Serves `target` with `body` to a request that logs in by `scheme`, and 401 asking for it to any other.
void ServeBehindLogin(LoopbackSite& site, const std::string& target, const std::string& scheme, std::string body) {
    site.Handle(target, [scheme, body = std::move(body)](const httplib::Request& request, httplib::Response& response) {
        if (LoggedIn(request, scheme)) {
            response.set_content(body, "text/html");
            return;
        }
        response.status = 401;
        response.set_header("WWW-Authenticate", scheme == "Basic" ? std::string("Basic realm=\"") + kRealm + "\""
                                                                  : std::string("Digest realm=\"") + kRealm +
                                                                        "\", qop=\"auth\", nonce=\"" + kNonce + "\"");
        response.set_content("<p>log in</p>", "text/html");
    });
}

std::string Header(const RecordedRequest& request, const char* name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

FetchOptions IdentityOptions(const LoopbackSite& start, bool oneByOne) {
    FetchOptions options = QuickOptions();
    options.redirectsOneByOne = oneByOne;
    options.userAgent = "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)";
    options.headers = {"X-Audit: run 7", "Authorization: Bearer t0ken", "Accept-Language: de"};
    options.cookies = {"session=abc123", "consent=yes"};
    options.cookieOrigin = start.Url("");
    return options;
}

/// Fetches `url` as a crawl does: following each redirect hop itself when the options leave them to it.
web::FetchResult FetchFollowing(Fetcher& fetcher, const FetchOptions& options, const std::string& url, bool whole) {
    web::FetchResult result = whole ? fetcher.FetchWhole(url) : fetcher.Fetch(url);
    for (int hops = 0; options.redirectsOneByOne && !result.redirectTo.empty() && hops < 5; ++hops) {
        result = fetcher.Fetch(result.redirectTo);
    }
    return result;
}

TEST(FetchIdentity, HeadersGoEverywhereAndCredentialsToTheStartOriginAloneHoweverRedirectsAreFollowed) {
    struct Row {
        const char* name;
        bool oneByOne;
        bool whole;
    };
    const Row rows[] = {
        {"libcurl follows the redirect", false, false},
        {"the caller follows each hop", true, false},
        {"a file fetched whole", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackSite start;
        LoopbackSite elsewhere;
        start.ServeHtml("/page", "<p>start</p>");
        start.Redirect("/away", elsewhere.Url("/landing"));
        elsewhere.Redirect("/landing", start.Url("/page"));
        const FetchOptions options = IdentityOptions(start, row.oneByOne);
        Fetcher fetcher(options);
        const web::FetchResult result = FetchFollowing(fetcher, options, start.Url("/away"), row.whole);
        EXPECT_TRUE(result.ok) << result.error;

        ASSERT_EQ(start.Requests().size(), 2u);
        for (const RecordedRequest& request : start.Requests()) {
            SCOPED_TRACE(request.target);
            EXPECT_EQ(Header(request, "X-Audit"), "run 7");
            EXPECT_EQ(Header(request, "Accept-Language"), "de");
            EXPECT_EQ(Header(request, "User-Agent"), options.userAgent);
            EXPECT_EQ(Header(request, "Authorization"), "Bearer t0ken");
            EXPECT_EQ(Header(request, "Cookie"), "session=abc123; consent=yes");
        }
        ASSERT_EQ(elsewhere.Requests().size(), 1u);
        const RecordedRequest away = elsewhere.Requests().front();
        EXPECT_EQ(Header(away, "X-Audit"), "run 7");
        EXPECT_EQ(Header(away, "User-Agent"), options.userAgent);
        EXPECT_EQ(away.headers.count("Authorization"), 0u);
        EXPECT_EQ(away.headers.count("Cookie"), 0u);
    }
}

TEST(FetchIdentity, WithoutIdentityOptionsTheRequestIsTheProgramsOwn) {
    LoopbackSite site;
    site.ServeHtml("/", "<p>hi</p>");
    Fetcher fetcher(QuickOptions());
    ASSERT_TRUE(fetcher.Fetch(site.Url("/")).ok);
    ASSERT_EQ(site.Requests().size(), 1u);
    const RecordedRequest request = site.Requests().front();
    EXPECT_EQ(Header(request, "User-Agent"), kUserAgent);
    for (const char* added : {"Authorization", "Cookie", "X-Audit"}) {
        EXPECT_EQ(request.headers.count(added), 0u) << added;
    }
}

TEST(FetchIdentity, ALoginGetsThroughBasicAndDigestAtOneExtraRequestPerTransferAndNeverLeavesItsOrigin) {
    struct Row {
        const char* scheme;
        bool oneByOne;
    };
    const Row rows[] = {{"Basic", false}, {"Basic", true}, {"Digest", false}, {"Digest", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.scheme) + (row.oneByOne ? ", hop by hop" : ", libcurl follows"));
        LoopbackSite site;
        LoopbackSite elsewhere;
        for (const char* target : {"/a", "/b", "/c"}) {
            ServeBehindLogin(site, target, row.scheme, std::string("<p>") + target + "</p>");
        }
        site.Redirect("/out", elsewhere.Url("/x"));
        elsewhere.ServeHtml("/x", "<p>elsewhere</p>");
        FetchOptions options = QuickOptions();
        options.redirectsOneByOne = row.oneByOne;
        options.httpLogin = HttpLogin{site.Url(""), kUser, kPassword};
        Fetcher fetcher(options);
        for (const char* target : {"/a", "/b", "/c"}) {
            const web::FetchResult page = fetcher.Fetch(site.Url(target));
            EXPECT_TRUE(page.ok) << target << ": " << page.error;
            EXPECT_EQ(page.body, std::string("<p>") + target + "</p>");
            EXPECT_EQ(page.redirects, 0);
            EXPECT_TRUE(page.hops.empty());
        }
        // The first request learns the scheme from the 401; the handle keeps it for the pages after.
        EXPECT_EQ(site.Targets(), (std::vector<std::string>{"/a", "/a", "/b", "/c"}));
        EXPECT_TRUE(FetchFollowing(fetcher, options, site.Url("/out"), false).ok);
        ASSERT_EQ(elsewhere.Requests().size(), 1u);
        EXPECT_EQ(elsewhere.Requests().front().headers.count("Authorization"), 0u);
    }
}

TEST(FetchIdentity, AWrongPasswordIsA401FailureAfterOneRetry) {
    for (const char* scheme : {"Basic", "Digest"}) {
        SCOPED_TRACE(scheme);
        LoopbackSite site;
        ServeBehindLogin(site, "/a", scheme, "<p>a</p>");
        FetchOptions options = QuickOptions();
        options.httpLogin = HttpLogin{site.Url(""), kUser, "wrong"};
        Fetcher fetcher(options);
        const web::FetchResult page = fetcher.Fetch(site.Url("/a"));
        EXPECT_FALSE(page.ok);
        EXPECT_EQ(page.status, 401);
        EXPECT_EQ(page.error.find("wrong"), std::string::npos) << page.error;
        EXPECT_EQ(site.Requests().size(), 2u);
    }
}

} // namespace
} // namespace vortaxel::net
