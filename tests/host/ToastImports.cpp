// Links the toast code, so that every WinRT and shell function it calls is shown to exist in the import
// libraries the module names.
#include "notify/Toast.h"

int main() {
    toast::show(0, "t", "b", {});
    return toast::registerApp().empty() ? 0 : 1;
}
