/*
 * Feeds JSON texts to Auth::parseClientJson and checks either the id and secret it returns or the
 * exact text of the FormatError it throws. A table run in English covers both outcomes, and a last
 * step repeats one failure in Turkish to show that the message follows the current language. The
 * language has to be set before a text is parsed, because messages are compared word for word.
 */
#include "auth/Auth.h"
#include "core/Errors.h"
#include "support/ScopedLang.h"

#include <gtest/gtest.h>

TEST(ClientFile, ParsesDesktopAndFlatFilesAndRefusesTheRest) {
    ScopedLang lang(AppLang::en);
    const std::string noIds =
        "No client_id / client_secret found. Pick the OAuth client JSON downloaded from Google Cloud.";
    // A "web" object decides even beside a complete "installed" one, and even when it is {}; a
    // "web" of null counts as absent.
    const std::string webClient = "This is a \"Web application\" client. In Google Cloud create an OAuth "
                                  "client of type \"Desktop app\".";
    struct Case {
        std::string text;
        std::string error; // empty: accepted as id "cid", secret "sec"
    };
    const Case cases[] = {
        {R"({"installed":{"client_id":"cid","project_id":"p","client_secret":"sec","redirect_uris":["http://localhost"]}})",
         ""},
        {R"({"client_id":"cid","client_secret":"sec"})", ""},
        {R"({"installed":null,"client_id":"cid","client_secret":"sec","web":null})", ""},
        {R"({"web":{"client_id":"cid","client_secret":"sec"}})", webClient},
        {R"({"installed":{"client_id":"cid","client_secret":"sec"},"web":{}})", webClient},
        {R"({"installed":{"client_id":"cid"}})", noIds},
        {R"({"installed":{"client_id":"cid","client_secret":null}})", noIds},
        {R"({"installed":{"client_id":5,"client_secret":"sec"}})", noIds},
        {R"({"installed":"cid"})", noIds},
        {R"({})", noIds},
        {"[1, 2]", "The file is not a JSON object."},
        {"\"text\"", "The file is not a JSON object."},
        {"word", "The file is not JSON."},
        {"", "The file is not JSON."},
    };
    for (const auto& c : cases) {
        if (c.error.empty()) {
            const ClientIdentity id = Auth::parseClientJson(c.text);
            EXPECT_EQ(id.id, "cid") << c.text;
            EXPECT_EQ(id.secret, "sec") << c.text;
            continue;
        }
        try {
            Auth::parseClientJson(c.text);
            // Reached only if nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.text(), c.error) << c.text;
        }
    }
    lang.set(AppLang::tr);
    // The inner catch compares the message and then rethrows: swallowed there, the error would
    // never reach EXPECT_THROW, which would fail.
    EXPECT_THROW(
        {
            try {
                Auth::parseClientJson("word");
            } catch (const FormatError& e) {
                EXPECT_EQ(e.text(), "Dosya JSON değil.");
                throw;
            }
        },
        FormatError);
}
