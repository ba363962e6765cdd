/*
 * Walks a report descriptor item by item and condenses it into report sizes and ids. Run decodes
 * each item and hands it to Main, Global or Local. Global values stay in force until changed or
 * popped, while the local usage lasts only up to the next main item. Input, output and feature
 * items add their bits to the report selected by the current id, and the query methods at the end
 * read those totals. The first error stops the walk, and ParseHidDescriptor then returns the error
 * with empty info.
 */
#include "core/hid_descriptor.h"

#include <algorithm>

namespace core {

namespace {

// Limits as the Linux HID core applies them; a descriptor beyond them would not give a
// device node anyway.
constexpr int kMaxGlobalStack = 16;
// Counts nested collections that are open at the same time, not all collections in the descriptor.
constexpr int kMaxCollectionDepth = 64;
constexpr uint32_t kMaxReportSize = 256;     // bits per field
constexpr uint32_t kMaxReportCount = 12288;  // fields per main item
// 65534 data bytes plus the report id byte make 65535, the largest length ReportByteLength can
// return in 16 bits.
constexpr uint64_t kMaxReportBits = 65534ull * 8;

// The values match the two type bits of an item's prefix byte; the remaining value, 3, is refused
// in Run.
enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };

// Push and pop copy this as a whole, so a field added here is saved and restored along with the
// others.
struct GlobalState {
    uint16_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

// Holds the state of a single walk and has no reset, so each descriptor needs a fresh Parser.
struct Parser {
    HidDescriptorResult result;
    GlobalState global;
    GlobalState stack[kMaxGlobalStack];
    int stackDepth = 0;
    int collectionDepth = 0;
    bool haveTopLevel = false;
    bool haveUsage = false;
    uint32_t firstUsage = 0;  // extended usage (page << 16 | id) once resolved
    uint8_t firstUsageSize = 0;

    // Returns false so that a caller can record the reason and leave in one statement. Every
    // caller passes that false upwards, which keeps the first error.
    bool Fail(std::string why) {
        result.ok = false;
        result.error = std::move(why);
        return false;
    }

    void ClearLocal() {
        haveUsage = false;
        firstUsage = 0;
        firstUsageSize = 0;
    }

    // Fields of one report may be spread over several main items, so the bits accumulate. Eight
    // 1-bit fields and then two 16-bit fields under the same id give 8 + 32 = 40 bits.
    bool AddField(HidReportType type, uint32_t flags) {
        auto& list = result.info.reports[static_cast<int>(type)];
        auto it = std::find_if(list.begin(), list.end(), [&](const HidReportInfo& r) {
            return r.reportId == global.reportId;
        });
        if (it == list.end()) {
            list.push_back(HidReportInfo{global.reportId, 0, false, false});
            // The push may have moved the vector's storage, so the iterator has to be taken again.
            it = list.end() - 1;
        }
        // Widened to 64 bits so that neither the product nor the sum below can wrap before the
        // limit is tested.
        const uint64_t bits = static_cast<uint64_t>(global.reportSize) * global.reportCount;
        if (it->bits + bits > kMaxReportBits)
            return Fail("report too long");
        it->bits += static_cast<uint32_t>(bits);
        // Constant fields, usually padding, take up room in the report and are counted above, but
        // they mark it neither as value nor as button.
        const bool constant = (flags & 0x01) != 0;
        const bool variable = (flags & 0x02) != 0;
        if (!constant && global.reportSize > 0 && global.reportCount > 0) {
            if (variable && global.reportSize > 1) {
                it->hasValue = true;
            } else {
                it->hasButton = true;
            }
        }
        return true;
    }

    // Tags 8, 9 and 11 are input, output and feature; 10 opens a collection and 12 closes one.
    bool Main(uint8_t tag, uint32_t data) {
        switch (tag) {
            case 8:
                if (!AddField(HidReportType::Input, data))
                    return false;
                break;
            case 9:
                if (!AddField(HidReportType::Output, data))
                    return false;
                break;
            case 11:
                if (!AddField(HidReportType::Feature, data))
                    return false;
                break;
            case 10:
                if (collectionDepth >= kMaxCollectionDepth)
                    return Fail("collections too deep");
                // Only the first top-level collection names the interface; later ones are still
                // parsed for their reports.
                if (collectionDepth == 0 && !haveTopLevel) {
                    haveTopLevel = true;
                    uint32_t usage = firstUsage;
                    // A usage of up to two bytes holds only the id, so the current page is put
                    // above it: page 1 and usage 2 give 0x00010002. A four-byte usage already has
                    // its page in the upper half. Without any usage, both results stay 0.
                    if (haveUsage && firstUsageSize <= 2) {
                        usage = (static_cast<uint32_t>(global.usagePage) << 16) | usage;
                    }
                    result.info.usagePage = static_cast<uint16_t>(usage >> 16);
                    result.info.usage = static_cast<uint16_t>(usage);
                }
                ++collectionDepth;
                break;
            case 12:
                if (collectionDepth == 0)
                    return Fail("end collection without collection");
                --collectionDepth;
                break;
            default:
                return Fail("unknown main item");
        }
        // Local items apply to one main item only. Without this, a usage given for a field could
        // be taken for that of a later collection.
        ClearLocal();
        return true;
    }

    // The values set here affect main items that follow, never fields already added.
    bool Global(uint8_t tag, uint32_t data, uint8_t size) {
        switch (tag) {
            case 0:
                global.usagePage = static_cast<uint16_t>(data);
                break;
            case 7:
                if (data > kMaxReportSize)
                    return Fail("report size too large");
                global.reportSize = data;
                break;
            case 8:
                // Id 0 is reserved, and an id has to fit the single byte that precedes the report.
                if (size == 0 || data == 0 || data > 255)
                    return Fail("invalid report id");
                global.reportId = static_cast<uint8_t>(data);
                result.info.usesReportIds = true;
                break;
            case 9:
                if (data > kMaxReportCount)
                    return Fail("report count too large");
                global.reportCount = data;
                break;
            case 10:
                if (stackDepth >= kMaxGlobalStack)
                    return Fail("push stack overflow");
                // The current values stay in force after a push; only a later pop brings the saved
                // copy back.
                stack[stackDepth++] = global;
                break;
            case 11:
                if (stackDepth == 0)
                    return Fail("pop without push");
                global = stack[--stackDepth];
                break;
            default:  // logical/physical ranges, units: not needed for lengths
                break;
        }
        return true;
    }

    // Keeps the first usage before a main item and ignores further usages and all other local
    // items. The size is kept because it tells Main whether the page is included.
    void Local(uint8_t tag, uint32_t data, uint8_t size) {
        if (tag == 0 && !haveUsage) {
            haveUsage = true;
            firstUsage = data;
            firstUsageSize = size;
        }
    }

    // An empty descriptor succeeds with no reports. The position never passes the end, so the
    // unsigned subtractions for the remaining bytes cannot wrap.
    bool Run(std::span<const uint8_t> d) {
        if (d.size() > kHidMaxDescriptorSize)
            return Fail("descriptor too large");
        std::size_t pos = 0;
        while (pos < d.size()) {
            const uint8_t prefix = d[pos++];
            // A long item has a length byte, a tag byte and then its data. It is skipped whole,
            // since nothing here depends on it.
            if (prefix == 0xFE) {
                if (d.size() - pos < 2)
                    return Fail("truncated long item");
                const std::size_t len = d[pos];
                pos += 2;
                if (d.size() - pos < len)
                    return Fail("truncated long item");
                pos += len;
                continue;
            }
            // Size code 3 stands for four bytes, not three. The prefix 0x75 splits into size 1,
            // type 1 (global) and tag 7, the report size.
            static constexpr uint8_t kSizes[4] = {0, 1, 2, 4};
            const uint8_t size = kSizes[prefix & 0x03];
            const uint8_t type = (prefix >> 2) & 0x03;
            const uint8_t tag = prefix >> 4;
            if (d.size() - pos < size)
                return Fail("truncated item");
            // Data is little-endian and is not sign-extended; the items evaluated here are all
            // unsigned.
            uint32_t data = 0;
            for (uint8_t i = 0; i < size; ++i)
                data |= static_cast<uint32_t>(d[pos + i]) << (8 * i);
            pos += size;
            switch (type) {
                case kMain:
                    if (!Main(tag, data))
                        return false;
                    break;
                case kGlobal:
                    if (!Global(tag, data, size))
                        return false;
                    break;
                case kLocal:
                    Local(tag, data, size);
                    break;
                default:
                    return Fail("reserved item type");
            }
        }
        if (collectionDepth != 0)
            return Fail("unbalanced collection");
        result.ok = true;
        return true;
    }
};

}  // namespace

// Bits are rounded up to whole bytes per report: 12 bits take 2 bytes and give a length of 3. A
// report without any bits still gives 1, which sets it apart from a type with no report.
uint16_t HidDescriptorInfo::ReportByteLength(HidReportType type) const {
    uint32_t largest = 0;
    bool any = false;
    for (const auto& r : Reports(type)) {
        any = true;
        largest = std::max(largest, (r.bits + 7) / 8);
    }
    return any ? static_cast<uint16_t>(largest + 1) : 0;
}

std::vector<uint8_t> HidDescriptorInfo::ReportIds(HidReportType type) const {
    std::vector<uint8_t> ids;
    for (const auto& r : Reports(type))
        ids.push_back(r.reportId);
    return ids;
}

std::vector<uint8_t> HidDescriptorInfo::ValueReportIds(HidReportType type) const {
    std::vector<uint8_t> ids;
    for (const auto& r : Reports(type)) {
        if (r.hasValue)
            ids.push_back(r.reportId);
    }
    return ids;
}

// The pointer refers to an element of this object's vector, so it must not be used after the info
// is changed or destroyed. Null means the type has no report with this id.
const HidReportInfo* HidDescriptorInfo::Find(HidReportType type, uint8_t reportId) const {
    for (const auto& r : Reports(type)) {
        if (r.reportId == reportId)
            return &r;
    }
    return nullptr;
}

HidDescriptorResult ParseHidDescriptor(std::span<const uint8_t> descriptor) {
    Parser p;
    // Discards what was collected before the error, so a caller cannot mistake a partial result
    // for a device's real reports.
    if (!p.Run(descriptor))
        p.result.info = HidDescriptorInfo{};
    return std::move(p.result);
}

}  // namespace core
