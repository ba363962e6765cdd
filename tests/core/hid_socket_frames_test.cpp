// The client and the simulator share these frames, so a fault in them would not show
// between the two: the expected bytes here are written out from the protocol text.
#include "core/hid_socket_frames.h"

#include <gtest/gtest.h>

namespace core::hidsocket {
namespace {

using Bytes = std::vector<uint8_t>;

// Each frame starts with a four-byte size that counts the type byte and the payload but not
// itself, and integers are little-endian. ADDED gives 25: type 1, handle 4, three ids 6, bus
// address 4, name length 2, name 3, descriptor length 2 and descriptor 3.
TEST(HidSocketFrames, EncodersWriteTheWireBytes) {
    Added added;
    added.handle = 0x01020304;
    added.vendorId = 0x1D57;
    added.productId = 0x38D5;
    added.versionNumber = 0x0105;
    added.busAddress = 0xA0B0C0D0;
    added.productName = "Mé";  // UTF-8, three bytes
    added.reportDescriptor = {0x06, 0x00, 0xFF};
    const uint8_t report[] = {4, 0x33};
    const uint8_t featureAsk[] = {0x41, 0x00, 0x40};
    // The result in a REPLY is signed: -32 goes out in two's complement as E0 FF FF FF. REPLY and
    // request frames put the sequence number first, while INPUT starts with the handle.
    struct Case {
        const char* name;
        Bytes frame;
        Bytes expected;
    } cases[] = {
        {"HELLO", EncodeHello(), {3, 0, 0, 0, 0x01, 1, 0}},
        {"ADDED", EncodeAdded(added), {25,   0,    0,    0,    0x02, 0x04, 0x03, 0x02, 0x01, 0x57,
                                       0x1D, 0xD5, 0x38, 0x05, 0x01, 0xD0, 0xC0, 0xB0, 0xA0, 3,
                                       0,    'M',  0xC3, 0xA9, 3,    0,    0x06, 0x00, 0xFF}},
        {"REMOVED", EncodeRemoved(9), {5, 0, 0, 0, 0x03, 9, 0, 0, 0}},
        {"INPUT", EncodeInput(7, report), {7, 0, 0, 0, 0x04, 7, 0, 0, 0, 4, 0x33}},
        {"REPLY stall",
         EncodeReply(0x0102, -32),
         {9, 0, 0, 0, 0x05, 2, 1, 0, 0, 0xE0, 0xFF, 0xFF, 0xFF}},
        {"REPLY with data",
         EncodeReply(3, 2, report),
         {11, 0, 0, 0, 0x05, 3, 0, 0, 0, 2, 0, 0, 0, 4, 0x33}},
        {"OPEN", EncodeRequest(kOpen, 1, 7), {9, 0, 0, 0, 0x10, 1, 0, 0, 0, 7, 0, 0, 0}},
        {"GET_FEATURE",
         EncodeRequest(kGetFeature, 4, 7, featureAsk),
         {12, 0, 0, 0, 0x14, 4, 0, 0, 0, 7, 0, 0, 0, 0x41, 0x00, 0x40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.frame, c.expected) << c.name;
}

// Cut a whole frame's bytes into (type, payload) as the receiving side sees them.
std::pair<uint8_t, Bytes> Split(const Bytes& frame) {
    FrameSplitter splitter;
    splitter.Append(frame);
    uint8_t type = 0;
    Bytes payload;
    // A non-fatal check is used because the fatal gtest macros need a function returning void.
    // After a failure the caller still gets a pair, and its own checks then fail as well.
    EXPECT_EQ(splitter.Next(type, payload), FrameSplitter::Status::Frame);
    return {type, payload};
}

// Runs each message through its encoder, the splitter and its decoder. A mistake made alike in
// encoder and decoder would pass here, which is why the byte-for-byte test above is needed too.
TEST(HidSocketFrames, DecodersReadWhatTheEncodersWrite) {
    Added added;
    added.handle = 5;
    added.vendorId = 0x1D57;
    added.productId = 0x38D6;
    added.versionNumber = 0x0200;
    added.busAddress = 77;
    added.productName = "Receiver";
    added.reportDescriptor = {0x05, 0x01, 0x09, 0x02};
    const auto [addedType, addedPayload] = Split(EncodeAdded(added));
    EXPECT_EQ(addedType, kAdded);
    const auto a = DecodeAdded(addedPayload);
    // The fatal check has to come first, since reading through an empty optional is undefined.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->handle, 5u);
    EXPECT_EQ(a->vendorId, 0x1D57);
    EXPECT_EQ(a->productId, 0x38D6);
    EXPECT_EQ(a->versionNumber, 0x0200);
    EXPECT_EQ(a->busAddress, 77u);
    EXPECT_EQ(a->productName, "Receiver");
    EXPECT_EQ(a->reportDescriptor, added.reportDescriptor);

    const uint8_t data[] = {0x40, 0xAA};
    const auto reply = DecodeReply(Split(EncodeReply(12, -110, data)).second);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->seq, 12u);
    EXPECT_EQ(reply->result, -110);
    EXPECT_EQ(reply->data, Bytes(std::begin(data), std::end(data)));

    const uint8_t ask[] = {0x41, 0x00, 0x40};
    const auto [requestType, requestPayload] = Split(EncodeRequest(kGetFeature, 8, 3, ask));
    // Requests share one decoder, so the type from the splitter has to be passed along with the
    // payload; the other decoders take the payload alone.
    const auto request = DecodeRequest(requestType, requestPayload);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->type, kGetFeature);
    EXPECT_EQ(request->seq, 8u);
    EXPECT_EQ(request->handle, 3u);
    EXPECT_EQ(request->body, Bytes(std::begin(ask), std::end(ask)));

    // An empty optional never equals a value, so a refused payload fails these two comparisons
    // without a separate check.
    EXPECT_EQ(DecodeHello(Split(EncodeHello()).second), kProtocolVersion);
    EXPECT_EQ(DecodeRemoved(Split(EncodeRemoved(44)).second), 44u);
    const auto input = DecodeInput(Split(EncodeInput(6, data)).second);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->first, 6u);
    EXPECT_EQ(input->second, Bytes(std::begin(data), std::end(data)));
}

// One byte short of what each type needs is refused; the exact length and extra bytes
// are read.
TEST(HidSocketFrames, PayloadsShorterThanTheirTypeNeedsAreRefused) {
    // The 21 bytes are handle 1, ids 1, 2 and 3, bus address 4, name length 2 with "ab", then
    // descriptor length 1 with the byte 9.
    const Bytes addedNeeds = {1, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 2, 0, 'a', 'b', 1, 0, 9};
    // Each payload is the shortest its type accepts. An input report, a write and a feature write
    // may have an empty body, but a feature read needs three body bytes after its sequence number
    // and handle, 11 in all.
    struct Case {
        uint8_t type;
        Bytes enough;
    } cases[] = {
        {kHello, {1, 0}},
        {kAdded, addedNeeds},
        {kRemoved, {1, 0, 0, 0}},
        {kInput, {1, 0, 0, 0}},
        {kReply, {1, 0, 0, 0, 0, 0, 0, 0}},
        {kOpen, {1, 0, 0, 0, 2, 0, 0, 0}},
        {kClose, {1, 0, 0, 0, 2, 0, 0, 0}},
        {kWrite, {1, 0, 0, 0, 2, 0, 0, 0}},
        {kSetFeature, {1, 0, 0, 0, 2, 0, 0, 0}},
        {kGetFeature, {1, 0, 0, 0, 2, 0, 0, 0, 65, 0, 64}},
    };
    // The decoders return different optional types; this reduces them to accepted or refused so
    // that one loop can drive the table.
    const auto decodes = [](uint8_t type, const Bytes& p) {
        switch (type) {
            case kHello:
                return DecodeHello(p).has_value();
            case kAdded:
                return DecodeAdded(p).has_value();
            case kRemoved:
                return DecodeRemoved(p).has_value();
            case kInput:
                return DecodeInput(p).has_value();
            case kReply:
                return DecodeReply(p).has_value();
            default:
                return DecodeRequest(type, p).has_value();
        }
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(decodes(c.type, c.enough)) << int(c.type);
        Bytes longer = c.enough;
        longer.push_back(0xEE);
        EXPECT_TRUE(decodes(c.type, longer)) << int(c.type);
        const Bytes shorter(c.enough.begin(), c.enough.end() - 1);
        EXPECT_FALSE(decodes(c.type, shorter)) << int(c.type);
    }
    // The name's length reaching past the payload is refused, not read beyond it.
    Bytes nameTooLong = addedNeeds;
    // Index 14 is the low byte of the name length, after the handle (4), ids (6) and bus address
    // (4). It now claims 200 bytes where only 5 follow the length field.
    nameTooLong[14] = 200;
    EXPECT_FALSE(DecodeAdded(nameTooLong));
    // Frames of the other direction are not requests.
    for (const uint8_t type : std::initializer_list<uint8_t>{kHello, kAdded, kReply, 0x15})
        EXPECT_FALSE(DecodeRequest(type, Bytes(16, 0))) << int(type);
}

TEST(HidSocketFrames, FramesLargerThanTheProtocolAllowsAreNotEncoded) {
    // Type byte, handle or seq and result, then the data: 65536 bytes at most.
    EXPECT_EQ(EncodeInput(1, Bytes(65531, 0)).size(), 4u + 65536u);
    // One byte more makes the size 65537. The encoder then returns an empty vector instead of
    // cutting the data, so callers have to look for an empty frame.
    EXPECT_TRUE(EncodeInput(1, Bytes(65532, 0)).empty());
    // A reply spends 9 bytes before its data, 4 more than an input frame, so its limit is 65527
    // instead of 65531. Requests have the same 9 bytes in front.
    EXPECT_EQ(EncodeReply(1, 0, Bytes(65527, 0)).size(), 4u + 65536u);
    EXPECT_TRUE(EncodeReply(1, 0, Bytes(65528, 0)).empty());
    EXPECT_TRUE(EncodeRequest(kWrite, 1, 1, Bytes(65528, 0)).empty());
    // EncodeFrame adds only the type byte, so a payload of 65536 is already one too many.
    EXPECT_TRUE(EncodeFrame(kInput, Bytes(65536, 0)).empty());
    Added huge;
    // 65535 still fits the descriptor's own two-byte length; it is the whole frame, with 19 more
    // bytes, that exceeds the limit.
    huge.reportDescriptor.assign(65535, 0);
    EXPECT_TRUE(EncodeAdded(huge).empty());
}

TEST(HidSocketFrames, SplitterReassemblesFramesCutAnywhere) {
    const uint8_t report[] = {4, 1, 2, 3};
    Bytes stream = EncodeHello();
    for (const Bytes& f : {EncodeInput(7, report), EncodeReply(2, 0), EncodeRemoved(7)})
        stream.insert(stream.end(), f.begin(), f.end());
    // Both ends are included, so an empty Append before or after the whole stream is tried too.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        FrameSplitter splitter;
        std::vector<uint8_t> types;
        uint8_t type = 0;
        Bytes payload;
        // The first part is drained before the rest arrives, so the splitter has to keep a partial
        // frame, even a partial size field, across the NeedMore result.
        splitter.Append({stream.data(), cut});
        while (splitter.Next(type, payload) == FrameSplitter::Status::Frame)
            types.push_back(type);
        splitter.Append({stream.data() + cut, stream.size() - cut});
        while (splitter.Next(type, payload) == FrameSplitter::Status::Frame)
            types.push_back(type);
        EXPECT_EQ(types, (std::vector<uint8_t>{kHello, kInput, kReply, kRemoved})) << cut;
        // The last call to Next returned NeedMore, so this also requires that such a call leaves
        // the previous payload, here that of REMOVED, untouched.
        EXPECT_EQ(payload, (Bytes{7, 0, 0, 0})) << cut;
    }
}

TEST(HidSocketFrames, SplitterRefusesSizesOutsideTheRange) {
    // The sizes are 0, which leaves no room for the type byte, and 0x00010001, which is 65537. The
    // four size bytes alone must give the error, without waiting for a body.
    for (const Bytes& bad : {Bytes{0, 0, 0, 0}, Bytes{0x01, 0x00, 0x01, 0x00}}) {
        FrameSplitter splitter;
        splitter.Append(bad);
        uint8_t type = 0;
        Bytes payload;
        EXPECT_EQ(splitter.Next(type, payload), FrameSplitter::Status::Error);
    }
    // The largest size is allowed and waits for its bytes.
    FrameSplitter splitter;
    // The size is 65536 and only the type byte is present, so 65535 bytes are still to come.
    splitter.Append(Bytes{0x00, 0x00, 0x01, 0x00, kInput});
    uint8_t type = 0;
    Bytes payload;
    EXPECT_EQ(splitter.Next(type, payload), FrameSplitter::Status::NeedMore);
}

}  // namespace
}  // namespace core::hidsocket
