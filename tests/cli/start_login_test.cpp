// A start address that carries "user:password@": the password goes to that site alone, and is shown and
// kept nowhere, under either rules.

#include "child_process.h"
#include "tests/support/loopback_site.h"
#include "tests/support/scratch_folder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vortaxel::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kRunLimit = 30s;
constexpr const char* kPassword = "s3cretpw";
/// "user:s3cretpw" in Basic authentication.
constexpr const char* kAuthorization = "Basic dXNlcjpzM2NyZXRwdw==";

/// Answers `body` to a request that logs in, 401 to any other, counting those.
LoopbackSite::Handler LoggedIn(std::string body, std::atomic<int>& refused) {
    return [body = std::move(body), &refused](const httplib::Request& request, httplib::Response& response) {
        if (request.get_header_value("Authorization") != kAuthorization) {
            ++refused;
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"site\"");
            return;
        }
        response.set_content(body, "text/html");
    };
}

class StartLogin : public ::testing::Test {
protected:
    void SetUp() override {
        elsewhere_.ServeHtml("/x.html", "another site");
        site_.Handle("/", LoggedIn("<a href=\"/a.html\">a</a> <a href=\"/moved.html\">m</a> <a href=\"" +
                                       elsewhere_.Url("/x.html") + "\">x</a>",
                                   refused_));
        site_.Handle("/a.html", LoggedIn("<title>A</title><a href=\"/b.html\">b</a>", refused_));
        site_.Handle("/b.html", LoggedIn("<title>B</title>end", refused_));
        site_.Redirect("/moved.html", elsewhere_.Url("/x.html"));
        start_ = "http://user:" + std::string(kPassword) + "@127.0.0.1:" + std::to_string(site_.Port()) + "/";
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    /// Every file and stream of `cli` and the files it wrote hold no password, and the other site was never
    /// sent one.
    void ExpectNoPasswordAnywhere(const ChildProcess& cli, const std::vector<std::string>& files) const {
        EXPECT_EQ(cli.Out().find(kPassword), std::string::npos) << cli.Out();
        EXPECT_EQ(cli.Err().find(kPassword), std::string::npos) << cli.Err();
        for (const std::string& file : files) {
            const std::string bytes = ReadFile(file);
            EXPECT_FALSE(bytes.empty()) << file;
            EXPECT_EQ(bytes.find(kPassword), std::string::npos) << file;
        }
        for (const RecordedRequest& request : elsewhere_.Requests()) {
            EXPECT_EQ(request.headers.count("Authorization"), 0u) << request.target;
        }
    }

    LoopbackSite site_;
    LoopbackSite elsewhere_;
    std::atomic<int> refused_{0};
    ScratchFolder dir_{"start-login"};
    std::string start_;
};

TEST_F(StartLogin, ThePasswordGoesToItsSiteAloneAndIsShownHidden) {
    struct Row {
        const char* rules;
        std::vector<std::string> outputs;
    };
    const Row rows[] = {
        {"classic", {"--report", "r-classic.csv", "--keywords", "k-classic.txt"}},
        {"browser",
         {"--report", "r-browser.csv", "--links", "l.csv", "--html", "a.html", "--keywords", "k-browser.txt"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rules);
        refused_ = 0;
        elsewhere_.ClearRequests();
        std::vector<std::string> args{"--rules", row.rules, "--db", Path(std::string(row.rules) + ".db")};
        std::vector<std::string> files{Path(std::string(row.rules) + ".db")};
        for (std::size_t i = 0; i < row.outputs.size(); i += 2) {
            args.push_back(row.outputs[i]);
            args.push_back(Path(row.outputs[i + 1]));
            files.push_back(Path(row.outputs[i + 1]));
        }
        args.push_back(start_);
        ChildProcess cli(VORTAXEL_CLI_PATH, args);
        ASSERT_TRUE(cli.Wait(kRunLimit));
        EXPECT_EQ(cli.ExitCode(), 0) << cli.Err();
        EXPECT_EQ(refused_, 0) << "a request to the site went without its login";
        EXPECT_NE(cli.Out().find("/b.html"), std::string::npos) << cli.Out();
        ExpectNoPasswordAnywhere(cli, files);
        // The redirect to the other site was followed, without the login.
        EXPECT_FALSE(elsewhere_.Requests().empty());
        EXPECT_NE(ReadFile(files.front()).find("user:***@"), std::string::npos) << "the kept start address";

        ChildProcess offline(VORTAXEL_CLI_PATH, {"--db", files.front(), "--offline"});
        ASSERT_TRUE(offline.Wait(kRunLimit));
        EXPECT_EQ(offline.ExitCode(), 0) << offline.Err();
        EXPECT_EQ(offline.Out(), cli.Out());
    }
}

TEST_F(StartLogin, AKeptCrawlThatLogsInResumesOnlyWithThePasswordGivenAgain) {
    for (const char* rules : {"classic", "browser"}) {
        SCOPED_TRACE(rules);
        const std::string db = Path(std::string("kept-") + rules + ".db");
        ChildProcess first(VORTAXEL_CLI_PATH, {"--quiet", "--rules", rules, "--max-pages", "1", "--db", db, start_});
        ASSERT_TRUE(first.Wait(kRunLimit));
        ASSERT_EQ(first.ExitCode(), 0) << first.Err();
        const std::string kept = ReadFile(db);

        ChildProcess without(VORTAXEL_CLI_PATH, {"--quiet", "--db", db, "--resume", "--max-pages", "100"});
        ASSERT_TRUE(without.Wait(kRunLimit));
        EXPECT_EQ(without.ExitCode(), 2);
        EXPECT_NE(without.Err().find("password"), std::string::npos) << without.Err();
        EXPECT_TRUE(ReadFile(db) == kept);

        refused_ = 0;
        ChildProcess with(VORTAXEL_CLI_PATH, {"--quiet", "--db", db, "--resume", "--max-pages", "100", start_});
        ASSERT_TRUE(with.Wait(kRunLimit));
        EXPECT_EQ(with.ExitCode(), 0) << with.Err();
        EXPECT_EQ(refused_, 0);
        EXPECT_NE(with.Out().find("/b.html"), std::string::npos) << with.Out();
        ExpectNoPasswordAnywhere(with, {db});
    }
}

} // namespace
} // namespace vortaxel::test
