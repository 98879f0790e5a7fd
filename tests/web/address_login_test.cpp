#include "web/address_login.h"

#include <gtest/gtest.h>

namespace vortaxel::web {
namespace {

TEST(RedactPasswords, HidesEveryPasswordAndNothingElse) {
    struct Row {
        const char* text;
        const char* shown;
    };
    const Row rows[] = {
        {"http://user:s3cret@host/", "http://user:***@host/"},
        {"HTTPS://u:p@Host:8443/a?b#c", "HTTPS://u:***@Host:8443/a?b#c"},
        {"http://user@host/", "http://user@host/"},
        {"http://user:@host/", "http://user:@host/"},
        {"http://user:***@host/", "http://user:***@host/"},
        // The last "@" ends the user information, as a URL parser reads it.
        {"http://a:b@c@host/p", "http://a:***@host/p"},
        {"http://host/p?to=mailto:x@y", "http://host/p?to=mailto:x@y"},
        {"http://host/a@b:c", "http://host/a@b:c"},
        {"cannot fetch http://u:pw@h/x: 401 and https://v:pw2@k",
         "cannot fetch http://u:***@h/x: 401 and https://v:***@k"},
        {"http://h/?next=http://a:b@c/", "http://h/?next=http://a:***@c/"},
        {"ftp://u:p@h/", "ftp://u:***@h/"},
        {"no address here", "no address here"},
        {"://:p@", "://:***@"},
        {"", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RedactPasswords(row.text), row.shown) << row.text;
    }
}

TEST(LoginOf, TakesTheUserInformationWithTheOriginItIsFor) {
    struct Row {
        const char* address;
        std::optional<OriginLogin> login;
    };
    const Row rows[] = {
        {"http://user:pw@Host.Test/a/", OriginLogin{"http://host.test", "user:pw"}},
        {"http://user:p%40w@host:80/", OriginLogin{"http://host", "user:p%40w"}},
        {"https://u:p@host:443/", OriginLogin{"https://host", "u:p"}},
        {"https://u:p@host:8443/", OriginLogin{"https://host:8443", "u:p"}},
        {"http://u@127.0.0.1:9/", OriginLogin{"http://127.0.0.1:9", "u"}},
        {"http://host/a@b", std::nullopt},
        {"ftp://u:p@host/", std::nullopt},
        {"http://host/", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LoginOf(row.address), row.login) << row.address;
    }
    EXPECT_EQ(OriginOf("HTTP://user:***@HOST:80/x"), "http://host");
    EXPECT_EQ(OriginOf("mailto:a@b"), "");
}

TEST(WithUserinfo, PutsTheLoginInPlaceOfAnyUserInformation) {
    EXPECT_EQ(WithUserinfo("http://host/a", "u:p"), "http://u:p@host/a");
    EXPECT_EQ(WithUserinfo("http://u:***@host:8/a?b@c", "u:p"), "http://u:p@host:8/a?b@c");
    EXPECT_EQ(WithUserinfo("http://other@host", "u:p"), "http://u:p@host");
}

TEST(WithoutHiddenPassword, DropsOnlyUserInformationThatStandsForAnUnknownPassword) {
    const struct {
        const char* address;
        const char* sent;
    } rows[] = {
        {"http://user:***@host:8/a?b@c", "http://host:8/a?b@c"},
        {"http://user:pw@host/", "http://user:pw@host/"},
        {"http://user@host/", "http://user@host/"},
        {"http://host/a?u=x:***@y", "http://host/a?u=x:***@y"},
        {"mailto:a:***@b", "mailto:a:***@b"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(WithoutHiddenPassword(row.address), row.sent) << row.address;
    }
}

} // namespace
} // namespace vortaxel::web
