// libFuzzer entry for the listing reader: any bytes must read to a result, never a fault.

#include "Listing/ListingReader.h"
#include "Listing/MarkupStripper.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const Listing::Result result = Listing::readListing(bytes);
    for (const Listing::Location& l : result.locations) {
        if (l.text.isEmpty() || l.exits.size() > Listing::kExitSlots)
            __builtin_trap();
    }
    for (const Listing::Object& o : result.objects) {
        if (o.text.size() > Listing::kObjectTextSize || o.word.size() > Listing::kWordSize)
            __builtin_trap();
    }
    (void)ConvertZXML(QString::fromLatin1(bytes));
    return 0;
}
