// Who a browser-rules crawl goes as and how it logs in, end to end: a user agent and its robots.txt token,
// extra headers, cookies and an HTTP login, sent to the start origin alone where they are credentials,
// shown and kept nowhere, and asked for again when a kept crawl is carried on.

#include "child_process.h"
#include "tests/support/loopback_site.h"
#include "tests/support/scratch_folder.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vortaxel::test {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;

constexpr auto kRunLimit = 30s;
constexpr const char* kPassword = "Pw-4-staging";
/// "editor:Pw-4-staging" in Basic authentication.
constexpr const char* kAuthorization = "Basic ZWRpdG9yOlB3LTQtc3RhZ2luZw==";
constexpr const char* kCookieValue = "c00kie-v4lue";
constexpr const char* kSmartphoneToken = "Nexus 5X Build/MMB29P";
constexpr const char* kBingToken = "compatible; bingbot/2.0;";

/// The program run through env(1), so that the password variable is the test's to set or leave out.
class Cli {
public:
    Cli(const Args& args, const std::string& password = {}) : process_("/usr/bin/env", EnvArgs(args, password)) {}

    ChildProcess& Process() { return process_; }

private:
    static Args EnvArgs(const Args& args, const std::string& password) {
        Args all{"-u", "VORTAXEL_PASSWORD"};
        if (!password.empty()) {
            all.push_back("VORTAXEL_PASSWORD=" + password);
        }
        all.push_back(VORTAXEL_CLI_PATH);
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }

    ChildProcess process_;
};

std::string Header(const RecordedRequest& request, const char* name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

class CrawlIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        elsewhere_.ServeHtml("/x.html", "another site");
        elsewhere_.ServeHtml("/landing.html", "landed");
        const std::string away = elsewhere_.Url("/x.html");
        Serve("/", "<a href=\"/a.html\">a</a> <a href=\"/moved.html\">m</a> <a href=\"" + away +
                       "\">x</a> <a href=\"/google-only.html\">g</a> <a href=\"/star-only.html\">s</a>");
        Serve("/a.html", "<title>A</title><a href=\"/b.html\">b</a>");
        Serve("/b.html", "<title>B</title>end");
        Serve("/google-only.html", "<title>G</title>");
        Serve("/star-only.html", "<title>S</title>");
        site_.Redirect("/moved.html", elsewhere_.Url("/landing.html"));
        site_.Serve("/robots.txt", Page()
                                       .WithContentType("text/plain")
                                       .WithBody("User-agent: *\nDisallow: /star-only\n\n"
                                                 "User-agent: Googlebot\nDisallow: /google-only\n"));
        std::ofstream(Path("password.txt")) << kPassword << "\n";
    }

    /// `body` to a request with the login, 401 asking for Basic to any other, counting those.
    void Serve(const std::string& target, std::string body) {
        site_.Handle(target,
                     [this, body = std::move(body)](const httplib::Request& request, httplib::Response& response) {
                         if (request.get_header_value("Authorization") != kAuthorization) {
                             ++refused_;
                             response.status = 401;
                             response.set_header("WWW-Authenticate", "Basic realm=\"staging\"");
                             return;
                         }
                         response.set_content(body, "text/html");
                     });
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    /// Neither the password nor the cookie's value in the streams or the files, and neither reached the
    /// other site.
    void ExpectNoSecretAnywhere(ChildProcess& cli, const std::vector<std::string>& files) const {
        for (const char* secret : {kPassword, kCookieValue}) {
            EXPECT_EQ(cli.Out().find(secret), std::string::npos) << cli.Out();
            EXPECT_EQ(cli.Err().find(secret), std::string::npos) << cli.Err();
            for (const std::string& file : files) {
                const std::string bytes = ReadFile(file);
                EXPECT_FALSE(bytes.empty()) << file;
                EXPECT_EQ(bytes.find(secret), std::string::npos) << file << " holds " << secret;
            }
        }
        for (const RecordedRequest& request : elsewhere_.Requests()) {
            EXPECT_EQ(request.headers.count("Authorization"), 0u) << request.target;
            EXPECT_EQ(request.headers.count("Cookie"), 0u) << request.target;
        }
    }

    LoopbackSite site_;
    LoopbackSite elsewhere_;
    std::atomic<int> refused_{0};
    ScratchFolder dir_{"crawl-identity"};
};

TEST_F(CrawlIdentity, BadIdentityOptionsAreRefusedBeforeAnyRequest) {
    const struct {
        Args args;
        const char* says;
    } rows[] = {
        {{"--user-agent", "googlebot"}, "--user-agent: needs --rules browser"},
        {{"--header", "X-A: 1"}, "--header: needs --rules browser"},
        {{"--cookie", "a=b"}, "--cookie: needs --rules browser"},
        {{"--auth-user", "editor"}, "--auth-user: needs --rules browser"},
        {{"--rules", "browser", "--header", "X-A: 1\r\nX-B: 2"}, "--header: takes no CR, LF or NUL"},
        {{"--rules", "browser", "--header", "X-A: 1\nHost: evil"}, "--header: takes no CR, LF or NUL"},
        {{"--rules", "browser", "--header", "NoColon"}, "--header: takes 'Name: value'"},
        {{"--rules", "browser", "--header", ": value"}, "--header: takes 'Name: value'"},
        {{"--rules", "browser", "--header", "Bad Name: value"}, "--header: takes 'Name: value'"},
        {{"--rules", "browser", "--header", "user-agent: x"}, "use --user-agent"},
        {{"--rules", "browser", "--header", "Host: other"}, "--header: cannot set Host"},
        {{"--rules", "browser", "--cookie", "novalue"}, "--cookie: takes 'name=value'"},
        {{"--rules", "browser", "--cookie", "a=b; c=d"}, "--cookie: takes one 'name=value'"},
        {{"--rules", "browser", "--user-agent", "a\rb"}, "--user-agent: takes a preset"},
        {{"--rules", "browser", "--auth-user", "a:b"}, "--auth-user: takes a user name without ':'"},
        {{"--rules", "browser", "--auth-password-file", "pw"}, "--auth-password-file: needs --auth-user"},
        {{"--rules", "browser", "--auth-user", "editor"}, "VORTAXEL_PASSWORD"},
        {{"--rules", "browser", "--auth-user", "editor", "--auth-password-file", "/nonexistent/pw.txt"},
         "--auth-password-file: cannot read /nonexistent/pw.txt"},
        {{"--rules", "browser", "--auth-user", "editor", "--auth-password-file", "/tmp"}, "it is a folder"},
        {{"--db", "/nonexistent/x.db", "--offline", "--user-agent", "chrome"}, "cannot go with --offline"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.says);
        Args args = row.args;
        args.push_back(site_.Url("/"));
        Cli cli(args);
        ASSERT_TRUE(cli.Process().Wait(kRunLimit));
        EXPECT_EQ(cli.Process().ExitCode(), 2) << cli.Process().Err();
        EXPECT_NE(cli.Process().Err().find(row.says), std::string::npos) << cli.Process().Err();
    }
    EXPECT_TRUE(site_.Requests().empty());
}

TEST_F(CrawlIdentity, TheCrawlGoesAsItsAgentWithItsHeadersAndLoginAndTheSecretsGoNowhereElse) {
    const struct {
        const char* name;
        Args extra;
        std::string environment;
        // With --robots the crawl follows each redirect hop itself; without, libcurl does.
        bool robots;
    } rows[] = {
        {"password from a file, hop by hop", {"--auth-password-file", Path("password.txt"), "--robots"}, "", true},
        {"password from the environment, libcurl follows", {}, kPassword, false},
    };
    int run = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        site_.ClearRequests();
        elsewhere_.ClearRequests();
        refused_ = 0;
        const std::string tag = std::to_string(++run);
        const std::vector<std::string> files{Path(tag + ".db"), Path(tag + "-report.csv"), Path(tag + "-links.csv"),
                                             Path(tag + "-audit.html")};
        Args args{"--quiet",
                  "--rules",
                  "browser",
                  "--user-agent",
                  "googlebot-smartphone",
                  "--header",
                  "X-Audit: run " + tag,
                  "--header",
                  "Accept-Language: de",
                  "--cookie",
                  std::string("session=") + kCookieValue,
                  "--auth-user",
                  "editor",
                  "--db",
                  files[0],
                  "--report",
                  files[1],
                  "--links",
                  files[2],
                  "--html",
                  files[3]};
        args.insert(args.end(), row.extra.begin(), row.extra.end());
        args.push_back(site_.Url("/"));
        Cli cli(args, row.environment);
        ASSERT_TRUE(cli.Process().Wait(kRunLimit));
        EXPECT_EQ(cli.Process().ExitCode(), 0) << cli.Process().Err();
        EXPECT_NE(cli.Process().Out().find("/b.html"), std::string::npos) << cli.Process().Out();
        // Only robots.txt's Googlebot group binds a crawl that goes as Googlebot.
        EXPECT_EQ(cli.Process().Out().find("/google-only.html") == std::string::npos, row.robots);
        EXPECT_NE(cli.Process().Out().find("/star-only.html"), std::string::npos);
        // libcurl learns the login's scheme from one 401 per transfer.
        EXPECT_LE(refused_, 1);
        for (const RecordedRequest& request : site_.Requests()) {
            SCOPED_TRACE(request.target);
            EXPECT_NE(Header(request, "User-Agent").find(kSmartphoneToken), std::string::npos);
            EXPECT_EQ(Header(request, "X-Audit"), "run " + tag);
            EXPECT_EQ(Header(request, "Accept-Language"), "de");
            EXPECT_EQ(Header(request, "Cookie"), std::string("session=") + kCookieValue);
        }
        // The redirect out of the site is followed, and with --robots the other host's robots.txt read first.
        const std::vector<std::string> away = row.robots ? std::vector<std::string>{"/robots.txt", "/landing.html"}
                                                         : std::vector<std::string>{"/landing.html"};
        EXPECT_EQ(elsewhere_.Targets(), away);
        for (const RecordedRequest& request : elsewhere_.Requests()) {
            EXPECT_EQ(Header(request, "X-Audit"), "run " + tag) << request.target;
        }
        ExpectNoSecretAnywhere(cli.Process(), files);
        const std::string kept = ReadFile(files[0]);
        EXPECT_NE(kept.find("\"auth_user\":\"editor\""), std::string::npos);
        EXPECT_NE(kept.find("\"cookies\":[\"session\"]"), std::string::npos);
        EXPECT_NE(kept.find("\"robots_agent\":\"Googlebot\""), std::string::npos);
    }
}

TEST_F(CrawlIdentity, AKeptCrawlCarriesOnOnlyWithItsSecretsGivenAgainAndNothingContradicting) {
    const std::string db = Path("kept.db");
    const std::string cookie = std::string("session=") + kCookieValue;
    Cli first({"--quiet", "--rules", "browser", "--max-pages", "1", "--user-agent", "bingbot", "--header",
               "X-Audit: kept", "--header", "Authorization-Note: none", "--cookie", cookie, "--auth-user", "editor",
               "--db", db, site_.Url("/")},
              kPassword);
    ASSERT_TRUE(first.Process().Wait(kRunLimit));
    ASSERT_EQ(first.Process().ExitCode(), 0) << first.Process().Err();
    const std::string kept = ReadFile(db);

    const Args resume{"--quiet", "--db", db, "--resume", "--max-pages", "100"};
    const struct {
        const char* name;
        Args extra;
        std::string environment;
        const char* says;
    } refusals[] = {
        {"no password", {"--cookie", cookie}, "", "VORTAXEL_PASSWORD"},
        {"no password file", {"--cookie", cookie, "--auth-password-file", Path("none.txt")}, "", "none.txt"},
        {"no cookie", {}, kPassword, "--cookie: the crawl kept in"},
        {"another cookie", {"--cookie", "other=1"}, kPassword, "--cookie: the crawl kept in"},
        {"another agent", {"--cookie", cookie, "--user-agent", "googlebot"}, kPassword, "--user-agent: the crawl"},
        {"another header", {"--cookie", cookie, "--header", "X-Audit: other"}, kPassword, "--header: the crawl"},
        {"another user", {"--cookie", cookie, "--auth-user", "admin"}, kPassword, "--auth-user: the crawl"},
    };
    for (const auto& row : refusals) {
        SCOPED_TRACE(row.name);
        Args args = resume;
        args.insert(args.end(), row.extra.begin(), row.extra.end());
        Cli cli(args, row.environment);
        ASSERT_TRUE(cli.Process().Wait(kRunLimit));
        EXPECT_EQ(cli.Process().ExitCode(), 2) << cli.Process().Err();
        EXPECT_NE(cli.Process().Err().find(row.says), std::string::npos) << cli.Process().Err();
        EXPECT_TRUE(ReadFile(db) == kept) << "a refused resume changed the file";
    }

    site_.ClearRequests();
    Args args = resume;
    args.insert(args.end(), {"--cookie", cookie, "--auth-password-file", Path("password.txt")});
    Cli with(args);
    ASSERT_TRUE(with.Process().Wait(kRunLimit));
    EXPECT_EQ(with.Process().ExitCode(), 0) << with.Process().Err();
    EXPECT_NE(with.Process().Out().find("/b.html"), std::string::npos) << with.Process().Out();
    ASSERT_FALSE(site_.Requests().empty());
    for (const RecordedRequest& request : site_.Requests()) {
        SCOPED_TRACE(request.target);
        EXPECT_NE(Header(request, "User-Agent").find(kBingToken), std::string::npos);
        EXPECT_EQ(Header(request, "X-Audit"), "kept");
        EXPECT_EQ(Header(request, "Cookie"), cookie);
    }
    ExpectNoSecretAnywhere(with.Process(), {db});
}

} // namespace
} // namespace vortaxel::test
