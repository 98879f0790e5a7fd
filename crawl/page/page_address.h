#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vortaxel::crawl {

/// What stands for the password of an address: "http://user:***@host/".
inline constexpr std::string_view kHiddenPassword = "***";

/// Links longer than this are left out (and noted): no real page address comes near it.
inline constexpr std::size_t kMaxLinkBytes = std::size_t{64} * 1024;

/// The one address that stands for every spelling of a page: `link` resolved against `base` as a
/// browser's URL parser resolves it (see ParseBrowserUrl), fragment dropped. User information is kept,
/// as browsers keep it, but for a password, which is kHiddenPassword in its place: the form in which an
/// address with a login is shown and kept. No value for a link that does not resolve, is over
/// kMaxLinkBytes, or has a scheme other than http and https.
std::optional<std::string> PageIdentity(std::string_view base, std::string_view link);

/// The address a fetch of `asked` landed on, the page's own: `asked` itself when no redirect was followed
/// (an empty `finalUrl`), else the identity of the last address; none when that does not resolve.
std::optional<std::string> LandedAt(const std::string& asked, const std::string& finalUrl);

/// What a page's links resolve against: its `<base href>` resolved against the page's address, or
/// the page's address where that fails, as browsers take it. A base of another scheme
/// (`<base href="mailto:...">`) is kept as that scheme alone ("mailto:"), against which PageIdentity
/// finds no page for a relative link.
std::string LinkBaseOf(std::string_view pageAddress, std::string_view baseHref);

/// PageIdentity for the many links a crawl resolves, remembering its answers. A link that is not
/// empty and does not start with "?" or "#" resolves the same against every page of one folder
/// (RFC 3986 5.2.3 takes nothing of the base past its last "/", nor its query), whatever plain
/// fragment it has; a link to a fragment alone names its page. A site's pages mostly link to the
/// same few pages, so most links are answered from memory. Holds at most `capacity` answers,
/// forgetting all of them when full.
class PageIdentityCache {
public:
    explicit PageIdentityCache(std::size_t capacity = 65536) : capacity_(capacity) {}
    std::optional<std::string> Resolve(std::string_view base, std::string_view link);

private:
    // Longer links are rare, and each would take its whole length of memory again.
    static constexpr std::size_t kMaxRemembered = 1024;

    std::size_t capacity_;
    std::unordered_map<std::string, std::optional<std::string>> known_;
    std::string key_;
};

/// Where a site lies: its origin (scheme, host and port, as a browser's same-origin rule has it),
/// and the folder of its start page, path up to and including the last "/".
struct SiteScope {
    /// "http://site.test:8080", as PageIdentity spells it.
    std::string origin;
    /// The host alone, lower-cased.
    std::string host;
    std::string folder;

    /// Scope of an identity; none for a malformed one.
    static std::optional<SiteScope> Of(std::string_view identity);
    /// Same origin and a path at or below the folder. `identity` must come from PageIdentity.
    bool Contains(std::string_view identity) const;
};

/// Whether an address is never fetched whatever its site: it ends in ".zip", ".pdf" or ".exe"
/// in any letter case.
bool IsNeverFetchedKind(std::string_view identity);

} // namespace vortaxel::crawl
