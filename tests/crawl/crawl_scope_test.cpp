#include "crawl/crawl_engine.h"
#include "crawl/scope/address_filter.h"
#include "crawl/scope/scope_rules.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace vortaxel::crawl {
namespace {

using Texts = std::vector<std::string>;

TEST(RegistrableDomain, ComesFromThePublicSuffixList) {
    const struct {
        const char* host;
        const char* domain;
    } rows[] = {
        {"www.example.com", "example.com"},
        {"example.com", "example.com"},
        {"a.b.shop.example.com", "example.com"},
        {"www.example.co.uk", "example.co.uk"},
        {"www.example.com.", "example.com"},
        {"co.uk", ""},
        {"com", ""},
        {"localhost", ""},
        {"127.0.0.1", ""},
        {"[::1]", ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RegistrableDomain(row.host), row.domain) << row.host;
    }
}

TEST(WideScope, TakesTheHostsOfTheRegistrableDomain) {
    const struct {
        CrawlScope scope;
        const char* start;
        const char* address;
        bool inside;
    } rows[] = {
        {CrawlScope::Subdomains, "http://www.example.com/docs/", "http://shop.example.com/", true},
        {CrawlScope::Subdomains, "http://www.example.com/docs/", "https://a.b.example.com:8443/x", true},
        // No folder bounds a wider scope, on the start host either.
        {CrawlScope::Subdomains, "http://www.example.com/docs/", "http://www.example.com/other", true},
        {CrawlScope::Subdomains, "http://www.example.com/", "http://example.com/", false},
        {CrawlScope::Domain, "http://www.example.com/", "http://example.com/", true},
        {CrawlScope::Subdomains, "http://example.com/", "http://example.com/a", true},
        {CrawlScope::Domain, "http://www.example.com/", "http://badexample.com/", false},
        {CrawlScope::Domain, "http://www.example.com/", "http://example.com.evil.test/", false},
        {CrawlScope::Domain, "http://www.example.com/", "http://user:***@example.com/", true},
        {CrawlScope::Domain, "http://www.example.com/", "ftp://example.com/", false},
        {CrawlScope::Domain, "http://www.example.co.uk/", "http://other.co.uk/", false},
    };
    for (const auto& row : rows) {
        const auto wide = WideScope::For(row.scope, row.start);
        ASSERT_TRUE(wide.has_value()) << row.start;
        EXPECT_EQ(wide->Contains(row.address), row.inside) << row.start << ' ' << row.address;
    }
}

TEST(WideScope, FallsBackToTheHostWithoutARegistrableDomain) {
    for (const char* start : {"http://127.0.0.1:8080/", "http://localhost/", "http://[::1]/", "http://co.uk/"}) {
        EXPECT_FALSE(WideScope::For(CrawlScope::Domain, start).has_value()) << start;
        EXPECT_NE(ScopeFallbackNote(CrawlScope::Domain, start), "") << start;
        EXPECT_EQ(ScopeFallbackNote(CrawlScope::Host, start), "") << start;
    }
    EXPECT_FALSE(WideScope::For(CrawlScope::Host, "http://www.example.com/").has_value());
    EXPECT_EQ(ScopeFallbackNote(CrawlScope::Subdomains, "http://www.example.com/"), "");
}

CrawlControls Patterns(Texts include, Texts exclude) {
    CrawlControls controls;
    controls.include = std::move(include);
    controls.exclude = std::move(exclude);
    return controls;
}

TEST(AddressFilter, IncludesAndExcludesByAnyPartOfTheAddress) {
    const struct {
        CrawlControls controls;
        const char* address;
        bool admitted;
    } rows[] = {
        {Patterns({}, {}), "http://s/anything", true},
        {Patterns({"/blog/"}, {}), "http://s/blog/post", true},
        {Patterns({"/blog/"}, {}), "http://s/shop/", false},
        {Patterns({"/blog/", "/news/"}, {}), "http://s/news/1", true},
        {Patterns({}, {"color="}), "http://s/list?color=red", false},
        {Patterns({}, {"color="}), "http://s/list?size=2", true},
        // Exclusion wins over inclusion.
        {Patterns({"/blog/"}, {"draft"}), "http://s/blog/draft-1", false},
        // Anchors take the whole address.
        {Patterns({"^http://s/$"}, {}), "http://s/a", false},
        {Patterns({"^http://s/$"}, {}), "http://s/", true},
        {Patterns({}, {"(?i)\\.JPG$"}), "http://s/photo.jpg", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AddressFilter(row.controls).Admits(row.address), row.admitted) << row.address;
    }
}

TEST(AddressFilter, ManyPatternsAndHostileOnesStayLinear) {
    Texts fifty;
    for (int i = 0; i < 50; ++i) {
        fifty.push_back("/section-" + std::to_string(i) + "/");
    }
    const AddressFilter many(Patterns({}, fifty));
    EXPECT_FALSE(many.Admits("http://s/section-37/page"));
    EXPECT_TRUE(many.Admits("http://s/section-50/page"));
    // A backtracking engine would take exponential time over this address; RE2's answer comes in one pass.
    const std::string hostile = "http://s/" + std::string(std::size_t{100} * 1024, 'a') + "!";
    const AddressFilter exponential(Patterns({}, {"(a+)+$"}));
    EXPECT_TRUE(exponential.Admits(hostile));
    EXPECT_FALSE(exponential.Admits("http://s/" + std::string(std::size_t{100} * 1024, 'a')));
}

TEST(AddressFilter, StripsTheNamedQueryParameters) {
    const struct {
        Texts strip;
        const char* address;
        const char* stripped;
    } rows[] = {
        {{"utm_*"}, "http://s/a?utm_source=x&utm_medium=y", "http://s/a"},
        {{"utm_*"}, "http://s/a?id=1&utm_source=x&page=2", "http://s/a?id=1&page=2"},
        {{"sid"}, "http://s/a?sid=9&id=1", "http://s/a?id=1"},
        {{"sid"}, "http://s/a?sid", "http://s/a"},
        // A name is taken whole unless it ends in "*", and byte for byte.
        {{"sid"}, "http://s/a?sidx=1&SID=2", "http://s/a?sidx=1&SID=2"},
        {{"sid"}, "http://s/a", "http://s/a"},
        {{"a", "b"}, "http://s/?c=1&b=2&a=3&d", "http://s/?c=1&d"},
        {{"*"}, "http://s/?x=1&y=2", "http://s/"},
        // A value holding "=" is the value's.
        {{"q"}, "http://s/?k=a=b&q=1", "http://s/?k=a=b"},
    };
    for (const auto& row : rows) {
        CrawlControls controls;
        controls.stripQuery = row.strip;
        std::string address = row.address;
        const bool removed = AddressFilter(controls).StripQuery(address);
        EXPECT_EQ(address, row.stripped) << row.address;
        EXPECT_EQ(removed, address != row.address) << row.address;
    }
}

/// A site in memory of HTML pages, keeping every request.
struct Site final : PageFetcher, CrawlListener {
    FetchedPage Fetch(const std::string& url) override {
        requests.push_back(url);
        const auto page = pages.find(url);
        if (page == pages.end()) {
            return FetchedPage::Failure("404");
        }
        FetchedPage fetched = FetchedPage::Success(page->second);
        fetched.status = 200;
        fetched.contentType = "text/html";
        return fetched;
    }

    std::map<std::string, std::string> pages;
    Texts requests;
};

Texts Crawled(const CrawlControls& controls, const std::map<std::string, std::string>& pages,
              const std::string& start) {
    Site site;
    site.pages = pages;
    CrawlEngine engine(site, site);
    RunLimits limits;
    limits.controls = controls;
    engine.SetLimits(limits);
    engine.Run(start, RuleSet::Browser);
    return site.requests;
}

TEST(BrowserRulesControls, RequestOnlyWhatTheControlsLetIn) {
    const std::map<std::string, std::string> chain = {
        {"http://www.example.com/", R"(<a href="/a">a</a> <a href="http://shop.example.com/">shop</a>
            <a href="http://example.com/">bare</a> <a href="http://other.com/">other</a>
            <a href="/list?utm_source=x">list</a> <a href="/list">list</a> <a href="/private/x">private</a>)"},
        {"http://www.example.com/a", R"(<a href="/b">b</a>)"},
        {"http://www.example.com/b", R"(<a href="/c">c</a>)"},
        {"http://www.example.com/c", ""},
        {"http://www.example.com/list", R"(<a href="/list?utm_medium=y&amp;id=1">again</a>)"},
        {"http://www.example.com/list?id=1", ""},
        {"http://www.example.com/private/x", ""},
        {"http://shop.example.com/", R"(<a href="/cart">cart</a>)"},
        {"http://shop.example.com/cart", ""},
        {"http://example.com/", ""},
        {"http://other.com/", ""},
    };
    const std::string start = "http://www.example.com/";
    CrawlControls depth0;
    depth0.maxDepth = 0;
    CrawlControls depth1;
    depth1.maxDepth = 1;
    CrawlControls strip;
    strip.stripQuery = {"utm_*"};
    CrawlControls exclude;
    exclude.exclude = {"/private/", "^http://www\\.example\\.com/[abc]$"};
    CrawlControls include;
    include.include = {"/(a|b)$"};
    CrawlControls subdomains;
    subdomains.scope = CrawlScope::Subdomains;
    subdomains.include = {"example\\.com/$", "/cart"};
    CrawlControls domain;
    domain.scope = CrawlScope::Domain;
    domain.maxDepth = 1;
    const struct {
        const char* name;
        CrawlControls controls;
        Texts requests;
    } rows[] = {
        {"none",
         {},
         {start, start + "a", start + "list?utm_source=x", start + "list", start + "private/x", start + "b",
          start + "list?utm_medium=y&id=1", start + "c"}},
        {"depth 0", depth0, {start}},
        {"depth 1", depth1, {start, start + "a", start + "list?utm_source=x", start + "list", start + "private/x"}},
        {"strip",
         strip,
         {start, start + "a", start + "list", start + "private/x", start + "b", start + "list?id=1", start + "c"}},
        // The start address is requested whatever the patterns say.
        {"exclude", exclude, {start, start + "list?utm_source=x", start + "list", start + "list?utm_medium=y&id=1"}},
        {"include", include, {start, start + "a", start + "b"}},
        {"subdomains", subdomains, {start, "http://shop.example.com/", "http://shop.example.com/cart"}},
        {"domain",
         domain,
         {start, start + "a", "http://shop.example.com/", "http://example.com/", start + "list?utm_source=x",
          start + "list", start + "private/x"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Crawled(row.controls, chain, start), row.requests) << row.name;
    }
}

TEST(BrowserRulesControls, AnIpAddressStartKeepsToItsHost) {
    CrawlControls domain;
    domain.scope = CrawlScope::Domain;
    const std::map<std::string, std::string> pages = {
        {"http://127.0.0.1/", R"(<a href="/a">a</a> <a href="http://www.example.com/">away</a>)"},
        {"http://127.0.0.1/a", ""},
    };
    EXPECT_EQ(Crawled(domain, pages, "http://127.0.0.1/"), (Texts{"http://127.0.0.1/", "http://127.0.0.1/a"}));
}

} // namespace
} // namespace vortaxel::crawl
