#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vortaxel::web {

/// The user information a start address names before its host ("user:password@"), kept apart from the
/// address so that the password is sent to its own site and shown nowhere.
struct OriginLogin {
    /// OriginOf the address it came with: the only origin it is sent to.
    std::string origin;
    /// "user:password" exactly as written in the address (percent escapes kept).
    std::string userinfo;

    bool operator==(const OriginLogin&) const = default;
};

/// "scheme://host[:port]" of a web address: scheme and host in lower case, no user information, and the
/// scheme's default port dropped; empty for text that is no http or https address.
std::string OriginOf(std::string_view address);

/// The user information of `address` with its origin; none when it has none or is no web address.
std::optional<OriginLogin> LoginOf(std::string_view address);

/// `address` with its user information, if any, replaced by `userinfo`.
std::string WithUserinfo(std::string_view address, std::string_view userinfo);

/// `address` as it may go out to a site it names no login for: without its user information when that
/// holds a hidden password, which stands for one this run does not know.
std::string WithoutHiddenPassword(std::string_view address);

/// `text` with the password of every address in it (the part after ":" in "scheme://user:password@host")
/// replaced by "***": the form in which an address is shown and kept.
std::string RedactPasswords(std::string_view text);

} // namespace vortaxel::web
