#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vortaxel::crawl {

/// An address as a browser's URL parser reads it. Only http and https addresses are taken apart;
/// for any other scheme the scheme alone is kept, which is all a crawl of web pages needs to know
/// (a relative link against such a base names no web page).
struct BrowserUrl {
    /// Lower-cased, without the ":".
    std::string scheme;
    /// Everything a browser's `href` holds but the fragment: "http://user:pass@host:8080/p?q". Empty
    /// for a scheme other than http and https.
    std::string href;
    /// Where the path starts in `href`, and the query's "?" (npos for no query).
    std::size_t pathStart = 0;
    std::size_t queryStart = std::string::npos;
    /// Where the password stands in `href`, when there is one (passwordStart < passwordEnd).
    std::size_t passwordStart = 0;
    std::size_t passwordEnd = 0;

    bool IsWeb() const { return !href.empty(); }
};

/// Parses `input` as a browser resolves a link against `base` (none for an address on its own): blanks
/// and controls around it dropped, tabs and line breaks inside removed, "\" read as "/", dot segments
/// (also escaped ones) removed, bytes that may not stand as they are escaped and existing escapes kept
/// as written, host lower-cased, in its ASCII form or read as an IP address, default port dropped. None
/// where a browser's parser fails.
std::optional<BrowserUrl> ParseBrowserUrl(std::string_view input, const BrowserUrl* base = nullptr);

} // namespace vortaxel::crawl
