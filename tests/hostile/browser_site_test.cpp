// What browser rules take for the site and how they spell its pages, against pages that point
// elsewhere on the same host, carry credentials, or use an international name.

#include "crawl_harness.h"
#include "tests/support/loopback_site.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vortaxel::test {
namespace {

using Texts = std::vector<std::string>;

CrawlLimits Browser() {
    CrawlLimits limits;
    limits.rules = crawl::RuleSet::Browser;
    return limits;
}

// Same host, another port: another site, by a link or by the base the links resolve against.
TEST(BrowserSite, AnotherPortIsAnotherSite) {
    LoopbackSite site;
    LoopbackSite other;
    site.ServeHtml("/", "<a href=\"" + other.Url("/x.html") + "\">x</a><a href=\"in.html\">in</a>");
    site.ServeHtml("/in.html", "<base href=\"" + other.Url("/") + "\"><a href=\"y.html\">y</a>");
    other.ServeHtml("/x.html", "x");
    other.ServeHtml("/y.html", "y");
    const CrawlOutcome outcome = RunCrawl(site.Url("/"), Browser());
    EXPECT_EQ(outcome.found, (Texts{site.Url("/"), site.Url("/in.html")}));
    EXPECT_EQ(other.Targets(), Texts{});
}

// A page's base naming a user and password gives the user to the links resolved against it, as browsers
// do, and to those alone: the page itself, and a link that names the site plainly, go without. The
// password never shows, nor goes out.
TEST(BrowserSite, CredentialsAPageNamesAreNeverSentInPlaceOfThePassword) {
    LoopbackSite site;
    const std::string withUser = "http://user:secret@127.0.0.1:" + std::to_string(site.Port());
    site.ServeHtml("/", "<base href=\"" + withUser + "/\"><a href=\"a.html\">a</a><a href=\"" + site.Url("/b.html") +
                            "\">b</a>");
    site.ServeHtml("/a.html", "a");
    site.ServeHtml("/b.html", "b");
    const CrawlOutcome outcome = RunCrawl(site.Url("/"), Browser());
    // Only the start's own login is known: what stands in for a page's password is never sent for it,
    // and the page is listed where it was fetched.
    EXPECT_EQ(outcome.found, (Texts{site.Url("/"), site.Url("/a.html"), site.Url("/b.html")}));
    ASSERT_EQ(site.Requests().size(), 3U);
    for (const RecordedRequest& request : site.Requests()) {
        EXPECT_FALSE(request.headers.contains("Authorization")) << request.target;
    }
}

// libcurl sends any *.localhost name to the loopback address, so the name needs no resolver.
TEST(BrowserSite, AnInternationalStartAddressListsTheSite) {
    LoopbackSite site;
    site.ServeHtml("/", "<a href=\"a.html\">a</a><a href=\"/b.html\">b</a>");
    site.ServeHtml("/a.html", "a");
    site.ServeHtml("/b.html", "b");
    const std::string port = std::to_string(site.Port());
    const CrawlOutcome unicode = RunCrawl("http://b\xC3\xBC"
                                          "cher.localhost:" +
                                              port + "/",
                                          Browser());
    const CrawlOutcome ascii = RunCrawl("http://xn--bcher-kva.localhost:" + port + "/", Browser());
    EXPECT_EQ(unicode.found.size(), 3u);
    EXPECT_EQ(unicode.found, ascii.found);
}

// A "%" without two hex digits after it is no escape, and an escape keeps the letter case it is written
// in: the link goes out as written, as browsers send it.
TEST(BrowserSite, AStrayPercentKeepsTheLetterCaseAfterIt) {
    LoopbackSite site;
    site.ServeHtml("/", "<a href=\"/pct%.html\">p</a><a href=\"/x%e9.html\">e</a>");
    site.ServeHtml("/pct%.html", "p");
    site.ServeHtml("/x%e9.html", "e");
    const CrawlOutcome outcome = RunCrawl(site.Url("/"), Browser());
    const Texts targets = site.Targets();
    EXPECT_EQ(std::ranges::count(targets, "/pct%.html"), 1);
    EXPECT_EQ(std::ranges::count(targets, "/x%e9.html"), 1);
    EXPECT_EQ(outcome.found.size(), 3u);
}

} // namespace
} // namespace vortaxel::test
