// What a HID socket peer sends, either way: any byte stream must split and decode or be refused
// without a crash, and decoded lengths must stay inside the frame.
#include <cstdlib>

#include "core/hid_socket_frames.h"

using namespace core::hidsocket;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FrameSplitter splitter;
    // Two chunks, so that frames cut in the middle are reassembled.
    const size_t half = size / 2;
    splitter.Append({data, half});
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    for (int chunk = 0; chunk < 2; ++chunk) {
        for (;;) {
            const auto status = splitter.Next(type, payload);
            if (status == FrameSplitter::Status::Error)
                return 0;
            if (status == FrameSplitter::Status::NeedMore)
                break;
            if (payload.size() + 1 > kMaxFrameSize)
                std::abort();
            switch (type) {
                case kHello:
                    DecodeHello(payload);
                    break;
                case kAdded:
                    if (auto a = DecodeAdded(payload)) {
                        if (18 + a->productName.size() + a->reportDescriptor.size() >
                            payload.size())
                            std::abort();
                    }
                    break;
                case kRemoved:
                    DecodeRemoved(payload);
                    break;
                case kInput:
                    DecodeInput(payload);
                    break;
                case kReply:
                    if (auto r = DecodeReply(payload)) {
                        if (r->data.size() + 8 != payload.size())
                            std::abort();
                    }
                    break;
                default:
                    // What a client sends, as the simulator's server reads it.
                    if (auto r = DecodeRequest(type, payload)) {
                        if (r->body.size() + 8 != payload.size())
                            std::abort();
                    }
                    break;
            }
        }
        if (chunk == 0)
            splitter.Append({data + half, size - half});
    }
    return 0;
}
