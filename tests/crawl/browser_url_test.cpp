#include "crawl/browser/audit_links.h"
#include "crawl/page/browser_url.h"
#include "crawl/page/page_address.h"

#include <gtest/gtest.h>
#include <string>

namespace vortaxel::crawl {
namespace {

struct Row {
    const char* input;
    const char* base;
    // The URL Standard's href without its fragment; nullptr where its parser fails, "" where it succeeds
    // with a scheme other than http and https.
    const char* href;
};

void ExpectRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        std::optional<BrowserUrl> base;
        if (row.base != nullptr) {
            base = ParseBrowserUrl(row.base);
            ASSERT_TRUE(base) << row.base;
        }
        const auto url = ParseBrowserUrl(row.input, base ? &*base : nullptr);
        if (row.href == nullptr) {
            EXPECT_FALSE(url) << row.input << " against " << (row.base ? row.base : "nothing") << ": "
                              << (url ? url->href : "");
        } else {
            ASSERT_TRUE(url) << row.input << " against " << (row.base ? row.base : "nothing");
            EXPECT_EQ(url->href, row.href) << row.input << " against " << (row.base ? row.base : "nothing");
        }
    }
}

constexpr const char* kOrg = "http://example.org/foo/bar";

// Rows of the web platform's URL test data (urltestdata.json) for http, https and relative input.
TEST(BrowserUrl, ParsesAsTheUrlStandardsOwnCases) {
    ExpectRows({
        {"http://example\t.\norg", kOrg, "http://example.org/"},
        {"http://user:pass@foo:21/bar;par?b#c", kOrg, "http://user:pass@foo:21/bar;par?b"},
        {"https://test:@test", nullptr, "https://test@test/"},
        {"https://:@test", nullptr, "https://test/"},
        {"http:foo.com", kOrg, "http://example.org/foo/foo.com"},
        {"\t   :foo.com   \n", kOrg, "http://example.org/foo/:foo.com"},
        {" foo.com  ", kOrg, "http://example.org/foo/foo.com"},
        {"a:\t foo.com", kOrg, ""},
        {"http://f:21/ b ? d # e ", kOrg, "http://f:21/%20b%20?%20d%20"},
        {"http://f:/c", kOrg, "http://f/c"},
        {"http://f:0/c", kOrg, "http://f:0/c"},
        {"http://f:00000000000000/c", kOrg, "http://f:0/c"},
        {"http://f:00000000000000000000080/c", kOrg, "http://f/c"},
        {"http://f:b/c", kOrg, nullptr},
        {"http://f: /c", kOrg, nullptr},
        {"http://f:\n/c", kOrg, "http://f/c"},
        {"http://f:fifty-two/c", kOrg, nullptr},
        {"http://f:999999/c", kOrg, nullptr},
        {"http://f: 21 / b ? d # e ", kOrg, nullptr},
        {"", kOrg, "http://example.org/foo/bar"},
        {"  \t", kOrg, "http://example.org/foo/bar"},
        {":foo.com/", kOrg, "http://example.org/foo/:foo.com/"},
        {":foo.com\\", kOrg, "http://example.org/foo/:foo.com/"},
        {":", kOrg, "http://example.org/foo/:"},
        {":a", kOrg, "http://example.org/foo/:a"},
        {":/", kOrg, "http://example.org/foo/:/"},
        {":\\", kOrg, "http://example.org/foo/:/"},
        {":#", kOrg, "http://example.org/foo/:"},
        {"#", kOrg, "http://example.org/foo/bar"},
        {"#/", kOrg, "http://example.org/foo/bar"},
        {"?", kOrg, "http://example.org/foo/bar?"},
        {"/", kOrg, "http://example.org/"},
        {":23", kOrg, "http://example.org/foo/:23"},
        {"/:23", kOrg, "http://example.org/:23"},
        {"\\x", kOrg, "http://example.org/x"},
        {"\\\\x\\hello", kOrg, "http://x/hello"},
        {"::", kOrg, "http://example.org/foo/::"},
        {"::23", kOrg, "http://example.org/foo/::23"},
        {"foo://", kOrg, ""},
        {"http://a:b@c:29/d", kOrg, "http://a:b@c:29/d"},
        {"http::@c:29", kOrg, "http://example.org/foo/:@c:29"},
        {"http://&a:foo(b]c@d:2/", kOrg, "http://&a:foo(b%5Dc@d:2/"},
        {"http://::@c@d:2", kOrg, "http://:%3A%40c@d:2/"},
        {"http://foo.com:b@d/", kOrg, "http://foo.com:b@d/"},
        {"http://foo.com/\\@", kOrg, "http://foo.com//@"},
        {"http:\\\\foo.com\\", kOrg, "http://foo.com/"},
        {"http:\\\\a\\b:c\\d@foo.com\\", kOrg, "http://a/b:c/d@foo.com/"},
        {"//foo/bar", kOrg, "http://foo/bar"},
        {"http://foo/path;a??e#f#g", kOrg, "http://foo/path;a??e"},
        {"http://foo/abcd?efgh?ijkl", kOrg, "http://foo/abcd?efgh?ijkl"},
        {"http://foo/abcd#foo?bar", kOrg, "http://foo/abcd"},
        {"[61:24:74]:98", kOrg, "http://example.org/foo/[61:24:74]:98"},
        {"http:[61:27]/:foo", kOrg, "http://example.org/foo/[61:27]/:foo"},
        {"http://[1::2]:3:4", kOrg, nullptr},
        {"http://2001::1", kOrg, nullptr},
        {"http://2001::1]", kOrg, nullptr},
        {"http://2001::1]:80", kOrg, nullptr},
        {"http://[2001::1]", kOrg, "http://[2001::1]/"},
        {"http://[::127.0.0.1]", kOrg, "http://[::7f00:1]/"},
        {"http://[0:0:0:0:0:0:13.1.68.3]", kOrg, "http://[::d01:4403]/"},
        {"http://[2001::1]:80", kOrg, "http://[2001::1]/"},
        {"http:/example.com/", kOrg, "http://example.org/example.com/"},
        {"https:/example.com/", kOrg, "https://example.com/"},
        {"http:example.com/", kOrg, "http://example.org/foo/example.com/"},
        {"https:example.com/", kOrg, "https://example.com/"},
        {"/a/b/c", kOrg, "http://example.org/a/b/c"},
        {"/a/ /c", kOrg, "http://example.org/a/%20/c"},
        {"/a%2fc", kOrg, "http://example.org/a%2fc"},
        {"/a/%2f/c", kOrg, "http://example.org/a/%2f/c"},
        {"#\xCE\xB2", kOrg, "http://example.org/foo/bar"},
        {"data:text/html,test#test", kOrg, ""},
        {"http://example.com/././foo", nullptr, "http://example.com/foo"},
        {"http://example.com/./.foo", nullptr, "http://example.com/.foo"},
        {"http://example.com/foo/.", nullptr, "http://example.com/foo/"},
        {"http://example.com/foo/./", nullptr, "http://example.com/foo/"},
        {"http://example.com/foo/bar/..", nullptr, "http://example.com/foo/"},
        {"http://example.com/foo/bar/../", nullptr, "http://example.com/foo/"},
        {"http://example.com/foo/..bar", nullptr, "http://example.com/foo/..bar"},
        {"http://example.com/foo/bar/../ton", nullptr, "http://example.com/foo/ton"},
        {"http://example.com/foo/bar/../ton/../../a", nullptr, "http://example.com/a"},
        {"http://example.com/foo/../../..", nullptr, "http://example.com/"},
        {"http://example.com/foo/../../../ton", nullptr, "http://example.com/ton"},
        {"http://example.com/foo/%2e", nullptr, "http://example.com/foo/"},
        {"http://example.com/foo/%2e%2", nullptr, "http://example.com/foo/%2e%2"},
        {"http://example.com/foo/%2e./%2e%2e/.%2e/%2e.bar", nullptr, "http://example.com/%2e.bar"},
        {"http://example.com////../..", nullptr, "http://example.com//"},
        {"http://example.com/foo/bar//../..", nullptr, "http://example.com/foo/"},
        {"http://example.com/foo/bar//..", nullptr, "http://example.com/foo/bar/"},
        {"http://example.com/%20foo", nullptr, "http://example.com/%20foo"},
        {"http://example.com/foo%", nullptr, "http://example.com/foo%"},
        {"http://example.com/foo%2", nullptr, "http://example.com/foo%2"},
        {"http://example.com/foo%2zbar", nullptr, "http://example.com/foo%2zbar"},
        {"http://example.com/foo%2\xC3\x82\xC2\xA9zbar", nullptr, "http://example.com/foo%2%C3%82%C2%A9zbar"},
        {"http://example.com/foo%41%7a", nullptr, "http://example.com/foo%41%7a"},
        {"http://example.com/foo\t\xC2\x91%91", nullptr, "http://example.com/foo%C2%91%91"},
        {"http://example.com/foo%00%51", nullptr, "http://example.com/foo%00%51"},
        {"http://example.com/(%28:%3A%29)", nullptr, "http://example.com/(%28:%3A%29)"},
        {"http://example.com/%3A%3a%3C%3c", nullptr, "http://example.com/%3A%3a%3C%3c"},
        {"http://example.com/foo\tbar", nullptr, "http://example.com/foobar"},
        {"http://example.com\\\\foo\\\\bar", nullptr, "http://example.com//foo//bar"},
        {"http://example.com/%7Ffp3%3Eju%3Dduvgw%3Dd", nullptr, "http://example.com/%7Ffp3%3Eju%3Dduvgw%3Dd"},
        {"http://example.com/@asdf%40", nullptr, "http://example.com/@asdf%40"},
        {"http://example.com/\xE4\xBD\xA0\xE5\xA5\xBD", nullptr, "http://example.com/%E4%BD%A0%E5%A5%BD"},
        {"http://example.com/\xE2\x80\xA5/foo", nullptr, "http://example.com/%E2%80%A5/foo"},
        {"http://www.google.com/foo?bar=baz#", nullptr, "http://www.google.com/foo?bar=baz"},
        {"http://www.google.com", nullptr, "http://www.google.com/"},
        {"http://192.0x00A80001", nullptr, "http://192.168.0.1/"},
        {"http://www/foo%2Ehtml", nullptr, "http://www/foo%2Ehtml"},
        {"http://www/foo/%2E/html", nullptr, "http://www/foo/html"},
        {"http://user:pass@/", nullptr, nullptr},
        {"http://%25DOMAIN:foobar@foodomain.com/", nullptr, "http://%25DOMAIN:foobar@foodomain.com/"},
        {"http:\\\\www.google.com\\foo", nullptr, "http://www.google.com/foo"},
        {"http://foo:80/", nullptr, "http://foo/"},
        {"http://foo:81/", nullptr, "http://foo:81/"},
        {"http://foo:-80/", nullptr, nullptr},
        {"https://foo:443/", nullptr, "https://foo/"},
        {"https://foo:80/", nullptr, "https://foo:80/"},
        {"http:/example.com/", nullptr, "http://example.com/"},
        {"http:example.com/", nullptr, "http://example.com/"},
        {"http:@www.example.com", nullptr, "http://www.example.com/"},
        {"http:/@www.example.com", nullptr, "http://www.example.com/"},
        {"http://@www.example.com", nullptr, "http://www.example.com/"},
        {"http:a:b@www.example.com", nullptr, "http://a:b@www.example.com/"},
        {"http:/a:b@www.example.com", nullptr, "http://a:b@www.example.com/"},
        {"http://@pple.com", nullptr, "http://pple.com/"},
        {"http::b@www.example.com", nullptr, "http://:b@www.example.com/"},
        {"http://:b@www.example.com", nullptr, "http://:b@www.example.com/"},
        {"http:/:@/www.example.com", nullptr, nullptr},
        {"http://user@/www.example.com", nullptr, nullptr},
        {"http:@/www.example.com", nullptr, nullptr},
        {"http://@/www.example.com", nullptr, nullptr},
        {"https:@/www.example.com", nullptr, nullptr},
        {"http://a:b@/www.example.com", nullptr, nullptr},
    });
}

// IPv4 and IPv6 hosts: numbers in any base, a trailing dot, the forms that fail.
TEST(BrowserUrl, ReadsIpAddressesAsTheUrlStandardDoes) {
    ExpectRows({
        {"http://0x7f.1/", nullptr, "http://127.0.0.1/"},
        {"http://1.2.3.4./x", nullptr, "http://1.2.3.4/x"},
        {"http://0300.0250.0.01/", nullptr, "http://192.168.0.1/"},
        {"http://4294967295/", nullptr, "http://255.255.255.255/"},
        {"http://4294967296/", nullptr, nullptr},
        {"http://192.168.0.257/", nullptr, nullptr},
        {"http://1.2.3.4.5/", nullptr, nullptr},
        {"http://foo.09/", nullptr, nullptr},
        {"http://09.com/", nullptr, "http://09.com/"},
        {"http://0x/", nullptr, "http://0.0.0.0/"},
        {"http://1..2/", nullptr, nullptr},
        {"http://%30%78%63%30%2e%30%32%35%30.01/", nullptr, "http://192.168.0.1/"},
        {"http://[::1]:8080/", nullptr, "http://[::1]:8080/"},
        {"http://[1:0:0:2::3:0]/", nullptr, "http://[1::2:0:0:3:0]/"},
        {"http://[0:0:0:0:0:ffff:1.2.3.4]/", nullptr, "http://[::ffff:102:304]/"},
        {"http://[::1.2.3.]/", nullptr, nullptr},
        {"http://[::01.2.3.4]/", nullptr, nullptr},
        {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, nullptr},
        {"http://[1::2::3]/", nullptr, nullptr},
    });
}

// What a page's links ran into before (each failed against libcurl's parser): backslashes, escaped dot
// segments, a scheme and no slashes, controls around a link, "'" in a query, escapes kept as written,
// user information.
TEST(BrowserUrl, ResolvesLinksAsBrowsersDo) {
    constexpr const char* kPage = "http://site.test/docs/page.html?x=1";
    ExpectRows({
        {"sub\\a.html", kPage, "http://site.test/docs/sub/a.html"},
        {"\\\\other.test\\x", kPage, "http://other.test/x"},
        {"a/%2e%2E/b.html", kPage, "http://site.test/docs/b.html"},
        {"%2e/c.html", kPage, "http://site.test/docs/c.html"},
        {"http:rel.html", kPage, "http://site.test/docs/rel.html"},
        {"https:rel.html", kPage, "https://rel.html/"},
        {"http:/x", kPage, "http://site.test/x"},
        {"http:////host.test/y", kPage, "http://host.test/y"},
        {"HTTP:?q", kPage, "http://site.test/docs/page.html?q"},
        {"http:", kPage, "http://site.test/docs/page.html?x=1"},
        {"\x0B"
         "a.html\x1F ",
         kPage, "http://site.test/docs/a.html"},
        {"\x7F"
         "a.html",
         kPage, "http://site.test/docs/%7Fa.html"},
        {"?it's", kPage, "http://site.test/docs/page.html?it%27s"},
        {"a.html?<\"'>`", kPage, "http://site.test/docs/a.html?%3C%22%27%3E`"},
        {"a%7e%7E.html", kPage, "http://site.test/docs/a%7e%7E.html"},
        {"a{b}^c`d.html", kPage, "http://site.test/docs/a%7Bb%7D%5Ec%60d.html"},
        {"http://us er:p@ss@site.test/", kPage, "http://us%20er:p%40ss@site.test/"},
        {"http://SITE.test.:80/", kPage, "http://site.test./"},
        {"http://ex%41mple.test/", kPage, "http://example.test/"},
        {"http://b\xC3\xBC"
         "cher.test/",
         kPage, "http://xn--bcher-kva.test/"},
        {"http://a b/", kPage, nullptr},
        {"http://a<b/", kPage, nullptr},
        {"http://a%2541/", kPage, nullptr},
        {"x.html", "mailto:someone@site.test", nullptr},
        {"http://site.test/z", "mailto:someone@site.test", "http://site.test/z"},
        {"http:rel", "mailto:someone@site.test", "http://rel/"},
    });
}

TEST(LinkBaseOf, TakesTheBaseAsBrowsersDo) {
    constexpr const char* kPage = "http://site.test/docs/page.html";
    EXPECT_EQ(LinkBaseOf(kPage, "/other/"), "http://site.test/other/");
    EXPECT_EQ(LinkBaseOf(kPage, "http://elsewhere.test/a/b#f"), "http://elsewhere.test/a/b");
    // A base of another scheme stands; relative links against it name no page.
    EXPECT_EQ(LinkBaseOf(kPage, "mailto:someone@site.test"), "mailto:");
    EXPECT_FALSE(PageIdentity(LinkBaseOf(kPage, "mailto:someone@site.test"), "a.html"));
    EXPECT_FALSE(PageIdentity(LinkBaseOf(kPage, "mailto:x"), "//site.test/b"));
    EXPECT_EQ(PageIdentity(LinkBaseOf(kPage, "mailto:x"), "https://site.test/b").value_or("(none)"),
              "https://site.test/b");
    // One that fails leaves the page's own address.
    EXPECT_EQ(LinkBaseOf(kPage, "http://[bad/"), kPage);
    EXPECT_EQ(LinkBaseOf(kPage, "http://a b/"), kPage);
}

// A page whose base is a mailto: address has relative links that name no page, as in a browser, where
// they were once resolved against the page itself.
TEST(LinkBaseOf, AMailtoBaseLeavesRelativeLinksUnresolved) {
    PageRead read = ReadPage(R"(<base href="mailto:someone@site.test"><a href="rel.html">r</a>)"
                             R"(<a href="http://site.test/abs.html">a</a><a href="#top">t</a>)");
    PageIdentityCache identities;
    ResolveLinksAhead(read, "http://site.test/docs/p.html", identities);
    ASSERT_EQ(read.links.size(), 3U);
    EXPECT_FALSE(read.links[0].identity);
    EXPECT_EQ(read.links[1].identity.value_or("(none)"), "http://site.test/abs.html");
    EXPECT_FALSE(read.links[2].identity);
}

} // namespace
} // namespace vortaxel::crawl
