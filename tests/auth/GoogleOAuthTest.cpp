#include "auth/GoogleOAuth.h"
#include "support/FakeHttp.h"
#include "support/TaskWait.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

TEST(GoogleOAuth, RefreshSendsTheDocumentedFieldsOnly) {
    // A scope list would be refused at every start once the user has unticked one scope at consent.
    FakeHttp http;
    http.on("POST /token", response(200, R"({"access_token":"a","expires_in":60})"));
    const GoogleTokens tokens = await(GoogleOAuth::refresh(
        http, QUrl("http://127.0.0.1:1/token"), ClientIdentity{"cid", "sec"}, "r1", DateTime::now()));
    EXPECT_EQ(tokens.accessToken, "a");
    EXPECT_EQ(tokens.refreshToken, "r1");
    ASSERT_EQ(http.requests.size(), 1u);
    const QUrlQuery form(QString::fromUtf8(http.requests[0].body));
    QStringList keys;
    for (const auto& [key, value] : form.queryItems())
        keys << key;
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"client_id", "client_secret", "grant_type", "refresh_token"}));
}
