#include "crawl/browser/browser_links.h"
#include "crawl/page/page_address.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace vortaxel::crawl {
namespace {

struct Resolution {
    const char* link;
    const char* identity; // nullptr: not a web page address
};

template <std::size_t N> void ExpectIdentities(const char* base, const Resolution (&rows)[N]) {
    for (const Resolution& row : rows) {
        const auto identity = PageIdentity(base, row.link);
        if (row.identity == nullptr) {
            EXPECT_FALSE(identity) << row.link;
        } else {
            EXPECT_EQ(identity.value_or("(none)"), row.identity) << row.link;
        }
    }
}

// RFC 3986 section 5.4, against its base "http://a/b/c/d;p?q"; the fragment is dropped from every
// identity, and "g:h" is no web address.
TEST(PageIdentity, ResolvesTheRfc3986Examples) {
    constexpr const char* kBase = "http://a/b/c/d;p?q";
    const Resolution rows[] = {
        // 5.4.1 normal examples
        {"g:h", nullptr},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g/"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q"},
        {"g#s", "http://a/b/c/g"},
        {"g?y#s", "http://a/b/c/g?y"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // 5.4.2 abnormal examples
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g"},
        {"g#s/../x", "http://a/b/c/g"},
    };
    ExpectIdentities(kBase, rows);
}

TEST(PageIdentity, OneIdentityPerPage) {
    constexpr const char* kBase = "http://Site.Test/docs/index.html";
    const Resolution rows[] = {
        {"HTTP://SITE.TEST:80/docs/a.html#top", "http://site.test/docs/a.html"},
        {"https://site.test:443/", "https://site.test/"},
        {"http://site.test:8080", "http://site.test:8080/"},
        // Escapes as written, as browsers send them.
        {"a%2fb%c3%a9.html", "http://site.test/docs/a%2fb%c3%a9.html"},
        {"page.html?Q=%2f&x=y", "http://site.test/docs/page.html?Q=%2f&x=y"},
        {"  \t a\nb\r.html \n", "http://site.test/docs/ab.html"},
        {"a b.html", "http://site.test/docs/a%20b.html"},
        {"?", "http://site.test/docs/index.html?"},
        {"mailto:someone@site.test", nullptr},
        {"javascript:go()", nullptr},
        {"data:text/html,hi", nullptr},
        {"tel:123", nullptr},
        {"ftp://site.test/x", nullptr},
        {"http://", nullptr},
        // An international host in the ASCII form that goes out and that redirects name.
        {"http://b\xC3\xBC"
         "cher.example/",
         "http://xn--bcher-kva.example/"},
        {"http://xn--bcher-kva.example/", "http://xn--bcher-kva.example/"},
        {"http://B\xC3\x9C"
         "CHER.example/x",
         "http://xn--bcher-kva.example/x"},
        // Credentials a page names stay with the address, as browsers keep them, the password hidden.
        {"http://user:secret@site.test/docs/a.html", "http://user:***@site.test/docs/a.html"},
        {"http://user@site.test/", "http://user@site.test/"},
        {"//:pw@site.test/x", "http://:***@site.test/x"},
        {"//u:***@site.test/x", "http://u:***@site.test/x"},
        {"//u:@site.test/x", "http://u@site.test/x"},
        // An escape in a host is decoded once; a "%" it leaves behind is no host name.
        {"//site.te%73t/x", "http://site.test/x"},
        {"//Site.Examp%2540/x", nullptr},
        // A "%" without two hex digits after it is no escape: what follows keeps its letter case.
        {"/pct%.html", "http://site.test/pct%.html"},
        {"/pct%zz%e9%a", "http://site.test/pct%zz%e9%a"},
        {"/a%%41b", "http://site.test/a%%41b"},
    };
    ExpectIdentities(kBase, rows);
    EXPECT_FALSE(PageIdentity(kBase, std::string(kMaxLinkBytes + 1, 'a')));
    EXPECT_TRUE(PageIdentity(kBase, std::string(kMaxLinkBytes, 'a')));
}

TEST(PageIdentity, CredentialsOfTheBaseGoWithRelativeLinksOnly) {
    EXPECT_EQ(PageIdentity("http://u:p@site.test/docs/", "a.html").value_or("(none)"),
              "http://u:***@site.test/docs/a.html");
    EXPECT_EQ(PageIdentity("http://u:p@site.test/docs/", "").value_or("(none)"), "http://u:***@site.test/docs/");
    EXPECT_EQ(PageIdentity("http://u:p@site.test/docs/", "//site.test/b").value_or("(none)"), "http://site.test/b");
}

// Credentials are no part of where a page lies.
TEST(SiteScope, LeavesCredentialsOutOfTheOrigin) {
    const auto scope = SiteScope::Of("http://u:p@site.test:8080/docs/index.html");
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->origin, "http://site.test:8080");
    EXPECT_EQ(scope->host, "site.test");
    EXPECT_TRUE(scope->Contains("http://site.test:8080/docs/a.html"));
    EXPECT_TRUE(scope->Contains("http://other@site.test:8080/docs/a.html"));
    EXPECT_FALSE(scope->Contains("http://site.test/docs/a.html"));
    EXPECT_FALSE(scope->Contains("http://site.test:8080@evil.test:8080/docs/a.html"));
}

TEST(PageIdentityCache, AnswersAsResolvingAfreshWould) {
    // Bases that share a folder, then bases that differ only where a folder ends; each link is taken
    // against every base in turn, so an answer remembered from one base would show against the next.
    const std::vector<std::string> bases = {
        "http://a.test/docs/lib/x.html",
        "http://a.test/docs/lib/y.html?q=/z/w",
        "http://a.test/docs/lib/",
        "http://a.test/docs/lib",
        "http://a.test/docs/lib?x/y",
        "http://a.test",
        "http://a.test?q/r",
        "https://a.test/docs/lib/x.html",
        "http://a.test:81/docs/lib/x.html",
        "http://u@a.test/docs/lib/x.html",
        "http://a.test/docs/lib/x.html#f/g",
        "http://a.test/d%20s/lib/x.html",
        "http://a.test/docs/l b/x.html",
        "http://a.test/docs\\lib/x.html",
        "not a url",
        "http://a.test/docs/lib/x.html?a#b/c",
        "http://a.test/docs/lib/x/..",
        "http://a.test/docs/lib/x/%2e%2E",
        "http://a.test/docs/lib/x/%2e",
        "mailto:",
    };
    const std::vector<std::string> links = {
        "p.html",
        "./p.html",
        "../p.html",
        "../../../../p.html",
        "/p.html",
        "//b.test/p.html",
        "p.html?x=1#f",
        "?q=2",
        "#frag",
        "",
        "  ",
        " \t?q",
        "\n#f",
        "  p.html ",
        "p\n.html",
        ".",
        "..",
        "mailto:x@y.test",
        "javascript:void(0)",
        "HTTP://A.TEST/P.HTML",
        "http:p.html",
        "p%2fq.html",
        "caf\xc3\xa9.html",
        ";x",
        "p.html?",
        "%zz.html",
        "\\p.html",
        std::string(2000, 'p'),
        "p.html#a.b",
        "p.html#c-d",
        "p.html#",
        "p.html#a b",
        "p.html #a",
        "p.html#%zz",
        "p.html#a\tb",
        "#a",
        "  #b",
        "p.html?x#y",
        "p.html?x#z",
        "http:",
        "http:?x",
        "HTTP:#f",
        "http:\t?q",
        "http: ",
        "http:\t",
        "https:?x",
        "\x0B?q",
        "\x01#f",
        "\x1F",
        "%2e%2e/p.html",
        // A browser drops tabs and line breaks anywhere, the scheme's letters included.
        "HTT\rP:?q",
        "ht\ttp:#f",
        "h\nttp:",
        "\thttp\n:\t?q",
    };
    PageIdentityCache cache(8);
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& link : links) {
            for (const std::string& base : bases) {
                EXPECT_EQ(cache.Resolve(base, link), PageIdentity(base, link)) << base << " + " << link;
            }
        }
    }
}

TEST(SiteScope, HoldsTheStartOriginAtOrBelowItsFolder) {
    const auto site = SiteScope::Of("http://site.test/docs/index.html");
    ASSERT_TRUE(site);
    struct Row {
        const char* identity;
        bool inside;
    };
    // Another scheme or another port is another site, as browsers' same-origin rule has it.
    for (const Row& row : {Row{"http://site.test/docs/", true}, Row{"https://site.test/docs/x/y.html", false},
                           Row{"http://site.test/doc", false}, Row{"http://site.test/other/docs/", false},
                           Row{"http://site.test:81/docs/a", false}, Row{"http://other.test/docs/a", false},
                           Row{"http://site.test/docs/x/y.html", true}, Row{"http://site.test:80/docs/a", false},
                           Row{"http://site.test.evil/docs/a", false}, Row{"http://u@other.test/docs/", false}}) {
        EXPECT_EQ(site->Contains(row.identity), row.inside) << row.identity;
    }
    struct Kind {
        const char* identity;
        bool never;
    };
    for (const Kind& row :
         {Kind{"http://s/a.ZIP", true}, Kind{"http://s/a.pdf", true}, Kind{"http://s/setup.Exe", true},
          Kind{"http://s/a.zip?x", false}, Kind{"http://s/a.html", false}, Kind{"http://s/dir/", false},
          Kind{"http://s/style.css", false}, Kind{"http://s/x.rst.txt", false}, Kind{"http://s/v1.2/page", false},
          Kind{"http://s/a.PHP", false}}) {
        EXPECT_EQ(IsNeverFetchedKind(row.identity), row.never) << row.identity;
    }
}

TEST(BrowserLinks, TakesWhatABrowserFollows) {
    const PageLinks page = ExtractBrowserLinks(
        R"(<html><head><base href="/root/"><base href="/second/"><link href="s.css"><script src="x.js"></script></head>)"
        R"(<body><a href="a.html">A</a><A HREF='b.html'>B</a><area href="c.html"><img src="i.png">)"
        R"(<iframe src="f.html"></iframe><frame src="g.html"><a name="n">no link</a>)"
        R"html(<p onclick="window.open('w.html')">x</p><a href="d.html)html");
    EXPECT_EQ(page.baseHref.value_or("(none)"), "/root/");
    EXPECT_EQ(page.links, (std::vector<std::string>{"a.html", "b.html", "c.html", "f.html", "w.html"}));
}

TEST(BrowserLinks, BadInputStaysBounded) {
    std::string nested;
    for (int i = 0; i < 100'000; ++i) {
        nested += "<div>";
    }
    nested += "<a href=\"deep.html\">x</a>";
    EXPECT_EQ(ExtractBrowserLinks(nested).links, (std::vector<std::string>{"deep.html"}));

    using namespace std::string_literals;
    const std::string withNuls = "<a href=\"a\0b.html\">x\0</a>\0<a href=\"c.html\">"s;
    EXPECT_EQ(ExtractBrowserLinks(withNuls).links.size(), 2U);

    const std::string huge = "<a href=\"" + std::string(kMaxLinkBytes + 1, 'x') + "\">x</a><a href=\"ok.html\">";
    EXPECT_EQ(ExtractBrowserLinks(huge).links, (std::vector<std::string>{"ok.html"}));

    EXPECT_TRUE(ExtractBrowserLinks("").links.empty());
    EXPECT_TRUE(ExtractBrowserLinks("<<<>>><a href=>\"'</").links.size() <= 1U);
}

TEST(PageIdentity, AFetchLandsWhereItsLastRedirectPointed) {
    const struct {
        const char* asked;
        const char* finalUrl;
        std::optional<std::string> landed;
    } rows[] = {
        {"http://site.test/a", "", "http://site.test/a"},
        {"http://site.test/a", "http://site.test/b#part", "http://site.test/b"},
        {"http://site.test/a", "HTTP://Other.Test:80/c", "http://other.test/c"},
        {"http://site.test/a", "ftp://site.test/file", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LandedAt(row.asked, row.finalUrl), row.landed) << row.finalUrl;
    }
}

} // namespace
} // namespace vortaxel::crawl
