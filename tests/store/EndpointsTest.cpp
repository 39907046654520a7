#include "store/Endpoints.h"
#include "support/TestSupport.h"

TEST(Endpoints, FileReplacesOnlyValidAddresses) {
    TempFiles t;
    EXPECT_EQ(Endpoints::load(t.files).reporting, "https://playdeveloperreporting.googleapis.com");
    t.put("endpoints.json",
          R"({"reporting":"http://127.0.0.1:8123/","googleToken":"http://localhost:9/token",)"
          R"("admob":"ftp://x","storage":5,"appStore":"not a url","unknown":"http://a"})");
    const Endpoints e = Endpoints::load(t.files);
    EXPECT_EQ(e.reporting, "http://127.0.0.1:8123");
    EXPECT_EQ(e.googleToken, "http://localhost:9/token");
    EXPECT_EQ(e.admob, "https://admob.googleapis.com");
    EXPECT_EQ(e.storage, "https://storage.googleapis.com");
    EXPECT_EQ(e.appStore, "https://apps.apple.com");
    t.put("endpoints.json", "{broken");
    EXPECT_EQ(Endpoints::load(t.files).reporting, "https://playdeveloperreporting.googleapis.com");
}
