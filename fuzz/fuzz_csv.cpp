// Feeds arbitrary report bytes through decoding, CSV reading and both report parsers.
#include "google/InstallReports.h"

#include <QDate>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = decodeReport(bytes);
    (void)parseCsv(text);
    (void)parseOverviewCsv(bytes);
    (void)parseCountryCsv(bytes, QDate(2000, 1, 1), QDate(2100, 12, 31));
    return 0;
}
