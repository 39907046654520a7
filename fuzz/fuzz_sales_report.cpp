// Feeds arbitrary bytes to the sales report path: gzip, report reading, and the sums over its rows.
#include "appstore/AppStoreRules.h"
#include "net/Gzip.h"

#include <QDate>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {
void read(std::string_view text) {
    std::vector<IosSale> rows = parseSalesReport(text);
    const std::string appleId = rows.empty() ? std::string() : rows.front().appleId;
    const OrderedMap<SharedList<IosSale>> sales = {{"2025-03-07", rows}, {"2025-03-08", rows}};
    (void)iosInstalls(sales, appleId, QDate(2025, 3, 1), QDate(2025, 3, 10));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    read(bytes);
    if (const auto text = gunzip(bytes)) read(*text);
    return 0;
}
